#pragma once

#include "models/product_catalog.h"

#include "platform/json/json_writer.h"
#include "platform/json/read_error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace nv {

class AppData;
struct InventoryListModel;

// Fills the one product list (AppData::globalProducts). A list is read and indexed off the UI
// thread and put in place at once; the list it replaces is let go off the UI thread too, and
// its memory given back, so neither a load nor a reload stops the counter.
namespace inventory_loader {

// How long a list the service sent counts as fresh: a screen that opens within it takes the
// catalogue as it stands rather than asking again ("Reload" always asks).
inline constexpr std::chrono::seconds kFresh{60};
// The catalogue holds a list the service sent for this account and business less than kFresh ago.
bool isFresh();

// How a list is put into the catalogue: sorted by item name (the saved list, the main frame's
// refresh) or in the order the service answered (the stock list's load).
enum class ListOrder { ByItem, AsAnswered };

// A catalogue made from a list text: read, in its order, indexed. None, with where it first goes
// wrong, when the text does not read.
struct Prepared {
    std::optional<ProductCatalog> catalog;
    std::optional<json::ReadError> error;
};
// On the calling thread.
Prepared prepareNow(const QByteArray& text, ListOrder order);
// On the background thread; the caller resumes on its own.
QCoro::Task<Prepared> prepare(QByteArray text, ListOrder order);

// The catalogue takes `catalog` at once: the basket's quantities come off its stock figures and
// the purchase cart's go on them, AppData::globalStockLoaded is set for a service list, and the
// list it replaces goes on the background thread.
void swapIn(AppData& data, ProductCatalog catalog, bool fromService);

// The saved list (settings key "inventory"), read once per start: the first call reads it off the
// UI thread (sorted by item name) and puts it in place unless a list from the service came first;
// a later call reads nothing.
enum class Saved {
    Loaded,      // it read and is in place
    Missing,     // none is saved
    Unreadable,  // it is there but does not read (AppData::globalProductsState says so)
    Skipped,     // read before at this start, or a list from the service is in place already
};
QCoro::Task<Saved> loadSavedOnce();

// The saved list read and put in place on the calling thread, for a benchmark's baseline; false
// when it is missing or does not read (`error` says why).
bool loadCached(AppData& data, QString* error = nullptr);

// A list from the service into the catalogue on the calling thread (as fetchList takes one).
void takeList(AppData& data, QList<InventoryListModel> list, ListOrder order = ListOrder::ByItem);

// How one load of the item list ended.
struct Fetched {
    enum class Outcome {
        Loaded,        // the catalogue holds the service's list
        NoConnection,  // no answer, a time-out, a status other than 200
        Unreadable,    // an answer that does not read (`error` says where)
        Dropped,       // it came for an account or business that is no longer signed in here
    };
    Outcome outcome = Outcome::NoConnection;
    std::optional<json::ReadError> error;

    explicit operator bool() const { return outcome == Outcome::Loaded; }
    // True for the first caller that asks: an unreadable answer is told once, however many
    // loads waited for it.
    bool firstToTell() const { return told && !std::exchange(*told, true); }
    // Shared by the loads that took this outcome.
    std::shared_ptr<bool> told = std::make_shared<bool>(false);
};

// "get-inventory" with this body within the item list's 25 s bound
// (AppData::globalInventoryTimeout). On status 200 with a list that reads: the catalogue takes it,
// the basket's quantities are taken off the fresh stock figures, AppData::globalStockLoaded is
// set and the answer is stored under "inventory". Any other outcome leaves the catalogue and the
// saved list as they were.
// One list is asked for at a time: a call while another is on its way waits for it and shares its
// outcome when it came for the same account and business (one answer, read once, told once), and
// asks anew when it did not; two lists of a large shop are never read side by side.
QCoro::Task<Fetched> fetchList(json::Json body, ListOrder order = ListOrder::ByItem);

// fetchList() with "auth", "client_id", "business_id".
QCoro::Task<Fetched> fetch();

// "nv-get-product-category" into AppData::globalProductCategories (stored under
// "product_categories"); false on any failure.
QCoro::Task<bool> fetchCategories();

}  // namespace inventory_loader

}  // namespace nv
