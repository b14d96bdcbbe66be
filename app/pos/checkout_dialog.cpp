/*
 * Holds the dialogs that end a sale: the choice of the payment method, the checkout with discount,
 * paid amount and balance, and the question whether a balance goes to the customer's account. The
 * first two work directly on AppData; the checkout also shares a CheckoutValues object with its
 * caller, which can read the results once the dialog is closed. The sums come from short-lived
 * Checkout objects made over AppData, so settings must be written there before a sum is asked for.
 * Each dialog ends with a short answer, and acting on it is left to the caller.
 */
#include "pos/checkout_dialog.h"

#include "platform/decimal/number_format.h"
#include "pos/core/basket.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/dialog_keys.h"
#include "shell/utils/modal_overlay.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace nv {

namespace {

const char* kProceedStyle = "QPushButton { background: #E53935; color: white; border: none; border-radius: 6px;"
                            " padding: 8px 18px; font-weight: bold; }"
                            "QPushButton:disabled { background: #CFD8DC; color: #90A4AE; }";

// The filter refuses an edit that breaks the number pattern, so the field keeps its last good
// text. The input hint alone would not do: it only suggests a keyboard.
TextField* amountField(QWidget* parent, int decimals, bool big)
{
    auto* f = new TextField(parent);
    f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->addInputFilter(PatternFilter(PatternFilter::numberPattern(9, decimals), PatternFilter::Mismatch::RefuseEdit));
    f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    f->setStyleSheet(
        QStringLiteral("border: 1px solid #CFD8DC; border-radius: 6px; padding: 6px 8px; font-size: %1px; %2")
            .arg(big ? 24 : 15)
            .arg(big ? QStringLiteral("font-weight: bold;") : QString()));
    return f;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #546E7A; font-weight: bold;"));
    return l;
}

}  // namespace

// --- PaymentMethodDialog -------------------------------------------------------------------

