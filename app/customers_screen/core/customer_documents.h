#pragma once

#include "documents/core/pdf_report_layout.h"
#include "models/customer_list_model.h"
#include "models/customer_payments_model.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace nv {

// The customer accounts list and the payment statements (those of the suppliers too), on the
// report frame.
namespace customer_documents {

// "yyyy/MM/dd hh:mm:ss a" in English.
QString stamp(const QDateTime& when);

// "Customers-List.pdf": the accounts in list order, with the totals of the last load.
PdfReport customerList(const QList<CustomerListModel>& customers, double balanceTotal, double duesTotal,
                       const QDateTime& when, const QString& footer);

// The party of a one-party statement: a customer or a supplier.
struct StatementParty {
    QString name;
    QString address;
    QString contactNo;
};
using StatementCustomer = StatementParty;

// What one side's payment statements are called: the file (also the share's subject), the
// title, and the head of the column of the user who took or made each payment.
struct StatementKind {
    QString fileName;
    QString title;
    QString userHead;
};

// One payment as a statement prints it: the name as received, the signed amount.
struct StatementPayment {
    QString name;
    QString contactNumber;
    QString date;
    QString userId;
    QString description;
    double amount = 0.0;
};

// The payment statement of either side: the payments of the range, for one party or (without
// one) all, with their count and totals; the credit total is given negative.
PdfReport statement(
    const StatementKind& kind, const QList<StatementPayment>& payments, const QString& startDate,
    const QString& endDate, double debitTotal, double creditTotal, const std::optional<StatementParty>& party,
    const QDateTime& when, const QString& footer);

// "Customer-Payments.pdf": the payments received.
PdfReport statement(const QList<CustomerPaymentsModel>& payments, const QString& startDate, const QString& endDate,
                    double debitTotal, double creditTotal, const std::optional<StatementCustomer>& customer,
                    const QDateTime& when, const QString& footer);

}  // namespace customer_documents

}  // namespace nv
