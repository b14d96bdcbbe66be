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
#include "shell/l10n/app_localizations.h"
#include "sync/core/offline_sync.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>

#include <algorithm>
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

// The sale whose last print and token were written with it, for savePrint().
struct Booked {
    QString salesId;
    qint64 token = 0;
};
std::optional<Booked> g_booked;

// "last_print" = the lines, and the token raised to theirs while token numbering is on, into the
// change that keeps the sale: a program that ends after it never gives the token again. The token
// written, 0 when numbering is off.
qint64 bookPrint(StoreChange& change, const QList<BasketListModel>& lines, qint64 tokenNow, bool afterStored)
{
    change.set(QStringLiteral("last_print"), QString::fromStdString(json::dump(BasketListModel::encodeToJson(lines))));
    if (tokenNow <= 0 || lines.isEmpty())
        return 0;
    const qint64 stored = storedInteger(localStorage(), QStringLiteral("token_number")).value_or(tokenNow);
    const qint64 token = std::max(afterStored ? stored + 1 : stored, qint64(lines.first().tokenNumber));
    change.set(QStringLiteral("token_number"), token);
    return token;
}

bool keep(const StoreChange& change, QString* problem)
{
    return keepChange(localStorage(), change, problem);
}

// The sale's lines join their queue as a record of their own, with what `also` holds, in one
// commit; its last print and token go with it.
template <class Record>
bool appendTo(
    const QString& key, const QList<BasketListModel>& lines, const std::function<Record(const BasketListModel&)>& make,
    QString* problem, StoreChange also = {})
{
    if (lines.isEmpty())
        return true;
    StoreChange& change = also;
    json::Json stored;
    if (const std::optional<QueueRecord> oldest = localStorage().firstRecord(key); !oldest) {
        stored = BasketListModel::encodeToJson(lines);
    } else {
        // The oldest batch, alone in the basket-line form, turns into records with the queue.
        QList<Record> first;
        if (oldest->text.contains("\"rack_code\"") && models::tryReadList(QString::fromUtf8(oldest->text), first))
            change.put(
                key, QueueRecord{oldest->id, QByteArray::fromStdString(json::dump(Record::encodeToJson(first)))});
        QList<Record> records;
        for (const BasketListModel& line : lines)
            records.append(make(line));
        stored = Record::encodeToJson(records);
    }
    change.append(key, QueueRecord{lines.first().salesId, QByteArray::fromStdString(json::dump(stored))});
    const qint64 token = bookPrint(change, lines, appData().globalTokenNumber, true);
    if (!keep(change, problem))
        return false;
    g_booked = Booked{lines.first().salesId, token};
    return true;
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
    StatusAnswer status;  // OtherStatus
};

