/*
 * Reads a stream of ESC/POS printer bytes and lists what it holds as items: text lines, commands,
 * feeds, cuts, QR codes, images and bytes it does not know. Reader::run() walks one position
 * through the bytes and picks a handler by the lead byte; each handler must move that position
 * past what it used. Text collects in a pending line that is flushed before another item is added,
 * so the items keep the order of the stream. decodeToText() then renders the items as readable
 * text, with neighbouring commands on one line.
 */
#include "platform/escpos/escpos_decoder.h"

namespace nv::escpos {

namespace {

QString hexOf(QByteArrayView bytes)
{
    QString out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i)
            out += QLatin1Char(' ');
        // The cast keeps bytes from 0x80 up positive, so each gives exactly two hex digits: ESC @
        // becomes "1B 40".
        out += QStringLiteral("%1").arg(static_cast<unsigned char>(bytes[i]), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// A command's parameter given as a digit or as its value ('1' and 1 alike).
int digitValue(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // A value that is not a digit comes back unchanged, up to 255, so a caller that uses the
    // result as an index or enum must check its range first.
    return u >= '0' && u <= '9' ? u - '0' : u;
}

// Code page 437 from 0x80 on.
// clang-format off
constexpr char16_t kCp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

class Reader {
public:
    // Only a view of the bytes is held, so the caller's buffer must outlive the Reader.
    Reader(QByteArrayView bytes, CodePage codePage)
        : m_bytes(bytes),
          m_codePage(codePage)
    {}

    std::vector<DecodedItem> run()
    {
        // Each pass uses at least one byte, which is what ends the loop. Control bytes other than
        // LF, ESC and GS are reported one at a time.
        while (m_pos < m_bytes.size()) {
            const auto b = static_cast<unsigned char>(m_bytes[m_pos]);
            if (b == 0x0A) {
                // A line feed gives an item even when no text came before it, so blank lines are
                // kept.
                flushLine(true);
                ++m_pos;
            } else if (b == 0x1B) {
                escape();
            } else if (b == 0x1D) {
                groupSeparator();
            } else if (b < 0x20) {
                unknown(1);
            } else {
                // The table starts at byte 0x80, hence the offset. Below that, or with another
                // code page, the byte's value is taken as the character's code.
                m_line += b >= 0x80 && m_codePage == CodePage::Cp437 ? QChar(kCp437[b - 0x80]) : QChar(b);
                m_inLine = true;
                ++m_pos;
            }
        }
        // Text after the last line feed still becomes an item, marked as not ended by one.
        flushLine(false);
        // The items are moved out, so a Reader serves for one run only.
        return std::move(m_items);
    }

private:
    // Counts from the lead byte of the current command. at() makes no check of its own, so
    // handlers must ask has() before they read a parameter.
    bool has(qsizetype n) const { return m_pos + n <= m_bytes.size(); }
    char at(qsizetype offset) const { return m_bytes[m_pos + offset]; }

    void flushLine(bool byLineFeed)
    {
        // Without pending text there is nothing to report, unless a line feed itself makes the
        // line.
        if (!m_inLine && !byLineFeed)
            return;
        DecodedItem item;
        item.kind = DecodedItem::Kind::Line;
        item.text = m_line;
        item.style = m_style;
        item.endsLine = byLineFeed;
        m_items.push_back(std::move(item));
        m_line.clear();
        m_inLine = false;
    }

    void command(const QString& text, qsizetype length)
    {
        // Text before a command becomes an item of its own: "AB", ESC E 1, "C", LF gives the line
        // "AB" without a line feed, the command, then the line "C".
        flushLine(false);
        DecodedItem item;
        item.kind = DecodedItem::Kind::Command;
        item.text = text;
        m_items.push_back(std::move(item));
        m_pos += length;
    }

    void unknown(qsizetype length)
    {
        flushLine(false);
        // Cut to the bytes that are left, so that the position cannot pass the end when a command
        // claims more than the stream holds.
        length = std::min(length, m_bytes.size() - m_pos);
        DecodedItem item;
        item.kind = DecodedItem::Kind::Unknown;
        item.text = hexOf(m_bytes.sliced(m_pos, length));
        m_items.push_back(std::move(item));
        m_pos += length;
    }

    void escape()
    {
        if (!has(2))
            return unknown(1);
        const char c = at(1);
        // The commands without a parameter come before the check for a third byte, so that they
        // are still recognised as the last two bytes of the stream.
        switch (c) {
        case '@':
            m_style = Style{};
            return command(QStringLiteral("reset"), 2);
        case '2':
            return command(QStringLiteral("line spacing default"), 2);
        default:
            break;
        }
        // Handled before the check for a third byte because bitImage() checks its own header and
        // reports an incomplete one up to the end of the stream.
        if (c == '*')
            return bitImage();
        if (!has(3))
            return unknown(2);
        const int n = static_cast<unsigned char>(at(2));
        switch (c) {
        case 'a': {
            const int v = digitValue(at(2));
            // Also guards the cast and the index into `names` below. A refused value leaves the
            // alignment as it was.
            if (v > 2)
                return unknown(3);
            m_style.align = static_cast<Align>(v);
            static const char* names[] = {"left", "center", "right"};
            return command(QStringLiteral("align %1").arg(QLatin1String(names[v])), 3);
        }
        case 'E':
            // Only the lowest bit counts, which makes the digits work too: '0' is 0x30 (off) and
            // '1' is 0x31 (on).
            m_style.bold = (n & 1) != 0;
            return command(m_style.bold ? QStringLiteral("bold on") : QStringLiteral("bold off"), 3);
        case 'M':
            m_style.font = digitValue(at(2)) == 1 ? Font::B : Font::A;
            return command(m_style.font == Font::B ? QStringLiteral("font B") : QStringLiteral("font A"), 3);
        case '3':
            return command(QStringLiteral("line spacing %1").arg(n), 3);
        case 'd': {
            // A feed is an item of its own kind with a count, so it does not go through command()
            // and has to flush the line and move the position itself.
            flushLine(false);
            DecodedItem item;
            item.kind = DecodedItem::Kind::Feed;
            item.count = n;
            m_items.push_back(std::move(item));
            m_pos += 3;
            return;
        }
        default:
            // How many parameters an unknown command takes cannot be told, so only its two bytes
            // are used up and the third is read afresh.
            return unknown(2);
        }
    }

    void groupSeparator()
    {
        // Only the GS is reported here; a byte left after it is read by itself.
        if (!has(3))
            return unknown(1);
        const char c = at(1);
        const int n = static_cast<unsigned char>(at(2));
        if (c == '!') {
            // Bits 4 to 6 hold the width less one and bits 0 to 2 the height less one: 0x11 is w2
            // h2, 0x10 is w2 h1.
            m_style.width = ((n >> 4) & 0x07) + 1;
            m_style.height = (n & 0x07) + 1;
            return command(QStringLiteral("size w%1 h%2").arg(m_style.width).arg(m_style.height), 3);
        }
        if (c == 'V') {
            flushLine(false);
            DecodedItem item;
            item.kind = DecodedItem::Kind::Cut;
            item.text = digitValue(at(2)) == 1 ? QStringLiteral("partial") : QStringLiteral("full");
            m_items.push_back(std::move(item));
            m_pos += 3;
            return;
        }
        // The third byte belongs to the command's name here: "GS (" followed by anything but 'k'
        // falls through to unknown().
        if (c == '(' && at(2) == 'k')
            return qrCommand();
        if (c == 'v' && digitValue(at(2)) == 0)
            return rasterImage();
        unknown(2);
    }

    void rasterImage()
    {
        // GS v 0 m xL xH yL yH data
        if (!has(8))
            return unknown(m_bytes.size() - m_pos);
        // Both sizes come low byte first. The width counts bytes of 8 dots and the height counts
        // dots: xL 48, xH 0 is 384 dots wide.
        const int rowBytes = static_cast<unsigned char>(at(4)) | (static_cast<unsigned char>(at(5)) << 8);
        const int rows = static_cast<unsigned char>(at(6)) | (static_cast<unsigned char>(at(7)) << 8);
        // Widened before multiplying, since two 16-bit sizes can give a product beyond an int.
        const qsizetype total = 8 + static_cast<qsizetype>(rowBytes) * rows;
        // An image that is refused or cut short takes the rest of the stream with it, as its dots
        // would otherwise be read as text and commands.
        if (digitValue(at(3)) > 3 || !has(total))
            return unknown(m_bytes.size() - m_pos);
        flushLine(false);
        DecodedItem item;
        item.kind = DecodedItem::Kind::Raster;
        item.image.width = rowBytes * 8;
        item.image.height = rows;
        item.image.dots.assign(static_cast<std::size_t>(item.image.width) * static_cast<std::size_t>(rows), false);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < item.image.width; ++x) {
                const auto byte = static_cast<unsigned char>(at(8 + static_cast<qsizetype>(y) * rowBytes + x / 8));
                // The leftmost dot is the highest bit of its byte: x = 9 is bit 0x40 of the row's
                // second byte.
                if (byte & (0x80 >> (x % 8)))
                    item.image.dots[static_cast<std::size_t>(y) * static_cast<std::size_t>(item.image.width) + static_cast<std::size_t>(x)] = true;
            }
        }
        m_items.push_back(std::move(item));
        m_pos += total;
    }

