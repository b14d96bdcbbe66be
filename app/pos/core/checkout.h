#pragma once

#include <QString>
#include <QStringList>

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
    double balance = 0.0;                  // paid minus bill
    QString balanceMessage;
    QString paymentMethod;                 // the chosen label without its blanks
    double billDiscountAmount = 0.0;
    double billDiscountPercent = 0.0;      // of the sub-total; added to every line's discount

    double paid() const { return paidText.toDouble(); }
    double bill() const { return billText.toDouble(); }
};

// The arithmetic of the checkout on the running totals in AppData (S sub-total, N net amount,
// X tax total, Ci and Ai the cess and additional cess of tax-inclusive prices, r the business
// cess rate, D the discounts). Nothing here is rounded but the texts it writes.
class Checkout {
public:
    explicit Checkout(AppData& data) : m_data(data) {}

    // T: S + Ci + Ai for a tax-included bill, else N.
    double billTotal() const;

    // a as a percentage of S; 0 when S is 0 (a bill of free lines has no discount base).
    double percentOf(double amount) const;
    // The bill discount a typed amount gives: none when S is 0.
    double billDiscountOf(const QString& amountText) const;
    // The bill after a discount of `amount` (`percent` of S): tax-included
    // S - a + (Ci - a*r/100) + (Ai - p*Ai/100), tax-excluded N - (a + X*p/100).
    double discountedBill(double amount, double percent) const;
    // The tax taken off with a discount of `percent` on a tax-excluded bill: X*p/100.
    double taxOff(double percent) const;

    // What the dialog shows after the discount amount or percentage field is typed in.
    struct DiscountView {
        QString percentText;
        QString amountText;
        QString billText;
        QString message;   // the breakdown line of a taxed, tax-excluded bill
        double amount = 0.0;
    };
    DiscountView fromAmount(const QString& amountText) const;
    DiscountView fromPercent(const QString& percentText) const;

    // Paid minus bill and its line ("CHANGE: x" or "DUE: x"); the paid text rewritten with 2
    // decimals. An empty paid text becomes "0.00" and leaves balance and message as they were.
    static void computeBalance(CheckoutValues& values);
    // The refusal for a cash customer paying short by more than 0.001; empty when allowed.
    QString cashRefusal(double balance) const;

    // The bill discount into the running totals (N - (a + X*p/100), D + a), and back.
    void applyBillDiscount(double amount, double percent);
    void undoBillDiscount(double amount, double percent);

    // The payment link in AppData rebuilt for this amount.
    void rebuildPaymentLink(double amount);

    // The rounding-off stamped on a sale: the bill rounded to whole units minus the bill.
    static double roundingOff(double bill, bool enabled);

private:
    AppData& m_data;
};

}  // namespace nv
