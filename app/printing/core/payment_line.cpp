#include "printing/core/payment_line.h"

#include "platform/decimal/number_format.h"

#include <cmath>

namespace nv {

namespace {

bool sameCents(double a, double b)
{
    return std::abs(NumberFormat::round(a, 2) - NumberFormat::round(b, 2)) < 0.005;
}

}  // namespace

PaymentLine PaymentLine::of(const SalePayment& payment, double net)
{
    const double total = NumberFormat::round(net, 2);
    const double paid = NumberFormat::round(payment.paidAmount, 2);
    const bool exact = sameCents(payment.paidAmount, payment.billAmount) && sameCents(payment.balanceAmount, 0.0);
    const bool upi = payment.paymentMethod.contains(QLatin1String("upi"), Qt::CaseInsensitive);
    if (exact || (upi && paid >= total))
        return {total, 0.0, false};
    const double rest = NumberFormat::round(paid - total, 2);
    return {paid, std::abs(rest), rest < 0};
}

QString PaymentLine::text() const
{
    return QStringLiteral("PAID: ") + NumberFormat::money(paid) + QLatin1Char(' ')
        + (due ? QStringLiteral("DUE: ") : QStringLiteral("CHANGE ")) + NumberFormat::money(rest);
}

}  // namespace nv
