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

#include <QCoroSignal>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>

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

// One record of a queue as it goes up: the lines that share its id, as the JSON list it is
// stored and posted as.
struct Outgoing {
    QString id;
    QByteArray text;
};

// The records of the lines in queue order, consecutive lines of one id together. Throws
// json::EncodeError for a number that JSON cannot write.
template <class T>
QList<Outgoing> outgoingOf(const QList<T>& lines)
{
    QList<Outgoing> out;
    for (qsizetype from = 0; from < lines.size();) {
        const QString id = recordIdOf(lines[from]);
        qsizetype to = from + 1;
        while (to < lines.size() && recordIdOf(lines[to]) == id)
            ++to;
        out.append(Outgoing{id, QByteArray::fromStdString(models::encodeListText(lines.mid(from, to - from)))});
        from = to;
    }
    return out;
}

// The lines of records [from, to) as one JSON list.
QByteArray batchBody(const QList<Outgoing>& records, qsizetype from, qsizetype to)
{
    qsizetype size = 2;
    for (qsizetype i = from; i < to; ++i)
        size += records[i].text.size();
    QByteArray body;
    body.reserve(size);
    body += '[';
    for (qsizetype i = from; i < to; ++i) {
        const QByteArrayView text(records[i].text);
        if (text.size() <= 2)
            continue;  // "[]"
        if (body.size() > 1)
            body += ',';
        body += text.sliced(1, text.size() - 2);
    }
    body += ']';
    return body;
}

