/*
 * Turns a text into a black-and-white dot image as wide as the paper. `FontLineRaster::draw`
 * builds a `Painter` for each call, which fixes its sizes from the style and then tries to set the
 * text on the printer's columns. When that fails, or the text holds line breaks, the text is laid
 * out again as a wrapped paragraph. Both ways choose faces through `layOut` and draw on a canvas
 * that is brought to the paper's width and reduced to dots by `dotsOf`.
 */
#include "platform/escpos/font_line_raster.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace nv::escpos {

namespace {

// Per font at height 1: the printer's cell, the rows a raster line takes (the glyph and the
// gap to the next line), where its baseline stands, and the pixel size of the monospace face
// whose advance is the cell.
struct Metrics {
    int cell;
    int rows;
    int baseline;
    int pixels;
};
constexpr Metrics kFontA{12, 32, 23, 20};
constexpr Metrics kFontB{9, 25, 18, 15};
// Arabic letters are small beside Latin capitals at one size.
constexpr double kArabicScale = 1.2;

const QStringList& latinFamilies()
{
    static const QStringList families{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Color Emoji")};
    return families;
}

const QStringList& arabicFamilies()
{
    static const QStringList families{QStringLiteral("Noto Sans Arabic"), QStringLiteral("DejaVu Sans Mono"),
                                      QStringLiteral("Noto Color Emoji")};
    return families;
}

// A character that the first family lacks comes from a later one in the list. The size is in
// pixels, so the screen's resolution does not change it.
QFont faceOf(const QStringList& families, int pixels, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setBold(bold);
    // The same dots on every screen and under every desktop setting.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Holds the sizes for one style and paper, in dots of the canvas before it is stretched. Members
// are initialised in the order they are declared and later ones are computed from earlier ones, so
// that order must stay.
class Painter {
public:
    // Only the height scales the font; the width comes from the stretch in `draw`. On a paper of
    // 576 dots, width 2 and height 1 give a canvas of 288 dots, room for 24 cells of 12, later
    // stretched to 576. Width 1 and height 2 give 1152 dots and cells of 24, later squeezed to
    // 576.
    Painter(const Style& style, Paper paper)
        : m_metrics(style.font == Font::B ? kFontB : kFontA)
        , m_height(std::clamp(style.height, 1, 8))
        , m_width(std::clamp(style.width, 1, 8))
        , m_align(style.align)
        , m_paperDots(paperDots(paper))
        // Drawn at the line's height, then stretched to its width.
        , m_drawWidth(m_paperDots * m_height / m_width)
        , m_cell(m_metrics.cell * m_height)
        , m_rows(m_metrics.rows * m_height)
        , m_baseline(m_metrics.baseline * m_height)
        , m_latin(faceOf(latinFamilies(), m_metrics.pixels * m_height, style.bold))
        , m_arabic(faceOf(arabicFamilies(), static_cast<int>(std::lround(m_metrics.pixels * m_height * kArabicScale)),
                          style.bold))
    {
    }

    DotImage draw(const QString& text)
    {
        QImage canvas;
        // A line break in the text starts a new line, as it does on the printer.
        if (text.contains(QLatin1Char('\n')))
            canvas = wrapped(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator));
        else if (!inColumns(text, &canvas))
            canvas = wrapped(text);
        // With equal width and height the canvas already has the paper's width and keeps its sharp
        // edges.
        if (m_width != m_height)
            canvas = canvas.scaled(m_paperDots, canvas.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return dotsOf(canvas);
    }

private:
    struct Part {
        qsizetype from = 0;  // UTF-16 positions in the text
        qsizetype to = 0;
        int firstColumn = 0;
        int endColumn = 0;
    };

    // Parts of a line: runs separated by two blanks or more, with the columns they take.
    static QList<Part> partsOf(const QString& text, int* columns)
    {
        QList<Part> parts;
        int column = 0;
        qsizetype blanks = 0;
        bool open = false;
        // In "Tea  2.50" the first part takes columns 0 to 3 and the second 5 to 9, ends not
        // included, and the column count is 9. A single blank stays inside its part; leading and
        // trailing blanks belong to no part but still count as columns.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // A surrogate pair takes one column, counted at its high half.
            if (c.isLowSurrogate())
                continue;
            if (c == QLatin1Char(' ')) {
                ++blanks;
            } else {
                if (open && blanks >= 2) {
                    open = false;
                }
                if (!open) {
                    parts.append(Part{i, i, column, column});
                    open = true;
                }
                blanks = 0;
                const qsizetype next = c.isHighSurrogate() && i + 1 < text.size() ? i + 2 : i + 1;
                parts.last().to = next;
                parts.last().endColumn = column + 1;
            }
            ++column;
        }
        *columns = column;
        return parts;
    }

    // The text laid out in its faces: Arabic script in the Arabic face, the rest in the
    // monospace one; blanks, digits and marks go with the letters before them.
    void layOut(QTextLayout& layout, const QString& text, const QTextOption& option) const
    {
        layout.setText(text);
        layout.setFont(m_latin);
        QList<QTextLayout::FormatRange> ranges;
        bool arabic = false;
        qsizetype runStart = 0;
        // Only Arabic runs get a format; the rest keeps the layout's base font.
        const auto close = [&](qsizetype end) {
            if (arabic && end > runStart) {
                QTextLayout::FormatRange r;
                r.start = static_cast<int>(runStart);
                r.length = static_cast<int>(end - runStart);
                r.format.setFont(m_arabic);
                ranges.append(r);
            }
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t code = text.at(i).unicode();
            const bool pair = QChar::isHighSurrogate(code) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            if (pair)
                code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            const QChar::Script script = QChar::script(code);
            // Characters without a script of their own do not switch the face: in "12", an Arabic
            // word and "5", the 12 stays in the monospace face and the 5 is drawn in the Arabic
            // one.
            if (script != QChar::Script_Common && script != QChar::Script_Inherited) {
                const bool isArabic = script == QChar::Script_Arabic;
                if (isArabic != arabic) {
                    close(i);
                    arabic = isArabic;
                    runStart = i;
                }
            }
            if (pair)
                ++i;
        }
        close(text.size());
        layout.setFormats(ranges);
        layout.setTextOption(option);
    }

    static QTextOption optionFor(const QString& text, Qt::Alignment align, QTextOption::WrapMode wrap)
    {
        // Without `AlignAbsolute` Qt swaps left and right for a right-to-left text, and the
        // positions computed in `inColumns` would no longer hold.
        QTextOption option(align | Qt::AlignAbsolute);
        option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(wrap);
        return option;
    }

    QImage canvasOf(int lines) const
    {
        QImage canvas(m_drawWidth, m_rows * lines, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        return canvas;
    }

    // The line on the printer's columns; false when it is longer than the paper or its parts
    // would run into each other.
    bool inColumns(const QString& text, QImage* canvas) const
    {
        int columns = 0;
        const QList<Part> parts = partsOf(text, &columns);
        // Trailing blanks count here too, so a text padded past the paper's width goes to
        // `wrapped`, which trims it.
        if (columns * m_cell > m_drawWidth)
            return false;
        *canvas = canvasOf(1);
        if (parts.isEmpty())
            return true;
        const int used = columns * m_cell;
        const int lineStart = m_align == Align::Center ? (m_drawWidth - used) / 2
            : m_align == Align::Right                  ? m_drawWidth - used
                                                       : 0;

        struct Placed {
            std::unique_ptr<QTextLayout> layout;
            double x;
        };
        // Layouts wait here until every part has its place, so a line refused halfway has drawn
        // nothing.
        std::vector<Placed> placed;
        double previousEnd = 0;
        for (qsizetype p = 0; p < parts.size(); ++p) {
            const Part& part = parts[p];
            const QString piece = text.mid(part.from, part.to - part.from);
            auto layout = std::make_unique<QTextLayout>();
            layOut(*layout, piece, optionFor(piece, Qt::AlignLeft, QTextOption::NoWrap));
            layout->beginLayout();
            QTextLine line = layout->createLine();
            // Far wider than the paper, so that `naturalTextWidth` measures the whole piece in one
            // row.
            line.setLineWidth(1e6);
            // Faces differ in ascent; subtracting it puts the parts on one baseline.
            line.setPosition(QPointF(0, m_baseline - line.ascent()));
            layout->endLayout();
            const double width = line.naturalTextWidth();
            const double spanStart = lineStart + part.firstColumn * m_cell;
            const double spanEnd = lineStart + part.endColumn * m_cell;
            double x;
            // A lone part is centred on its span or ends with it, as the style says, even if its
            // real width differs from its columns. With several parts the first keeps its start
            // and the later ones their ends: in a left-aligned line, a price in columns 44 to 48
            // of 12 dots that measures 50 dots starts at 576 - 50 = 526.
            if (parts.size() == 1 && m_align == Align::Center)
                x = (spanStart + spanEnd - width) / 2;
            else if (p == 0 && !(parts.size() == 1 && m_align == Align::Right))
                x = spanStart;
            else
                x = spanEnd - width;
            // Neighbours need half a cell between them; otherwise, or when a part leaves the
            // canvas, the caller wraps the text.
            if (x < 0 || x + width > m_drawWidth || (p > 0 && x < previousEnd + m_cell / 2.0))
                return false;
            previousEnd = x + width;
            placed.push_back({std::move(layout), x});
        }
        QPainter painter(canvas);
        painter.setPen(Qt::black);
        for (const Placed& p : placed)
            p.layout->draw(&painter, QPointF(p.x, 0));
        return true;
    }

    // The whole text as a paragraph wrapped at words, each line aligned as the style says.
    QImage wrapped(const QString& text) const
    {
        const Qt::Alignment align = m_align == Align::Center ? Qt::AlignHCenter
            : m_align == Align::Right                        ? Qt::AlignRight
                                                             : Qt::AlignLeft;
        QTextLayout layout;
        // Trimming also drops line separators at either end, so breaks there add no empty lines.
        layOut(layout, text.trimmed(), optionFor(text.trimmed(), align, QTextOption::WrapAtWordBoundaryOrAnywhere));
        layout.beginLayout();
        int lines = 0;
        // Lines advance by `m_rows` and not by the font's own line height, so the spacing stays
        // even when scripts are mixed.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_drawWidth);
            line.setPosition(QPointF(0, lines * m_rows + m_baseline - line.ascent()));
            ++lines;
        }
        layout.endLayout();
        QImage canvas = canvasOf(std::max(lines, 1));
        QPainter painter(&canvas);
        painter.setPen(Qt::black);
        layout.draw(&painter, QPointF(0, 0));
        return canvas;
    }

    // Dark pixels print. Colour (an emoji) is dithered, so a light face still shows against
    // its dark features.
    static DotImage dotsOf(const QImage& canvas)
    {
        static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        DotImage dots;
        dots.width = canvas.width();
        dots.height = canvas.height();
        dots.dots.assign(static_cast<std::size_t>(dots.width) * static_cast<std::size_t>(dots.height), false);
        for (int y = 0; y < dots.height; ++y) {
            // Reading pixels as `QRgb` relies on the 32-bit format chosen in `canvasOf`. Its
            // opaque white fill means the premultiplied colours can be used as they are.
            const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
            for (int x = 0; x < dots.width; ++x) {
                const QRgb p = row[x];
                const int r = qRed(p), g = qGreen(p), b = qBlue(p);
                const int grey = (299 * r + 587 * g + 114 * b) / 1000;
                const int spread = std::max({r, g, b}) - std::min({r, g, b});
                // Nearly neutral pixels, such as the edges of black letters, are cut at 128.
                // Coloured ones get a threshold from 131 to 251 by their place in the 4 x 4
                // pattern: a yellow of 255, 221, 0 has grey 205 and prints where the pattern holds
                // 10 or more, 6 dots in 16.
                const int threshold = spread > 24 ? 128 + (bayer[y & 3][x & 3] * 254 + 127) / 32 : 128;
                if (grey < threshold)
                    dots.dots[static_cast<std::size_t>(y) * static_cast<std::size_t>(dots.width) + static_cast<std::size_t>(x)] = true;
            }
        }
        return dots;
    }

    Metrics m_metrics;
    int m_height;
    int m_width;
    Align m_align;
    int m_paperDots;
    int m_drawWidth;
    int m_cell;
    int m_rows;
    int m_baseline;
    QFont m_latin;
    QFont m_arabic;
};

}  // namespace

DotImage FontLineRaster::draw(const QString& text, const Style& style, Paper paper) const
{
    // A plain `QCoreApplication` counts as none here.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    return Painter(style, paper).draw(text);
}

const FontLineRaster& FontLineRaster::instance()
{
    static const FontLineRaster raster;
    return raster;
}

}  // namespace nv::escpos
