#pragma once

#include "shell/global/controls/text_field.h"

#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QToolButton;

namespace nv {

// A labelled text field with its check message under it and, when asked, a clear icon that
// empties it after the current frame. Controls that go with the field join its row.
class FormField : public QWidget {
    Q_OBJECT
public:
    FormField(const QString& label, int limit, bool clearIcon, QWidget* parent = nullptr);

    TextField* edit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);
    QLabel* label() const { return m_label; }
    QLabel* errorLabel() const { return m_error; }
    QToolButton* clearButton() const { return m_clear; }
    QHBoxLayout* row() const { return m_row; }
    // Shows the message under the field, or hides it; true when there is none.
    bool check(const std::optional<QString>& problem);
    // The same by a rule on the text, which runs again at every change while its message shows:
    // the message goes as soon as the field is valid.
    using Rule = std::function<std::optional<QString>(const QString&)>;
    bool check(Rule rule);

private:
    bool show(const std::optional<QString>& problem);

    QLabel* m_label = nullptr;
    TextField* m_edit = nullptr;
    QLabel* m_error = nullptr;
    QToolButton* m_clear = nullptr;
    QHBoxLayout* m_row = nullptr;
    Rule m_rule;
};

}  // namespace nv
