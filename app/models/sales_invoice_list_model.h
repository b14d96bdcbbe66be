#pragma once

#include "models/record_table.h"

namespace nv {

// One line of a stored sales invoice (answer of "nv-get-sales-id"), the invoice's totals repeated
// on every line; the lines as read are the body of "nv-sales-invoice-delete". The tax system
// the sale was made under is read where the listing carries it (empty: none), and not written
// back.
struct SalesInvoiceListModel {
    QString auth;
    QString salesId;
    QString clientId;
    QString userDisplayName;
    QString userId;
    QString businessId;
    QString paymentMethod;
    QString invoiceNo;
    QString customerId;
    QString productId;
    QString productImage;
    QString barcode;
    QString item;
    QString hsnCode;
    QString salesDate;
    QString taxPreference;
    QString taxInclusive;
    // kUnlisted where the listing names none.
    static constexpr const char* kUnlisted = "(unlisted)";
    QString taxSystem = QString::fromLatin1(kUnlisted);
    qint64 tokenNumber = 0;
    double totalCost = 0.0;
    double totalPrice = 0.0;
    double totalDiscount = 0.0;
    double totalProfit = 0.0;
    double totalVat = 0.0;
    double totalGst = 0.0;
    double totaliGst = 0.0;
    double totalCess = 0.0;
    double totalAddlCess = 0.0;
    double totalLoyaltyPoints = 0.0;
    double totalRoundingOff = 0.0;
    double itemQty = 0.0;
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
    double paidAmount = 0.0;
    double billAmt = 0.0;
    double balanceAmount = 0.0;

    static SalesInvoiceListModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;
    static json::Json encodeToJson(const QList<SalesInvoiceListModel>& records);

    static const models::ReadTable<SalesInvoiceListModel>& readTable();
    static const models::WriteTable<SalesInvoiceListModel>& writeTable();
};

}  // namespace nv
