/*
 * Finds the matching product slots once, then turns a slot into a product id only when a
 * suggestion is asked for.
 */
#include "pos/product_suggestions.h"

#include "models/inventory_list_model.h"
#include "models/product_catalog.h"
#include "shell/global/app_data.h"

#include <memory>

namespace nv {

Suggestions productSuggestions(const QString& text)
{
    const ProductCatalog& catalog = appData().globalProducts;
    auto hits = std::make_shared<const std::vector<ProductSlot>>(catalog.suggestions(text));
    // Counted before the call below, because the order of its arguments is unspecified and the
    // lambda moves the hits away.
    const qsizetype count = qsizetype(hits->size());
    return Suggestions(count, [hits = std::move(hits), store = catalog.storeId()](qsizetype i) {
        const ProductCatalog& now = appData().globalProducts;
        const ProductSlot slot = (*hits)[std::size_t(i)];
        if (now.storeId() != store || !now.holds(slot))
            return QVariant();
        return QVariant(now.at(slot).productId);
    });
}

}  // namespace nv