    void qrCommand()
    {
        // GS ( k pL pH cn fn [m] data...
        if (!has(7))
            return unknown(m_bytes.size() - m_pos);
        // The length counts the bytes from cn on, so the whole command is 5 bytes longer, and it
        // must cover at least cn and fn.
        const qsizetype length = static_cast<unsigned char>(at(3)) | (static_cast<unsigned char>(at(4)) << 8);
        if (length < 2 || !has(5 + length))
            return unknown(m_bytes.size() - m_pos);
        const char fn = at(6);
        const qsizetype total = 5 + length;
        // Here the length is known, so a command that is not understood is skipped whole and
        // reading goes on after it.
        if (at(5) != '1')
            return unknown(total);
        switch (fn) {
        case 'C':
            // Exactly cn, fn and one parameter; this is also what makes reading at(7) valid.
            if (length != 3)
                return unknown(total);
            m_qrModule = static_cast<unsigned char>(at(7));
            return command(QStringLiteral("qr module %1").arg(m_qrModule), total);
        case 'E': {
            if (length != 3)
                return unknown(total);
            const int level = digitValue(at(7));
            static const char* names[] = {"L", "M", "Q", "H"};
            // Keeps the index within the four names.
            if (level > 3)
                return unknown(total);
            return command(QStringLiteral("qr error %1").arg(QLatin1String(names[level])), total);
        }
        case 'P': {
            if (length < 3)
                return unknown(total);
            // The length includes cn, fn and m, so the data is 3 bytes shorter: a length of 8
            // stores 5 bytes. They are kept until a print command and replace what was stored
            // before.
            m_qrData = QString::fromLatin1(m_bytes.sliced(m_pos + 8, length - 3));
            return command(QStringLiteral("qr store %1").arg(length - 3), total);
        }
        // Prints what the earlier commands stored. The data and module size stay, so a second
        // print command gives the same code again.
        case 'Q': {
            flushLine(false);
            DecodedItem item;
            item.kind = DecodedItem::Kind::QrCode;
            item.text = m_qrData;
            item.count = m_qrModule;
            m_items.push_back(std::move(item));
            m_pos += total;
            return;
        }
        default:
            return unknown(total);
        }
    }