PaymentMethodDialog::PaymentMethodDialog(AppData& data, const QStringList& modes, QWidget* parent)
    : DialogPanel(parent),
      m_data(data),
      m_modes(modes)
{
    setObjectName(QStringLiteral("paymentMethodDialog"));
    setPanelWidth(700);
    setTitle(L10n::pick("PAYMENT METHOD", "طريقة الدفع"));
    QToolButton* close = addCloseIcon();
    connect(close, &QToolButton::clicked, this, [this] { dismiss(); });
    // Only a smart checkout has the arrow; otherwise m_arrow stays null, and update() checks for
    // that.
    if (data.globalSmartCheckout) {
        m_arrow = new QToolButton(this);
        m_arrow->setObjectName(QStringLiteral("toCheckoutDialog"));
        m_arrow->setAutoRaise(true);
        m_arrow->setCursor(Qt::PointingHandCursor);
        m_arrow->setToolTip(L10n::pick("CONTINUE", "متابعة"));
        // The arrow has to point onward in the reading direction, which is to the left in a
        // right-to-left layout.
        m_arrow->setArrowType(QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::LeftArrow : Qt::RightArrow);
        // In a smart checkout there are two ways on: this arrow answers "continue", while the
        // large button answers "checkout". Without it, the large button answers "continue".
        connect(m_arrow, &QToolButton::clicked, this, [this] { done(QStringLiteral("continue")); });
        // Beside the close icon, in the title's row.
        if (auto* column = qobject_cast<QBoxLayout*>(layout()))
            for (int i = 0; i < column->count(); ++i)
                if (auto* row = qobject_cast<QBoxLayout*>(column->itemAt(i)->layout());
                    row && row->indexOf(titleLabel()) >= 0)
                    row->addWidget(m_arrow, 0, Qt::AlignTop);
    }

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setMinimumHeight(52);
    auto* row = new QWidget;
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 4, 0, 4);
    rl->setSpacing(8);
    // A chip's place equals its mode's place in the list, and that index is what AppData stores. A
    // reordered list of modes would therefore shift a stored choice.
    for (int i = 0; i < modes.size(); ++i) {
        auto* chip = new QPushButton(modes[i], row);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setProperty("chip", i);
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { background: #ECEFF1; color: #263238; border: 1px solid #CFD8DC; border-radius: 16px;"
            " padding: 6px 12px; font-weight: bold; }"
            "QPushButton:checked { background: #465866; color: white; border-color: #465866; }"));
        // Connected to clicked and not to toggled, so setChecked in update() does not come back
        // into choose().
        connect(chip, &QPushButton::clicked, this, [this, i] { choose(i); });
        rl->addWidget(chip);
        m_chips << chip;
    }
    rl->addStretch(1);
    scroll->setWidget(row);
    scroll->setFocusPolicy(Qt::NoFocus);
    const int current = data.globalPaymentMethodIndex;
    // The focus starts on the chosen chip. An index outside the list, such as -1 or 4 with three
    // chips, falls back to the first; that moves the focus only and chooses nothing.
    if (!m_chips.isEmpty())
        setInitialFocus(m_chips[current >= 0 && current < m_chips.size() ? current : 0]);
    addBody(scroll);

    QPushButton* cancel =
        addButton(QStringLiteral(" ") + L10n::pick("CANCEL", "إلغاء") + QStringLiteral(" "), ButtonStyle::Text);
    connect(cancel, &QPushButton::clicked, this, [this] { dismiss(); });
    m_proceed = addButton(
        data.globalSmartCheckout ? L10n::pick("CHECKOUT", "الدفع") : L10n::pick("CONTINUE", "متابعة"),
        ButtonStyle::Filled);
    m_proceed->setObjectName(QStringLiteral("proceed"));
    m_proceed->setStyleSheet(QString::fromLatin1(kProceedStyle));
    connect(m_proceed, &QPushButton::clicked, this, [this] {
        done(m_data.globalSmartCheckout ? QStringLiteral("checkout") : QStringLiteral("continue"));
    });
    // Comes last, as it needs the chips and the proceed button to exist.
    update();
}

// A tap on the chosen chip takes the choice back. With index 2 chosen, tapping 2 stores -1 and
// emits nothing; tapping 1 stores 1 and emits chosen with that mode. The index is in AppData
// before the signal goes out, so a listener already finds the new one.
void PaymentMethodDialog::choose(int index)
{
    // An index outside the list is ignored and leaves the choice as it was.
    if (index < 0 || index >= m_modes.size())
        return;
    if (m_data.globalPaymentMethodIndex == index) {
        m_data.globalPaymentMethodIndex = -1;
    } else {
        m_data.globalPaymentMethodIndex = index;
        Q_EMIT chosen(m_modes[index]);
    }
    update();
}

// Brings chips and buttons in line with the index in AppData. It hides QWidget::update(), so a
// call in this class does this and does not ask for a repaint.
void PaymentMethodDialog::update()
{
    const int index = m_data.globalPaymentMethodIndex;
    // Each chip is set, because a click has already flipped the tapped one on its own.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(i == index);
    // An index beyond the list counts as no choice, so a stored index that no longer fits cannot
    // be confirmed.
    const bool any = index >= 0 && index < m_modes.size();
    m_proceed->setEnabled(any);
    if (m_arrow)
        m_arrow->setEnabled(any);
}

// --- CheckoutDialog ------------------------------------------------------------------------

