#pragma once

#include "models/record_table.h"

namespace nv {

// One purchase return of the answer of "nv-get-returned-purchase"; the service names the
// party of the return "customer_id".
struct ReturnedPurchaseListModel {
    QString purchaseID;
    QString clientId;
    QString businessId;
    QString customerId;
    QString returnDate;
    double rtndQty = 0.0;
    double refundAmount = 0.0;

    static ReturnedPurchaseListModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;

    static const models::ReadTable<ReturnedPurchaseListModel>& readTable();
    static const models::WriteTable<ReturnedPurchaseListModel>& writeTable();
};

}  // namespace nv
