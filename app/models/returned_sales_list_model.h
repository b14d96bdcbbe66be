/*
 * Declares the summary record of a sales return with both JSON directions. It is a plain value
 * type whose numbers default to zero, and its tables are shared by all instances.
 */
#pragma once

#include "models/record_table.h"

namespace nv {

// One stored sales return of the answer of "nv-get-returned-sales".
struct ReturnedSalesListModel {
    QString salesId;
    QString clientId;
    QString businessId;
    QString invoiceNo;
    QString customerId;
    QString returnDate;
    double rtndQty = 0.0;
    double refundAmount = 0.0;

    static ReturnedSalesListModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;

    static const models::ReadTable<ReturnedSalesListModel>& readTable();
    static const models::WriteTable<ReturnedSalesListModel>& writeTable();
};

}  // namespace nv
