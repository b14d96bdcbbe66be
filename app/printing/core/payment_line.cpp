/*
 * Works out in whole paise what a receipt says was paid and what is left over or owing, then words
 * it as one line.
 */
#include "printing/core/payment_line.h"

#include "platform/decimal/number_format.h"
#include "platform/decimal/tax_halves.h"

namespace nv {

PaymentLine PaymentLine::of(const SalePayment& payment, qint64 net)
{
    const qint64 paid = paiseOf(payment.paidAmount);
    const bool exact = paid == paiseOf(payment.billAmount) && paiseOf(payment.balanceAmount) == 0;
    const bool upi = payment.paymentMethod.contains(QLatin1String("upi"), Qt::CaseInsensitive);
    if (exact || (upi && paid >= net))
        return {net, 0, false};
    // Paid 40000 against a net of 50000 gives -10000, kept as a rest of 10000 with the due flag
    // set.
    const qint64 rest = paid - net;
    return {paid, rest < 0 ? -rest : rest, rest < 0};
}

QString PaymentLine::text() const
{
    return QStringLiteral("PAID: ") + NumberFormat::ofPaise(paid) + QLatin1Char(' ')
        + (due ? QStringLiteral("DUE: ") : QStringLiteral("CHANGE ")) + NumberFormat::ofPaise(rest);
}

}  // namespace nv
