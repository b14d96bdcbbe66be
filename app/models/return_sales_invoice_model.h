#pragma once

#include "models/record_table.h"

namespace nv {

// One line of a stored sales return (answer of "nv-get-return-sales-id"). The discount of the
// line it came from is read where the listing carries it (what the return entry matches the
// line by), and not written back.
struct ReturnSalesInvoiceModel {
    QString salesId;
    QString clientId;
    QString businessId;
    QString invoiceNo;
    QString customerId;
    QString productId;
    QString productImage;
    QString barcode;
    QString item;
    QString hsnCode;
    QString returnDate;
    QString taxPreference;
    QString taxInclusive;
    qint64 tokenNumber = 0;
    double rtndQty = 0.0;
    double unitCost = 0.0;
    double unitPrice = 0.0;
    double priceDiscount = 0.0;
    double vatRate = 0.0;
    double gstRate = 0.0;
    double iGstRate = 0.0;
    double cgstRate = 0.0;
    double sgstRate = 0.0;
    double utgstRate = 0.0;
    double cessRate = 0.0;
    double addlCessRate = 0.0;
    double loyaltyPoints = 0.0;
    double roundingOff = 0.0;
    double refundAmount = 0.0;

    static ReturnSalesInvoiceModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;

    static const models::ReadTable<ReturnSalesInvoiceModel>& readTable();
    static const models::WriteTable<ReturnSalesInvoiceModel>& writeTable();
};

}  // namespace nv
