#pragma once

#include "pos/core/checkout.h"
#include "shell/global/dialogs/dialog_panel.h"

#include <QCoroTask>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace nv {

class AppData;
class TextField;

// The payment-mode dialog: one chip per mode; the chosen one in AppData::globalPaymentMethodIndex.
// Closes with "checkout" (smart checkout), "continue" (the checkout dialog follows, also by the
// arrow); dismissed by its close icon and CANCEL.
class PaymentMethodDialog : public DialogPanel {
    Q_OBJECT
public:
    PaymentMethodDialog(AppData& data, const QStringList& modes, QWidget* parent = nullptr);

    QList<QPushButton*> chips() const { return m_chips; }
    QPushButton* proceedButton() const { return m_proceed; }
    QToolButton* arrowButton() const { return m_arrow; }
    void choose(int index);

Q_SIGNALS:
    // The chosen mode's label, as shown (blanks included).
    void chosen(const QString& label);

private:
    void update();

    AppData& m_data;
    QStringList m_modes;
    QList<QPushButton*> m_chips;
    QPushButton* m_proceed = nullptr;
    QToolButton* m_arrow = nullptr;
};

// The checkout dialog over the running totals: paid and bill amount, the tax choice, the bill
// discount, the balance line. CHECKOUT and ESTIMATE close it with "checkout" or "estimate"
// after the bill discount has entered the running totals; the values the save needs are in
// values().
class CheckoutDialog : public DialogPanel {
    Q_OBJECT
public:
    CheckoutDialog(AppData& data, std::shared_ptr<CheckoutValues> values, QWidget* parent = nullptr);

    const CheckoutValues& values() const { return *m_values; }
    TextField* paidField() const { return m_paid; }
    TextField* billField() const { return m_bill; }
    TextField* discountPercentField() const { return m_percent; }
    TextField* discountAmountField() const { return m_amount; }
    QCheckBox* taxIncludedBox() const { return m_included; }
    QCheckBox* taxExcludedBox() const { return m_excluded; }
    QLabel* balanceLine() const { return m_message; }
    QPushButton* estimateButton() const { return m_estimate; }
    QPushButton* checkoutButton() const { return m_checkout; }

    // The buttons' actions (also for tests).
    void checkout();
    void estimate();
    void computeBalance();
    void chooseTaxIncluded(bool included);

Q_SIGNALS:
    // The tax choice changed the bill: the counter shows it anew.
    void billChanged();
    // The bill discount the fields give now (0 when emptied), for the counter's running total.
    void billDiscountTyped(nv::Decimal amount);

private:
    void showMessage(const QString& text);
    void takeBillDiscount();
    // The taken bill discount into the running totals, the payment link rebuilt for the bill.
    void applyBillDiscount();

    AppData& m_data;
    std::shared_ptr<CheckoutValues> m_values;
    TextField* m_paid = nullptr;
    TextField* m_bill = nullptr;
    TextField* m_percent = nullptr;
    TextField* m_amount = nullptr;
    QCheckBox* m_included = nullptr;
    QCheckBox* m_excluded = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_estimate = nullptr;
    QPushButton* m_checkout = nullptr;
};

// The prompt for a named customer's non-zero balance: the excess debited or the shortfall
// credited to the account. 1 for YES, 2 for NO, 0 for CANCEL (or the dialog gone).
QCoro::Task<int> refundDialog(QWidget* context, Decimal balance);

}  // namespace nv
