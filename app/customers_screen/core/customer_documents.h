#pragma once

#include "documents/core/pdf_report_layout.h"
#include "models/customer_list_model.h"
#include "models/customer_payments_model.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace nv {

// The customer accounts list and the two payment statements, on the report frame.
namespace customer_documents {

// "yyyy/MM/dd hh:mm:ss a" in English.
QString stamp(const QDateTime& when);

// "Customers-List.pdf": the accounts in list order, with the totals of the last load.
PdfReport customerList(const QList<CustomerListModel>& customers, double balanceTotal, double duesTotal,
                       const QDateTime& when, const QString& footer);

// The customer of a one-customer statement.
struct StatementCustomer {
    QString name;
    QString address;
    QString contactNo;
};

// "Customer-Payments.pdf": the payments of the range, for one customer or (without one) all.
PdfReport statement(const QList<CustomerPaymentsModel>& payments, const QString& startDate, const QString& endDate,
                    double debitTotal, double creditTotal, const std::optional<StatementCustomer>& customer,
                    const QDateTime& when, const QString& footer);

}  // namespace customer_documents

}  // namespace nv
