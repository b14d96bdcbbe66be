/*
 * Answers the inventory loading calls with false: loadCached leaves its arguments untouched, and
 * both coroutines complete at once.
 */
#include "pos/inventory_loader.h"

#include "shell/global/app_data.h"

namespace nv::inventory_loader {

bool loadCached(AppData&, QString*) { return false; }
QCoro::Task<bool> fetch() { co_return false; }
QCoro::Task<bool> fetchCategories() { co_return false; }

}  // namespace nv::inventory_loader
