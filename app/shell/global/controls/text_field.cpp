/*
 * Filters what a user enters before the line edit takes it. event raises m_userInput around input
 * events, and the validator, which QLineEdit consults when its text changes, filters only while
 * that count is above zero. filtered passes one InputEdit through the filters and then the length
 * limit, with m_accepted as the text before the edit. A refusal becomes Invalid, at which
 * QLineEdit goes back to its earlier text.
 */
#include "shell/global/controls/text_field.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QTextBoundaryFinder>
#include <QValidator>

namespace nv {
namespace {

// Positions of the character (grapheme) boundaries of a text, 0 and its length included.
QList<int> characterBoundaries(const QString& text)
{
    QList<int> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        bounds << static_cast<int>(finder.position());
    // An empty text leaves just {0}. There is one boundary more than there are characters, which
    // the counting relies on.
    if (bounds.last() != text.size())
        bounds << static_cast<int>(text.size());
    return bounds;
}

// Counts what a reader sees as one character: an "e" with a combining accent is two code units,
// but has the boundaries 0 and 2 and so counts as 1.
int characterCount(const QString& text)
{
    return static_cast<int>(characterBoundaries(text).size()) - 1;
}

}  // namespace

// ---- filters ----

PatternFilter::PatternFilter(const QString& pattern, Mismatch mismatch)
    : m_pattern(pattern)
    , m_mismatch(mismatch)
{
}

bool PatternFilter::matches(const QString& text) const
{
    // What the pattern keeps of the text: the parts it matches, joined.
    QString kept;
    auto it = m_pattern.globalMatch(text);
    while (it.hasNext())
        kept += it.next().captured(0);
    return kept == text;
}

bool PatternFilter::operator()(InputEdit& edit) const
{
    // With an invalid pattern the filter lets every edit through instead of blocking all typing.
    if (!m_pattern.isValid())
        return true;
    QString kept;
    auto it = m_pattern.globalMatch(edit.text);
    while (it.hasNext())
        kept += it.next().captured(0);
    if (kept == edit.text)
        return true;
    if (m_mismatch == Mismatch::RefuseEdit)
        return false;
    // A pattern anchored to the whole text keeps nothing of a mismatch, so the field becomes
    // empty. An unanchored one keeps its matches: "[0-9]+" turns "a12b" into "12" with the caret
    // at 2.
    edit.text = kept;
    edit.cursor = static_cast<int>(kept.size());
    return true;
}

QString PatternFilter::numberPattern(int wholeDigits, int decimals)
{
    // The first digit is matched apart from the repeat, so 9 whole digits give {0,8}. The max
    // keeps the upper bound from becoming negative, which would not be read as a repeat.
    return QStringLiteral("^$|^(0|([1-9][0-9]{0,%1}))(\\.[0-9]{0,%2})?$").arg(std::max(0, wholeDigits - 1)).arg(decimals);
}

bool capitalizeWords(InputEdit& edit)
{
    for (qsizetype i = 0; i < edit.text.size(); ++i) {
        // Testing i == 0 first keeps the index from reaching -1. Other letters stay as typed, so
        // "mcDonald" becomes "McDonald", and as one unit replaces one unit the caret stays right.
        if (i == 0 || edit.text[i - 1].isSpace())
            edit.text[i] = edit.text[i].toUpper();
    }
    return true;
}

DenyFilter::DenyFilter(const QString& pattern)
    : m_pattern(pattern)
{
}

bool DenyFilter::operator()(InputEdit& edit) const
{
    if (!m_pattern.isValid())
        return true;
    QString kept;
    int cursor = edit.cursor;
    qsizetype from = 0;
    auto it = m_pattern.globalMatch(edit.text);
    while (it.hasNext()) {
        const auto m = it.next();
        // An empty match takes nothing away, so it needs no cut.
        if (m.capturedLength() == 0)
            continue;
        kept += edit.text.mid(from, m.capturedStart() - from);
        // Characters taken away before the caret move it back.
        const qsizetype before = std::clamp<qsizetype>(edit.cursor - m.capturedStart(), 0, m.capturedLength());
        // Positions refer to the text before any cut. In "a#b" with the caret at 2 and "#" at 1,
        // one character is taken off and the caret lands at 1. A match behind the caret counts 0,
        // and one around it counts just the part in front.
        cursor -= static_cast<int>(before);
        from = m.capturedEnd();
    }
    kept += edit.text.mid(from);
    edit.text = kept;
    edit.cursor = std::clamp(cursor, 0, static_cast<int>(kept.size()));
    return true;
}

bool LengthLimit::operator()(InputEdit& edit, const QString& before) const
{
    if (m_max < 0)
        return true;
    const QList<int> bounds = characterBoundaries(edit.text);
    if (bounds.size() - 1 <= m_max)
        return true;
    // Cutting an already full text would push out its last character: with a limit of 5, typing
    // "x" after the "a" of "abcde" would give "axbcd". So such an edit is refused, while a paste
    // of "xyz" after "abcd" is cut to "abcdx".
    if (characterCount(before) >= m_max)
        return false;
    // The boundary is a position in code units, so the cut falls between whole characters and does
    // not split a surrogate pair.
    edit.text.truncate(bounds[m_max]);
    edit.cursor = std::min(edit.cursor, static_cast<int>(edit.text.size()));
    return true;
}

// ---- the field ----

class TextField::Validator : public QValidator {
public:
    explicit Validator(TextField* field)
        : QValidator(field)
        , m_field(field)
    {
    }

