/*
 * Changes the lines of the basket by their index: an accepted change goes to m_basket, and
 * rebuild() then shows the result. The edits and the removal refuse to start while a sale is being
 * saved, and price, discount and name also need the user's right from AppData. The display
 * functions return as soon as their dialog is open, or null when it may not open; the change
 * itself happens later, in the handlers of Enter and DONE. Those handlers keep the index from the
 * opening, so it must still mean the same line when they run.
 */
#include "pos/pos_screen.h"

#include "pos/basket_rows.h"
#include "pos/line_controls.h"
#include "pos/pos_look.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The counter's lines: a row's choice, its price, quantity, discount and name, and its removal.

namespace nv {

using namespace pos_look;

// Marks the row in place without a rebuild, so the row's widgets, and a field being typed in, stay
// as they are.
void PosScreen::onSelected(int index)
{
    m_basket.select(index);
    m_rows->markSelected(index);
}

bool PosScreen::updatePriceChange(int index, double price)
{
    if (refuseWhileSaving())
        return false;
    if (!appData().globalUserChangePriceBasket)
        return false;
    // The result is kept over the rebuild, which also runs after a refused price so that the row
    // shows what the basket holds.
    const bool done = m_basket.setPrice(index, price);
    rebuild();
    return done;
}

// Returns false for a refused text, which is the answer line_controls::commitTyped needs to put
// the old quantity back.
bool PosScreen::updateQuantity(int index, const QString& text)
{
    if (refuseWhileSaving())
        return false;
    const bool done = m_basket.setQuantityText(index, text);
    rebuild();
    return done;
}

DialogPanel* PosScreen::displayQtyDialog(int index)
{
    if (refuseWhileSaving())
        return nullptr;
    // A row's index may be out of date by the time of the tap, and the line is read right below.
    if (index < 0 || index >= m_basket.size())
        return nullptr;
    const BasketListModel& line = m_basket.lines()[index];
    // priceDiscount is taken as a percentage: a unit price of 200 with 10 gives 180.
    const double net = line.unitPrice - line.unitPrice * line.priceDiscount / 100;
    auto* panel = new DialogPanel;
    panel->setTitle(t("Edit Quantity", "تحرير الكمية"));
    auto* body = new QWidget(panel);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    auto* quantity = dialogField(t("Enter Quantity", "أدخل الكمية"), body);
    quantity->setProperty("role", QStringLiteral("quantity"));
    quantity->setAlignment(Qt::AlignRight);
    quantity->addInputFilter(qtyFilter());
    quantity->setText(qty(line.itemQty));
    auto* amount = dialogField(t("Enter Amount", "أدخل المبلغ"), body);
    amount->setProperty("role", QStringLiteral("amount"));
    amount->setAlignment(Qt::AlignRight);
    amount->addInputFilter(moneyFilter());
    auto* message = messageLine(body);
    l->addWidget(quantity);
    l->addWidget(amount);
    l->addWidget(message);
    panel->addBody(body);
    for (TextField* f : {quantity, amount})
        connect(f, &TextField::tapped, panel, [quantity, amount, message] {
            // A tap on either field empties both, so that an amount and a quantity that do not
            // belong together are not left side by side.
            quantity->clear();
            amount->clear();
            message->clear();
        });
    // The amount drives the quantity and not the other way round: at a net price of 180, an amount
    // of 450 gives 2.5. An emptied amount is no number and leaves the quantity alone, and a net
    // price of zero would mean a division by zero.
    connect(amount, &QLineEdit::textChanged, panel, [quantity, net](const QString& text) {
        bool ok = false;
        const double a = text.toDouble(&ok);
        if (ok && net > 0)
            quantity->setText(qty(a / net));
    });
    // Empty text fails here as no number, and 0 fails as not above zero.
    auto valid = [](const QString& text) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        return ok && v > 0;
    };
    const QString invalid = t("Enter a valid quantity", "أدخل كمية صحيحة");
    connect(quantity, &QLineEdit::returnPressed, panel, [this, index, quantity, message, valid, invalid] {
        if (valid(quantity->text()))
            updateQuantity(index, quantity->text());
        else
            message->setText(invalid);
    });
    // What is passed on is the quantity worked out from the amount, so both have to be valid, and
    // the net price above zero.
    connect(amount, &QLineEdit::returnPressed, panel, [this, index, quantity, amount, message, valid, net] {
        if (valid(amount->text()) && net > 0 && valid(quantity->text()))
            updateQuantity(index, quantity->text());
        else
            message->setText(t("Enter a valid amount", "أدخل مبلغًا صحيحًا"));
    });
    QPushButton* done = line_controls::addCancelDone(panel);
    // DONE looks at the quantity alone, the field an amount is worked into. If it is refused, the
    // dialog stays open with the message.
    connect(done, &QPushButton::clicked, panel, [this, panel, index, quantity, message, valid, invalid] {
        if (!valid(quantity->text())) {
            message->setText(invalid);
            return;
        }
        updateQuantity(index, quantity->text());
        panel->done(true);
    });
    ModalOverlay::open(this, panel);
    quantity->setFocus();
    quantity->selectAll();
    return panel;
}