CheckoutDialog::CheckoutDialog(AppData& data, std::shared_ptr<CheckoutValues> values, QWidget* parent)
    : DialogPanel(parent),
      m_data(data),
      m_values(std::move(values))
{
    setObjectName(QStringLiteral("checkoutDialog"));
    setPanelWidth(560);
    setTitle(L10n::pick("CHECKOUT SALE", "قم بالبيع"), true);
    QToolButton* close = addCloseIcon();
    connect(close, &QToolButton::clicked, this, [this] { dismiss(); });

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    int row = 0;

    // The choice makes sense only where tax is charged: an exempt customer or a tax kind of None
    // hides both boxes, and they take no row in the grid.
    const bool taxChoice =
        data.globalCustomerTaxPreference != QLatin1String("exempt") && taxKindOf(data) != TaxKind::None;
    m_included = new QCheckBox(L10n::pick("Tax Included Bill", "السعر شامل الضريبة"), body);
    m_excluded = new QCheckBox(L10n::pick("Tax Excluded Bill", "السعر بدون ضريبة"), body);
    // The two boxes act as a pair of which exactly one is ticked. Each click sets both explicitly,
    // so tapping the ticked box leaves it ticked.
    m_included->setChecked(data.globalTaxInclusivePrice);
    m_excluded->setChecked(!data.globalTaxInclusivePrice);
    connect(m_included, &QCheckBox::clicked, this, [this] { chooseTaxIncluded(true); });
    connect(m_excluded, &QCheckBox::clicked, this, [this] { chooseTaxIncluded(false); });
    m_included->setVisible(taxChoice);
    m_excluded->setVisible(taxChoice);
    if (taxChoice) {
        grid->addWidget(m_included, row, 0);
        grid->addWidget(m_excluded, row, 1);
        ++row;
    }

    // A discount can be typed only with the right to give one and while the sale carries no sales
    // discount yet. The fields also appear when the values already hold a bill discount above
    // zero, then without their captions.
    const bool discountLabels = data.globalUserAddDiscount && data.globalSalesDiscount.isZero();
    const bool discountFields = discountLabels || m_values->billDiscountAmount.sign() > 0;
    m_percent = amountField(body, 4, false);
    m_percent->setObjectName(QStringLiteral("discountPercent"));
    m_amount = amountField(body, 2, false);
    m_amount->setObjectName(QStringLiteral("discountAmount"));
    // A bill discount goes no further than the whole bill: a slip of "150" for "15" would
    // save a sale below nothing.
    const Decimal subTotal = data.globalSalesSubTotal;
    // An emptied field reads as 0 and passes, so the text can be cleared. 100 passes and 100.01 is
    // refused.
    m_percent->addInputFilter([](InputEdit& edit) { return edit.text.toDouble() <= 100.0; });
    // The subtotal is captured by value, as the filter outlives the constructor; the limit is the
    // subtotal at the time of opening. With 200, the text "200.00" passes and "200.01" is refused.
    // A text that does not parse counts as zero.
    m_amount->addInputFilter([subTotal](InputEdit& edit) {
        return Decimal::parse(edit.text.toStdString()).value_or(Decimal()) <= subTotal;
    });
    m_percent->setText(QStringLiteral("0.00"));
    m_amount->setText(QStringLiteral("0.00"));
    if (discountLabels) {
        grid->addWidget(caption(L10n::pick("Price Discount %", "نسبة خصم السعر"), body), row, 0);
        grid->addWidget(caption(L10n::pick("Price Discount", "خصم السعر"), body), row, 1);
        ++row;
    }
    // The fields exist even when hidden, since the other methods read and write them without
    // asking.
    m_percent->setVisible(discountFields);
    m_amount->setVisible(discountFields);
    if (discountFields) {
        grid->addWidget(m_percent, row, 0);
        grid->addWidget(m_amount, row, 1);
        ++row;
    }

    grid->addWidget(caption(L10n::pick("Paid Amount", "المبلغ المدفوع"), body), row, 0);
    grid->addWidget(caption(L10n::pick("Bill Amount", "مبلغ الفاتورة"), body), row, 1);
    ++row;
    m_paid = amountField(body, 2, true);
    m_paid->setObjectName(QStringLiteral("paidAmount"));
    // The texts come from the shared values, so a dialog opened again with the same object shows
    // what was entered before.
    m_paid->setText(m_values->paidText);
    m_bill = amountField(body, 2, true);
    m_bill->setObjectName(QStringLiteral("billAmount"));
    // Typing is blocked, but a tap still counts: it copies the bill into the paid amount.
    m_bill->setReadOnly(true);
    m_bill->setText(m_values->billText);
    setInitialFocus(m_paid);
    grid->addWidget(m_paid, row, 0);
    grid->addWidget(m_bill, row, 1);
    ++row;

    m_message = new QLabel(body);
    m_message->setObjectName(QStringLiteral("balanceLine"));
    m_message->setWordWrap(true);
    // Room for two lines is kept from the start, so the dialog does not change its height when a
    // message appears.
    m_message->setMinimumHeight(m_message->fontMetrics().lineSpacing() * 2 + 4);
    m_message->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_message, row, 0, 1, 2);
    addBody(body);
    // Needs m_message in place, and takes its colour from the balance in the values.
    showMessage(m_values->balanceMessage);

    m_estimate =
        addButton(QStringLiteral(" ") + L10n::pick("ESTIMATE", "تقدير") + QStringLiteral(" "), ButtonStyle::Outlined);
    m_estimate->setObjectName(QStringLiteral("estimate"));
    // A basket that already holds an estimate cannot be saved as one again.
    m_estimate->setEnabled(!data.globalEstimateInBasket);
    connect(m_estimate, &QPushButton::clicked, this, [this] { estimate(); });
    m_checkout = addButton(L10n::pick("CHECKOUT", "الدفع"), ButtonStyle::Filled);
    m_checkout->setObjectName(QStringLiteral("checkout"));
    m_checkout->setStyleSheet(QString::fromLatin1(kProceedStyle));
    connect(m_checkout, &QPushButton::clicked, this, [this] { checkout(); });

    // The paid amount: a tap starts it afresh, leaving it works out the balance.
    connect(m_paid, &TextField::tapped, this, [this] {
        // The clearing waits until the tap has been dealt with. clear() does not emit textEdited,
        // so paidText keeps the old text until the user types or computeBalance reads the field.
        QTimer::singleShot(0, m_paid, [this] { m_paid->clear(); });
        showMessage(QString());
    });
    // Keeps the shared text up to date while typing; the balance waits until the field is left.
    connect(m_paid, &QLineEdit::textEdited, this, [this](const QString& text) { m_values->paidText = text; });
    connect(m_paid, &QLineEdit::editingFinished, this, [this] { computeBalance(); });
    // A tap on the bill pays it exactly: its NET, in whole units where bills are rounded.
    connect(m_bill, &TextField::tapped, this, [this] {
        m_paid->setText(NumberFormat::money(Checkout(m_data).netOf(m_values->bill())));
        m_values->paidText = m_paid->text();
        // No balance is computed on this path, so an earlier one has to be cleared here.
        m_values->balance = {};
        showMessage(QString());
    });
    // A tap on either field starts the discount afresh. Both are emptied, because each shows the
    // other's value in another unit, and the bill goes back to its total without a bill discount.
    // The paid amount is reset too, as it was meant for the old bill, and listeners are told of a
    // zero discount.
    for (TextField* f : {m_percent, m_amount})
        connect(f, &TextField::tapped, this, [this] {
            QTimer::singleShot(0, this, [this] {
                m_percent->clear();
                m_amount->clear();
            });
            m_paid->setText(QStringLiteral("0.00"));
            m_values->paidText = m_paid->text();
            m_bill->setText(NumberFormat::money(Checkout(m_data).billTotal()));
            m_values->billText = m_bill->text();
            showMessage(QString());
            Q_EMIT billDiscountTyped({});
        });
    // textEdited fires for typing only, not for setText. That is what lets the amount fill the
    // percent field, and the percent the amount field, without the two handlers calling each other
    // in a circle.
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString& text) {
        const Checkout::DiscountView view = Checkout(m_data).fromAmount(text);
        m_percent->setText(view.percentText);
        m_bill->setText(view.billText);
        m_values->billText = view.billText;
        showMessage(view.message);
        Q_EMIT billDiscountTyped(view.amount);
    });
    // The percent is turned into an amount at once. takeBillDiscount later reads the amount field,
    // so the discount that counts is the one written there, not the percent as typed.
    connect(m_percent, &QLineEdit::textEdited, this, [this](const QString& text) {
        const Checkout::DiscountView view = Checkout(m_data).fromPercent(text);
        m_amount->setText(view.amountText);
        m_bill->setText(view.billText);
        m_values->billText = view.billText;
        m_values->billDiscountAmount = view.amount;
        showMessage(view.message);
        Q_EMIT billDiscountTyped(view.amount);
    });
}

