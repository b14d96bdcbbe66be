#pragma once

#include <QGlyphRun>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QTextLayout>

namespace nv::test {

// Whether `part` of a label's text stands on screen as it is written: its characters follow
// one another from left to right where the text engine lays the label out in the label's
// direction. A rich-text label is read as the text it shows.
inline bool readsInOrder(const QLabel* label, const QString& part)
{
    const QString text = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))
        ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
        : label->text();
    const qsizetype at = text.indexOf(part);
    if (at < 0)
        return false;
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setTextDirection(label->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    // Where each character's glyph is drawn (a cursor at the edge of two runs is ambiguous).
    const auto xOf = [&line](qsizetype i) {
        for (const QGlyphRun& run : line.glyphRuns(int(i), 1))
            if (!run.positions().isEmpty())
                return run.positions().first().x();
        return -1.0;
    };
    for (qsizetype i = at; i + 1 < at + part.size(); ++i)
        if (!(xOf(i) < xOf(i + 1)))
            return false;
    return true;
}

}  // namespace nv::test
