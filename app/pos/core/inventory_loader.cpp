#include "pos/core/inventory_loader.h"

#include "models/basket_list_model.h"
#include "models/inventory_list_model.h"
#include "models/product_catalog.h"
#include "models/product_category_model.h"
#include "models/purchase_model.h"

#include "shell/api/api_conventions.h"
#include "shell/api/call_api.h"
#include "shell/api/with_timeout.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences_helper.h"

#include <QCoroSignal>
#include <QObject>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace nv::inventory_loader {

namespace {

std::optional<QByteArray> storedBytes(const QString& key)
{
    try {
        return localStorage().getUtf8(key);
    } catch (const PreferenceTypeError&) {
        return std::nullopt;
    }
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

// From this many items on, the memory of a list that was replaced goes back to the system.
constexpr qsizetype kLargeList = 10000;

// Tells those who wait that the item list on its way came or not. It lives as long as the
// program: its signals resume the waiters later, from the event loop.
class ListRequests : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void finished(bool loaded);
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

}  // namespace

bool loadCached(AppData& data, QString* error)
{
    const std::optional<QByteArray> text = storedBytes(QStringLiteral("inventory"));
    if (!text || text->isEmpty()) {
        if (error)
            *error = QStringLiteral("no cached product list");
        return false;
    }
    QList<InventoryListModel> list;
    if (!models::tryReadList(*text, list, error))
        return false;
    data.globalProducts.replaceAll(std::move(list));
    data.globalProducts.sortByItem();
    return true;
}

void takeList(AppData& data, QList<InventoryListModel> list, ListOrder order)
{
    const bool large = list.size() >= kLargeList;
    data.globalProducts.replaceAll(std::move(list));
#if defined(__GLIBC__)
    // What the list it replaced held goes back to the system.
    if (large)
        malloc_trim(0);
#endif
    if (order == ListOrder::ByItem)
        data.globalProducts.sortByItem();
    takeBasketOff(data);
    data.globalStockLoaded = true;
}

QCoro::Task<bool> fetchList(json::Json body, std::function<void(const json::ReadError&)> unreadable, ListOrder order)
{
    const Asker asker = Asker::now();
    // A list asked for someone else (before a sign-out or a change of business), or one that
    // did not come, is waited for, and then this one asked for.
    while (running()) {
        const bool same = *running() == asker;
        auto ended = qCoro(&listRequests(), &ListRequests::finished);
        const bool loaded = co_await std::move(ended);
        if (same && loaded)
            co_return true;
    }
    running() = asker;
    struct Done {
        bool loaded = false;
        ~Done()
        {
            running().reset();
            Q_EMIT listRequests().finished(loaded);
        }
    } done;

    const std::chrono::milliseconds bound = appData().globalInventoryTimeout;
    try {
        // Named, not temporaries of the co_await: g++ 12 destroys those twice.
        QCoro::Task<std::optional<ApiResponse>> ask = withTimeout(CallApi().fetchInventory(body), bound);
        std::optional<ApiResponse> answer = co_await std::move(ask);
        if (!answer || answer->status != 200 || !asker.stillHere())
            co_return false;
        QList<InventoryListModel> list = models::readList<InventoryListModel>(answer->body);
        // The old list goes before the text is stored: the store's write needs room of its own.
        takeList(appData(), std::move(list), order);
        if (!localStorage().setUtf8(QStringLiteral("inventory"), answer->body))
            qDebug("The item list was not stored: %s", qPrintable(localStorage().errorString()));
        done.loaded = true;
        co_return true;
    } catch (const json::ReadError& e) {
        qDebug("Get inventory exception: %s", e.what());
        if (unreadable)
            unreadable(e);
        co_return false;
    } catch (const std::exception& e) {
        qDebug("Get inventory exception: %s", e.what());
        co_return false;
    }
}

QCoro::Task<bool> fetch()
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
        QList<ProductCategoryModel> list;
        if (!models::tryReadList(answer->body, list))
            co_return false;
        appData().globalProductCategories = std::move(list);
        localStorage().setUtf8(QStringLiteral("product_categories"), answer->body);
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

}  // namespace nv::inventory_loader

#include "inventory_loader.moc"