// Shows the text and also stores it, so that it is there when the dialog opens again. The colour
// follows the balance, not the text: zero or more is green, below zero is red. The balance must
// therefore be set before this is called.
void CheckoutDialog::showMessage(const QString& text)
{
    m_values->balanceMessage = text;
    m_message->setText(text);
    m_message->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1;")
            .arg(m_values->balance.sign() >= 0 ? QStringLiteral("#2E7D32") : QStringLiteral("#E53935")));
}

void CheckoutDialog::computeBalance()
{
    // The fields are copied into the values first, since Checkout works on the values and knows
    // nothing of the dialog.
    m_values->paidText = m_paid->text();
    m_values->billText = m_bill->text();
    Checkout(m_data).computeBalance(*m_values);
    // Checkout gets the values by reference and may have rewritten the paid text, so it goes back
    // into the field.
    m_paid->setText(m_values->paidText);
    showMessage(m_values->balanceMessage);
}

// Switches between prices with and without tax and starts the dialog's figures afresh. The flag
// has to be in AppData before billTotal is asked for, or the old kind of bill would be shown. It
// is also stored as a local setting, so the choice outlasts this sale.
void CheckoutDialog::chooseTaxIncluded(bool included)
{
    m_included->setChecked(included);
    m_excluded->setChecked(!included);
    m_data.globalTaxInclusivePrice = included;
    localStorage().setBool(QStringLiteral("tax_inclusive_price"), included);
    Checkout sums(m_data);
    const Decimal bill = sums.billTotal();
    m_bill->setText(NumberFormat::money(bill));
    m_values->billText = m_bill->text();
    // A discount and a payment typed for the old bill no longer fit the new one, so both go back
    // to zero.
    m_percent->setText(QStringLiteral("0.00"));
    m_amount->setText(QStringLiteral("0.00"));
    m_paid->setText(QStringLiteral("0.00"));
    m_values->paidText = m_paid->text();
    showMessage(QString());
    // The payment link gets the same figure as the bill field, so the two ask for the same sum.
    sums.rebuildPaymentLink(bill);
    // The signals come last, when fields, values and link already agree.
    Q_EMIT billDiscountTyped({});
    Q_EMIT billChanged();
}

