#pragma once

#include "models/customer_payments_model.h"
#include "shell/global/date_range.h"

#include "platform/json/json_writer.h"

#include <QDate>
#include <QList>
#include <QString>

namespace nv {

class AppData;

// The rules of the payments received from customers and of the payments made to suppliers:
// the date range, the request, the totals and the cells. A payment's signed amount is a debit
// above 0 and a credit below 0; 0 is neither.
namespace receipt_rules {

// All parties open on today; one party on the first of this month.
DefaultFirstDate firstDate(bool oneParty);

// "nv-get-customer-payments" (or "nv-get-vendor-payments" with "vendor_id"): the range sent as
// it stands (an inverted one too), then the party's id, empty for all.
nv::json::Json
body(const AppData& data, const DateRange& range, const QString& partyId, const char* partyKey = "customer_id");

struct Totals {
    double debit = 0.0;   // the amounts above 0
    double credit = 0.0;  // the amounts below 0 (a negative number)
};
// Over any payment record with a `paymentAmount` (customers' and suppliers').
template <class Payment>
Totals totals(const QList<Payment>& list)
{
    Totals t;
    for (const Payment& p : list) {
        if (p.paymentAmount > 0)
            t.debit += p.paymentAmount;
        else if (p.paymentAmount < 0)
            t.credit += p.paymentAmount;
    }
    return t;
}

// "12.50" above 0, else "0.00"; the credit without its minus below 0, else "0.00".
QString debitText(double amount);
QString creditText(double amount);
// A total shown without its minus sign.
QString unsigned2(double amount);

// The table's cells: NAME (in capitals), PHONE, DATE, RCVD-BY, DEBIT, CREDIT.
inline constexpr int kColumns = 6;
QString cell(const CustomerPaymentsModel& payment, int column);

}  // namespace receipt_rules

}  // namespace nv
