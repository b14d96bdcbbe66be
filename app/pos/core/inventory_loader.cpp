#include "pos/core/inventory_loader.h"

#include "models/basket_list_model.h"
#include "models/inventory_list_model.h"
#include "models/product_category_model.h"
#include "models/purchase_model.h"
#include "models/record_table.h"

#include "shell/api/api_conventions.h"
#include "shell/api/call_api.h"
#include "shell/api/list_answer.h"
#include "shell/api/with_timeout.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/stored_value.h"

#include "platform/timing/background_work.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QObject>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace nv::inventory_loader {

namespace {

const QString kSavedKey = QStringLiteral("inventory");

qint64 steadyNowMs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}

// What a list that was replaced held goes back to the system.
void giveMemoryBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// The basket's units come off fresh stock figures, and the products show them as picked; the
// purchase cart's units go onto them.
void takeBasketOff(AppData& data)
{
    for (const BasketListModel& line : std::as_const(data.globalBasket)) {
        InventoryListModel* product = line.productId.isEmpty() ? data.globalProducts.byBarcode(line.barcode)
                                                               : data.globalProducts.byProductId(line.productId);
        if (!product)
            continue;
        product->pickedQty = line.itemQty;
        product->itemQty -= line.itemQty;
    }
    // The purchase cart's units are on the shelf already as far as the screens show.
    for (const PurchaseModel& line : std::as_const(data.globalPurchaseBasket))
        if (InventoryListModel* product = data.globalProducts.byProductId(line.productId))
            product->itemQty += line.itemQty;
}

// Whom a request was made for: an answer that comes after a sign-out or a change of business
// belongs to nobody on this device any more.
struct Asker {
    QString auth, clientId, businessId;
    static Asker now()
    {
        const AppData& d = appData();
        return {d.globalAuth, d.globalClientId, d.globalBusinessId};
    }
    bool operator==(const Asker&) const = default;
    bool stillHere() const { return !businessId.isEmpty() && now() == *this; }
};

// Tells those who wait that the item list on its way came or not. It lives as long as the
// program: its signals resume the waiters later, from the event loop.
class ListRequests : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void finished();
};

ListRequests& listRequests()
{
    static auto* requests = new ListRequests;
    return *requests;
}

// For whom the item list on its way was asked, while one is.
std::optional<Asker>& running()
{
    static std::optional<Asker> asker;
    return asker;
}

// The one read of the saved list at this start: whether it runs, and how it ended.
class SavedRead : public QObject {
    Q_OBJECT
public:
    bool running = false;
    Saved outcome = Saved::Skipped;
Q_SIGNALS:
    void ended();
};

SavedRead& savedRead()
{
    static auto* read = new SavedRead;
    return *read;
}

// How the last load ended, for those who waited for it.
Fetched& lastFetched()
{
    static Fetched last;
    return last;
}

// The load itself; never throws.
QCoro::Task<Fetched> fetchOnce(json::Json body, ListOrder order, Asker asker)
{
    Fetched result;
    const std::chrono::milliseconds bound = appData().globalInventoryTimeout;
    try {
        // Named, not temporaries of the co_await: g++ 12 destroys those twice.
        QCoro::Task<std::optional<ApiResponse>> ask = withTimeout(CallApi().fetchInventory(body), bound);
        std::optional<ApiResponse> answer = co_await std::move(ask);
        if (!answer || answer->status != 200)
            co_return result;
        if (!asker.stillHere()) {
            result.outcome = Fetched::Outcome::Dropped;
            co_return result;
        }
        QCoro::Task<Prepared> reading = prepare(answer->body, order);
        Prepared prepared = co_await std::move(reading);
        if (!asker.stillHere()) {
            result.outcome = Fetched::Outcome::Dropped;
            co_return result;
        }
        if (!prepared.catalog) {
            qDebug("Get inventory exception: %s", prepared.error ? prepared.error->what() : "");
            result.outcome = Fetched::Outcome::Unreadable;
            result.error = std::move(prepared.error);
            co_return result;
        }
        // The old list goes before the text is stored: the store's write needs room of its own.
        swapIn(appData(), std::move(*prepared.catalog), true);
        prepared = {};
        if (!localStorage().setUtf8(kSavedKey, answer->body))
            qDebug("The item list was not stored: %s", qPrintable(localStorage().errorString()));
        result.outcome = Fetched::Outcome::Loaded;
    } catch (const std::exception& e) {
        qDebug("Get inventory exception: %s", e.what());
    }
    co_return result;
}

}  // namespace

