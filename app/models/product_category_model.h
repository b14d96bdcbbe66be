#pragma once

#include "models/record_table.h"

namespace nv {

// One product category ("nv-get-product-category", stored under "product_categories");
// the colour is a 32-bit ARGB value in decimal digits.
struct ProductCategoryModel {
    qint64 categoryCode = 0;
    QString categoryId;
    QString categoryName;
    QString categoryColor;

    static ProductCategoryModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;

    static const models::ReadTable<ProductCategoryModel>& readTable();
    static const models::WriteTable<ProductCategoryModel>& writeTable();
};

}  // namespace nv