    void bitImage()
    {
        // ESC * m nL nH data
        if (!has(5))
            return unknown(m_bytes.size() - m_pos);
        const int mode = static_cast<unsigned char>(at(2));
        const int width = static_cast<unsigned char>(at(3)) | (static_cast<unsigned char>(at(4)) << 8);
        // Modes 32 and 33 have columns 24 dots high, which take 3 bytes; modes 0 and 1 have 8 dots
        // in 1 byte.
        const int bytesPerColumn = mode == 32 || mode == 33 ? 3 : 1;
        const qsizetype total = 5 + static_cast<qsizetype>(width) * bytesPerColumn;
        // As with a raster image, a refused or incomplete one is reported up to the end of the
        // stream.
        if ((mode != 0 && mode != 1 && mode != 32 && mode != 33) || !has(total))
            return unknown(m_bytes.size() - m_pos);
        flushLine(false);
        DecodedItem item;
        item.kind = DecodedItem::Kind::Image;
        item.image.width = width;
        item.image.height = bytesPerColumn * 8;
        item.image.dots.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(item.image.height), false);
        for (int x = 0; x < width; ++x) {
            for (int part = 0; part < bytesPerColumn; ++part) {
                // Unlike a raster image, the data runs column by column, each from top to bottom
                // with the highest bit uppermost: bit 0x80 of a column's second byte is the dot at
                // y = 8.
                const auto byte = static_cast<unsigned char>(at(5 + x * bytesPerColumn + part));
                for (int bit = 0; bit < 8; ++bit) {
                    if (byte & (0x80 >> bit)) {
                        const int y = part * 8 + bit;
                        item.image.dots[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = true;
                    }
                }
            }
        }
        m_items.push_back(std::move(item));
        m_pos += total;
    }