bool isFresh()
{
    const AppData::ProductListState& state = appData().globalProductsState;
    return state.from == AppData::ProductListState::From::Service
        && steadyNowMs() - state.serviceListAtMs < std::chrono::milliseconds(kFresh).count();
}

Prepared prepareNow(const QByteArray& text, ListOrder order)
{
    Prepared out;
    try {
        ProductCatalog catalog;
        catalog.replaceAll(models::readList<InventoryListModel>(text));
        catalog.prepareIndexes(order == ListOrder::ByItem);
        out.catalog.emplace(std::move(catalog));
    } catch (const json::ReadError& e) {
        out.error = e;
    }
    return out;
}

QCoro::Task<Prepared> prepare(QByteArray text, ListOrder order)
{
    return BackgroundWork::run<Prepared>([text = std::move(text), order] { return prepareNow(text, order); });
}

void swapIn(AppData& data, ProductCatalog catalog, bool fromService)
{
    auto replaced = std::make_shared<ProductCatalog>(std::move(data.globalProducts));
    data.globalProducts = std::move(catalog);
    takeBasketOff(data);
    AppData::ProductListState& state = data.globalProductsState;
    if (fromService) {
        data.globalStockLoaded = true;
        state.from = AppData::ProductListState::From::Service;
        state.serviceListAtMs = steadyNowMs();
    } else {
        state.from = AppData::ProductListState::From::Saved;
    }
    // Freeing 100 000 records takes longer than a frame: the background thread does it.
    BackgroundWork::post([replaced = std::move(replaced)]() mutable {
        const bool large = replaced->size() > 0;
        replaced.reset();
        if (large)
            giveMemoryBack();
    });
}

namespace {

QCoro::Task<Saved> readSaved()
{
    const Asker asker = Asker::now();
    // A long list is read by a connection of its own, off the UI thread; a short one now.
    std::function<std::optional<QByteArray>()> reader = localStorage().longTextReader(kSavedKey);
    std::optional<QByteArray> text;
    if (!reader) {
        text = storedUtf8(localStorage(), kSavedKey);
        if (!text || text->isEmpty())
            co_return Saved::Missing;
    }
    struct Read {
        Prepared prepared;
        bool gone = false;
    };
    QCoro::Task<Read> reading = BackgroundWork::run<Read>([reader = std::move(reader), text = std::move(text)] {
        Read out;
        const std::optional<QByteArray> bytes = reader ? reader() : text;
        if (!bytes) {
            out.prepared.error = json::ReadError("the saved text cannot be read back");
            return out;
        }
        out.gone = bytes->isEmpty();
        if (!out.gone)
            out.prepared = prepareNow(*bytes, ListOrder::ByItem);
        return out;
    });
    Read read = co_await std::move(reading);
    AppData& now = appData();
    if (!asker.stillHere() || now.globalProductsState.from == AppData::ProductListState::From::Service)
        co_return Saved::Skipped;
    if (read.gone)
        co_return Saved::Missing;
    if (!read.prepared.catalog) {
        qDebug("Local inventory exception: %s", read.prepared.error ? read.prepared.error->what() : "");
        now.globalProductsState.savedUnreadable = true;
        co_return Saved::Unreadable;
    }
    swapIn(now, std::move(*read.prepared.catalog), false);
    co_return Saved::Loaded;
}

}  // namespace

