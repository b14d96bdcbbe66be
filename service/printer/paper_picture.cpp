/*
 * Draws decoded receipt bytes as a picture of the paper. The items are decoded once, paperDots()
 * picks the paper's width from them, and a Paper lays them out twice: first without a painter to
 * learn the height, then onto an image of that size. Both passes run the same lay(), so whatever
 * moves the position down must do so whether or not it draws.
 */
#include "service/printer/paper_picture.h"

#include "platform/escpos/escpos_decoder.h"
#include "platform/qr_code/qr_matrix.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <optional>

namespace nv::service {
namespace {

using escpos::DecodedItem;
using Kind = escpos::DecodedItem::Kind;

bool fontB(const escpos::Style& style)
{
    return style.font == escpos::Font::B;
}

// Character cells in printer dots. Font A gives 384 / 12 = 32 columns on the narrow paper and 576
// / 12 = 48 on the wide one; font B gives 42 and 64.
constexpr int fontAWidth = 12;
constexpr int fontAHeight = 24;
constexpr int fontBWidth = 9;
constexpr int fontBHeight = 17;
// White border on each side of the picture, outside the paper's own dots: layout widths leave it
// out, and drawing positions add it.
constexpr int margin = 8;

int cellWidth(const escpos::Style& style)
{
    return (fontB(style) ? fontBWidth : fontAWidth) * style.width;
}
// The 6 dots between lines do not grow with the text: font A at double height takes 24 * 2 + 6 =
// 54.
int cellHeight(const escpos::Style& style)
{
    return (fontB(style) ? fontBHeight : fontAHeight) * style.height + 6;
}

// The first rule decides at once, even if a later line is wider and has to wrap: 48 dashes in font
// A are 576 dots and give the wide paper, 32 are exactly 384 and give the narrow one.
int paperDots(const std::vector<DecodedItem>& items)
{
    // A rule is as wide as the paper; without one, the widest line decides.
    static const QRegularExpression rule(QStringLiteral("^(-+|=+)$"));
    for (const DecodedItem& e : items) {
        if (e.kind == Kind::Line && rule.match(e.text).hasMatch())
            return e.text.size() * cellWidth(e.style) > 384 ? 576 : 384;
    }
    for (const DecodedItem& e : items) {
        if (e.kind == Kind::Line && e.text.size() * cellWidth(e.style) > 384)
            return 576;
        if ((e.kind == Kind::Image || e.kind == Kind::Raster) && e.image.width > 384)
            return 576;
    }
    return 384;
}

// The receipts ask for error correction level L.
escpos::DotImage encode(const QString& payload)
{
    escpos::DotImage modules;
    const std::optional<qr::Matrix> code = qr::encode(payload.toLatin1(), qr::Level::L);
    // The image without modules tells qr() to print a notice in place of the code.
    if (!code)
        return modules;
    modules.width = code->size;
    modules.height = code->size;
    modules.dots = code->modules;
    return modules;
}

// Lines as the printer wraps them.
QStringList wrapped(const QString& text, int perLine)
{
    QStringList lines;
    // An empty text still gives one empty line, so it moves the paper on. The test for 0 covers a
    // cell wider than the paper, which would otherwise keep the loop below from advancing.
    if (perLine <= 0 || text.size() <= perLine)
        return {text};
    for (qsizetype at = 0; at < text.size(); at += perLine)
        lines << text.mid(at, perLine);
    return lines;
}

// Left edge of something `used` dots wide: 120 dots centred on 384 start at 132. Whatever is wider
// than the paper starts at 0 rather than left of it.
int offsetFor(escpos::Align align, int used, int paper)
{
    if (align == escpos::Align::Center)
        return qMax(0, (paper - used) / 2);
    if (align == escpos::Align::Right)
        return qMax(0, paper - used);
    return 0;
}

// A position on the paper that moves down as items are laid. With draw false the painter may be
// null, as each use of it is behind m_draw or inside a call that checks it.
class Paper {
public:
    Paper(int dots, bool draw, QPainter* painter)
        : m_dots(dots)
        , m_draw(draw)
        , m_painter(painter)
    {
    }
    int height() const { return m_y; }

