#pragma once

#include <QString>
#include <QtGlobal>

namespace nv {

// What a sale's first line keeps of its payment, as the checkout stored it.
struct SalePayment {
    double paidAmount = 0.0;   // "paid_amount": what was typed, or the bill when paid exactly
    double billAmount = 0.0;   // "bill_amount": the bill as the checkout showed it, not rounded
    double balanceAmount = 0.0;  // "balance_amount": paid less bill, 0 when nothing was booked
    QString paymentMethod;     // "payment_method"
};

// The payment line of a receipt and of the 80 mm invoice, "PAID: 500.00 CHANGE 0.00" or
// "PAID: 400.00 DUE: 100.00", against the net the document prints (whole units when rounding
// is on), in paise. The stored values are read as they are, to the paisa:
// - an exact payment (paid equal to the bill and no balance: a smart checkout, or the bill
//   amount copied) paid the net: "PAID: <net> CHANGE 0.00";
// - a UPI payment has no change: one at or above the net paid the net;
// - any other payment shows what was paid and the change or the due between it and the net:
//   the balance the sale booked, which the checkout works out against that net.
struct PaymentLine {
    qint64 paid = 0;
    qint64 rest = 0;  // the change or the due, never below 0
    bool due = false;

    static PaymentLine of(const SalePayment& payment, qint64 net);
    QString text() const;
};

}  // namespace nv
