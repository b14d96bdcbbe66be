/*
 * Builds the fields, buttons, texts and dialogs of a line's row and keeps no state of its own:
 * what becomes of a typed value is left to the callbacks the caller passes in. addQuantityControls
 * sets a rowField wired by commitTyped between − and +. A dialog takes two steps: fieldDialog
 * makes the panel, field and message, then openFieldDialog wires them, adds the buttons through
 * addCancelDone and opens the panel. The text helpers nest, with stockFact and rateFact going
 * through fact, and productFacts joining finished facts into one line.
 */
#include "pos/line_controls.h"

#include "pos/pos_look.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/dialog_keys.h"
#include "shell/utils/modal_overlay.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace nv::line_controls {

using namespace pos_look;

TextField* rowField(const QString& role, int width, const QString& text, QWidget* parent)
{
    auto* f = new TextField(parent);
    // Name and role are set before the field is polished below, so a style sheet that selects by
    // them already counts when the font is measured.
    f->setObjectName(QStringLiteral("rowField"));
    f->setProperty("role", role);
    f->setText(text);
    // Wider where its figure needs it: a field too narrow shows only the figure's tail, and
    // 99999.000 reads as 999.000. The room around the text: the look's padding and border
    // (6 + 1 a side), the field's own margins (2 a side) and the cursor.
    f->ensurePolished();
    // Comes to 20: 18 for the two sides and 2 for the cursor. With a width of 60, a text 50 wide
    // gives a field of 70, and one 30 wide keeps 60. The text is measured once, so a longer one
    // set later does not widen the field.
    constexpr int kChrome = 2 * (6 + 1 + 2) + 2;
    f->setFixedWidth(std::max(width, f->fontMetrics().horizontalAdvance(text) + kChrome));
    return f;
}

void commitTyped(TextField* field, const QString& built, std::function<bool(const QString&)> commit, bool editable)
{
    // Shared by the lambdas below. textEdited comes from the user's typing and not from setText or
    // clear, so this stays empty while only code changes the field.
    auto typed = std::make_shared<QString>();
    QObject::connect(field, &QLineEdit::textEdited, field, [typed](const QString& text) { *typed = text; });
    QObject::connect(field, &TextField::tapped, field, [field, editable] {
        if (editable)
            field->clear();
    });
    QObject::connect(
        field, &QLineEdit::editingFinished, field, [field, built, commit = std::move(commit), editable, typed] {
            if (!editable)
                return;
            // Taken and emptied in one step before commit runs: editingFinished can come for Enter
            // and again when the focus leaves, and the second must not commit the same text twice.
            const QString text = std::exchange(*typed, QString());
            if (text.isEmpty() || !commit(text))
                field->setText(built);
        });
}

// Both buttons count from the quantity the row was built with, not from the field's text, so the
// row has to be built anew after a change: built with 2, two presses on + would both ask for 3.
void addQuantityControls(
    QBoxLayout* into, QWidget* row, double quantity, int width, const std::function<bool(const QString&)>& setQuantity,
    const std::function<void()>& openDialog)
{
    auto* minus = textButton(QStringLiteral("−"), QString(), row);
    minus->setProperty("role", QStringLiteral("minus"));
    // At quantity 1 this asks for 0; what zero or less means is for setQuantity to decide.
    QObject::connect(minus, &QToolButton::clicked, row, [setQuantity, quantity] { setQuantity(qty(quantity - 1)); });
    into->addWidget(minus);
    TextField* field = rowField(QStringLiteral("quantity"), width, qty(quantity), row);
    field->setAlignment(Qt::AlignCenter);
    field->addInputFilter(qtyFilter());
    commitTyped(field, qty(quantity), setQuantity);
    into->addWidget(field);
    auto* plus = textButton(QStringLiteral("+"), QString(), row);
    plus->setProperty("role", QStringLiteral("plus"));
    QObject::connect(plus, &QToolButton::clicked, row, [setQuantity, quantity] { setQuantity(qty(quantity + 1)); });
    into->addWidget(plus);
    auto* dialog = iconButton(QStringLiteral("calculator"), t("Edit Quantity", "تحرير الكمية"), kPrimary, 20, row);
    dialog->setProperty("role", QStringLiteral("quantityDialog"));
    QObject::connect(dialog, &QToolButton::clicked, row, openDialog);
    into->addWidget(dialog);
}

