/*
 * Makes the supplier payments statement by copying each payment, in the order given, into the row
 * type of the customers' statement, which then builds the report. The totals are passed through,
 * not summed from the rows.
 */
#include "purchases/core/supplier_documents.h"

namespace nv::supplier_documents {

PdfReport statement(
    const QList<VendorPaymentsModel>& payments, const QString& startDate, const QString& endDate, double debitTotal,
    double creditTotal, const std::optional<customer_documents::StatementParty>& supplier, const QDateTime& when,
    const QString& footer)
{
    static const customer_documents::StatementKind kind{
        QStringLiteral("Supplier-Payments.pdf"),
        QStringLiteral("SUPPLIER PAYMENTS STATEMENT"),
        QStringLiteral("PAID-BY")};
    QList<customer_documents::StatementPayment> rows;
    rows.reserve(payments.size());
    // The values are matched by position, so their order must follow the fields of
    // StatementPayment.
    for (const VendorPaymentsModel& p : payments)
        rows.append(customer_documents::StatementPayment{
            p.vendorName, p.contactNumber, p.paymentDate, p.paidUserId, p.description, p.paymentAmount});
    return customer_documents::statement(
        kind, rows, startDate, endDate, debitTotal, creditTotal, supplier, when, footer);
}

}  // namespace nv::supplier_documents
