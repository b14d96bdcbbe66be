#pragma once

#include "customers_screen/core/customer_documents.h"
#include "models/vendor_payments_model.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace nv::supplier_documents {

// "Supplier-Payments.pdf": the payments made in the range, for one supplier or (without one)
// all, on the payment statement shared with the customers' side.
PdfReport statement(
    const QList<VendorPaymentsModel>& payments, const QString& startDate, const QString& endDate, double debitTotal,
    double creditTotal, const std::optional<customer_documents::StatementParty>& supplier, const QDateTime& when,
    const QString& footer);

}  // namespace nv::supplier_documents
