/*
 * Declares the value record for one sale's header, with conversions to and from JSON. The totals
 * are stored as received and are not computed from one another, so code that edits one must keep
 * the rest consistent.
 */
#pragma once

#include "models/record_table.h"

namespace nv {

// One sale of the answer of "nv-get-sales": the header with its totals, biller and payment mode.
struct SalesListModel {
    QString salesId;
    QString clientId;
    QString customerId;
    QString customerName;
    QString customerAddress;
    QString customerContactNo;
    QString businessId;
    QString invoiceNo;
    QString billerId;
    QString billerName;
    QString paymentMethod;
    QString salesDate;
    QString taxSystem;
    QString taxInclusive;
    qint64 tokenNumber = 0;
    // Amounts are binary doubles, so sums can be off in the last digits: 0.1 + 0.2 does not equal
    // 0.3 exactly. Compare them with a tolerance or after rounding.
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
    double roundingOff = 0.0;
    double paidAmount = 0.0;
    double billAmt = 0.0;
    double balanceAmount = 0.0;

    static SalesListModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;

    static const models::ReadTable<SalesListModel>& readTable();
    static const models::WriteTable<SalesListModel>& writeTable();
};

}  // namespace nv
