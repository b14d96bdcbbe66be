/*
 * Runs one receipt described in JSON through the global thermal print service and hands back
 * whether it was sent and the last job the sink recorded. The case's business, settings and
 * customers go into the program's global state, the sink and a fixed clock go into the service,
 * and then the entry point named in the case is called and waited for. Small readers turn absent
 * or mistyped keys into fallbacks, so a case needs to spell out only what matters to it. Because
 * the state is shared by the whole process, cases must run one after another.
 */
#include "printing/receipt_case.h"

#include "models/customer_list_model.h"
#include "printing/core/global_printers.h"
#include "printing/core/global_thermal_print_service.h"
#include "printing/core/receipt_layout.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"
#include "support/sale_case.h"
#include "support/wait_for.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <stdexcept>

namespace nv::test {

namespace {

using simdjson::dom::element;
using simdjson::dom::object;

// The fallback covers a missing key and a value that is not a string; a key present as "" gives an
// empty text, not the fallback. The bytes are copied, so the result does not depend on the parser.
QString textOf(const object& o, const char* key, const QString& fallback = {})
{
    std::string_view v;
    if (o[key].get(v) != simdjson::SUCCESS)
        return fallback;
    return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

// Only a JSON true or false counts: 1 or "true" gives the fallback.
bool flagOf(const object& o, const char* key, bool fallback)
{
    bool v = fallback;
    return o[key].get(v) == simdjson::SUCCESS ? v : fallback;
}

// Whole numbers are accepted too, so 3 reads as 3.0, while "3" in quotes gives the fallback.
double numberOf(const object& o, const char* key, double fallback)
{
    element e;
    if (o[key].get(e) != simdjson::SUCCESS)
        return fallback;
    double d = 0;
    if (e.get(d) == simdjson::SUCCESS)
        return d;
    int64_t i = 0;
    return e.get(i) == simdjson::SUCCESS ? static_cast<double>(i) : fallback;
}

object objectOf(const object& o, const char* key)
{
    object v;
    if (o[key].get(v) == simdjson::SUCCESS)
        return v;
    // An object is only a view into its parser's document, so the parser behind the empty one is
    // static and never parses again.
    static simdjson::dom::parser parser;
    static const object empty = parser.parse(std::string_view("{}")).get_object().value();
    return empty;
}

void applyBusiness(const object& b)
{
    AppData& app = appData();
    app.globalBusinessName = textOf(b, "name");
    app.globalBusinessDescription = textOf(b, "description");
    app.globalBusinessAddress = textOf(b, "address");
    app.globalContactNumber = textOf(b, "contact_number");
    app.globalTaxId = textOf(b, "tax_id");
    app.globalBusinessWebsite = textOf(b, "website");
    app.globalBusinessEmail = textOf(b, "email");
    app.globalStateGst = textOf(b, "state_gst");
    app.globalBusinessUpiId = textOf(b, "upi_id");
    // Without the key the currency keeps its present value; the other fields here become empty
    // when left out.
    app.globalCurrency = textOf(b, "currency", app.globalCurrency);
    app.globalTaxSystem = textOf(b, "tax_system");
    app.globalBusinessCountryCode = textOf(b, "country_code");
}

void applySettings(const object& s)
{
    AppData& app = appData();
    app.globalPrintBusinessName = flagOf(s, "print_business_name", true);
    app.globalTokenNumber = static_cast<qint64>(numberOf(s, "token_number", 0));
    app.globalCessRate = numberOf(s, "cess_rate", 0);
    app.globalEnableRoundingOff = flagOf(s, "rounding_off", true);
    app.globalPrintUPIQrCodeInThermalBill = flagOf(s, "print_upi_qr", false);
    app.globalUpiPayload = textOf(s, "upi_payload");
    app.globalFooterText1 = textOf(s, "footer_text1", app.globalFooterText1);
    app.globalFooterText2 = textOf(s, "footer_text2", app.globalFooterText2);
    GlobalPrinters& printers = GlobalPrinters::instance();
    // The feed and cut are written on every run, with or without keys, because the printers' state
    // is not reset between cases and an earlier case's values would otherwise stay. The cast drops
    // a fraction: 2.7 feeds 2.
    printers.globalThermalPaperFeed = static_cast<int>(numberOf(s, "feed", 3));
    printers.globalThermalPrintCut = flagOf(s, "cut", false);
}

// Turns the value back into JSON text for readers that take bytes. A missing key becomes an empty
// list, not an error.
QByteArray rawOf(const object& o, const char* key)
{
    element e;
    if (o[key].get(e) != simdjson::SUCCESS)
        return QByteArrayLiteral("[]");
    return QByteArray::fromStdString(simdjson::minify(e));
}

}  // namespace

// Throws std::runtime_error when the text is not a JSON object or the entry name is unknown. The
// global state, sink and clock set here stay in place after it returns.
ReceiptCase runReceiptCase(const QByteArray& json, const std::shared_ptr<RecordingSink>& sink)
{
    // Owns the document that root and every object taken from it point into, so it must outlive
    // them and not be used for a second parse.
    simdjson::dom::parser parser;
    object root;
    if (parser.parse(json.constData(), static_cast<size_t>(json.size())).get(root) != simdjson::SUCCESS)
        throw std::runtime_error("the case is not a JSON object");

    // Resetting comes before the case is applied, since the currency and footer texts fall back to
    // whatever the state holds at that moment.
    appData().reset();
    ProgramSettings::instance().reset();
    ProgramSettings::instance().setValue(QStringLiteral("links/website"), QStringLiteral("https://norvado.example/"));
    ProgramSettings::instance().setValue(QStringLiteral("links/maker_website"), QStringLiteral("https://maker.example/"));
    applyBusiness(objectOf(root, "business"));
    applySettings(objectOf(root, "settings"));
    appData().globalCustomers = models::readList<CustomerListModel>(rawOf(root, "customers"));

    const QString paperText = textOf(root, "paper", QStringLiteral("58mm"));
    const object printer = objectOf(root, "printer");
    sink->paper = paperText;
    // A sink may serve several cases; without this, a case that prints nothing would return the
    // job of the one before.
    sink->jobs.clear();
    sink->printer = ReceiptPrinter{textOf(printer, "device_name", QStringLiteral("Stand-in")),
                                   textOf(printer, "product_id"), textOf(printer, "vendor_id"),
                                   textOf(printer, "kind", QStringLiteral("network"))};
    // "selected": false leaves the sink without a printer even when the case gives its details.
    if (!flagOf(printer, "selected", true))
        sink->printer.reset();

    GlobalThermalPrintService& service = globalThermalPrint();
    service.setSink(sink);
    const QDateTime now = QDateTime::fromString(textOf(root, "now", QStringLiteral("2024-05-01T14:03:09")), Qt::ISODate);
    // The time is captured by value because the service keeps the clock after this function has
    // returned.
    service.setClock([now] { return now; });

    // An unrecognised paper text falls back to 58 mm here, while the sink keeps the text as the
    // case wrote it.
    const escpos::Paper paper = receiptPaperFor(paperText).value_or(escpos::Paper::Mm58);
    const QString mode = textOf(root, "payment_mode");
    const QString entry = textOf(root, "entry");
    // A sale's lines come from the program's own arithmetic: the counter's last print, or the
    // lines the service lists for a reprint.
    const nlohmann::json whole = nlohmann::json::parse(json.constData(), json.constData() + json.size());
    // With no "sale" key this stays default-made, and the receipt entries get its lists as they
    // are.
    SaleCase sale;
    if (whole.contains("sale"))
        sale = SaleCase::make(whole["sale"]);
    const QList<ReceiptPrintModel>& counter = sale.receiptLines;
    const QList<SalesInvoiceListModel>& reprint = sale.listedLines;
    // Names starting with prep take the counter's lines and those starting with sales take the
    // reprint's. The lambda is not a coroutine itself: it passes on the service's task, so its
    // captures are used only during this call, while the lists, paper and mode are locals that
    // live until the wait below is over.
    QCoro::Task<bool> task = [&]() -> QCoro::Task<bool> {
        if (entry == QLatin1String("prepVatReceipt"))
            return service.prepVatReceipt(counter, paper, mode);
        if (entry == QLatin1String("prepGlobalGstReceipt"))
            return service.prepGlobalGstReceipt(counter, paper, mode);
        if (entry == QLatin1String("prepIndiaGstReceipt"))
            return service.prepIndiaGstReceipt(counter, paper, mode);
        if (entry == QLatin1String("prepNonTaxReceipt"))
            return service.prepNonTaxReceipt(counter, paper, mode);
        if (entry == QLatin1String("salesVatReceipt"))
            return service.salesVatReceipt(reprint, paper, mode);
        if (entry == QLatin1String("salesGlobalGstReceipt"))
            return service.salesGlobalGstReceipt(reprint, paper, mode);
        if (entry == QLatin1String("salesIndiaGstReceipt"))
            return service.salesIndiaGstReceipt(reprint, paper, mode);
        if (entry == QLatin1String("salesNonTaxReceipt"))
            return service.salesNonTaxReceipt(reprint, paper, mode);
        if (entry == QLatin1String("onTestPrint"))
            return service.onTestPrint();
        // Reached only when no earlier name matched. Values that are not strings are skipped:
        // {"total": "5.00", "count": 3} leaves just total.
        QHash<QString, QString> slip;
        object slipObject = objectOf(root, "slip");
        for (auto [key, value] : slipObject) {
            std::string_view v;
            if (value.get(v) == simdjson::SUCCESS)
                slip.insert(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                            QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size())));
        }
        if (entry == QLatin1String("collectionSlipSummeryPrint"))
            return service.collectionSlipSummeryPrint(slip, paper);
        if (entry == QLatin1String("collectionSlipSummeryPrintUserBased"))
            return service.collectionSlipSummeryPrintUserBased(slip, paper);
        throw std::runtime_error("unknown entry point " + entry.toStdString());
    }();
    ReceiptCase result;
    result.sent = nv::test::waitFor(std::move(task));
    // If nothing reached the sink, the job keeps its default value; if several did, the last one
    // counts.
    if (!sink->jobs.isEmpty())
        result.job = sink->jobs.last();
    return result;
}

}  // namespace nv::test
