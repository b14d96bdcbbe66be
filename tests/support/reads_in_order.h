#pragma once

#include <QAbstractButton>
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

// Whether `parts` of a label's or a button's text stand one after another along the screen's
// reading direction (`direction`), each whole before the next, as the widget draws them: a
// plain label takes its paragraph's direction from its text, a button from itself.
inline bool partsInReadingOrder(const QWidget* widget, const QStringList& parts, Qt::LayoutDirection direction)
{
    QString text;
    Qt::LayoutDirection paragraph = widget->layoutDirection();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        text = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))
            ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
            : label->text();
        paragraph = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = button->text();
    }
    QTextLayout layout(text, widget->font());
    QTextOption option;
    option.setTextDirection(paragraph);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    // The span each part's glyphs cover.
    const auto spanOf = [&](const QString& part) {
        const qsizetype at = text.indexOf(part);
        QPair<qreal, qreal> span{1e9, -1e9};
        if (at < 0)
            return span;
        for (const QGlyphRun& run : line.glyphRuns(int(at), int(part.size())))
            for (const QPointF& p : run.positions()) {
                span.first = std::min(span.first, p.x());
                span.second = std::max(span.second, p.x());
            }
        return span;
    };
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const auto before = spanOf(parts[i - 1]);
        const auto next = spanOf(parts[i]);
        if (before.first > before.second || next.first > next.second)
            return false;
        if (direction == Qt::RightToLeft ? !(next.second < before.first) : !(next.first > before.second))
            return false;
    }
    return true;
}

}  // namespace nv::test
