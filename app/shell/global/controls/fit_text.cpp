/*
 * Shows one text at the largest of its pixel sizes that fits the widget. The setters store their
 * value and ask for a repaint, and for a new layout where the text's measurements may change.
 * fit() tries the sizes from large to small, wrapping the text when more than one line is allowed,
 * and ends with the smallest size and a cut last line. Its result is not stored, so painting and
 * both queries work it out again from the current box. The list of sizes must never be empty and
 * must run downwards.
 */
#include "shell/global/controls/fit_text.h"

#include <QFontMetrics>
#include <QPainter>

namespace nv {

FitText::FitText(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void FitText::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

// Sizes of zero or less are dropped and the rest sorted downwards: {18, 0, 27} becomes {27, 18}.
// If none is left, 14 stands in, because other methods read the first and last entry unchecked.
void FitText::setSizes(const QList<int>& sizes)
{
    QList<int> valid;
    for (int s : sizes)
        if (s > 0)
            valid << s;
    std::sort(valid.begin(), valid.end(), std::greater<int>());
    m_sizes = valid.isEmpty() ? QList<int>{14} : valid;
    updateGeometry();
    update();
}

// 12 and 9 give {12, 11, 10, 9}. A largest size below the smallest gives an empty list, which
// setSizes() turns into its default.
void FitText::setSizeRange(int largest, int smallest)
{
    QList<int> sizes;
    for (int s = largest; s >= std::max(1, smallest); --s)
        sizes << s;
    setSizes(sizes);
}

void FitText::setMaxLines(int lines)
{
    m_maxLines = std::max(1, lines);
    updateGeometry();
    update();
}

// The size hints do not depend on the alignment, so a repaint is enough.
void FitText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void FitText::setBold(bool bold)
{
    m_bold = bold;
    updateGeometry();
    update();
}

void FitText::setColor(const QColor& color)
{
    m_color = color;
    update();
}

// Measuring and painting both take their font from here; otherwise a text could be measured at one
// width and drawn at another.
QFont FitText::fontOf(int size) const
{
    QFont f = font();
    f.setPixelSize(size);
    f.setBold(m_bold);
    return f;
}

// Newlines always start a new line, and an empty paragraph gives an empty one. `overflow` must not
// be null; it becomes true only when a word had to be broken, which fit() takes as a reason to try
// a smaller size.
QStringList FitText::wrap(const QString& text, const QFont& font, int width, bool* overflow) const
{
    // Greedy by words; a word wider than the box is broken between characters.
    const QFontMetrics fm(font);
    QStringList lines;
    *overflow = false;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (const QString& word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            line.clear();
            QString rest = word;
            // Where four characters fit, "abcdefghij" gives "abcd" and "efgh", and "ij" begins the
            // line the next word may join. A single character wider than the box is left as it is,
            // and each piece has at least one, so the loop ends.
            while (fm.horizontalAdvance(rest) > width && rest.size() > 1) {
                *overflow = true;
                qsizetype n = rest.size() - 1;
                while (n > 1 && fm.horizontalAdvance(rest.left(n)) > width)
                    --n;
                lines << rest.left(n);
                rest = rest.mid(n);
            }
            line = rest;
        }
        lines << line;
    }
    return lines;
}

FitText::Fit FitText::fit() const
{
    // A widget that has no size yet is treated as one pixel each way.
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    for (int size : m_sizes) {
        const QFont f = fontOf(size);
        const QFontMetrics fm(f);
        bool brokenWord = false;
        const QStringList lines = m_maxLines == 1 ? QStringList{m_text} : wrap(m_text, f, w, &brokenWord);
        const bool wideEnough = m_maxLines == 1 ? fm.horizontalAdvance(m_text) <= w : !brokenWord;
        if (wideEnough && lines.size() <= m_maxLines && lines.size() * fm.height() <= h)
            return {size, false, lines};
    }
    // Not even the smallest fits: as many lines as there is room for, the last one cut.
    const int smallest = m_sizes.last();
    const QFont f = fontOf(smallest);
    const QFontMetrics fm(f);
    bool brokenWord = false;
    QStringList lines = m_maxLines == 1 ? QStringList{m_text} : wrap(m_text, f, w, &brokenWord);
    const int room = std::max(1, std::min(m_maxLines, h / std::max(1, fm.height())));
    // With room for two of four lines, the first stays and the other three are joined into one, so
    // that the ellipsis falls where the shown text really stops.
    if (lines.size() > room) {
        const QString rest = lines.mid(room - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, room - 1);
        lines << rest;
    }
    const QString last = fm.elidedText(lines.last(), Qt::ElideRight, w);
    // Only a shortened last line counts as cut; a word broken over lines that all show does not.
    const bool cut = last != lines.last();
    lines.last() = last;
    return {smallest, cut, lines};
}

int FitText::fittedSize() const
{
    return fit().size;
}

bool FitText::isElided() const
{
    return fit().elided;
}

// Asks for the whole text on one line at the largest size; the minimum below is about two
// characters at the smallest, so a layout may squeeze the widget and leave the rest to fit().
QSize FitText::sizeHint() const
{
    const QFontMetrics fm(fontOf(m_sizes.first()));
    return QSize(fm.horizontalAdvance(m_text) + 1, fm.height());
}

QSize FitText::minimumSizeHint() const
{
    const QFontMetrics fm(fontOf(m_sizes.last()));
    return QSize(fm.averageCharWidth() * 2, fm.height());
}

void FitText::paintEvent(QPaintEvent*)
{
    const Fit f = fit();
    QPainter p(this);
    const QFont font = fontOf(f.size);
    const QFontMetrics fm(font);
    p.setFont(font);
    p.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    const int block = static_cast<int>(f.lines.size()) * fm.height();
    int top = (height() - block) / 2;
    if (m_alignment & Qt::AlignTop)
        top = 0;
    else if (m_alignment & Qt::AlignBottom)
        top = height() - block;
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    for (const QString& line : f.lines) {
        p.drawText(QRect(0, top, width(), fm.height()), int(horizontal | Qt::AlignVCenter), line);
        top += fm.height();
    }
}

}  // namespace nv

#include "moc_fit_text.cpp"
