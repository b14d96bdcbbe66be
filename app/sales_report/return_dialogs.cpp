/*
 * Asks the user short questions in modal panels and hands the answers back to awaiting coroutines.
 * Each dialog builds a panel, lets its buttons close it with a value through done(), awaits
 * showDialog() and converts the result; a panel closed without a value of the expected type yields
 * nullopt. The return variant only supplies wording and a check to the general quantity dialog,
 * which stays open until the check accepts the number or the user leaves. A separate helper makes
 * a plain widget react to taps.
 */
#include "sales_report/return_dialogs.h"

#include "sales_report/core/item_return_entry.h"
#include "shell/utils/dialog_keys.h"

#include "shell/global/dialogs/dialog_panel.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/modal_overlay.h"
#include "platform/decimal/number_format.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace nv {

namespace {

// Runs the callback on mouse release. The widget is its parent, so the filter needs no other owner
// and goes when the widget does.
class TapFilter : public QObject {
public:
    TapFilter(QWidget* widget, std::function<void()> tapped)
        : QObject(widget)
        , m_tapped(std::move(tapped))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && m_tapped)
            m_tapped();
        // The event is passed on, so the widget's own mouse handling still works.
        return false;
    }

private:
    std::function<void()> m_tapped;
};

}  // namespace

// Calls add up: a second call on the same widget installs a second filter, and both callbacks run
// on a tap.
void onTap(QWidget* widget, std::function<void()> tapped)
{
    new TapFilter(widget, std::move(tapped));
}

// Gives the index of the pressed button in `buttons`, or nullopt when the dialog closes without
// one.
QCoro::Task<std::optional<int>>
choiceDialog(QWidget* context, QString title, QString message, QStringList buttons, QString objectName, int mainButton)
{
    auto* panel = new DialogPanel;
    panel->setObjectName(objectName);
    panel->setTitle(title);
    panel->setMessage(message);
    // An index out of range falls back to the last button: with three buttons, -1 and 5 both fill
    // button 2. A negative index differs in that setMainButton() is then not called.
    const int main = mainButton >= 0 && mainButton < buttons.size() ? mainButton : int(buttons.size()) - 1;
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* button = panel->addButton(
            buttons.at(i), i == main ? DialogPanel::ButtonStyle::Filled : DialogPanel::ButtonStyle::Outlined);
        if (i == main && mainButton >= 0)
            setMainButton(button);
        QObject::connect(button, &QPushButton::clicked, panel, [panel, i] { panel->done(i); });
    }
    const DialogResult result = co_await showDialog(context, panel, {false, false});
    if (!result || !result->canConvert<int>())
        co_return std::nullopt;
    co_return result->toInt();
}

namespace {

// Digits only, at most 7, besides the one value the dialog writes itself ("0.000", or the
// fractional quantity of "All quantities"). The written value counting as valid keeps the
// next keystroke filtered: Qt checks an edit only when the text before it was valid.
class DigitsOrPreset : public QValidator {
public:
    using QValidator::QValidator;
    QString preset;

    State validate(QString& input, int&) const override
    {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{0,7}$"));
        // Rejected input is Invalid, not Intermediate, so the field refuses the keystroke at once.
        // Empty text matches too, which lets the user clear the field; OK handles that case
        // itself.
        return input == preset || digits.match(input).hasMatch() ? Acceptable : Invalid;
    }
};

// Tapping the field clears the tick and empties the field once the dialog has redrawn.
class FieldTap : public QObject {
public:
    FieldTap(QLineEdit* field, QCheckBox* all)
        : QObject(field)
        , m_field(field)
        , m_all(all)
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && event->type() == QEvent::MouseButtonPress) {
            // setChecked() does not emit clicked, so the tick box's handler does not run and write
            // the full quantity back.
            m_all->setChecked(false);
            // The field is the timer's context, so the pending clear is dropped if the field is
            // destroyed first.
            QTimer::singleShot(0, m_field, [field = m_field] { field->clear(); });
        }
        return false;
    }

private:
    QLineEdit* m_field;
    QCheckBox* m_all;
};

}  // namespace