// Takes the discount from the amount field into the values and derives the percent from that
// amount, so the two always belong together. It overwrites and does not add, so a second attempt
// after a refusal does not double the discount.
void CheckoutDialog::takeBillDiscount()
{
    Checkout sums(m_data);
    const Decimal a = sums.billDiscountOf(m_amount->text());
    m_values->billDiscountAmount = a;
    m_values->billDiscountPercent = sums.percentOf(a);
}

// Puts the discount held in the values into the sale, so takeBillDiscount has to run first.
void CheckoutDialog::applyBillDiscount()
{
    Checkout sums(m_data);
    const Decimal a = m_values->billDiscountAmount;
    // The discounted bill is worked out before the discount goes into AppData, and the link is
    // then rebuilt for that figure. Keep this order, as all three calls go through the same
    // AppData.
    const Decimal bill = sums.discountedBill(a);
    sums.applyBillDiscount(a);
    sums.rebuildPaymentLink(bill);
}

// Closes the sale in steps: read the discount, compute the balance, ask whether the payment is
// acceptable, and only then apply the discount. A refusal leaves the dialog open with the discount
// not yet applied, so the user can correct the entry and press the button again.
void CheckoutDialog::checkout()
{
    // Only an empty field is stopped here, as after a tap without typing; "0.00" goes on to the
    // balance and the refusal check.
    if (m_paid->text().isEmpty()) {
        showMessage(L10n::pick("Please enter the amount paid", "الرجاء إدخال المبلغ المدفوع"));
        return;
    }
    takeBillDiscount();
    computeBalance();
    // An empty text means that the payment is accepted; anything else is the reason to show.
    const QString refusal = Checkout(m_data).cashRefusal(m_values->balance);
    if (!refusal.isEmpty()) {
        showMessage(refusal);
        return;
    }
    applyBillDiscount();
    done(QStringLiteral("checkout"));
}

