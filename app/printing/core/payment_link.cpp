/*
 * Composes the UPI payment address that a document can show as a code. The shorter overloads fill
 * in the usual note or the business from AppData and end in the one that takes a note and a
 * reference, so encoding and rounding happen in one place.
 */
#include "printing/core/payment_link.h"

#include "platform/decimal/number_format.h"
#include "shell/global/app_data.h"

#include <QUrl>

namespace nv {

namespace {

QString encoded(const QString& value)
{
    // "@" and "/" may stand in a query as they are (a UPI id holds an "@", invoice numbers
    // slashes); neither can start a field.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("@/")));
}

}  // namespace

PaymentPayee PaymentPayee::fromAppData()
{
    const AppData& app = appData();
    return PaymentPayee{app.globalBusinessUpiId, app.globalBusinessName, app.globalCurrency, app.globalEnableRoundingOff};
}

QString paymentLink(const PaymentPayee& payee, double amount, const QString& invoiceNo)
{
    return paymentLink(payee, amount, QStringLiteral("Invoice No. "), invoiceNo);
}

QString paymentLink(const PaymentPayee& payee, double amount, const QString& note, const QString& reference)
{
    // An id of blanks alone counts as missing.
    if (payee.upiId.trimmed().isEmpty())
        return {};
    // With rounding on, 99.60 becomes 100 and is written as "100.00". Only the values are encoded;
    // the separators between the fields must stay plain.
    const double shown = payee.roundOff ? NumberFormat::round(amount, 0) : amount;
    return QStringLiteral("upi://pay?pa=") + encoded(payee.upiId) + QStringLiteral("&pn=") + encoded(payee.name)
        + QStringLiteral("&am=") + NumberFormat::money(shown) + QStringLiteral("&tn=") + encoded(note + reference)
        + QStringLiteral("&cu=") + encoded(payee.currency);
}

QString paymentLink(double amount, const QString& invoiceNo)
{
    return paymentLink(PaymentPayee::fromAppData(), amount, invoiceNo);
}

}  // namespace nv
