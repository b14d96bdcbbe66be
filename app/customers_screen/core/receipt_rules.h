#pragma once

#include "models/customer_payments_model.h"

#include "platform/json/json_writer.h"

#include <QDate>
#include <QList>
#include <QString>

namespace nv {

class AppData;

// The rules of the payments received: the date range, the request, the totals and the cells.
namespace receipt_rules {

// The two dates as the fields show them, "yyyy/MM/dd".
struct Range {
    QString start;
    QString end;
    friend bool operator==(const Range&, const Range&) = default;
};

// All customers: today to today; one customer: the first of this month to today.
Range defaultRange(bool oneCustomer, QDate today);
// The day a field shows, as the picker's initial day (split at "/"); invalid when it is not one.
QDate dayOf(const QString& shown);
// A pick from the "Start Date" field: one day is both ends; two give both ends.
Range pickedFromStart(const Range& current, const QList<QDate>& picked);
// A pick from the "End Date" field: one day is the end only; two give both ends.
Range pickedFromEnd(const Range& current, const QList<QDate>& picked);

// "nv-get-customer-payments": the range sent as it stands (an inverted one too).
nv::json::Json body(const AppData& data, const Range& range, const QString& customerId);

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
