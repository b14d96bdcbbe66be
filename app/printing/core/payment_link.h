#pragma once

#include <QString>

namespace nv {

// Who a payment link pays, and whether its amount is rounded to whole units.
struct PaymentPayee {
    QString upiId;
    QString name;
    QString currency;
    bool roundOff = true;

    // The business in AppData.
    static PaymentPayee fromAppData();
};

// "upi://pay?pa=<id>&pn=<name>&am=<amount>&tn=Invoice%20No.%20<invoice>&cu=<currency>", a valid
// URI: every value percent-encoded (a blank as "%20"), so no value can add or change a field.
// The amount has 2 decimals, rounded to whole units first when the payee rounds bills: a
// document passes the net it prints. Empty when the payee has no UPI id: a code that pays
// nobody is never made.
QString paymentLink(const PaymentPayee& payee, double amount, const QString& invoiceNo);
// The same with another note before the reference ("Invoice No. ", "Estimate ID. ").
QString paymentLink(const PaymentPayee& payee, double amount, const QString& note, const QString& reference);
// The link of the business in AppData.
QString paymentLink(double amount, const QString& invoiceNo);

}  // namespace nv