// An estimate needs no payment, so neither an empty paid amount nor a cash refusal holds it back.
// Discount and balance are still taken into the values and the sale before the dialog answers.
void CheckoutDialog::estimate()
{
    takeBillDiscount();
    applyBillDiscount();
    computeBalance();
    done(QStringLiteral("estimate"));
}

// --- The balance prompt ----------------------------------------------------------------------

QCoro::Task<int> refundDialog(QWidget* context, Decimal balance)
{
    // Asks what to do with a balance and answers 0 for CANCEL, 1 for YES and 2 for NO. The balance
    // is taken by value, as a coroutine can outlive the caller's variable.
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("refundDialog"));
    // The sign only picks the wording; the amount is shown without it. A balance of -12.5 asks
    // about a credit of 12.5.
    const QString amount = NumberFormat::money(balance.abs());
    // Above zero is an excess to debit. Zero would fall to the credit wording, so a caller should
    // ask only when there is a balance.
    if (balance.sign() > 0) {
        panel->setTitle(L10n::pick("DEBIT TO CUSTOMER A/C?", "مدين لحساب العميل؟"));
        panel->setMessage(L10n::pick(
            QStringLiteral("Do you need to debit the excess amount ") + amount
                + QStringLiteral(" to the customer's account?"),
            QStringLiteral("هل ترغب في تحصيل المبلغ الزائد ") + amount + QStringLiteral(" إلى حساب العميل؟")));
    } else {
        panel->setTitle(L10n::pick("CREDIT TO CUSTOMER A/C?", "ائتمان لحساب العميل؟"));
        panel->setMessage(L10n::pick(
            QStringLiteral("Do you need to credit the receivable amount of ") + amount
                + QStringLiteral(" to the customer's account?"),
            QStringLiteral("هل ترغب في اعتماد المبلغ المستحق ") + amount + QStringLiteral(" إلى حساب العميل؟")));
    }
    const QList<std::pair<QString, int>> answers{
        {L10n::pick("CANCEL", "إلغاء"), 0}, {L10n::pick("YES", "نعم"), 1}, {L10n::pick("NO", "لا"), 2}};
    // The buttons stand in the order of the list, not by their answer numbers. YES is filled and
    // made the main button.
    for (const auto& [text, answer] : answers) {
        QPushButton* b =
            panel->addButton(text, answer == 1 ? DialogPanel::ButtonStyle::Filled : DialogPanel::ButtonStyle::Outlined);
        // Lets a button be found by its answer, whatever the language of its text.
        b->setProperty("answer", answer);
        if (answer == 1)
            setMainButton(b);
        QObject::connect(b, &QPushButton::clicked, panel, [panel, answer] { panel->done(answer); });
    }
    // The back key is CANCEL.
    const DialogResult result = co_await showDialog(context, panel, {false, true});
    // A dialog closed without an answer gives 0 as well, so the caller cannot tell it from CANCEL
    // and need not.
    co_return result ? result->toInt() : 0;
}

}  // namespace nv

#include "moc_checkout_dialog.cpp"