QCoro::Task<Reply> ask(json::Json body, QString route)
{
    Reply reply;
    try {
        const std::optional<ApiResponse> answer =
            co_await withTimeout(CallApi().postData(body, route), appData().globalApiTimeout);
        if (answer) {
            reply.kind = answer->status == 200 ? Reply::Kind::Ok : Reply::Kind::OtherStatus;
            reply.body = answer->body;
            if (reply.kind == Reply::Kind::OtherStatus)
                reply.status = statusAnswerOf(*answer);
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

// Why a sale went offline after an answer of status 200 that does not read.
QString unreadableAnswerText()
{
    return L10n::pick(
        QStringLiteral("The service answered, but its answer could not be read."),
        QStringLiteral("ردّت الخدمة، لكن تعذرت قراءة ردها."));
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
            : kind == Kind::Offline           ? QStringLiteral("0000-0000000")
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
        kSalesQueue,
        d.globalBasket,
        [&d](const BasketListModel& line) { return queuedSale(line, d); },
        problem,
        StoreChange().set(kOutbox, QString()));
}

bool SaleSaver::recoverInterruptedSale(QString* problem)
{
    const std::optional<QString> outbox = storedText(kOutbox, problem);
    if (!outbox)
        return false;
    if (outbox->trimmed().isEmpty())
        return true;
    // The outbox holds the lines in the first batch's form, which the queue's record and the
    // last print both read.
    QList<OfflineSalesModel> lines;
    if (!models::tryReadList(*outbox, lines, problem))
        return false;
    StoreChange change;
    // A sale of its own id that waits already stays as it is.
    for (qsizetype from = 0; from < lines.size();) {
        qsizetype to = from + 1;
        while (to < lines.size() && lines[to].salesId == lines[from].salesId)
            ++to;
        change.append(
            kSalesQueue,
            QueueRecord{
                lines[from].salesId,
                QByteArray::fromStdString(json::dump(OfflineSalesModel::encodeToJson(lines.mid(from, to - from))))});
        from = to;
    }
    change.set(kOutbox, QString());
    change.set(QStringLiteral("last_print"), *outbox);
    // Its token was given: the next sale takes the one after it.
    const std::optional<qint64> token = storedInteger(localStorage(), QStringLiteral("token_number"));
    if (token && *token > 0 && !lines.isEmpty() && lines.first().tokenNumber > *token)
        change.set(QStringLiteral("token_number"), qint64(lines.first().tokenNumber));
    if (!keep(change, problem))
        return false;
    if (token && *token > 0 && !lines.isEmpty())
        appData().globalTokenNumber = std::max<qint64>(appData().globalTokenNumber, lines.first().tokenNumber);
    appData().globalHasOfflineSales = localStorage().hasRecords(kSalesQueue);
    appData().globalHasLastPrint = true;
    return true;
}

bool SaleSaver::appendToEstimateQueue(QString* problem)
{
    const AppData& d = m_data;
    return appendTo<SavedEstimateModel>(
        kEstimateQueue,
        d.globalBasket,
        [&d](const BasketListModel& line) {
            SavedEstimateModel r = queuedLine<SavedEstimateModel>(line, d);
            r.invoiceNo = line.invoiceNo;
            return r;
        },
        problem);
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
    // An answer of another status: a refusal (4xx) is said and the basket stays, as it would be
    // refused again from the queue; the service's own fault (5xx) is met as a service out of
    // reach, and the sale goes offline with the reason.
    const auto refusedWith = [&unsaved](const StatusAnswer& status) {
        return unsaved(Outcome{Result::OtherStatus, status.title(), status.text()});
    };
    QString offlineBecause;
    // A queue that went up is followed by one more look at the last number, and so is a number
    // that another till took meanwhile; neither holds the sale for ever.
    for (int round = 0; round < OfflineSync::kNumberTries; ++round) {
        if (d.globalBasket.isEmpty())
            co_return unsaved(Outcome{});
        const Reply last = co_await ask(
            requestBody(d.globalAuth, "client_id", d.globalClientId, d.globalBusinessId),
            QStringLiteral("get-last-sales-invoice-no"));
        if (last.kind == Reply::Kind::OtherStatus) {
            if (!last.status.isFault())
                co_return refusedWith(last.status);
            offlineBecause = last.status.text();
            break;
        }
        const std::optional<ActionAnswer> answer = actionOf(last);
        if (!answer) {
            if (last.kind == Reply::Kind::Ok)
                offlineBecause = unreadableAnswerText();
            break;
        }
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
            const Reply posted =
                co_await ask(BasketListModel::encodeToJson(d.globalBasket), QStringLiteral("nv-post-sales"));
            if (posted.kind == Reply::Kind::OtherStatus) {
                if (!posted.status.isFault())
                    co_return refusedWith(posted.status);
                offlineBecause = posted.status.text();
                break;  // it may have been stored: the queue keeps its sales id
            }
            const std::optional<ActionAnswer> result = actionOf(posted);
            if (!result) {
                if (posted.kind == Reply::Kind::Ok)
                    offlineBecause = unreadableAnswerText();
                break;  // it may have been stored: the queue keeps its sales id
            }
            if (result->isSuccess()) {
                // Its last print and token with the emptied outbox; should that fail, savePrint()
                // tries them again.
                StoreChange done;
                done.set(kOutbox, QString());
                const qint64 token = bookPrint(done, d.globalBasket, d.globalTokenNumber, true);
                if (keep(done, nullptr))
                    g_booked = Booked{d.globalBasket.first().salesId, token};
                else
                    clearOutbox();
                co_return Outcome{Result::SavedOnline, {}, {}};
            }
            if (result->is(u"invoice_exists"))
                continue;  // another till took the number: a fresh look at the last one
            co_return unsaved(Outcome{Result::Refused, result->response, result->message});
        }
        if (!waiting)
            break;
        OfflineSync::Options options;
        options.bound = d.globalApiTimeout;
        const OfflineSync::Result uploaded = co_await OfflineSync(options).uploadOfflineSales();
        if (!uploaded.done) {
            if (uploaded.action.refused())
                offlineBecause = uploaded.action.refusalText();
            break;  // the sale joins the queue that waits
        }
    }

    saver.stamp(Kind::Offline, values);
    QString problem;
    if (!saver.appendToOfflineQueue(&problem))
        co_return unsaved(Outcome{Result::NotSaved, {}, problem});
    d.globalHasOfflineSales = true;
    co_return Outcome{Result::SavedOffline, {}, offlineBecause};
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
    // Written with the sale.
    if (g_booked && !data.globalBasket.isEmpty() && data.globalBasket.first().salesId == g_booked->salesId) {
        if (g_booked->token > 0)
            data.globalTokenNumber = g_booked->token;
        g_booked.reset();
        return true;
    }
    g_booked.reset();
    QList<std::pair<QString, PreferenceValue>> entries{
        {QStringLiteral("last_print"),
         QString::fromStdString(json::dump(BasketListModel::encodeToJson(data.globalBasket)))}};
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
