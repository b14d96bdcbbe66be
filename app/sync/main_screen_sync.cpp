/*
 * Fills the shared AppData from the settings store, asks the service for loyalty settings when the
 * store has none, and turns connectivity results into state and signals for the main frame. The
 * cached lists share one path: a timer fires, the frame is checked, the stored text is parsed, and
 * only a list that parsed replaces the shared one. The coroutines hold a QPointer to this object
 * and test it after their wait, because the frame that owns it can go while they are suspended.
 */
#include "sync/main_screen_sync.h"

#include "models/cess_list_model.h"
#include "models/customer_list_model.h"
#include "models/inventory_list_model.h"
#include "models/product_category_model.h"
#include "models/record_table.h"
#include "models/vendor_list_model.h"
#include "shell/api/api_conventions.h"
#include "shell/api/call_api.h"
#include "shell/api/with_timeout.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/utils/navigator.h"
#include "platform/decimal/number_format.h"
#include "platform/json/json_reader.h"
#include "platform/timing/time_scale.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace nv {
namespace {

// A value stored under the key with another type throws; that is turned into "nothing stored", so
// callers have one case to handle instead of two.
std::optional<QString> storedText(const QString& key)
{
    try {
        return localStorage().getString(key);
    } catch (const PreferenceTypeError&) {
        return std::nullopt;
    }
}

// getLoyaltySettings() calls this before its own try block starts, so the type error has to be
// caught here or it would end that coroutine with an exception.
std::optional<double> storedDecimal(const QString& key)
{
    try {
        return localStorage().getDouble(key);
    } catch (const PreferenceTypeError&) {
        return std::nullopt;
    }
}

// Gives an empty string for a missing key as well as for JSON null; get() returns an error code,
// which is true when the key is missing.
QString textOf(const simdjson::dom::object& object, const char* key)
{
    simdjson::dom::element value;
    if (object[key].get(value) || value.is_null())
        return {};
    return QString::fromStdString(json::textForm(value));
}

// Goes through the text form, so a figure sent as a JSON number and one sent as a quoted string
// take the same path. Missing and null both give 0.
double decimalOf(const simdjson::dom::object& object, const char* key)
{
    simdjson::dom::element value;
    if (object[key].get(value) || value.is_null())
        return 0.0;
    return json::parseDecimal(json::textForm(value));
}

}  // namespace

MainScreenSync::MainScreenSync(QWidget* frame)
    : QObject(frame)
    , m_frame(frame)
{
}

bool MainScreenSync::frameShown() const
{
    // The QPointer turns null when the widget is destroyed, so it has to be tested before the
    // widget is handed to isMounted().
    return m_frame && Navigator::isMounted(m_frame);
}

QCoro::Task<> MainScreenSync::initConnectivity()
{
    // This object may be destroyed during the wait. `self` is then null, and it is tested first
    // because frameShown() is called through it.
    QPointer<MainScreenSync> self = this;
    const std::optional<ConnectivityResult> state = co_await ConnectivityMonitor::instance().checkConnectivity();
    if (!self || !self->frameShown() || !state)
        co_return;
    self->updateConnectionStatus(*state);
}

// Keeps the connected flag and the status text in step with the last result. Losing the connection
// ends here without a signal for a refresh; a result with a connection may start one.
void MainScreenSync::updateConnectionStatus(ConnectivityResult result)
{
    if (!frameShown())
        return;
    m_connectionStatus = connectivityName(result);
    Q_EMIT statusChanged();
    AppData& data = appData();
    if (result == ConnectivityResult::None) {
        data.globalDataConnected = false;
        // Only the flag that shows an upload is cleared. Whether a run is going is decided by
        // OfflineSync::isRunning(), which this does not touch.
        data.globalOfflineSalesIsUploading = false;
        qDebug("Connection status: %s", qPrintable(m_connectionStatus));
        return;
    }
    // The flag still holds the previous state here, so it must be read before it is set below.
    // With None followed by two connected results, the first connected one emits and the second,
    // finding the flag true, does not.
    if (!data.globalDataConnected)
        Q_EMIT refreshRequested();
    qDebug("Connection status: %s", qPrintable(m_connectionStatus));
    data.globalDataConnected = true;
}

namespace {

// After `delayMs`, the text under `key`, when present and not empty, read as a list of T and
// handed to `apply`; a text that does not read leaves the list as it was.
template <class T>
void readCachedLater(MainScreenSync* owner, std::function<bool()> shown, int delayMs, const QString& key,
                     std::function<void(QList<T>)> apply)
{
    // `owner` is the timer's context object: if it is destroyed first, the callback is dropped,
    // and with it the call to `shown`, which captures the owner. The key is captured by value
    // because this function has returned by the time the timer fires.
    QTimer::singleShot(scaledMs(delayMs), owner, [shown = std::move(shown), key, apply = std::move(apply)] {
        if (!shown())
            return;
        // Read when the timer fires, not when it was started, so a copy stored during the delay is
        // the one used.
        const std::optional<QString> text = storedText(key);
        if (!text || text->isEmpty())
            return;
        // Parsing fills a local list, so a text that fails halfway leaves nothing of itself in
        // AppData.
        QList<T> list;
        QString error;
        if (!models::tryReadList(*text, list, &error)) {
            qDebug("Local %s exception: %s", qPrintable(key), qPrintable(error));
            return;
        }
        apply(std::move(list));
    });
}

}  // namespace