DialogPanel* PosScreen::displayPriceDiscountDialog(int index)
{
    if (refuseWhileSaving())
        return nullptr;
    AppData& d = appData();
    // Besides the user's right, the discount needs a retail customer.
    if (index < 0 || index >= m_basket.size() || !d.globalUserAddDiscount
        || d.globalCustomerType != QLatin1String("retail"))
        return nullptr;
    // Copied now, because the handler runs later, when a reference into the basket's lines might
    // no longer hold.
    const double unitPrice = m_basket.lines()[index].unitPrice;
    const line_controls::FieldDialog dialog =
        line_controls::fieldDialog(t("ENTER DISCOUNT", "إدخال الخصم"), [](QWidget* body) {
            TextField* f = dialogField(QString(), body);
            f->setAlignment(Qt::AlignRight);
            f->addInputFilter(moneyFilter());
            // Starts from zero and not from the line's present discount. The text is selected on
            // opening, so typing replaces it.
            f->setText(QStringLiteral("0.00"));
            return f;
        });
    DialogPanel* panel = dialog.panel;
    TextField* field = dialog.field;
    QLabel* message = dialog.message;
    line_controls::openFieldDialog(this, dialog, [this, panel, field, message, index, unitPrice](bool) {
        if (field->text().isEmpty()) {
            message->setText(t("Enter a valid amount", "أدخل مبلغًا صحيحًا"));
            return;
        }
        const double amount = field->text().toDouble();
        // A discount equal to the price is allowed: at a unit price of 50, 50 passes and 50.01 is
        // refused.
        if (amount > unitPrice) {
            message->setText(t("Discount is too high!", "الخصم مرتفع جدًا!"));
            return;
        }
        m_basket.setDiscount(index, amount);
        rebuild();
        panel->done(true);
    });
    return panel;
}

DialogPanel* PosScreen::displayProductNameDialog(int index)
{
    if (refuseWhileSaving())
        return nullptr;
    if (index < 0 || index >= m_basket.size() || !appData().globalUserChangeProductNameBasket)
        return nullptr;
    const line_controls::FieldDialog dialog =
        line_controls::fieldDialog(t("NAME & DESCRIPTION", "الاسم والوصف"), [](QWidget* body) {
            return dialogField(t("Product Name & Description", "اسم المنتج والوصف"), body);
        });
    DialogPanel* panel = dialog.panel;
    TextField* field = dialog.field;
    QLabel* message = dialog.message;
    field->setText(m_basket.lines()[index].item);
    // The options are all off because a name is mostly amended, not typed anew: a tap keeps the
    // text, nothing is selected on opening, and Enter counts only in the field.
    line_controls::openFieldDialog(
        this, dialog,
        [this, panel, field, message, index](bool onEnter) {
            if (field->text().isEmpty()) {
                // The two messages differ only in their Arabic wording.
                message->setText(onEnter ? t("Enter a valid name", "أدخل اسمًا صحيحًا")
                                         : t("Enter a valid name", "أدخل اسمًا صالحًا"));
                return;
            }
            m_basket.setName(index, field->text());
            rebuild();
            panel->done(true);
        },
        {false, false, false});
    return panel;
}

void PosScreen::initRemove(int index)
{
    if (refuseWhileSaving())
        return;
    confirmRemove(index);
}

QCoro::Task<> PosScreen::confirmRemove(int index)
{
    Mounted mounted(this);
    ConfirmDialogOptions options;
    options.title = t("DELETE ITEM", "حذف العنصر");
    options.message =
        t("Do you really want to remove this item from the sales basket?",
          "هل ترغب حقًا في إزالة هذا العنصر من سلة المبيعات؟");
    options.yesText = QStringLiteral("  ") + t("YES", "نعم") + QStringLiteral("  ");
    options.noText = QStringLiteral("  ") + t("NO", "لا") + QStringLiteral("  ");
    options.onYes = [this, index] {
        // Loading may have begun while the question was open, and the basket must not change then.
        if (m_isLoading)
            return;
        m_basket.removeLine(index);
        // Tested after the removal, so it holds when the last line has just gone; the drawer's
        // products are then set anew before the rebuild.
        if (m_basket.isEmpty())
            setDrawerProducts();
        rebuild();
    };
    co_await confirmDialog(this, options);
    if (!mounted)
        co_return;
    focusScan();
}

}  // namespace nv