// `quantity` is what "All quantities" fills in. `check` returns the text of a refusal, or nullopt
// to accept the number.
QCoro::Task<std::optional<double>> quantityDialog(QWidget* context, QuantityDialogTexts texts, double quantity,
                                                  std::function<std::optional<QString>(double)> check)
{
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("QuantityDialog"));
    panel->setTitle(texts.title);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* question = new QLabel(texts.question, body);
    question->setWordWrap(true);
    column->addWidget(question);
    auto* all = new QCheckBox(texts.allQuantities, body);
    all->setObjectName(QStringLiteral("allQuantities"));
    column->addWidget(all);
    auto* label = new QLabel(texts.fieldLabel, body);
    column->addWidget(label);
    auto* field = new QLineEdit(body);
    field->setObjectName(QStringLiteral("quantityField"));
    auto* digits = new DigitsOrPreset(field);
    digits->preset = NumberFormat::quantity(0.0);
    field->setValidator(digits);
    field->setText(digits->preset);
    column->addWidget(field);
    auto* problem = new QLabel(body);
    problem->setObjectName(QStringLiteral("quantityProblem"));
    problem->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    // Its line is kept, so the message does not squeeze the field.
    QSizePolicy keep = problem->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    problem->setSizePolicy(keep);
    problem->hide();
    column->addWidget(problem);
    panel->addBody(body);
    new FieldTap(field, all);
    QObject::connect(all, &QCheckBox::clicked, field, [all, field, digits, quantity] {
        // A click on a ticked box would untick it; this keeps it ticked, so only a press on the
        // field takes the tick away.
        all->setChecked(true);
        // The preset must change before the text, or the validator would judge a fractional
        // quantity against the old preset and find it invalid.
        digits->preset = NumberFormat::quantity(quantity);
        field->setText(digits->preset);
        field->selectAll();  // the next keystroke replaces it
    });
    QPushButton* cancel = panel->addButton(L10n::pick(QStringLiteral("CANCEL"), QStringLiteral("إلغاء")),
                                           DialogPanel::ButtonStyle::Outlined);
    QPushButton* ok = panel->addButton(L10n::pick(QStringLiteral("OK"), QStringLiteral("موافق")),
                                       DialogPanel::ButtonStyle::Filled);
    QObject::connect(cancel, &QPushButton::clicked, panel, [panel] { panel->dismiss(); });
    QObject::connect(ok, &QPushButton::clicked, panel, [panel, field, problem, check] {
        const QString text = field->text().trimmed();
        // An empty field, as a tap on it leaves, keeps the dialog open without a message.
        if (text.isEmpty())
            return;
        bool read = false;
        // The number comes from the text, so "All quantities" returns the quantity as formatted,
        // not the original double. An untouched field reads as 0 and goes to `check`, which
        // decides whether zero is allowed.
        const double value = text.toDouble(&read);
        const std::optional<QString> refusal =
            read ? check(value) : std::optional<QString>(QStringLiteral("Please enter a valid qty"));
        if (refusal) {
            problem->setText(*refusal);
            problem->show();
            return;
        }
        panel->done(value);
    });
    const DialogResult result = co_await showDialog(context, panel, {true, true});
    if (!result || !result->canConvert<double>())
        co_return std::nullopt;
    co_return result->toDouble();
}

// The dialog refers to `entry` while it is open, so the caller must keep the entry alive until the
// task ends.
QCoro::Task<std::optional<double>> returnQuantityDialog(QWidget* context, const ItemReturnEntry& entry, int line,
                                                        std::optional<QuantityDialogTexts> texts)
{
    const double left = entry.remaining(line);
    if (!texts)
        texts = QuantityDialogTexts{
            L10n::pick(QStringLiteral("QTY RETURNED"), QStringLiteral("كمية مرتجعة")),
            L10n::pick(
                QStringLiteral("How many quantities out of %1 are returned?"),
                QStringLiteral("كم من الكمية الكلية %1 تمت إرجاعها؟")),
            L10n::pick(QStringLiteral("All quantities"), QStringLiteral("كل الكميات")),
            L10n::pick(QStringLiteral("Enter Quantity to Return"), QStringLiteral("أدخل الكمية المراد إرجاعها"))};
    // Texts given by the caller need a %1 as well, since the remaining quantity is put in here for
    // them too.
    texts->question = texts->question.arg(NumberFormat::quantity(left));
    const ItemReturnEntry* checked = &entry;
    // The check runs at each OK against the entry as it is then, while the question and "All
    // quantities" keep the remainder read at the start.
    co_return co_await quantityDialog(context, *texts, left, [checked, line](double value) -> std::optional<QString> {
        switch (checked->checkQuantity(line, value)) {
        case ItemReturnEntry::QtyCheck::Ok:
            // No refusal text means the quantity is accepted and the dialog closes.
            return std::nullopt;
        case ItemReturnEntry::QtyCheck::Invalid:
            return QStringLiteral("Please enter a valid qty");
        case ItemReturnEntry::QtyCheck::Excess:
            return QStringLiteral("Excess qty not allowed!");
        }
        return std::nullopt;
    });
}

}  // namespace nv