void MainScreenSync::fetchLocalCustomers()
{
    readCachedLater<CustomerListModel>(this, [this] { return frameShown(); }, 250, QStringLiteral("customers"),
                                       [](QList<CustomerListModel> list) { appData().globalCustomers = std::move(list); });
}

void MainScreenSync::fetchLocalVendors()
{
    readCachedLater<VendorListModel>(this, [this] { return frameShown(); }, 1000, QStringLiteral("vendors"),
                                     [](QList<VendorListModel> list) { appData().globalVendors = std::move(list); });
}

void MainScreenSync::fetchLocalProductCategories()
{
    readCachedLater<ProductCategoryModel>(this, [this] { return frameShown(); }, 500, QStringLiteral("product_categories"),
                                          [](QList<ProductCategoryModel> list) {
                                              appData().globalProductCategories = std::move(list);
                                          });
}

void MainScreenSync::fetchLocalInventory()
{
    // The catalogue is sorted after the replacement, since the new items come in the order of the
    // stored text.
    readCachedLater<InventoryListModel>(this, [this] { return frameShown(); }, 500, QStringLiteral("inventory"),
                                        [](QList<InventoryListModel> list) {
                                            ProductCatalog& products = appData().globalProducts;
                                            products.replaceAll(std::move(list));
                                            products.sortByItem();
                                        });
}

void MainScreenSync::fetchLocalCess()
{
    readCachedLater<CessListModel>(this, [this] { return frameShown(); }, 500, QStringLiteral("cesses"),
                                   [](QList<CessListModel> list) {
                                       AppData& data = appData();
                                       // The rate has to be worked out before the list is moved
                                       // away on the next line.
                                       data.globalCessRate = CessListModel::businessRate(list);
                                       data.globalCessList = std::move(list);
                                       qDebug("Local cess total: %f", data.globalCessRate);
                                   });
}

QCoro::Task<> MainScreenSync::getLoyaltySettings()
{
    AppData& data = appData();
    const std::optional<double> reduction = storedDecimal(QStringLiteral("loyalty_points_reduction"));
    // A stored 0 counts as nothing stored. An answer without a reduction rate is saved as 0
    // further down, so the next call asks the service again.
    if (reduction && *reduction != 0.0) {
        data.globalLoyaltyExpiryDate = storedText(QStringLiteral("loyalty_expiry_date")).value_or(QString());
        data.globalLoyaltyMaximumPoints = storedDecimal(QStringLiteral("maximum_points")).value_or(0.0);
        data.globalLoyaltyPointsReduction = *reduction;
        data.globalLoyaltyPointsThreshold = storedDecimal(QStringLiteral("loyalty_points_threshold")).value_or(0.0);
        data.globalLoyaltyMaximumAmount = storedDecimal(QStringLiteral("loyalty_maximum_amount")).value_or(0.0);
        qDebug("Fetched loyalty setting parameters locally");
        co_return;
    }

    QPointer<MainScreenSync> self = this;
    const json::Json body = requestBody(data.globalAuth, "client_id", data.globalClientId, data.globalBusinessId);
    try {
        const std::optional<ApiResponse> answer = co_await withTimeout(
            CallApi().postData(body, QStringLiteral("nv-get-loyalty-settings")), data.globalApiTimeout);
        if (!self || !self->frameShown() || !answer || answer->status != 200)
            co_return;
        const std::string text = answer->body.toStdString();
        simdjson::dom::object object;
        // An object of simdjson's DOM is valid only until its parser parses again, so the fields
        // are copied out below with no further wait in between.
        if (json::Reader::shared().parse(text).get(object))
            co_return;
        const QString response = textOf(object, "response");
        // Status 200 alone is not enough: the body must also say success, in upper or lower case.
        // A missing "response" reads as empty and ends here, with AppData and the store unchanged.
        if (response.toLower() != QLatin1String("success"))
            co_return;
        AppData& d = appData();
        d.globalLoyaltyProgrammeName = textOf(object, "loyalty_programme_name");
        d.globalLoyaltyStartDate = textOf(object, "loyalty_start_date");
        d.globalLoyaltyExpiryDate = textOf(object, "loyalty_expiry_date");
        d.globalLoyaltyPointsThreshold = decimalOf(object, "loyalty_points_threshold");
        d.globalLoyaltyPointsReduction = decimalOf(object, "loyalty_points_reduction");
        d.globalLoyaltyMaximumPoints = decimalOf(object, "maximum_points");
        d.globalLoyaltyMaximumAmount = decimalOf(object, "loyalty_maximum_amount");
        // Saved under the keys that the first half of this method reads, so a later call with a
        // reduction rate other than 0 needs no request.
        SharedPreferences& store = localStorage();
        store.setString(QStringLiteral("loyalty_programme_name"), d.globalLoyaltyProgrammeName);
        store.setString(QStringLiteral("loyalty_start_date"), d.globalLoyaltyStartDate);
        store.setString(QStringLiteral("loyalty_expiry_date"), d.globalLoyaltyExpiryDate);
        store.setDouble(QStringLiteral("loyalty_points_threshold"), d.globalLoyaltyPointsThreshold);
        store.setDouble(QStringLiteral("loyalty_points_reduction"), d.globalLoyaltyPointsReduction);
        store.setDouble(QStringLiteral("maximum_points"), d.globalLoyaltyMaximumPoints);
        store.setDouble(QStringLiteral("loyalty_maximum_amount"), d.globalLoyaltyMaximumAmount);
    } catch (const std::exception&) {
        qDebug("Get error during fetch loyalty settings");
    }
}

}  // namespace nv
