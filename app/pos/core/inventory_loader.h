#pragma once

#include "platform/json/json_writer.h"
#include "platform/json/read_error.h"

#include <functional>

#include <QCoroTask>
#include <QList>
#include <QString>

namespace nv {

class AppData;
struct InventoryListModel;

// Fills the one product list (AppData::globalProducts) until the offline sync builds its own.
namespace inventory_loader {

// The cached list under the settings key "inventory", sorted by item name; false when the key is
// missing, empty or does not read (the catalogue then keeps what it held; `error` says why).
bool loadCached(AppData& data, QString* error = nullptr);

// How a fresh list is put into the catalogue: sorted by item name (the main frame's refresh)
// or in the order the service answered (the stock list's load).
enum class ListOrder { ByItem, AsAnswered };

// A fresh list from the service into the catalogue: sorted by item name (unless kept as
// answered), the basket's quantities taken off its stock figures and the purchase cart's put on
// them, AppData::globalStockLoaded set.
void takeList(AppData& data, QList<InventoryListModel> list, ListOrder order = ListOrder::ByItem);

// "get-inventory" with this body within the item list's 25 s bound
// (AppData::globalInventoryTimeout). On status 200 with a list that reads: the catalogue takes it
// (sorted by item name), the basket's quantities are taken off the fresh stock figures,
// AppData::globalStockLoaded is set, the answer is stored under "inventory" and true is answered.
// Any failure leaves the catalogue and the cache as they were and answers false.
// One list is asked for at a time: a call while another is on its way waits for that one and
// takes it when it came for the same account and business, and asks anew when it did not; two
// lists of a large shop are never read side by side.
// A list that does not read is told to `unreadable`, with where it failed.
QCoro::Task<bool> fetchList(json::Json body, std::function<void(const json::ReadError&)> unreadable = {},
                            ListOrder order = ListOrder::ByItem);

// fetchList() with "auth", "client_id", "business_id".
QCoro::Task<bool> fetch();

// "nv-get-product-category" into AppData::globalProductCategories (stored under
// "product_categories"); false on any failure.
QCoro::Task<bool> fetchCategories();

}  // namespace inventory_loader

}  // namespace nv
