/*
 * Empties the three stored queues of the device into the service, one coroutine per queue. Each
 * reads its list from the settings store, mirrors it in AppData, posts it as JSON and, once the
 * service has confirmed, has clearConfirmed() take the posted records out of the store. Sales are
 * first numbered onwards from the service's last invoice number. The coroutines are static and
 * take their options by value, so they need no living OfflineSync object once started.
 */
#include "sync/offline_sync.h"

#include "models/offline_new_inventory_list.h"
#include "models/record_table.h"
#include "models/saved_estimate_model.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"

#include <QSet>

namespace nv {

namespace {

const QString kProducts = QStringLiteral("new_offline_inventory");
const QString kSales = QStringLiteral("last_offline_sales");
const QString kEstimates = QStringLiteral("last_estimate");

// A key without a value and a value of another type both come back as empty text, which the
// callers take for an empty queue.
QString queued(const QString& key)
{
    try {
        return localStorage().getString(key).value_or(QString());
    } catch (const PreferenceTypeError&) {
        return {};
    }
}

// The key by which a posted record is found again in the store: the product id for a new product,
// sale and product id together for the other two. The invoice number is no part of it, so
// renumbering does not disturb the match.
template <class T>
QString idOf(const T& record)
{
    if constexpr (std::is_same_v<T, OfflineNewInventoryList>)
        return record.productId;
    else
        return record.salesId + QLatin1Char('/') + record.productId;
}

// Takes what the service confirmed out of the stored queue; what was queued meanwhile stays.
template <class T>
bool clearConfirmed(const QString& key, const QList<T>& posted, QString& problem)
{
    QSet<QString> sent;
    for (const T& record : posted)
        sent.insert(idOf(record));
    QList<T> remaining;
    // Read afresh after the request: writing back the earlier text would drop records added during
    // the upload.
    const QString now = queued(key);
    if (!now.isEmpty() && !models::tryReadList(now, remaining, &problem))
        return false;   // unreadable now: leave it for the next upload to report
    remaining.removeIf([&](const T& record) { return sent.contains(idOf(record)); });
    // An emptied queue is stored as empty text, not as "[]", because hasQueued() and the uploads
    // test the text with isEmpty().
    const QString text = remaining.isEmpty() ? QString() : QString::fromStdString(json::dump(T::encodeToJson(remaining)));
    if (!localStorage().setString(key, text)) {
        problem = localStorage().errorString();
        return false;
    }
    return true;
}

OfflineSync::Result stopped(OfflineSync::Step step, ActionResult action = {}, QString problem = {})
{
    OfflineSync::Result result;
    result.done = false;
    result.step = step;
    result.action = std::move(action);
    result.problem = std::move(problem);
    return result;
}

}  // namespace

bool OfflineSync::hasQueued()
{
    return !queued(kProducts).isEmpty() || !queued(kSales).isEmpty() || !queued(kEstimates).isEmpty();
}

// After "00041/ON/B2C/X7" a B2B sale gets "00042/ON/B2B/X7". A first part that is no number reads
// as 0 and gives 00001, a missing fourth part leaves the end empty, and a counter above 99999
// grows longer than five digits.
QString OfflineSync::nextInvoiceNo(const QString& previous, bool b2b)
{
    const QStringList parts = previous.split(QLatin1Char('/'));
    const qint64 counter = parts.value(0).toLongLong() + 1;
    return QStringLiteral("%1/ON/%2/%3")
        .arg(counter, 5, 10, QLatin1Char('0'))
        .arg(b2b ? QStringLiteral("B2B") : QStringLiteral("B2C"), parts.value(3));
}

void OfflineSync::renumber(QList<OfflineSalesModel>& sales, const QString& lastInvoiceNo,
                           const QList<CustomerListModel>& customers)
{
    QString previous = lastInvoiceNo;
    QString currentSale;
    bool first = true;
    for (OfflineSalesModel& line : sales) {
        // A number is drawn when the sale id differs from the line before, so the lines of one
        // sale have to be adjacent. After counter 41, lines of sales A, A, B get 42, 42 and 43.
        // `first` makes the first line draw one even if its sale id is empty, as currentSale is at
        // the start.
        if (first || line.salesId != currentSale) {
            bool b2b = false;
            for (const CustomerListModel& customer : customers)
                if (customer.customerId == line.customerId) {
                    b2b = !customer.taxRegistrationNumber.isEmpty();
                    break;
                }
            previous = nextInvoiceNo(previous, b2b);
            currentSale = line.salesId;
            first = false;
        }
        line.invoiceNo = previous;
    }
}

QCoro::Task<OfflineSync::Result> OfflineSync::updateNewOfflineInventory(Options options)
{
    AppData& data = appData();
    data.globalOfflineInventoryIsUploading = true;
    const QString text = queued(kProducts);
    if (text.isEmpty()) {
        data.globalHasNewOfflineInventory = false;
        data.globalOfflineInventoryIsUploading = false;
        co_return Result{};
    }
    QString problem;
    QList<OfflineNewInventoryList> products;
    if (!models::tryReadList(text, products, &problem)) {
        data.globalOfflineInventoryIsUploading = false;
        co_return stopped(Step::Products, {}, problem);
    }
    data.globalNewOfflineInventory = products;
    const ActionResult action = co_await postAction(OfflineNewInventoryList::encodeToJson(products),
                                                    QStringLiteral("nv-add-offline-inventory"), options.bound);
    if (!action.body.isEmpty()) {   // any answer with status 200
        data.globalHasNewOfflineInventory = false;
        data.globalOfflineInventoryIsUploading = false;
    }
    // Without a body the block above did not run, so the uploading flag is lowered here for that
    // case.
    if (!action.succeeded()) {
        data.globalOfflineInventoryIsUploading = false;
        co_return stopped(Step::Products, action);
    }
    if (!clearConfirmed(kProducts, products, problem))
        co_return stopped(Step::Products, action, problem);
    data.globalNewOfflineInventory.clear();
    co_return Result{};
}

QCoro::Task<OfflineSync::Result> OfflineSync::uploadOfflineSales(Options options)
{
    AppData& data = appData();
    if (queued(kSales).isEmpty())
        co_return Result{};
    data.globalHasOfflineSales = true;
    const ActionResult last = co_await postAction(
        requestBody(data.globalAuth, "client_id", data.globalClientId, data.globalBusinessId),
        QStringLiteral("get-last-sales-invoice-no"), options.bound);
    if (!last.succeeded())
        co_return stopped(Step::InvoiceNumber, last);
    QString lastNo;
    {
        // Parsing without exceptions: malformed JSON gives a discarded value, which is no object,
        // so it ends below as a missing invoice_no.
        const auto parsed = json::Json::parse(last.body.toStdString(), nullptr, false);
        if (parsed.is_object() && parsed.contains("invoice_no") && parsed["invoice_no"].is_string())
            lastNo = QString::fromStdString(parsed["invoice_no"].get<std::string>());
    }
    if (lastNo.isEmpty())
        co_return stopped(Step::InvoiceNumber, last, QStringLiteral("the answer has no invoice_no"));

    // The queue may have grown while the number was asked for: number what is there now.
    QString problem;
    QList<OfflineSalesModel> sales;
    if (!models::tryReadList(queued(kSales), sales, &problem))
        co_return stopped(Step::Sales, {}, problem);
    if (sales.isEmpty())
        co_return Result{};
    QList<CustomerListModel> customers = data.globalCustomers;
    const QString storedCustomers = queued(QStringLiteral("customers"));
    // The result is not tested: customers that cannot be read do not stop the upload, as they only
    // decide between B2B and B2C.
    if (!storedCustomers.isEmpty())
        models::tryReadList(storedCustomers, customers);
    renumber(sales, lastNo, customers);
    data.globalOfflineSales = sales;
    const json::Json lines = OfflineSalesModel::encodeToJson(sales);
    // No co_await stands between reading the queue and this write. A suspension there could let a
    // new line be queued and then overwritten by this older list.
    if (!localStorage().setString(kSales, QString::fromStdString(json::dump(lines))))
        co_return stopped(Step::Sales, {}, localStorage().errorString());

    const ActionResult posted = co_await postAction(lines, QStringLiteral("nv-post-sales"), options.bound);
    if (posted.succeeded() || posted.answer.is(u"exist"))
        data.globalOfflineSales.clear();
    if (!posted.failed())
        data.globalHasOfflineSales = false;
    // "exist": the service holds every one of them already, so they leave the queue as well.
    const bool held = posted.answer.is(u"exist") && posted.outcome == ActionResult::Outcome::Refused;
    if (!posted.succeeded() && !held)
        co_return stopped(Step::Sales, posted);
    if (!clearConfirmed(kSales, sales, problem))
        co_return stopped(Step::Sales, posted, problem);
    co_return Result{};
}

QCoro::Task<OfflineSync::Result> OfflineSync::updateSavedEstimate(Options options)
{
    AppData& data = appData();
    const QString text = queued(kEstimates);
    if (text.isEmpty())
        co_return Result{};
    QString problem;
    QList<SavedEstimateModel> estimates;
    if (!models::tryReadList(text, estimates, &problem))
        co_return stopped(Step::Estimates, {}, problem);
    data.globalSavedEstimates = estimates;
    const ActionResult action = co_await postAction(SavedEstimateModel::encodeToJson(estimates),
                                                    QStringLiteral("nv-post-estimate"), options.bound);
    if (!action.succeeded())
        co_return stopped(Step::Estimates, action);
    if (!clearConfirmed(kEstimates, estimates, problem))
        co_return stopped(Step::Estimates, action, problem);
    data.globalSavedEstimates.clear();
    co_return Result{};
}

QCoro::Task<OfflineSync::Result> OfflineSync::uploadAll(Options options)
{
    // An empty queue counts as done and lets the next one start. A refused product upload leaves
    // sales and estimates unsent, and the returned step tells where it stopped.
    Result result = co_await updateNewOfflineInventory(options);
    if (!result.done)
        co_return result;
    result = co_await uploadOfflineSales(options);
    if (!result.done)
        co_return result;
    co_return co_await updateSavedEstimate(options);
}

}  // namespace nv