    State validate(QString& input, int& pos) const override
    {
        // Only user edits are judged; what the program sets is taken whole.
        if (!m_field->isUserInput() || input == m_field->m_accepted)
            return Acceptable;
        // The filters work on a copy, so a refused edit leaves input and pos as they came.
        const std::optional<InputEdit> result = m_field->filtered({input, pos}, m_field->m_accepted);
        if (!result)
            return Invalid;
        input = result->text;
        pos = result->cursor;
        // QLineEdit holds back returnPressed while its validator does not find the text
        // acceptable, so an edit that passed is not reported as intermediate.
        return Acceptable;
    }

private:
    TextField* m_field;
};

TextField::TextField(QWidget* parent)
    : QLineEdit(parent)
    , m_validator(new Validator(this))
{
    setValidator(m_validator);
    // Runs for texts set by the program as well as for edits, so the next edit is compared with
    // what the field really held.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { m_accepted = text; });
}

TextField::~TextField() = default;

void TextField::setInputFilters(QList<InputFilter> filters)
{
    m_filters = std::move(filters);
}

void TextField::addInputFilter(InputFilter filter)
{
    m_filters << std::move(filter);
}

void TextField::setInputLimit(int maxCharacters)
{
    m_limit = maxCharacters;
}

std::optional<InputEdit> TextField::filtered(InputEdit after, const QString& before) const
{
    // Each filter sees the result of the one before it, so their order matters; empty functions
    // are skipped.
    for (const InputFilter& filter : m_filters)
        if (filter && !filter(after))
            return std::nullopt;
    if (!LengthLimit(m_limit)(after, before))
        return std::nullopt;
    return after;
}

bool TextField::event(QEvent* event)
{
    // Space in a read-only field (a date) is its tap, so the picker behind it opens from the keyboard.
    if (event->type() == QEvent::KeyPress && isReadOnly()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored, but Space with Shift, Ctrl or another modifier goes on to
        // the normal handling.
        if (key->key() == Qt::Key_Space && !(key->modifiers() & ~Qt::KeypadModifier)) {
            event->accept();
            Q_EMIT tapped();
            return true;
        }
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        // A count and not a flag, so an input event handled inside another one does not end the
        // outer one's state.
        ++m_userInput;
        const bool handled = QLineEdit::event(event);
        --m_userInput;
        return handled;
    }
    case QEvent::ContextMenu: {
        // The menu runs here, so its paste counts as the user's.
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        if (QMenu* menu = createStandardContextMenu()) {
            ++m_userInput;
            // exec returns only after the menu has closed, so the count covers the action chosen
            // in it.
            menu->exec(menuEvent->globalPos());
            --m_userInput;
            delete menu;
        }
        return true;
    }
    default:
        return QLineEdit::event(event);
    }
}

bool TextField::hasSubmitAction() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&QLineEdit::returnPressed));
}

void TextField::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so the caret has been placed by the time listeners hear of the
    // tap.
    QLineEdit::mousePressEvent(event);
    Q_EMIT tapped();
}

}  // namespace nv

#include "moc_text_field.cpp"