    void lay(const std::vector<DecodedItem>& items)
    {
        bool afterImage = false;
        for (const DecodedItem& e : items) {
            switch (e.kind) {
            case Kind::Line:
                // The line feed that ends a band of a picture is part of the picture.
                if (!(afterImage && e.text.isEmpty()))
                    text(e.text, e.style);
                break;
            case Kind::Feed:
                // A fed line is one of plain font A, 24 + 6 dots, whatever the style around it:
                // three take 90.
                m_y += e.count * (fontAHeight + 6);
                break;
            case Kind::Cut:
                if (m_draw) {
                    m_painter->setPen(QPen(Qt::gray, 1, Qt::DashLine));
                    m_painter->drawLine(0, margin + m_y + 4, m_dots + 2 * margin, margin + m_y + 4);
                }
                m_y += 10;
                break;
            case Kind::QrCode:
                qr(e);
                break;
            case Kind::Image:
                image(e.image, 1, escpos::Align::Center);
                break;
            case Kind::Raster:
                // A raster starts at the left margin; a text line drawn as dots is as wide
                // as the paper and carries its own alignment.
                image(e.image, 1, escpos::Align::Left);
                break;
            case Kind::Command:
            case Kind::Unknown:
                break;
            }
            // Commands between a picture and its line feed keep the flag; any other item clears
            // it. So only the first empty line after a picture is swallowed, and a second one
            // moves the paper.
            afterImage = e.kind == Kind::Image || (afterImage && e.kind == Kind::Command);
        }
    }

private:
    void text(const QString& content, const escpos::Style& style)
    {
        const int cw = cellWidth(style);
        const int ch = cellHeight(style);
        for (const QString& line : wrapped(content, m_dots / cw)) {
            if (m_draw && !line.isEmpty()) {
                QFont font(QStringLiteral("DejaVu Sans Mono"));
                font.setStyleHint(QFont::Monospace);
                font.setPixelSize((fontB(style) ? fontBHeight : fontAHeight) - 4);
                font.setBold(style.bold);
                m_painter->save();
                m_painter->setPen(Qt::black);
                m_painter->setFont(font);
                // The offset is in paper dots and so uses the enlarged cell width; it is applied
                // before scale(), which would multiply it too.
                const int x0 = margin + offsetFor(style.align, static_cast<int>(line.size()) * cw, m_dots);
                m_painter->translate(x0, margin + m_y);
                m_painter->scale(style.width, style.height);
                const int base = QFontMetrics(font).ascent() + 1;
                const int unit = fontB(style) ? fontBWidth : fontAWidth;
                // Each character is drawn in a cell of its own, so columns line up even when
                // another font stands in with different widths. The cells are unscaled: at double
                // width the fourth starts at 36 and lands 72 dots in.
                for (qsizetype i = 0; i < line.size(); ++i)
                    m_painter->drawText(QRect(static_cast<int>(i) * unit, 0, unit, base + 8), Qt::AlignHCenter | Qt::AlignTop,
                                        QString(line[i]));
                m_painter->restore();
            }
            m_y += ch;
        }
    }

    void qr(const DecodedItem& e)
    {
        const escpos::DotImage modules = encode(e.text);
        if (modules.width == 0) {
            text(QStringLiteral("[QR code that cannot be drawn]"), {});
            return;
        }
        // The count of a QR item is the side of one module in dots; at least 1, so that the code
        // does not vanish.
        image(modules, qMax(1, e.count), escpos::Align::Center);
        m_y += 4;
    }

    void image(const escpos::DotImage& dots, int scale, escpos::Align align)
    {
        const int x0 = margin + offsetFor(align, dots.width * scale, m_dots);
        if (m_draw) {
            for (int r = 0; r < dots.height; ++r)
                for (int c = 0; c < dots.width; ++c)
                    if (dots.dot(c, r))
                        m_painter->fillRect(x0 + c * scale, margin + m_y + r * scale, scale, scale, Qt::black);
        }
        m_y += dots.height * scale;
    }

    int m_dots;
    bool m_draw;
    QPainter* m_painter;
    int m_y = 0;
};

}  // namespace

QImage paperPicture(const QByteArray& bytes, escpos::CodePage codePage)
{
    const std::vector<DecodedItem> items = escpos::decode(bytes, codePage);
    const int dots = paperDots(items);
    // Measures only: the image needs its height before a painter can be opened on it.
    Paper measure(dots, false, nullptr);
    measure.lay(items);
    QImage picture(dots + 2 * margin, measure.height() + 2 * margin, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the paper has to be painted white first.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Paper paper(dots, true, &painter);
    paper.lay(items);
    return picture;
}

}  // namespace nv::service
