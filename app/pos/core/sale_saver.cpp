#include "pos/core/sale_saver.h"

#include "models/basket_list_model.h"
#include "models/offline_sales_model.h"
#include "models/product_catalog.h"
#include "models/saved_estimate_model.h"
#include "platform/ids/time_ordered_id.h"
#include "pos/core/basket.h"
#include "shell/api/api_conventions.h"
#include "shell/api/call_api.h"
#include "shell/api/with_timeout.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/stored_value.h"
#include "sync/core/offline_sync.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>

#include <functional>

namespace nv {

namespace {

const QString kSalesQueue = QStringLiteral("last_offline_sales");
const QString kEstimateQueue = QStringLiteral("last_estimate");
// The sale being saved; "" while none is.
const QString kOutbox = QStringLiteral("sales_outbox");

QString now()
{
    return QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy/MM/dd hh:mm:ss AP"));
}

std::optional<QString> storedText(const QString& key, QString* problem)
{
    return keptText(localStorage(), key, problem);
}

bool store(const QList<std::pair<QString, PreferenceValue>>& entries, QString* problem)
{
    return keepAll(localStorage(), entries, problem);
}

// `also` is written in the same transaction.
template <class Record>
bool appendTo(const QString& key, const QList<BasketListModel>& lines,
              const std::function<Record(const BasketListModel&)>& make, QString* problem,
              QList<std::pair<QString, PreferenceValue>> also = {})
{
    const std::optional<QString> text = storedText(key, problem);
    if (!text)
        return false;
    json::Json stored;
    if (text->isEmpty()) {
        stored = BasketListModel::encodeToJson(lines);
    } else {
        QList<Record> records;
        if (!models::tryReadList(*text, records, problem))
            return false;
        for (const BasketListModel& line : lines)
            records.append(make(line));
        stored = Record::encodeToJson(records);
    }
    also.prepend({key, QString::fromStdString(json::dump(stored))});
    return store(also, problem);
}

bool writeOutbox(const QList<BasketListModel>& lines, QString* problem)
{
    return store({{kOutbox, QString::fromStdString(json::dump(BasketListModel::encodeToJson(lines)))}}, problem);
}

bool clearOutbox()
{
    return store({{kOutbox, QString()}}, nullptr);
}

// One request of the save: no answer (none in time, no connection), another status, or the body.
struct Reply {
    enum class Kind { NoAnswer, OtherStatus, Ok } kind = Kind::NoAnswer;
    QByteArray body;
};

QCoro::Task<Reply> ask(json::Json body, QString route)
{
    Reply reply;
    try {
        const std::optional<ApiResponse> answer
            = co_await withTimeout(CallApi().postData(body, route), appData().globalApiTimeout);
        if (answer) {
            reply.kind = answer->status == 200 ? Reply::Kind::Ok : Reply::Kind::OtherStatus;
            reply.body = answer->body;
        }
    } catch (const std::exception&) {
        reply.kind = Reply::Kind::NoAnswer;
    }
    co_return reply;
}

std::optional<ActionAnswer> actionOf(const Reply& reply)
{
    if (reply.kind != Reply::Kind::Ok)
        return std::nullopt;
    try {
        return readActionAnswer(reply.body);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QString> invoiceNoOf(const QByteArray& body)
{
    const auto parsed = json::Json::parse(body.toStdString(), nullptr, false);
    if (!parsed.is_object() || !parsed.contains("invoice_no") || !parsed["invoice_no"].is_string())
        return std::nullopt;
    return QString::fromStdString(parsed["invoice_no"].get<std::string>());
}

}  // namespace

std::optional<QString> counterInvoiceNo(const QString& lastInvoiceNo)
{
    const QStringList parts = lastInvoiceNo.split(QLatin1Char('/'));
    if (parts.size() < 4)
        return std::nullopt;
    bool ok = false;
    const qint64 counter = parts[0].toLongLong(&ok);
    if (!ok || counter < 0 || parts[0].contains(QLatin1Char('+')))
        return std::nullopt;
    return QStringLiteral("%1/ON//%2").arg(counter + 1, 5, 10, QLatin1Char('0')).arg(parts[3]);
}

void SaleSaver::generateSalesId(AppData& data)
{
    data.globalSalesId = ids::next128(ids::Case::Upper);
}

void SaleSaver::stamp(Kind kind, const CheckoutValues& values, const QString& invoiceNo)
{
    stampLines(m_data.globalBasket, kind, values, invoiceNo, m_ownPercents);
}

void SaleSaver::stampLines(
    QList<BasketListModel>& lines, Kind kind, const CheckoutValues& values, const QString& invoiceNo,
    std::vector<double>& ownPercents)
{
    AppData& d = m_data;
    if (lines.isEmpty())
        return;
    if (d.globalSalesDate.isEmpty())
        d.globalSalesDate = now();
    QString salesId;
    if (kind == Kind::Online) {
        salesId = ids::next128(ids::Case::Upper);
    } else {
        // The lines keep the id they have; a sale never goes to a queue without one.
        salesId = lines.first().salesId;
        if (salesId.isEmpty())
            salesId = d.globalSalesId;
        if (salesId.isEmpty())
            salesId = ids::next128(ids::Case::Upper);
    }
    const Decimal bill = values.bill();
    const double rounding = Checkout::roundingOff(bill, d.globalEnableRoundingOff).toDouble();
    if (ownPercents.size() != std::size_t(lines.size())) {
        ownPercents.clear();
        for (const BasketListModel& line : lines)
            ownPercents.push_back(line.priceDiscount);
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].priceDiscount = ownPercents[std::size_t(i)];
    const std::vector<double> percents = billDiscountPercents(lines, values.billDiscountAmount);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        BasketListModel& line = lines[i];
        line.salesId = salesId;
        line.tokenNumber = d.globalTokenNumber + 1;
        line.taxSystem = d.globalTaxSystem;
        line.salesDate = d.globalSalesDate;
        line.invoiceNo = kind == Kind::Online ? invoiceNo
                         : kind == Kind::Offline ? QStringLiteral("0000-0000000")
                                                 : QStringLiteral("0000000");
        if (kind != Kind::Estimate)
            line.paymentMethod = values.paymentMethod;
        line.customerId = d.globalCustomerId;
        line.paidAmount = values.paid().toDouble();
        line.billAmt = bill.toDouble();
        line.roundingOff = rounding;
        line.taxInclusive = d.globalTaxInclusivePrice ? QStringLiteral("true") : QStringLiteral("false");
        line.priceDiscount = percents[std::size_t(i)];
        line.balanceAmount = values.balance.toDouble();
    }
}

void SaleSaver::unstampDiscount()
{
    QList<BasketListModel>& lines = m_data.globalBasket;
    if (m_ownPercents.size() == std::size_t(lines.size()))
        for (qsizetype i = 0; i < lines.size(); ++i)
            lines[i].priceDiscount = m_ownPercents[std::size_t(i)];
    m_ownPercents.clear();
}

namespace {

// The members a queued record shares with its basket line.
template <class Record>
Record queuedLine(const BasketListModel& line, const AppData& d)
{
    Record r;
    r.auth = d.globalAuth;
    r.clientId = d.globalClientId;
    r.userId = d.globalUserId;
    r.businessId = d.globalBusinessId;
    r.salesId = line.salesId;
    r.tokenNumber = line.tokenNumber;
    r.customerId = line.customerId;
    r.productId = line.productId;
    r.productImage = line.productImage;
    r.barcode = line.barcode;
    r.item = line.item;
    r.hsnCode = line.hsnCode;
    r.itemQty = line.itemQty;
    r.unitCost = line.unitCost;
    r.unitPrice = line.unitPrice;
    r.priceDiscount = line.priceDiscount;
    r.vatRate = line.vatRate;
    r.gstRate = line.gstRate;
    r.iGstRate = line.iGstRate;
    r.cgstRate = line.cgstRate;
    r.sgstRate = line.sgstRate;
    r.utgstRate = line.utgstRate;
    r.cessRate = line.cessRate;
    r.addlCessRate = line.addlCessRate;
    r.paidAmount = line.paidAmount;
    r.billAmt = line.billAmt;
    r.balanceAmount = line.balanceAmount;
    r.salesDate = line.salesDate;
    r.taxSystem = line.taxSystem;
    r.taxPreference = line.taxPreference;
    r.taxInclusive = line.taxInclusive;
    return r;
}

}  // namespace

namespace {

OfflineSalesModel queuedSale(const BasketListModel& line, const AppData& d)
{
    OfflineSalesModel r = queuedLine<OfflineSalesModel>(line, d);
    r.userDisplayName = d.globalDisplayName;
    r.customerId = d.globalCustomerId;
    r.invoiceNo = QStringLiteral("0000000");
    r.paymentMethod = line.paymentMethod;
    r.loyaltyPoints = line.loyaltyPoints;
    r.roundingOff = line.roundingOff;
    return r;
}

}  // namespace

bool SaleSaver::appendToOfflineQueue(QString* problem)
{
    const AppData& d = m_data;
    return appendTo<OfflineSalesModel>(
        kSalesQueue, d.globalBasket, [&d](const BasketListModel& line) { return queuedSale(line, d); }, problem,
        {{kOutbox, QString()}});
}

bool SaleSaver::recoverInterruptedSale(QString* problem)
{
    const std::optional<QString> outbox = storedText(kOutbox, problem);
    if (!outbox)
        return false;
    if (outbox->trimmed().isEmpty())
        return true;
    // The outbox holds the lines in the first batch's form, which the queue's record reads.
    QList<OfflineSalesModel> lines;
    if (!models::tryReadList(*outbox, lines, problem))
        return false;
    const std::optional<QString> queue = storedText(kSalesQueue, problem);
    if (!queue)
        return false;
    QList<OfflineSalesModel> queued;
    if (!queue->trimmed().isEmpty() && !models::tryReadList(*queue, queued, problem))
        return false;
    QSet<QString> held;
    for (const OfflineSalesModel& line : std::as_const(queued))
        held.insert(line.salesId);
    for (const OfflineSalesModel& line : std::as_const(lines))
        if (!held.contains(line.salesId))
            queued.append(line);
    if (!store({{kSalesQueue, QString::fromStdString(json::dump(OfflineSalesModel::encodeToJson(queued)))},
                {kOutbox, QString()}},
               problem))
        return false;
    appData().globalHasOfflineSales = !queued.isEmpty();
    return true;
}

bool SaleSaver::appendToEstimateQueue(QString* problem)
{
    const AppData& d = m_data;
    return appendTo<SavedEstimateModel>(kEstimateQueue, d.globalBasket, [&d](const BasketListModel& line) {
        SavedEstimateModel r = queuedLine<SavedEstimateModel>(line, d);
        r.invoiceNo = line.invoiceNo;
        return r;
    }, problem);
}

QCoro::Task<SaleSaver::Outcome> SaleSaver::checkout(CheckoutValues values)
{
    AppData& d = appData();
    SaleSaver saver(d);
    using Result = Outcome::Result;
    if (d.globalBasket.isEmpty())
        co_return Outcome{};
    // On disk before the first request, as the offline sale it becomes should the program end.
    {
        QList<BasketListModel> draft = d.globalBasket;
        std::vector<double> ownPercents;
        saver.stampLines(draft, Kind::Offline, values, QString(), ownPercents);
        QString problem;
        if (!writeOutbox(draft, &problem))
            co_return Outcome{Result::NotSaved, {}, problem};
    }
    // Ended without a sale saved: nothing stays in the outbox.
    const auto unsaved = [&saver](Outcome outcome) {
        saver.unstampDiscount();
        clearOutbox();
        return outcome;
    };
    // A queue that went up is followed by one more look at the last number, and so is a number
    // that another till took meanwhile; neither holds the sale for ever.
    for (int round = 0; round < OfflineSync::kNumberTries; ++round) {
        if (d.globalBasket.isEmpty())
            co_return unsaved(Outcome{});
        const Reply last = co_await ask(requestBody(d.globalAuth, "client_id", d.globalClientId, d.globalBusinessId),
                                        QStringLiteral("get-last-sales-invoice-no"));
        if (last.kind == Reply::Kind::OtherStatus)
            co_return unsaved(Outcome{Result::NetworkIssue, {}, {}});
        const std::optional<ActionAnswer> answer = actionOf(last);
        if (!answer)
            break;
        if (!answer->isSuccess())
            co_return unsaved(Outcome{Result::InvoiceRefused, answer->response, answer->message});
        const std::optional<QString> lastNo = invoiceNoOf(last.body);
        const std::optional<QString> next = lastNo ? counterInvoiceNo(*lastNo) : std::nullopt;
        if (!next)
            break;
        if (d.globalBasket.isEmpty())
            co_return unsaved(Outcome{});

        QString problem;
        const std::optional<QString> waiting = storedText(kSalesQueue, &problem);
        if (waiting && waiting->isEmpty()) {
            saver.stamp(Kind::Online, values, *next);
            // The lines as posted, so that a sale the service stores keeps its id on the device.
            if (!writeOutbox(d.globalBasket, &problem))
                break;
            const Reply posted = co_await ask(BasketListModel::encodeToJson(d.globalBasket), QStringLiteral("nv-post-sales"));
            const std::optional<ActionAnswer> result = actionOf(posted);
            if (!result)
                break;   // it may have been stored: the queue keeps its sales id
            if (result->isSuccess()) {
                clearOutbox();
                co_return Outcome{Result::SavedOnline, {}, {}};
            }
            if (result->is(u"invoice_exists"))
                continue;   // another till took the number: a fresh look at the last one
            co_return unsaved(Outcome{Result::Refused, result->response, result->message});
        }
        if (!waiting)
            break;
        OfflineSync::Options options;
        options.bound = d.globalApiTimeout;
        const OfflineSync::Result uploaded = co_await OfflineSync(options).uploadOfflineSales();
        if (!uploaded.done)
            break;   // the sale joins the queue that waits
    }

    saver.stamp(Kind::Offline, values);
    QString problem;
    if (!saver.appendToOfflineQueue(&problem))
        co_return unsaved(Outcome{Result::NotSaved, {}, problem});
    d.globalHasOfflineSales = true;
    co_return Outcome{Result::SavedOffline, {}, {}};
}

SaleSaver::Outcome SaleSaver::saveEstimate(const CheckoutValues& values)
{
    AppData& d = appData();
    if (d.globalBasket.isEmpty())
        return {};
    SaleSaver saver(d);
    saver.stamp(Kind::Estimate, values);
    QString problem;
    if (!saver.appendToEstimateQueue(&problem)) {
        saver.unstampDiscount();
        return Outcome{Outcome::Result::NotSaved, {}, problem};
    }
    // Queued first: the quantities go back only once the estimate is kept.
    for (const BasketListModel& line : std::as_const(d.globalBasket))
        if (InventoryListModel* product = d.globalProducts.byBarcode(line.barcode))
            product->itemQty += line.itemQty;
    d.globalProducts.touch();
    return Outcome{Outcome::Result::SavedEstimate, {}, {}};
}

bool SaleSaver::savePrint(AppData& data, QString* problem)
{
    QList<std::pair<QString, PreferenceValue>> entries{
        {QStringLiteral("last_print"), QString::fromStdString(json::dump(BasketListModel::encodeToJson(data.globalBasket)))}};
    qint64 token = data.globalTokenNumber;
    if (token > 0) {
        try {
            token = localStorage().getInt(QStringLiteral("token_number")).value_or(token) + 1;
        } catch (const PreferenceTypeError&) {
            token += 1;
        }
        entries.append({QStringLiteral("token_number"), token});
    }
    if (!localStorage().setAll(entries)) {
        if (problem)
            *problem = localStorage().errorString();
        return false;
    }
    data.globalTokenNumber = token;
    return true;
}

void SaleSaver::resetAfterSave(AppData& data)
{
    data.globalIgstSale = false;
    data.globalCustomerType = QStringLiteral("retail");
    data.globalCustomerWholesaleCategory = QStringLiteral("na");
    data.globalCustomerContactNo.clear();
    data.globalCustomerTaxPreference.clear();
    data.globalSalesDateText.clear();
    data.globalSalesDate.clear();
    Basket(data).clearAfterSale();
    data.globalCustomerId.clear();
    data.globalCustomerController->clear();
    generateSalesId(data);
}

}  // namespace nv
