/*
 * Declares the record for one ranked item, with the two tables that drive its conversion from and
 * to JSON.
 */
#pragma once

#include "models/record_table.h"

namespace nv {

// One item row of the product rankings ("nv-get-sales-item-trends",
// "nv-get-sales-high-profiting-products").
struct TopSellingProductList {
    QString id;
    QString clientId;
    QString businessId;
    QString item;
    double qtySold = 0.0;
    double price = 0.0;
    double cost = 0.0;
    double discount = 0.0;
    double totalPrice = 0.0;
    double profit = 0.0;

    static TopSellingProductList fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;

    // Static, as the tables describe the type and not one row; each is built on its first use.
    static const models::ReadTable<TopSellingProductList>& readTable();
    static const models::WriteTable<TopSellingProductList>& writeTable();
};

}  // namespace nv
