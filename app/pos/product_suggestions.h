#pragma once

#include "shell/global/controls/type_ahead_field.h"

namespace nv {

// The product type-ahead of the counter and of the Purchase tab: the products of AppData whose
// barcode or item holds the text (ProductCatalog::suggestions), each suggestion the product's id,
// made only when the list shows or takes it. A suggestion kept past a reload of the products is
// empty.
Suggestions productSuggestions(const QString& text);

}  // namespace nv