// The renumbered sales in place of their records, and the last print's lines of any of them
// with their new numbers: a reprint prints the number the service holds.
StoreChange renumbered(const QList<Outgoing>& records, const QList<OfflineSalesModel>& sales)
{
    StoreChange change;
    QHash<QString, QString> numbers;
    for (const OfflineSalesModel& line : sales)
        numbers.insert(line.salesId, line.invoiceNo);
    for (const Outgoing& record : records)
        change.put(kSales, QueueRecord{record.id, record.text});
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

// The queue under `key` and its records as they go up; false with `problem` when its text does
// not read or a number in it cannot be written.
template <class T>
bool readOutgoing(const QString& key, QList<T>& lines, QList<Outgoing>& records, QString& problem)
{
    try {
        if (!readQueue(key, lines, problem))
            return false;
        records = outgoingOf(lines);
        return true;
    } catch (const json::EncodeError& error) {
        problem = QString::fromUtf8(error.what());
        return false;
    }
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

    // The run stops at `step`, the service having refused what it sent: told once.
    void refusedAt(Step step, ActionResult action, const QString& firstRecord);

    // How the batches of a step went.
    enum class Sent { All, Stopped, NumberTaken };
    // Posts the records to `route` in batches, each dropped from the queue under `key` once the
    // service confirmed it, `confirmed` called after each; stops (stop()) at the first batch
    // that is not. Sales also count "exist" as confirmed; with `mayRenumber`, "invoice_exists"
    // ends it as NumberTaken.
    QCoro::Task<Sent> send(
        Step step, QString key, QList<Outgoing> records, QString route, bool mayRenumber,
        std::function<void()> confirmed);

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

void SyncRun::refusedAt(Step step, ActionResult action, const QString& firstRecord)
{
    OfflineSyncEngine& engine = OfflineSync::engine();
    const QString said = QString::number(int(step)) + QLatin1Char('\n') + firstRecord + QLatin1Char('\n')
        + action.refusalTitle() + QLatin1Char('\n') + action.refusalText();
    m_result.newRefusal = engine.m_toldRefusal != said;
    engine.m_toldRefusal = said;
    stop(step, std::move(action));
}

QCoro::Task<SyncRun::Sent> SyncRun::send(
    Step step, QString key, QList<Outgoing> records, QString route, bool mayRenumber, std::function<void()> confirmed)
{
    const bool sales = step == Step::Sales;
    QList<qsizetype> sizes;
    sizes.reserve(records.size());
    for (const Outgoing& record : records)
        sizes.append(record.text.size());
    qsizetype from = 0;
    for (const qsizetype end : OfflineSync::batchEnds(sizes, m_options.batchBytes, m_options.batchRecords)) {
        const QByteArray body = batchBody(records, from, end);
        const ActionResult posted = co_await postAction(body, route, m_options.bound);
        const bool refused = posted.outcome == ActionResult::Outcome::Refused;
        if (sales && refused && posted.answer.is(u"invoice_exists") && mayRenumber)
            co_return Sent::NumberTaken;
        if (!posted.succeeded() && !(sales && refused && posted.answer.is(u"exist"))) {
            qDebug("%s exception: %s", qPrintable(route), qPrintable(posted.problem));
            if (posted.refused())
                refusedAt(step, posted, records[from].id);
            else
                stop(step, posted);
            co_return Sent::Stopped;
        }
        // Confirmed: its records leave the queue, read again inside the write, so what was
        // queued while the request waited stays.
        StoreChange change;
        for (qsizetype i = from; i < end; ++i)
            change.drop(key, records[i].id);
        QString problem;
        if (!keepChange(localStorage(), change, &problem)) {
            stop(step, posted, problem);
            co_return Sent::Stopped;
        }
        if (confirmed)
            confirmed();
        from = end;
    }
    co_return Sent::All;
}

QCoro::Task<bool> SyncRun::products()
{
    AppData& data = appData();
    enter(Step::Products);
    data.globalOfflineInventoryIsUploading = true;
    QString problem;
    QList<OfflineNewInventoryList> products;
    QList<Outgoing> records;
    if (!readOutgoing(kProducts, products, records, problem)) {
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
    const Sent sent =
        co_await send(Step::Products, kProducts, records, QStringLiteral("nv-add-offline-inventory"), false, {});
    AppData& d = appData();
    d.globalOfflineInventoryIsUploading = false;
    // What waits now: the batches not confirmed, and what was queued meanwhile.
    QList<OfflineNewInventoryList> left;
    QString unread;
    if (readQueue(kProducts, left, unread))
        d.globalNewOfflineInventory = left;
    d.globalHasNewOfflineInventory = holdsRecords(kProducts);
    if (sent == Sent::All)
        co_return true;
    const ActionResult& action = m_result.action;
    if (action.failed())
        co_return false;  // no connection: the rest would fail the same way
    if (!action.refused())
        co_return true;  // confirmed, and the store not written: sales go on
    // Refused items stay queued and the user hears of them once; sales go on.
    m_result.newRefusal = false;
    OfflineSyncEngine& engine = OfflineSync::engine();
    const QString text = QString::fromUtf8(queuedText(kProducts).value_or(QByteArray()));
    m_result.productsRefused = ActionAnswer{action.refusalTitle(), action.refusalText()};
    m_result.tellProductsRefused = engine.m_toldRefusedProducts != text;
    engine.m_toldRefusedProducts = text;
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

    // A number that another device took meanwhile: the last one asked for again, what waits
    // numbered after it and posted again, a few times at most.
    for (int attempt = 1;; ++attempt) {
        enter(Step::InvoiceNumber);
        const ActionResult last = co_await postAction(
            requestBody(data.globalAuth, "client_id", data.globalClientId, data.globalBusinessId),
            QStringLiteral("get-last-sales-invoice-no"),
            m_options.bound);
        if (!last.succeeded()) {
            qDebug("Get last invoice# exception: %s", qPrintable(last.problem));
            if (last.refused())
                refusedAt(Step::InvoiceNumber, last, QString());
            else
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
        QList<Outgoing> records;
        try {
            records = outgoingOf(sales);
        } catch (const json::EncodeError& error) {
            stop(Step::Renumber, {}, QString::fromUtf8(error.what()));
            co_return false;
        }
        if (!keepChange(localStorage(), renumbered(records, sales), &problem)) {
            stop(Step::Renumber, {}, problem);
            co_return false;
        }
        if (!covers(Step::Sales))
            co_return true;

        enter(Step::Sales);
        const Sent sent = co_await send(
            Step::Sales, kSales, records, QStringLiteral("nv-post-sales"), attempt < OfflineSync::kNumberTries, [this] {
                appData().globalHasOfflineSales = holdsRecords(kSales);
                m_result.salesUploaded = true;
                Q_EMIT OfflineSync::engine().salesUploaded();
            });
        if (sent == Sent::NumberTaken) {
            qDebug("Offline sales: invoice number %d taken, numbering again", attempt);
            continue;
        }
        if (sent == Sent::Stopped)
            co_return false;
        appData().globalOfflineSales.clear();
        qDebug("Trigger send to child");
        co_return true;
    }
}

QCoro::Task<bool> SyncRun::estimates()
{
    enter(Step::Estimates);
    QString problem;
    QList<SavedEstimateModel> estimates;
    QList<Outgoing> records;
    if (!readOutgoing(kEstimates, estimates, records, problem)) {
        stop(Step::Estimates, {}, problem);
        co_return false;
    }
    if (estimates.isEmpty())
        co_return true;
    AppData& data = appData();
    data.globalOfflineSalesIsUploading = true;
    data.globalSavedEstimates = estimates;
    const Sent sent =
        co_await send(Step::Estimates, kEstimates, records, QStringLiteral("nv-post-estimate"), false, {});
    if (sent != Sent::All)
        co_return false;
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

QList<qsizetype> OfflineSync::batchEnds(const QList<qsizetype>& sizes, qsizetype maxBytes, qsizetype maxRecords)
{
    QList<qsizetype> ends;
    qsizetype bytes = 0;
    qsizetype count = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        if (count > 0 && (bytes + sizes[i] > maxBytes || count >= maxRecords)) {
            ends.append(i);
            bytes = 0;
            count = 0;
        }
        bytes += sizes[i];
        ++count;
    }
    if (count > 0)
        ends.append(sizes.size());
    return ends;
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
