#pragma once

#include <QLineEdit>
#include <QList>
#include <QRegularExpression>

#include <functional>

namespace nv {

// A user's edit of a field: the text and caret the edit would leave.
struct InputEdit {
    QString text;
    int cursor = 0;
};

// Judges an edit: may rewrite it, or refuse it (false) so the field keeps its text.
using InputFilter = std::function<bool(InputEdit&)>;

// Keeps only text that matches a pattern for the whole text, such as
// "^$|^(0|([1-9][0-9]{0,8}))(\.[0-9]{0,2})?$". By default an edit after which the text no
// longer matches leaves the field empty; RefuseEdit keeps the text as it was instead.
class PatternFilter {
public:
    enum class Mismatch { EmptyField, RefuseEdit };
    explicit PatternFilter(const QString& pattern, Mismatch mismatch = Mismatch::EmptyField);
    bool operator()(InputEdit& edit) const;
    bool matches(const QString& text) const;

    // "^$|^(0|([1-9][0-9]{0,N-1}))(\.[0-9]{0,D})?$": no sign, no leading zeros, at most N
    // whole digits and D decimals (a trailing point matches).
    static QString numberPattern(int wholeDigits, int decimals);

private:
    QRegularExpression m_pattern;
    Mismatch m_mismatch;
};

// Deletes every part of the text that matches a pattern, such as
// "^\s|[\s]{2}|[#@!$^&,.?:|<>]" (a leading blank, two blanks in a row, those characters).
class DenyFilter {
public:
    explicit DenyFilter(const QString& pattern);
    bool operator()(InputEdit& edit) const;

private:
    QRegularExpression m_pattern;
};

// Refuses characters beyond a count: an edit that would go over it is cut to the limit,
// or refused when the text already stands at the limit.
class LengthLimit {
public:
    explicit LengthLimit(int maxCharacters)
        : m_max(maxCharacters)
    {
    }
    bool operator()(InputEdit& edit, const QString& before) const;

private:
    int m_max;
};

// Words start with capitals as typed: an input filter of name and address fields.
bool capitalizeWords(InputEdit& edit);

// A one-line text field whose input filters and length limit act on what the user types,
// pastes, drops or undoes; a text that the program itself sets (setText) is taken whole.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    // The height of a field of the forms and dialogs: room for its text and its focus frame.
    static constexpr int kFieldHeight = 32;

    explicit TextField(QWidget* parent = nullptr);
    ~TextField() override;

    // Applied in this order, the length limit last.
    void setInputFilters(QList<InputFilter> filters);
    void addInputFilter(InputFilter filter);
    // Most characters that typing can enter; -1 for none. Unlike QLineEdit::setMaxLength it
    // does not cut a text that the program sets.
    void setInputLimit(int maxCharacters);
    int inputLimit() const { return m_limit; }

    // What the filters make of a user edit that would leave `after`; nullopt when refused.
    std::optional<InputEdit> filtered(InputEdit after, const QString& before) const;
    bool isUserInput() const { return m_userInput > 0; }
    // Enter in the field does something of its own (its returnPressed is connected), so a
    // dialog's main button does not take it too.
    Q_INVOKABLE bool hasSubmitAction() const;

Q_SIGNALS:
    // A click into the field (screens clear some fields on a tap).
    void tapped();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Validator;
    QList<InputFilter> m_filters;
    int m_limit = -1;
    int m_userInput = 0;
    QString m_accepted;
    Validator* m_validator = nullptr;
};

}  // namespace nv