QCoro::Task<Saved> loadSavedOnce()
{
    SavedRead& read = savedRead();
    AppData::ProductListState& state = appData().globalProductsState;
    if (state.savedRead) {
        // The one read of this start: its outcome, once it has ended.
        if (read.running) {
            auto ended = qCoro(&read, &SavedRead::ended);
            co_await std::move(ended);
        }
        co_return state.savedUnreadable ? Saved::Unreadable : read.outcome;
    }
    state.savedRead = true;
    if (state.from == AppData::ProductListState::From::Service) {
        read.outcome = Saved::Skipped;
        co_return Saved::Skipped;
    }
    read.running = true;
    QCoro::Task<Saved> reading = readSaved();
    const Saved outcome = co_await std::move(reading);
    read.running = false;
    read.outcome = outcome;
    Q_EMIT read.ended();
    co_return outcome;
}

bool loadCached(AppData& data, QString* error)
{
    const std::optional<QByteArray> text = storedUtf8(localStorage(), kSavedKey);
    if (!text || text->isEmpty()) {
        if (error)
            *error = QStringLiteral("no cached product list");
        return false;
    }
    Prepared prepared = prepareNow(*text, ListOrder::ByItem);
    if (!prepared.catalog) {
        if (error && prepared.error)
            *error = QString::fromStdString(prepared.error->what());
        return false;
    }
    swapIn(data, std::move(*prepared.catalog), false);
    return true;
}

void takeList(AppData& data, QList<InventoryListModel> list, ListOrder order)
{
    ProductCatalog catalog;
    catalog.replaceAll(std::move(list));
    if (order == ListOrder::ByItem)
        catalog.sortByItem();
    swapIn(data, std::move(catalog), true);
}

QCoro::Task<Fetched> fetchList(json::Json body, ListOrder order)
{
    const Asker asker = Asker::now();
    // A list asked for someone else (before a sign-out or a change of business) is waited for,
    // and then this one asked for; one asked for the same account and business is shared.
    while (running()) {
        const bool same = *running() == asker;
        auto ended = qCoro(&listRequests(), &ListRequests::finished);
        co_await std::move(ended);
        if (same)
            co_return lastFetched();
    }
    running() = asker;
    QCoro::Task<Fetched> load = fetchOnce(std::move(body), order, asker);
    Fetched result = co_await std::move(load);
    running().reset();
    lastFetched() = result;
    Q_EMIT listRequests().finished();
    co_return result;
}

QCoro::Task<Fetched> fetch()
{
    const AppData& data = appData();
    return fetchList(requestBody(data.globalAuth, "client_id", data.globalClientId, data.globalBusinessId));
}

QCoro::Task<bool> fetchCategories()
{
    AppData& data = appData();
    const json::Json body = requestBody(data.globalAuth, "client_id", data.globalClientId, data.globalBusinessId);
    const std::chrono::milliseconds bound = data.globalApiTimeout;
    const Asker asker = Asker::now();
    try {
        const QString route = QStringLiteral("nv-get-product-category");
        QCoro::Task<std::optional<ApiResponse>> request = withTimeout(CallApi().postData(body, route), bound);
        const std::optional<ApiResponse> answer = co_await std::move(request);
        if (!answer || answer->status != 200 || !asker.stillHere())
            co_return false;
        // A category that does not read is left out of the pick list; only a whole answer is kept.
        ListAnswer<ProductCategoryModel> read = readListAnswer<ProductCategoryModel>(answer, partlyReadRuleFor(route));
        if (!read)
            co_return false;
        appData().globalProductCategories = std::move(read.records);
        if (!read.partly())
            localStorage().setUtf8(QStringLiteral("product_categories"), answer->body);
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

}  // namespace nv::inventory_loader

#include "inventory_loader.moc"
