#pragma once

#include "models/basket_list_model.h"
#include "platform/decimal/decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace nv {

class AppData;

// Customers "1001" and "1002": they neither buy on credit nor pay short.
bool isCashCustomer(const QString& customerId);

// The payment modes offered for this customer, as labelled: "CREDIT" is not for cash customers.
QStringList paymentModes(const QString& customerId);

// What a checkout hands to the save: the dialog's fields and the bill discount.
struct CheckoutValues {
    QString paidText = QStringLiteral("0.00");
    QString billText = QStringLiteral("0.00");
    Decimal balance;  // paid minus the NET owed (the bill, in whole units where bills are rounded)
    QString balanceMessage;
    QString paymentMethod;        // the chosen label without its blanks
    Decimal billDiscountAmount;   // the money off the bill, spread over the lines at the stamping
    Decimal billDiscountPercent;  // the same as a per cent of the sub-total

    // The texts as numbers, exactly; 0 for one that is no number.
    Decimal paid() const;
    Decimal bill() const;
};

// The bill discount spread over the lines: `amount` split in paise by the largest remainder in
// proportion to each line's amount (price x quantity less its own discount), each line's share
// added to its discount, and the per cent of its price that makes the two, as the line stores
// it. So the lines' discounts are their own and the bill discount to the paisa, and the bill
// they make is the bill the checkout charges, with prices that hold their tax and with cess as
// well. The lines' per cents unchanged for no amount or a sub-total of nothing.
std::vector<double> billDiscountPercents(const QList<BasketListModel>& lines, Decimal amount);
// The lines with those per cents.
QList<BasketListModel> withBillDiscount(QList<BasketListModel> lines, Decimal amount);

// The arithmetic of the checkout on the running totals in AppData (S sub-total, N net amount,
// X tax total, Ci and Ai the cess and additional cess of tax-inclusive prices, D the discounts)
// and on the basket's lines, in exact decimals: a bill is what the lines make, rounded once to
// the paisa.
class Checkout {
public:
    explicit Checkout(AppData& data) : m_data(data) {}

    // T: S + Ci + Ai for a tax-included bill, else N; to the paisa.
    Decimal billTotal() const;
    // What a bill owes: in whole units where bills are rounded.
    Decimal netOf(Decimal bill) const;

    // a as a percentage of S; 0 when S is not above 0 (a bill of free lines has no discount base).
    Decimal percentOf(Decimal amount) const;
    // The bill discount a typed amount gives: none when S is not above 0.
    Decimal billDiscountOf(const QString& amountText) const;
    // The bill the basket's lines make with a bill discount of `amount` spread over them.
    Decimal discountedBill(Decimal amount) const;
    // The tax a bill discount of `amount` takes off a tax-excluded bill: N - a - that bill.
    Decimal taxOff(Decimal amount) const;

    // What the dialog shows after the discount amount or percentage field is typed in.
    struct DiscountView {
        QString percentText;
        QString amountText;
        QString billText;
        QString message;  // the breakdown line of a taxed, tax-excluded bill
        Decimal amount;
    };
    DiscountView fromAmount(const QString& amountText) const;
    DiscountView fromPercent(const QString& percentText) const;

    // Paid minus the NET the bill owes (netOf) and its line ("CHANGE: x" or "DUE: x"); the paid
    // text rewritten with 2 decimals. An empty paid text becomes "0.00" and leaves balance and
    // message as they were.
    void computeBalance(CheckoutValues& values) const;
    // The refusal for a cash customer paying short; empty when allowed.
    QString cashRefusal(Decimal balance) const;

    // The bill discount into the running totals (they become the totals of the lines with it
    // spread over them), and back (the totals of the lines as they are).
    void applyBillDiscount(Decimal amount);
    void undoBillDiscount();

    // The payment link in AppData rebuilt for this amount.
    void rebuildPaymentLink(Decimal amount);

    // The rounding-off stamped on a sale: the bill rounded to whole units minus the bill.
    static Decimal roundingOff(Decimal bill, bool enabled);

private:
    AppData& m_data;
};

}  // namespace nv
