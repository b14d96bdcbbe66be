#pragma once

#include "models/record_table.h"

namespace nv {

// One seller row of "nv-get-sales-top-profiting-seller"; "_id" is the seller's user id.
struct TopSalesPerformerModel {
    QString id;
    QString clientId;
    QString businessId;
    QString sellerName;
    QString item;
    double qtySold = 0.0;
    double price = 0.0;
    double cost = 0.0;
    double discount = 0.0;
    double totalPrice = 0.0;
    double profit = 0.0;

    static TopSalesPerformerModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;

    static const models::ReadTable<TopSalesPerformerModel>& readTable();
    static const models::WriteTable<TopSalesPerformerModel>& writeTable();
};

}  // namespace nv
