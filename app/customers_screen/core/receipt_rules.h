#pragma once

#include "models/customer_payments_model.h"
#include "sales_report/core/date_range.h"

#include "platform/json/json_writer.h"

#include <QDate>
#include <QList>
#include <QString>

namespace nv {

class AppData;

// The rules of the payments received: the date range, the request, the totals and the cells.
namespace receipt_rules {

// All customers open on today; one customer on the first of this month.
DefaultFirstDate firstDate(bool oneCustomer);

// "nv-get-customer-payments": the range sent as it stands (an inverted one too).
nv::json::Json body(const AppData& data, const DateRange& range, const QString& customerId);

struct Totals {
    double debit = 0.0;   // the amounts above 0
    double credit = 0.0;  // the amounts below 0 (a negative number)
};
Totals totals(const QList<CustomerPaymentsModel>& list);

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