    QByteArrayView m_bytes;
    CodePage m_codePage;
    qsizetype m_pos = 0;
    Style m_style;
    QString m_line;
    bool m_inLine = false;
    // The size reported for a code printed before any module command.
    int m_qrModule = 3;
    QString m_qrData;
    std::vector<DecodedItem> m_items;
};

QString visible(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Control characters are written out, so that a text item stays on one line of the output:
        // a tab shows as \x09.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

}  // namespace

std::vector<DecodedItem> decode(QByteArrayView bytes, CodePage codePage)
{
    return Reader(bytes, codePage).run();
}

QString decodeToText(QByteArrayView bytes, CodePage codePage)
{
    QString out;
    QString commands;
    // Commands wait here so that a run of them shares one line. Each other kind of item must call
    // this first, or its output would come before commands that preceded it.
    const auto flushCommands = [&] {
        if (!commands.isEmpty()) {
            out += commands + QLatin1Char('\n');
            commands.clear();
        }
    };
    for (const DecodedItem& item : decode(bytes, codePage)) {
        switch (item.kind) {
        case DecodedItem::Kind::Command:
            if (!commands.isEmpty())
                commands += QLatin1Char(' ');
            commands += QLatin1Char('[') + item.text + QLatin1Char(']');
            break;
        case DecodedItem::Kind::Line:
            flushCommands();
            // The count is that of the characters before visible() lengthens them, and the bars
            // show spaces at the end: "AB " gives "  3|AB |". The text is filled in last, so a
            // "%1" inside it is left alone.
            out += QStringLiteral("%1|%2|").arg(item.text.size(), 3).arg(visible(item.text));
            if (!item.endsLine)
                out += QStringLiteral(" (no line feed)");
            out += QLatin1Char('\n');
            break;
        case DecodedItem::Kind::Feed:
            flushCommands();
            out += QStringLiteral("[feed %1]\n").arg(item.count);
            break;
        case DecodedItem::Kind::Cut:
            flushCommands();
            out += QStringLiteral("[cut %1]\n").arg(item.text);
            break;
        case DecodedItem::Kind::QrCode:
            flushCommands();
            out += QStringLiteral("[qr print module %1] %2\n").arg(item.count).arg(visible(item.text));
            break;
        case DecodedItem::Kind::Image: {
            flushCommands();
            out += QStringLiteral("[image band %1x%2]\n").arg(item.image.width).arg(item.image.height);
            // Drawn dot by dot, one text row for each row of dots, with a colon in front and '#'
            // for ink.
            for (int y = 0; y < item.image.height; ++y) {
                QString row(item.image.width, QLatin1Char('.'));
                for (int x = 0; x < item.image.width; ++x)
                    if (item.image.dot(x, y))
                        row[x] = QLatin1Char('#');
                out += QLatin1Char(':') + row + QLatin1Char('\n');
            }
            break;
        }
        case DecodedItem::Kind::Raster: {
            flushCommands();
            // A raster is summed up by its first and last columns with ink, not drawn. -1 stands
            // for none found yet, as 0 is a valid column.
            int first = -1;
            int last = -1;
            for (int x = 0; x < item.image.width; ++x) {
                for (int y = 0; y < item.image.height; ++y) {
                    if (item.image.dot(x, y)) {
                        if (first < 0)
                            first = x;
                        last = x;
                        // One dot is enough to count the column as inked.
                        break;
                    }
                }
            }
            out += QStringLiteral("[raster %1x%2 ").arg(item.image.width).arg(item.image.height);
            out += first < 0 ? QStringLiteral("blank]\n") : QStringLiteral("ink %1..%2]\n").arg(first).arg(last);
            break;
        }
        case DecodedItem::Kind::Unknown:
            flushCommands();
            out += QStringLiteral("[bytes %1]\n").arg(item.text);
            break;
        }
    }
    // Commands at the end of the stream have no later item to flush them.
    flushCommands();
    return out;
}

}  // namespace nv::escpos
