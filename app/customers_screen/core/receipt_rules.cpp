#include "customers_screen/core/receipt_rules.h"

#include "shell/api/api_conventions.h"
#include "shell/global/app_data.h"

#include "platform/decimal/number_format.h"

#include <cmath>

namespace nv::receipt_rules {

namespace {

const QString kFormat = QStringLiteral("yyyy/MM/dd");

QString shown(QDate day)
{
    return day.toString(kFormat);
}

}  // namespace

Range defaultRange(bool oneCustomer, QDate today)
{
    const QString end = shown(today);
    return {oneCustomer ? today.toString(QStringLiteral("yyyy/MM/01")) : end, end};
}

QDate dayOf(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    return QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
}

Range pickedFromStart(const Range& current, const QList<QDate>& picked)
{
    if (picked.isEmpty())
        return current;
    return {shown(picked.first()), shown(picked.last())};
}

Range pickedFromEnd(const Range& current, const QList<QDate>& picked)
{
    if (picked.isEmpty())
        return current;
    if (picked.size() == 1)
        return {current.start, shown(picked.first())};
    return {shown(picked.first()), shown(picked.last())};
}

nv::json::Json body(const AppData& data, const Range& range, const QString& customerId)
{
    nv::json::Json b = requestBody(data.globalAuth, "user_id", data.globalClientId, data.globalBusinessId);
    b["payment_date"] = (range.start + QStringLiteral(" 00:00:00")).toStdString();
    b["end_payment_date"] = (range.end + QStringLiteral(" 23:59:59")).toStdString();
    b["customer_id"] = customerId.toStdString();
    return b;
}

Totals totals(const QList<CustomerPaymentsModel>& list)
{
    Totals t;
    for (const CustomerPaymentsModel& p : list) {
        if (p.paymentAmount > 0)
            t.debit += p.paymentAmount;
        else if (p.paymentAmount < 0)
            t.credit += p.paymentAmount;
    }
    return t;
}

QString debitText(double amount)
{
    return amount > 0 ? NumberFormat::money(amount) : QStringLiteral("0.00");
}

QString creditText(double amount)
{
    return amount < 0 ? NumberFormat::money(-amount) : QStringLiteral("0.00");
}

QString unsigned2(double amount)
{
    return NumberFormat::money(std::fabs(amount));
}

QString cell(const CustomerPaymentsModel& p, int column)
{
    switch (column) {
    case 0:
        return p.customerName.toUpper();
    case 1:
        return p.customerContactNo;
    case 2:
        return p.paymentDate;
    case 3:
        return p.collectedUserId;
    case 4:
        return debitText(p.paymentAmount);
    case 5:
        return creditText(p.paymentAmount);
    default:
        return {};
    }
}

}  // namespace nv::receipt_rules
