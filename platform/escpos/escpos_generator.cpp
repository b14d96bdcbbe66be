/*
 * Turns styled text, rules, QR codes and pictures into the bytes of one ESC/POS print job.
 * Generator calls append to a single buffer in call order. Text, rules, QR codes and banded images
 * first pass through applyStyle, which compares the wanted style with the one recorded as in force
 * and sends just the differences, so that record has to match what the printer was told. Style
 * bytes added through raw() bypass it. The free functions hold the character substitutions and the
 * fixed commands and need no Generator.
 */
#include "platform/escpos/escpos_generator.h"

namespace nv::escpos {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;
constexpr char kLf = 0x0A;

// The list carries its own length, so zero bytes in a command, such as the high byte of a length,
// are appended like the others.
void appendCommand(QByteArray& out, std::initializer_list<char> bytes)
{
    for (char b : bytes)
        out.append(b);
}

// The printable ASCII character a character prints as on every code page; 0 for none.
char asciiFor(char16_t c)
{
    // Line feed and tab pass through. Other control characters end up as 0, so an ESC inside text
    // prints as "?" instead of starting a command.
    if ((c >= 0x20 && c < 0x7F) || c == u'\n' || c == u'\t')
        return static_cast<char>(c);
    switch (c) {
    case u'\u2019':
    case u'\u00B4':
        return '\'';
    case u'\u00BB':
        return '"';
    case u'\u2022':
        return '.';
    default:
        return 0;
    }
}

}  // namespace

int charsPerLine(Paper paper, Font font)
{
    if (paper == Paper::Mm58)
        return font == Font::A ? 32 : 42;
    return font == Font::A ? 48 : 64;
}

void appendText(QByteArray& out, const QString& text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (const char a = asciiFor(c)) {
            out.append(a);
            continue;
        }
        // One "?" for a character outside the first plane, not one per half.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i;
        out.append('?');
    }
}

bool printableAsText(const QString& text)
{
    for (QChar c : text)
        if (!asciiFor(c.unicode()))
            return false;
    return true;
}

QByteArray encodeText(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    appendText(out, text);
    return out;
}

// Unlike encodeText, this applies no substitutions: ’ becomes "?", and control characters pass
// unchanged.
QString asciiOnly(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            out.append(QChar(c));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i;
        out.append(QLatin1Char('?'));
    }
    return out;
}

QByteArray feedCommand(qint64 lines)
{
    QByteArray out;
    // Checked before the cast because the count has to fit one byte: 256 would wrap to 0.
    if (lines >= 0 && lines <= 255)
        appendCommand(out, {kEsc, 'd', static_cast<char>(lines)});
    return out;
}

QByteArray cutCommand()
{
    QByteArray out(5, kLf);
    appendCommand(out, {kGs, 'V', '0'});
    return out;
}

int paperDots(Paper paper)
{
    return paper == Paper::Mm58 ? 384 : 576;
}

Generator::Generator(Paper paper, const LineRaster* raster)
    : m_paper(paper)
    , m_raster(raster)
{
    m_bytes.reserve(4096);
}

int Generator::charsPerLine() const
{
    return escpos::charsPerLine(m_paper, m_style.font.value_or(Font::A));
}

void Generator::reset()
{
    appendCommand(m_bytes, {kEsc, '@'});
    // ESC @ returns the printer to its defaults, so the record has to follow, or applyStyle would
    // skip commands that are needed again.
    m_style = Style{};
}

void Generator::applyStyle(const Style& style)
{
    if (style.align != m_style.align) {
        const char n = style.align == Align::Left ? '0' : style.align == Align::Center ? '1' : '2';
        appendCommand(m_bytes, {kEsc, 'a', n});
        m_style.align = style.align;
    }
    if (style.bold != m_style.bold) {
        appendCommand(m_bytes, {kEsc, 'E', static_cast<char>(style.bold ? 1 : 0)});
        m_style.bold = style.bold;
    }
    // An unset font sends nothing and leaves the recorded one, so a line without a font after one
    // in font B stays in font B.
    if (style.font && style.font != m_style.font) {
        appendCommand(m_bytes, {kEsc, 'M', static_cast<char>(*style.font == Font::B ? 1 : 0)});
        m_style.font = style.font;
    }
    if (style.height != m_style.height || style.width != m_style.width) {
        // Width less one goes in the high four bits and height less one in the low four: double
        // width and double height give 1 * 16 + 1 = 17.
        const int n = (style.width - 1) * 16 + (style.height - 1);
        appendCommand(m_bytes, {kGs, '!', static_cast<char>(n)});
        m_style.height = style.height;
        m_style.width = style.width;
    }
}

