#pragma once

#include "models/record_table.h"

namespace nv {

// One line of a purchase invoice (answer of "nv-get-purchase-id"), the invoice's totals repeated
// on every line; the lines as read are the body of "nv-purchase-invoice-delete".
struct PurchaseInvoiceListModel {
    QString auth;
    QString purchaseID;
    QString clientId;
    QString businessId;
    QString vendorId;
    QString productId;
    QString productImage;
    QString barcode;
    QString item;
    QString hsnCode;
    QString purchaseDate;
    double totalCost = 0.0;
    double totalPrice = 0.0;
    double totalVat = 0.0;
    double totalGst = 0.0;
    double totaliGst = 0.0;
    double totalAddlCess = 0.0;
    double itemQty = 0.0;
    double unitCost = 0.0;
    double unitPrice = 0.0;
    double vatRate = 0.0;
    double gstRate = 0.0;
    double iGstRate = 0.0;
    double utgstRate = 0.0;
    double cgstRate = 0.0;
    double sgstRate = 0.0;
    double addlCessRate = 0.0;
    double paidAmount = 0.0;
    double billAmt = 0.0;
    double balanceAmount = 0.0;

    static PurchaseInvoiceListModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;
    static json::Json encodeToJson(const QList<PurchaseInvoiceListModel>& records);

    static const models::ReadTable<PurchaseInvoiceListModel>& readTable();
    static const models::WriteTable<PurchaseInvoiceListModel>& writeTable();
};

}  // namespace nv
