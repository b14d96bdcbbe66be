/*
 * Prepares the payments request and the table texts. The sign of an amount picks its column: above
 * zero is debit, below zero is credit.
 */
#include "customers_screen/core/receipt_rules.h"

#include "shell/api/api_conventions.h"
#include "shell/global/app_data.h"

#include "platform/decimal/number_format.h"

#include <cmath>

namespace nv::receipt_rules {

DefaultFirstDate firstDate(bool oneParty)
{
    return oneParty ? DefaultFirstDate::MonthStart : DefaultFirstDate::Today;
}

nv::json::Json body(const AppData& data, const DateRange& range, const QString& partyId, const char* partyKey)
{
    nv::json::Json b = requestBody(data.globalAuth, "user_id", data.globalClientId, data.globalBusinessId);
    b["payment_date"] = range.startDate.toStdString();
    b["end_payment_date"] = range.endDate.toStdString();
    // The caller names the key, so one body serves different kinds of party. An empty id is still
    // sent.
    b[partyKey] = partyId.toStdString();
    return b;
}

QString debitText(double amount)
{
    return amount > 0 ? NumberFormat::money(amount) : QStringLiteral("0.00");
}

QString creditText(double amount)
{
    // The minus sign is removed because the column already tells the direction: -50 shows "0.00"
    // as debit and "50.00" as credit. Zero shows "0.00" in both.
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
        // A column outside 0 to 5 gives an empty text.
        return {};
    }
}

}  // namespace nv::receipt_rules