// makeField has to create its field as a child of the body it is given, since the layout here
// places the field above the message line.
FieldDialog fieldDialog(const QString& title, const std::function<TextField*(QWidget* body)>& makeField)
{
    FieldDialog d;
    d.panel = new DialogPanel;
    d.panel->setTitle(title);
    auto* body = new QWidget(d.panel);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    d.field = makeField(body);
    d.message = messageLine(body);
    l->addWidget(d.field);
    l->addWidget(d.message);
    d.panel->addBody(body);
    return d;
}

// DONE comes back unconnected: the caller decides what it does and closes the panel itself.
QPushButton* addCancelDone(DialogPanel* panel)
{
    QPushButton* cancel = panel->addButton(t("CANCEL", "إلغاء"), DialogPanel::ButtonStyle::Text);
    QObject::connect(cancel, &QPushButton::clicked, panel, [panel] { panel->dismiss(); });
    return panel->addButton(t("DONE", "انتهى"), DialogPanel::ButtonStyle::Filled);
}

// Nothing here closes the dialog after Enter or DONE. apply does that when it accepts the text,
// and otherwise leaves the dialog open with a message.
void openFieldDialog(
    QWidget* screen, const FieldDialog& dialog, const std::function<void(bool onEnter)>& apply, OpenOptions options)
{
    DialogPanel* panel = dialog.panel;
    TextField* field = dialog.field;
    QLabel* message = dialog.message;
    QObject::connect(field, &TextField::tapped, panel, [field, message, empties = options.tapEmpties] {
        if (empties)
            field->clear();
        message->clear();
    });
    QObject::connect(field, &QLineEdit::returnPressed, panel, [apply] { apply(true); });
    QPushButton* done = addCancelDone(panel);
    if (options.doneIsMain)
        setMainButton(done);
    QObject::connect(done, &QPushButton::clicked, panel, [apply] { apply(false); });
    // The focus and the selection follow the opening, so that the field has the last word on where
    // the typing goes.
    ModalOverlay::open(screen, panel);
    field->setFocus();
    if (options.selectText)
        field->selectAll();
}

QLabel* rowNumber(int line, QWidget* picture)
{
    auto* number = new QLabel(QString::number(line + 1), picture);
    number->setObjectName(QStringLiteral("rowNumber"));
    number->adjustSize();
    // Needs the label's size from adjustSize and the picture's final width, as the place is worked
    // out once: right to left, a label 10 wide on a picture 48 wide goes to x 38.
    number->move(picture->isRightToLeft() ? picture->width() - number->width() : 0, 0);
    return number;
}

// After the reading mark, "Soap" with code 3401 gives "Soap - HSN/SAC 3401"; without a code it is
// "Soap " with the space left at its end.
QString productName(const QString& item, const QString& hsnCode)
{
    QString name = L10n::readingMark() + item + QStringLiteral(" ");
    if (!hsnCode.isEmpty())
        name += QStringLiteral("- ") + t("HSN/SAC", "رمز إتشإسإن/ ساك") + QStringLiteral(" ") + leftToRight(hsnCode);
    return name;
}

QString productFacts(const QStringList& facts)
{
    return L10n::readingMark() + facts.join(QStringLiteral(" &nbsp;·&nbsp; "));
}

QString fact(const QString& label, const QString& figure)
{
    return label + QStringLiteral(": ") + leftToRight(figure);
}

// The percent sign is put on before fact turns the figure left to right, so that it stays with its
// number on an Arabic row.
QString rateFact(const QString& label, double rate)
{
    return fact(label, money(rate) + QStringLiteral("%"));
}

QString addlCessFact(double rate)
{
    return QStringLiteral("⚠ ") + rateFact(t("ADD'L CESS", "الضريبة الإضافية"), rate);
}

// Below zero counts as nothing on hand too. The result is markup, so it belongs in a rich text
// such as that of productFacts.
QString stockFact(double onHand)
{
    return QStringLiteral("<span style='color:%1'>")
               .arg(onHand > 0 ? QStringLiteral("#546E7A") : QStringLiteral("#E53935"))
        + fact(t("Stock", "المخزون"), qty(onHand)) + QStringLiteral("</span>");
}

void focusScanField(QWidget* screen, QWidget* scanField)
{
    if (ModalOverlay::top(screen))
        return;
    // A missing scan field is allowed, and one that already has the focus is left alone.
    if (scanField && !scanField->hasFocus() && screen->isVisible())
        scanField->setFocus(Qt::OtherFocusReason);
}

}  // namespace nv::line_controls
