#pragma once

#include "shell/global/controls/text_field.h"

#include <QIcon>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <functional>

namespace nv {

class SuggestionModel;

// How one suggestion shows: an icon at its start and a text, which may be rich text
// (Qt's HTML subset: several lines, colours, bold).
struct SuggestionRow {
    QIcon icon;
    QString text;
};

// What a source answers: how many suggestions there are, each made only when the list first
// needs it (a row in view, a choice), or a list made whole.
class Suggestions {
public:
    Suggestions() = default;
    Suggestions(QVariantList items)
        : m_items(std::move(items)),
          m_count(m_items.size())
    {}
    Suggestions(qsizetype count, std::function<QVariant(qsizetype)> make)
        : m_count(count),
          m_make(std::move(make))
    {}

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    QVariant at(qsizetype index) const { return m_make ? m_make(index) : m_items.at(index); }

private:
    QVariantList m_items;
    qsizetype m_count = 0;
    std::function<QVariant(qsizetype)> m_make;
};

// A text field that lists suggestions under itself a short quiet time after the last
// keystroke. Choosing one (click, or arrow keys and Enter) closes the list and raises
// suggestionSelected; text typed without choosing stays in the field. The list shows only
// the rows in view, so a source may give any number of suggestions.
class TypeAheadField : public TextField {
    Q_OBJECT
public:
    using Source = std::function<Suggestions(const QString& text)>;
    using RowBuilder = std::function<SuggestionRow(const QVariant& suggestion)>;

    explicit TypeAheadField(QWidget* parent = nullptr);
    ~TypeAheadField() override;

    void setSource(Source source) { m_source = std::move(source); }
    void setRowBuilder(RowBuilder builder);
    // The single row shown when nothing matches ("Not found in products").
    void setNoMatchText(const QString& text) { m_noMatch = text; }
    // The quiet time after the last keystroke, in milliseconds (500 by default).
    void setDelay(int milliseconds) { m_delayMs = milliseconds; }
    // Lists the suggestions as soon as the field gets the focus, for an empty text too.
    void setShowOnFocus(bool show) { m_showOnFocus = show; }
    // Height of every row; 0 takes the tallest of the first rows.
    void setRowHeight(int height) { m_rowHeight = height; }
    void setMaxListHeight(int height) { m_maxListHeight = height; }

    // Lists the suggestions for the current text at once.
    void showSuggestions();
    void hideSuggestions();
    bool suggestionsVisible() const;
    const Suggestions& suggestions() const;
    QListView* suggestionList() const { return m_list; }
    // The list row's place in this field's window, for clicks in tests and screens.
    QRect suggestionRect(int row) const;
    void choose(int row);

Q_SIGNALS:
    void suggestionSelected(const QVariant& suggestion);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureList();
    void placeList();
    void moveCurrent(int step);

    Source m_source;
    RowBuilder m_builder;
    QString m_noMatch;
    int m_delayMs = 500;
    bool m_showOnFocus = false;
    int m_rowHeight = 0;
    int m_maxListHeight = 300;
    QTimer m_quiet;
    QPointer<QListView> m_list;
    SuggestionModel* m_model = nullptr;
};

}  // namespace nv