void Generator::text(const QString& text, const Style& style)
{
    applyStyle(style);
    // draw gets m_style, not the argument, because the font in force may come from an earlier
    // line. An empty image falls through to plain text with "?" for what cannot print.
    if (m_raster && !printableAsText(text)) {
        const DotImage dots = m_raster->draw(text, m_style, m_paper);
        if (dots.width > 0 && dots.height > 0) {
            rasterImage(dots);
            return;
        }
    }
    appendText(m_bytes, text);
    m_bytes.append(kLf);
}

void Generator::rule(char ch)
{
    // Has to run before charsPerLine(). It resets size, weight and alignment but keeps the font,
    // so 58 mm paper in font B gets 42 characters.
    applyStyle(Style{});
    m_bytes.append(QByteArray(charsPerLine(), ch));
    m_bytes.append(kLf);
}

void Generator::lineFeed()
{
    m_bytes.append(kLf);
}

void Generator::feed(qint64 lines)
{
    m_bytes.append(feedCommand(lines));
}

void Generator::cut()
{
    m_bytes.append(cutCommand());
}

bool Generator::qrCode(QByteArrayView data, int moduleSize)
{
    // The length counts the three bytes '1', 'P', '0' ahead of the data and is sent low byte
    // first: 300 data bytes give 303, sent as 0x2F 0x01. Checking before any output leaves the job
    // unchanged on refusal.
    const qsizetype stored = data.size() + 3;
    if (stored > 0xFFFF)
        return false;
    Style centred;
    centred.align = Align::Center;
    applyStyle(centred);
    appendCommand(m_bytes, {kGs, '(', 'k', 3, 0, '1', 'C', static_cast<char>(moduleSize)});
    appendCommand(m_bytes, {kGs, '(', 'k', 3, 0, '1', 'E', '0'});
    appendCommand(m_bytes, {kGs, '(', 'k', static_cast<char>(stored & 0xFF), static_cast<char>(stored >> 8), '1', 'P', '0'});
    m_bytes.append(data);
    appendCommand(m_bytes, {kGs, '(', 'k', 3, 0, '1', 'Q', '0'});
    return true;
}

void Generator::image(const DotImage& image)
{
    Style centred;
    centred.align = Align::Center;
    applyStyle(centred);
    // With normal spacing the line feed after each band would leave a gap in the picture. ESC 2
    // after the loop restores the default spacing.
    appendCommand(m_bytes, {kEsc, '3', 0});
    const int bands = image.height / 24 + 1;
    const int width = image.width;
    for (int band = 0; band < bands; ++band) {
        appendCommand(m_bytes, {kEsc, '*', 33, static_cast<char>(width & 0xFF), static_cast<char>((width >> 8) & 0xFF)});
        // Data runs column by column, three bytes from top to bottom, the top dot in the highest
        // bit. Band 1, part 2, bit 3 is row 24 + 16 + 3 = 43.
        for (int x = 0; x < width; ++x) {
            for (int part = 0; part < 3; ++part) {
                unsigned char byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int y = band * 24 + part * 8 + bit;
                    // Rows past the bottom of the picture stay blank. The height test has to come
                    // first, since dot() checks no bounds.
                    if (y < image.height && image.dot(x, y))
                        byte |= static_cast<unsigned char>(0x80 >> bit);
                }
                m_bytes.append(static_cast<char>(byte));
            }
        }
        m_bytes.append(kLf);
    }
    appendCommand(m_bytes, {kEsc, '2'});
}

void Generator::rasterImage(const DotImage& image)
{
    const int rowBytes = (image.width + 7) / 8;
    const int rows = image.height;
    if (rowBytes <= 0 || rows <= 0 || rowBytes > 0xFFFF || rows > 0xFFFF)
        return;
    appendCommand(m_bytes, {kGs, 'v', '0', 0, static_cast<char>(rowBytes & 0xFF), static_cast<char>(rowBytes >> 8),
                            static_cast<char>(rows & 0xFF), static_cast<char>(rows >> 8)});
    const qsizetype start = m_bytes.size();
    m_bytes.append(QByteArray(static_cast<qsizetype>(rowBytes) * rows, '\0'));
    // Taken after the append, which may move the buffer. The bytes start as zero because dots are
    // ORed in: x = 9 sets 0x40 in the second byte of its row.
    char* data = m_bytes.data() + start;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.dot(x, y))
                data[static_cast<qsizetype>(y) * rowBytes + x / 8] |= static_cast<char>(0x80 >> (x % 8));
        }
    }
}

}  // namespace nv::escpos
