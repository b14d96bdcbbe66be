#include "sync/core/offline_sync.h"

#include "models/inventory_list_model.h"
#include "models/offline_new_inventory_list.h"
#include "models/record_table.h"
#include "models/saved_estimate_model.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/stored_value.h"
#include "platform/timing/time_scale.h"

#include <algorithm>
#include <QCoroSignal>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace nv {

namespace {

const QString kProducts = QStringLiteral("new_offline_inventory");
const QString kSales = QStringLiteral("last_offline_sales");
const QString kEstimates = QStringLiteral("last_estimate");
const QString kCustomers = QStringLiteral("customers");

using Step = OfflineSync::Step;
using Result = OfflineSync::Result;

// The stored text of a queue, as UTF-8; "" for none, and for a list without records; none when
// it cannot be read (a value of another kind, or sealed and not to be opened): it is left alone.
std::optional<QByteArray> queuedText(const QString& key, QString* problem = nullptr)
{
    try {
        const QByteArray text = localStorage().getUtf8(key).value_or(QByteArray());
        const QByteArrayView bare = QByteArrayView(text).trimmed();
        return bare.isEmpty() || bare == "[]" ? QByteArray() : text;
    } catch (const PreferenceTypeError& error) {
        if (problem)
            *problem = QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

// Something waits in the queue.
bool holdsRecords(const QString& key)
{
    return localStorage().hasRecords(key);
}

// The id of the record a line is queued under.
template <class T>
QString recordIdOf(const T& line)
{
    if constexpr (std::is_same_v<T, OfflineNewInventoryList>)
        return line.productId;
    else
        return line.salesId;
}

// Takes the records the service confirmed out of the stored queue, read again inside the write:
// what was queued while the request waited stays. `remaining` is how many records are left.
template <class T>
bool clearConfirmed(const QString& key, const QList<T>& posted, qsizetype& remaining, QString& problem)
{
    QSet<QString> sent;
    StoreChange change;
    for (const T& line : posted)
        if (const QString id = recordIdOf(line); !sent.contains(id)) {
            sent.insert(id);
            change.drop(key, id);
        }
    if (!keepChange(localStorage(), change, &problem))
        return false;
    remaining = localStorage().records(key).size();
    return true;
}

// The renumbered sales in place of their records, and the last print's lines of any of them
// with their new numbers: a reprint prints the number the service holds.
StoreChange renumbered(const QList<OfflineSalesModel>& sales)
{
    StoreChange change;
    QHash<QString, QString> numbers;
    for (qsizetype from = 0; from < sales.size();) {
        qsizetype to = from + 1;
        while (to < sales.size() && sales[to].salesId == sales[from].salesId)
            ++to;
        numbers.insert(sales[from].salesId, sales[from].invoiceNo);
        change.put(
            kSales,
            QueueRecord{
                sales[from].salesId, QByteArray::fromStdString(models::encodeListText(sales.mid(from, to - from)))});
        from = to;
    }
    const std::optional<QByteArray> printed = storedUtf8(localStorage(), QStringLiteral("last_print"));
    if (!printed || printed->isEmpty())
        return change;
    // Renumbered in place: every other member keeps its text and its order.
    json::Json lines = json::Json::parse(printed->constData(), printed->constData() + printed->size(), nullptr, false);
    if (!lines.is_array())
        return change;
    bool moved = false;
    for (json::Json& line : lines) {
        if (!line.is_object() || !line.contains("sales_id") || !line["sales_id"].is_string())
            continue;
        const auto it = numbers.constFind(QString::fromStdString(line["sales_id"].get<std::string>()));
        if (it == numbers.constEnd())
            continue;
        line["invoice_no"] = it->toStdString();
        moved = true;
    }
    if (moved)
        change.set(QStringLiteral("last_print"), QString::fromStdString(json::dump(lines)));
    return change;
}

// The queue under `key`; false with `problem` when its text does not read.
template <class T>
bool readQueue(const QString& key, QList<T>& records, QString& problem)
{
    records.clear();
    const std::optional<QByteArray> text = queuedText(key, &problem);
    return text && (text->isEmpty() || models::tryReadList(*text, records, &problem));
}

// "invoice_no" of the answer, when it is a text.
std::optional<QString> invoiceNoOf(const QByteArray& body)
{
    const auto parsed = json::Json::parse(body.toStdString(), nullptr, false);
    if (!parsed.is_object() || !parsed.contains("invoice_no") || !parsed["invoice_no"].is_string())
        return std::nullopt;
    return QString::fromStdString(parsed["invoice_no"].get<std::string>());
}

}  // namespace

// One run of the chain, from Options::from to Options::to.
class SyncRun {
public:
    explicit SyncRun(OfflineSync::Options options)
        : m_options(options)
    {}

    QCoro::Task<Result> go();

private:
    bool covers(Step step) const { return m_options.from <= step && step <= m_options.to; }
    void enter(Step step);
    void stop(Step step, ActionResult action = {}, QString problem = {});

    QCoro::Task<bool> products();
    QCoro::Task<bool> sales();
    QCoro::Task<bool> estimates();

    OfflineSync::Options m_options;
    Result m_result;
};

OfflineSync::OfflineSync() = default;

OfflineSyncEngine& OfflineSync::engine()
{
    static OfflineSyncEngine* engine = new OfflineSyncEngine;  // lives as long as the program
    return *engine;
}

bool OfflineSync::isRunning()
{
    return engine().isRunning();
}

void SyncRun::enter(Step step)
{
    OfflineSyncEngine& engine = OfflineSync::engine();
    engine.m_step = step;
    Q_EMIT engine.stepStarted(step);
}

void SyncRun::stop(Step step, ActionResult action, QString problem)
{
    m_result.done = false;
    m_result.step = step;
    m_result.action = std::move(action);
    m_result.problem = std::move(problem);
}

QCoro::Task<Result> OfflineSync::run(Options options)
{
    OfflineSyncEngine& engine = OfflineSync::engine();
    while (engine.m_running) {
        if (options.whenRunning == WhenRunning::Refuse) {
            Result refused;
            refused.done = false;
            refused.refused = true;
            refused.step = engine.m_step;
            co_return refused;
        }
        auto ended = qCoro(&engine, &OfflineSyncEngine::finished);
        co_await ended;
    }
    // Set before the first wait, so a start that comes meanwhile sees it.
    engine.m_running = true;
    ++engine.m_runs;
    struct Ending {
        OfflineSyncEngine& engine;
        ~Ending()
        {
            AppData& data = appData();
            data.globalOfflineInventoryIsUploading = false;
            data.globalOfflineSalesIsUploading = false;
            engine.m_running = false;
            Q_EMIT engine.runningChanged(false);
            Q_EMIT engine.finished();
        }
    } ending{engine};
    Q_EMIT engine.runningChanged(true);
    SyncRun run(options);
    co_return co_await run.go();
}

QCoro::Task<Result> SyncRun::go()
{
    // Each co_await stands alone: g++ 12 miscompiles one inside a condition.
    if (covers(Step::Products)) {
        const bool goOn = co_await products();
        if (!goOn)
            co_return m_result;
    }
    if (covers(Step::CheckSales) || covers(Step::Sales)) {
        const bool goOn = co_await sales();
        if (!goOn)
            co_return m_result;
    }
    if (covers(Step::Estimates))
        co_await estimates();
    co_return m_result;
}

QCoro::Task<bool> SyncRun::products()
{
    AppData& data = appData();
    enter(Step::Products);
    data.globalOfflineInventoryIsUploading = true;
    QString problem;
    QList<OfflineNewInventoryList> products;
    if (!readQueue(kProducts, products, problem)) {
        // Kept as it is; sales and estimates need not wait for it.
        data.globalOfflineInventoryIsUploading = false;
        stop(Step::Products, {}, problem);
        co_return true;
    }
    if (products.isEmpty()) {
        data.globalHasNewOfflineInventory = false;
        data.globalOfflineInventoryIsUploading = false;
        co_return true;
    }
    qDebug("Syncing offline inventory: %lld", static_cast<long long>(products.size()));
    data.globalNewOfflineInventory = products;
    const ActionResult action = co_await postAction(
        OfflineNewInventoryList::encodeToJson(products), QStringLiteral("nv-add-offline-inventory"), m_options.bound);
    AppData& d = appData();
    d.globalOfflineInventoryIsUploading = false;
    d.globalHasNewOfflineInventory = true;  // until they are confirmed
    if (action.failed()) {
        qDebug("Offline inventory exception: %s", qPrintable(action.problem));
        stop(Step::Products, action);
        co_return false;  // no connection: the rest would fail the same way
    }
    if (!action.succeeded()) {
        // Refused items stay queued and the user hears of them once; sales go on.
        OfflineSyncEngine& engine = OfflineSync::engine();
        const QString text = QString::fromUtf8(queuedText(kProducts).value_or(QByteArray()));
        m_result.productsRefused = action.answer;
        m_result.tellProductsRefused = engine.m_toldRefusedProducts != text;
        engine.m_toldRefusedProducts = text;
        stop(Step::Products, action);
        co_return true;
    }
    qsizetype remaining = 0;
    if (!clearConfirmed(kProducts, products, remaining, problem)) {
        stop(Step::Products, action, problem);
        co_return true;
    }
    d.globalNewOfflineInventory.clear();
    d.globalHasNewOfflineInventory = remaining > 0;
    co_return true;
}

QCoro::Task<bool> SyncRun::sales()
{
    AppData& data = appData();
    if (covers(Step::CheckSales))
        enter(Step::CheckSales);
    QString unreadable;
    const std::optional<QByteArray> waiting = queuedText(kSales, &unreadable);
    if (!waiting) {
        data.globalHasOfflineSales = true;
        stop(Step::CheckSales, {}, unreadable);
        co_return false;
    }
    if (waiting->isEmpty()) {
        if (covers(Step::CheckSales))
            data.globalHasOfflineSales = false;
        co_return true;  // nothing to number or post
    }
    qDebug("Offline Sales: queued");
    data.globalHasOfflineSales = true;
    data.globalOfflineSalesIsUploading = true;
    if (!covers(Step::InvoiceNumber))
        co_return true;

    // A number that another device took meanwhile: the last one asked for again, the queue
    // numbered after it and posted again, a few times at most.
    for (int attempt = 1;; ++attempt) {
        enter(Step::InvoiceNumber);
        const ActionResult last = co_await postAction(
            requestBody(data.globalAuth, "client_id", data.globalClientId, data.globalBusinessId),
            QStringLiteral("get-last-sales-invoice-no"),
            m_options.bound);
        if (!last.succeeded()) {
            qDebug("Get last invoice# exception: %s", qPrintable(last.problem));
            stop(Step::InvoiceNumber, last);
            co_return false;
        }
        const std::optional<QString> lastNo = invoiceNoOf(last.body);
        if (!lastNo) {
            stop(Step::InvoiceNumber, last, QStringLiteral("the answer has no invoice_no text"));
            co_return false;
        }
        qDebug("last invoice#: %s", qPrintable(*lastNo));
        if (!covers(Step::Renumber))
            co_return true;

        // The queue as it is now (it may have grown while the number was asked for); from here
        // to the write nothing else runs.
        enter(Step::Renumber);
        AppData& d = appData();
        QString problem;
        QList<OfflineSalesModel> sales;
        if (!readQueue(kSales, sales, problem)) {
            stop(Step::Renumber, {}, problem);
            co_return false;
        }
        if (sales.isEmpty())
            co_return true;  // uploaded meanwhile
        if (d.globalCustomers.isEmpty())
            OfflineSync::parseLocalCustomerJson();
        OfflineSync::renumber(sales, *lastNo, d.globalCustomers);
        OfflineSync::fetchLocalCustomers();
        d.globalOfflineSales = sales;
        // What is stored is what is posted.
        const QByteArray lines = QByteArray::fromStdString(models::encodeListText(sales));
        if (!keepChange(localStorage(), renumbered(sales), &problem)) {
            stop(Step::Renumber, {}, problem);
            co_return false;
        }
        if (!covers(Step::Sales))
            co_return true;

        enter(Step::Sales);
        const ActionResult posted = co_await postAction(lines, QStringLiteral("nv-post-sales"), m_options.bound);
        AppData& after = appData();
        const bool refused = posted.outcome == ActionResult::Outcome::Refused;
        if (refused && posted.answer.is(u"invoice_exists") && attempt < OfflineSync::kNumberTries) {
            qDebug("Offline sales: invoice number %d taken, numbering again", attempt);
            continue;
        }
        // "exist": the service holds every sale of the batch already; they are done as well.
        if (!posted.succeeded() && !(refused && posted.answer.is(u"exist"))) {
            qDebug("Offline sales exception: %s", qPrintable(posted.problem));
            stop(Step::Sales, posted);
            co_return false;
        }
        after.globalOfflineSales.clear();
        qsizetype remaining = 0;
        if (!clearConfirmed(kSales, sales, remaining, problem)) {
            stop(Step::Sales, posted, problem);
            co_return false;
        }
        after.globalHasOfflineSales = remaining > 0;
        m_result.salesUploaded = true;
        Q_EMIT OfflineSync::engine().salesUploaded();
        qDebug("Trigger send to child");
        co_return true;
    }
}

QCoro::Task<bool> SyncRun::estimates()
{
    enter(Step::Estimates);
    QString problem;
    QList<SavedEstimateModel> estimates;
    if (!readQueue(kEstimates, estimates, problem)) {
        stop(Step::Estimates, {}, problem);
        co_return false;
    }
    if (estimates.isEmpty())
        co_return true;
    AppData& data = appData();
    data.globalOfflineSalesIsUploading = true;
    data.globalSavedEstimates = estimates;
    const ActionResult action = co_await postAction(
        SavedEstimateModel::encodeToJson(estimates), QStringLiteral("nv-post-estimate"), m_options.bound);
    if (!action.succeeded()) {
        qDebug("Estimate exception: %s", qPrintable(action.problem));
        stop(Step::Estimates, action);
        co_return false;
    }
    qsizetype remaining = 0;
    if (!clearConfirmed(kEstimates, estimates, remaining, problem)) {
        stop(Step::Estimates, action, problem);
        co_return false;
    }
    appData().globalSavedEstimates.clear();
    co_return true;
}

OfflineSync::Options OfflineSync::Options::mainFrame()
{
    Options options;
    options.bound = appData().globalApiTimeout;
    options.whenRunning = WhenRunning::Refuse;
    return options;
}

OfflineSync::Options OfflineSync::Options::refusedSignIn()
{
    Options options;
    options.bound = appData().globalApiTimeout;
    return options;
}

OfflineSync::Options OfflineSync::Options::offlineSalesScreen()
{
    Options options;
    options.bound = appData().globalApiTimeout;
    options.from = Step::InvoiceNumber;
    options.to = Step::Sales;
    return options;
}

OfflineSync::Options OfflineSync::Options::signOut()
{
    Options options;
    options.whenRunning = WhenRunning::Refuse;
    return options;
}

OfflineSync::Options OfflineSync::Options::stockList()
{
    Options options;
    options.to = Step::Products;
    options.whenRunning = WhenRunning::Refuse;
    return options;
}

OfflineSync::Options OfflineSync::Options::startingAt(Step step) const
{
    Options options = *this;
    options.from = (step == Step::Renumber || step == Step::Sales) ? Step::InvoiceNumber : step;
    return options;
}

QCoro::Task<Result> OfflineSync::runSteps(Step from, Step to) const
{
    Options options = m_options;
    options.from = from;
    options.to = to;
    return run(options);
}

QCoro::Task<Result> OfflineSync::updateNewOfflineInventory() const
{
    return runSteps(Step::Products, Step::Products);
}
QCoro::Task<Result> OfflineSync::uploadOfflineSales() const
{
    return runSteps(Step::CheckSales, Step::Sales);
}
QCoro::Task<Result> OfflineSync::updateSavedEstimate() const
{
    return runSteps(Step::Estimates, Step::Estimates);
}
QCoro::Task<Result> OfflineSync::uploadAll() const
{
    return runSteps(Step::Products, Step::Estimates);
}

QCoro::Task<Result> OfflineSync::clearStoreAfterRefusedSignIn()
{
    const Result result = co_await run(Options::refusedSignIn());
    SharedPreferences& store = localStorage();
    if (!hasQueued()) {
        store.clear();
        co_return result;
    }
    // Only the queues that still hold records (or cannot be read) outlive the refusal.
    QStringList doomed = store.getKeys();
    for (const QString& key : {kProducts, kSales, kEstimates})
        if (holdsRecords(key))
            doomed.removeAll(key);
    store.removeKeys(doomed);
    co_return result;
}

bool OfflineSync::hasQueued()
{
    return holdsRecords(kProducts) || holdsRecords(kSales) || holdsRecords(kEstimates);
}

bool OfflineSync::hasQueuedSales()
{
    return holdsRecords(kSales);
}

QString OfflineSync::nextInvoiceNo(const QString& previous, bool b2b)
{
    const QStringList parts = previous.split(QLatin1Char('/'));
    bool whole = false;
    const qint64 last = parts.value(0).toLongLong(&whole);
    QString next = QStringLiteral("%1/ON/%2")
                       .arg((whole && last >= 0 ? last : 0) + 1, 5, 10, QLatin1Char('0'))
                       .arg(b2b ? QStringLiteral("B2B") : QStringLiteral("B2C"));
    if (parts.size() >= 4)
        next += QLatin1Char('/') + parts.at(3);
    return next;
}

void OfflineSync::renumber(
    QList<OfflineSalesModel>& sales, const QString& lastInvoiceNo, const QList<CustomerListModel>& customers)
{
    // Whether a customer has a tax registration number, by id (the first of an id counts).
    QHash<QString, bool> registered;
    registered.reserve(customers.size());
    for (const CustomerListModel& customer : customers)
        if (!registered.contains(customer.customerId))
            registered.insert(customer.customerId, !customer.taxRegistrationNumber.isEmpty());
    QString previous = lastInvoiceNo;
    QString currentSale;
    bool first = true;
    for (OfflineSalesModel& line : sales) {
        if (first || line.salesId != currentSale) {
            const bool b2b = registered.value(line.customerId, false);
            previous = nextInvoiceNo(previous, b2b);
            currentSale = line.salesId;
            first = false;
        }
        line.invoiceNo = previous;
    }
}

bool OfflineSync::parseLocalCustomerJson()
{
    const std::optional<QByteArray> stored = storedUtf8(localStorage(), kCustomers);
    // There, and not to be read back: not the same as none.
    if (!stored)
        return !localStorage().containsKey(kCustomers);
    const QByteArray& text = *stored;
    if (text.isEmpty())
        return true;
    QList<CustomerListModel> customers;
    if (!models::tryReadList(text, customers))
        return false;
    // The walk-in parties are the device's own: they stay at the head of the list.
    QList<CustomerListModel> walkIns;
    for (const CustomerListModel& held : appData().globalCustomers)
        if (CustomerListModel::isCashParty(held.customerId)
            && std::none_of(customers.cbegin(), customers.cend(), [&](const CustomerListModel& c) {
                   return c.customerId == held.customerId;
               }))
            walkIns.append(held);
    customers = walkIns + customers;
    appData().globalCustomers = std::move(customers);
    return true;
}

void OfflineSync::fetchLocalCustomers(QObject* context)
{
    QObject* owner = context ? context : &engine();
    QTimer::singleShot(scaledMs(250), owner, [] { parseLocalCustomerJson(); });
}

void OfflineSync::updateLocalAddedInventoryToStockList()
{
    AppData& data = appData();
    QList<OfflineNewInventoryList> queuedItems;
    QString problem;
    if (!readQueue(kProducts, queuedItems, problem) || queuedItems.isEmpty())
        return;
    data.globalNewOfflineInventory = queuedItems;
    for (const OfflineNewInventoryList& record : queuedItems) {
        InventoryListModel item;
        item.clientId = data.globalUserId;
        item.businessId = data.globalBusinessId;
        item.item = record.item.toUpper();
        item.extra = json::Json::object();
        item.productId = record.productId;
        item.categoryId = record.categoryId;
        item.categoryName = record.categoryName;
        item.barcode = record.barcode;
        item.hsnCode = record.hsnCode;
        item.expiryDate = record.expiryDate;
        item.rackCode = record.rackCode;
        item.itemQty = record.itemQty;
        item.reorderQty = record.reorderQty;
        item.stockLevel = record.stockLevel;
        item.unitCost = record.unitCost;
        item.unitPrice = record.unitPrice;
        item.preUnitPriceDiscount = record.preUnitPriceDiscount;
        item.wPrice = record.wPrice;
        item.wPriceC1 = record.wPriceC1;
        item.wPriceC2 = record.wPriceC2;
        item.wPriceC3 = record.wPriceC3;
        item.vatRate = record.vatRate;
        item.gstRate = record.gstRate;
        item.cgstRate = record.cgstRate;
        item.sgstRate = record.sgstRate;
        item.utgstRate = record.utgstRate;
        item.addlCessRate = record.addlCessRate;
        item.loyaltyPoints = record.loyaltyPoints;
        data.globalProducts.insertFront(std::move(item));
    }
}

}  // namespace nv

#include "moc_offline_sync.cpp"
