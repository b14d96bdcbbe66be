/*
 * Runs the business selection end to end against a local service and checks that the chosen
 * business lands in both the app's record and the preferences store, or in neither. The service
 * and its database last for the whole run, while the record and the store start anew before every
 * test function and data row. A test prepares the service's data or sets a fault on the route,
 * selects a business and waits for the result, then compares outcome, record and store. Reading a
 * stored profile back and the lookup of an account's business are tested without a selection.
 */
#include "business_screen/core/business_profile.h"
#include "business_screen/core/select_business.h"
#include "shell/api/call_api.h"

#include "shell/global/app_data.h"
#include "support/fresh_store.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "support/local_service.h"
#include "support/service_waits.h"
#include "support/wait_for.h"

#include "service/lib/routes/routes.h"

#include <QTemporaryDir>
#include <QTest>

using namespace nv;
using nv::service::Fault;

namespace {

// Owner of the businesses made here and the client id that init signs in with; the two must agree
// for a selection to succeed.
const char* const kAccount = "9000000077";
// Key under which the service's log and its faults are addressed for this request.
const char* const kRoute = "select-business";

// A business of the test account as the service keeps it, every rate a decimal text.
json::Json shop(const std::string& businessId)
{
    json::Json s;
    s["client_id"] = kAccount;
    s["business_id"] = businessId;
    s["business_name"] = "متجر النور";
    s["business_description"] = "Spices";
    s["business_address"] = "Deira, Dubai";
    s["business_country"] = "United Arab Emirates";
    s["business_country_code"] = "971";
    s["contact_number"] = "501234567";
    s["business_email"] = "noor@example.invalid";
    s["business_website"] = "noor.example";
    s["campaign_name"] = "Eid";
    s["business_bank_name"] = "Emirates Bank";
    s["business_bank_account_holder_name"] = "Noor LLC";
    s["business_bank_account_number"] = "0012345";
    s["business_bank_branch"] = "Deira";
    s["business_bank_ifsc"] = "EBIL0001";
    s["business_upi_id"] = "noor@bank";
    s["business_print_bank_details_invoice"] = "yes";
    s["business_print_qr_code_invoice"] = "no";
    s["business_qr_code_thermal_print"] = "yes";
    // Lower case on purpose: the record and the store are expected to hold "VAT".
    s["tax_system"] = "vat";
    s["tax_id"] = "100200300400003";
    s["state_gst"] = "SGST";
    // A text, not a JSON boolean; it ends as a true flag, stored under the different key
    // tax_inclusive_price.
    s["tax_inclusive"] = "true";
    s["gst_rate"] = "0.00";
    s["vat_rate"] = "5.00";
    s["cgst_rate"] = "0.00";
    s["sgst_rate"] = "0.00";
    s["utgst_rate"] = "0.00";
    return s;
}

// What the store held before: another business, selected earlier.
void holdEarlierBusiness()
{
    // The values differ from those of shop(): "GST" against "vat", "12.00" against "0.00", invoice
    // QR on against "no". A partly applied selection therefore shows up in the comparison with the
    // earlier state.
    auto& d = appData();
    d.globalBusinessId = QStringLiteral("earlier");
    d.globalBusinessName = QStringLiteral("Earlier Shop");
    d.globalTaxSystem = QStringLiteral("GST");
    d.globalGstRate = QStringLiteral("12.00");
    d.globalPrintQrCodeInInvoice = true;
    QVERIFY(BusinessProfile::of(d).store(localStorage()));
}

QStringList storedKeys()
{
    return localStorage().getKeys();
}

// The store's values under the keys the selection writes, as they are (no read-back rules).
QList<std::pair<QString, PreferenceValue>> storedEntries()
{
    QList<std::pair<QString, PreferenceValue>> entries;
    for (const auto& [key, value] : BusinessProfile::of(appData()).storeEntries()) {
        if (std::holds_alternative<bool>(value))
            entries.append({key, PreferenceValue(localStorage().getBool(key).value_or(false))});
        else
            entries.append({key, PreferenceValue(localStorage().getString(key).value_or(QStringLiteral("<none>")))});
    }
    return entries;
}

// The record with one key set to a JSON text, or removed when the text is empty.
void change(json::Json& record, const QString& key, const QString& value)
{
    // Rows that test a fault of the transport rather than of a field pass no key and keep the
    // record whole.
    if (key.isEmpty())
        return;
    // The value is parsed as JSON, so a text needs its own quotes: "\"yes\"" sets the text yes,
    // "true" a boolean and "null" a null. "\"\"" sets an empty text, whereas "" removes the key.
    if (value.isEmpty())
        record.erase(key.toStdString());
    else
        record[key.toStdString()] = json::Json::parse(value.toStdString());
}

}  // namespace

class TestSelectBusiness : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    // Opened again by init, so a test may count on finding no keys but those it has written
    // itself.
    test::FreshStore m_store;

    // Valid only between initTestCase and cleanupTestCase, as it dereferences m_service.
    service::Service& svc() { return m_service->service(); }

    // Turns the asynchronous selection into a plain call by waiting for its result, so the checks
    // that follow see the finished state.
    SelectBusinessResult select(const std::string& businessId)
    {
        return test::waitFor(selectBusiness(QString::fromStdString(businessId)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Started once for all tests, so a business put by one test is still there for the next
        // unless it is deleted or overwritten.
        m_service = test::startLocalService();
        svc().db().putAccount(kAccount, "Noor", "secret-77");
        service::putBusiness(svc().db(), shop("b-noor"));
    }
    void cleanupTestCase()
    {
        m_service.reset();
    }
    // No request outlives its test function.
    void cleanup() { QVERIFY(m_service->settle()); }
    void init()
    {
        // The reset has to come first, since it would wipe the access string and client id set
        // below. Tests that need a wrong one overwrite it afterwards.
        appData().reset();
        appData().globalAuth = QString::fromStdString(svc().config().accessString);
        appData().globalClientId = QString::fromLatin1(kAccount);
        // Faults live in the shared service; one left over from an earlier row would otherwise
        // answer the next selection.
        svc().clearFaults();
        service::putBusiness(svc().db(), shop("b-noor"));
        QVERIFY(m_store.open());
    }

    void postsTheBodyInItsOrder()
    {
        // Without this the count below would include the selections of earlier tests.
        svc().log().clear();
        QCOMPARE(select("b-noor").outcome, SelectBusinessOutcome::Selected);
        QCOMPARE(svc().log().count(kRoute), size_t(1));
        // The access string the service took, kept as "***" in its log.
        QCOMPARE(svc().log().last(kRoute)->body,
                 std::string("{\"auth\":\"***\",\"client_id\":\"9000000077\",\"business_id\":\"b-noor\"}"));
    }

    void copiesTheProfileIntoTheRecordAndTheStore()
    {
        QCOMPARE(select("b-noor").outcome, SelectBusinessOutcome::Selected);
        const auto& d = appData();
        QCOMPARE(d.globalBusinessId, QStringLiteral("b-noor"));
        QCOMPARE(d.globalBusinessName, QStringLiteral("متجر النور"));
        QCOMPARE(d.globalBusinessCountryCode, QStringLiteral("971"));
        QCOMPARE(d.globalBusinessBankIfsc, QStringLiteral("EBIL0001"));
        QCOMPARE(d.globalBusinessUpiId, QStringLiteral("noor@bank"));
        QCOMPARE(d.globalCampaignName, QStringLiteral("Eid"));
        QCOMPARE(d.globalTaxSystem, QStringLiteral("VAT"));
        QCOMPARE(d.globalTaxId, QStringLiteral("100200300400003"));
        QCOMPARE(d.globalVatRate, QStringLiteral("5.00"));
        QCOMPARE(d.globalStateGst, QStringLiteral("SGST"));
        QVERIFY(d.globalPrintBankDetailsInInvoice);
        QVERIFY(!d.globalPrintQrCodeInInvoice);
        QVERIFY(d.globalPrintUPIQrCodeInThermalBill);
        QVERIFY(d.globalTaxInclusivePrice);

        // Read directly by key, so this also pins the names and types in the store: texts as
        // strings, flags as real booleans.
        auto& store = localStorage();
        QCOMPARE(store.getString(QStringLiteral("business_name")), QStringLiteral("متجر النور"));
        QCOMPARE(store.getString(QStringLiteral("tax_system")), QStringLiteral("VAT"));
        QCOMPARE(store.getString(QStringLiteral("vat_rate")), QStringLiteral("5.00"));
        QCOMPARE(store.getBool(QStringLiteral("tax_inclusive_price")), std::optional<bool>(true));
        QCOMPARE(store.getBool(QStringLiteral("business_print_qr_code_invoice")), std::optional<bool>(false));
        // The answer's own name for this flag must not appear beside tax_inclusive_price.
        QVERIFY(!store.containsKey(QStringLiteral("tax_inclusive")));
        // The device switches and the GST choice are not the business's.
        QVERIFY(!store.containsKey(QStringLiteral("smart_checkout")));
        QVERIFY(!store.containsKey(QStringLiteral("selected_gst_state")));
        // The store began empty, so an equal count means that no key beyond the profile's fields
        // was written.
        QCOMPARE(storedKeys().size(), qsizetype(BusinessProfile::kFieldCount));
    }

    // Needs no selection: the entries carry their keys even when the record is blank, as init
    // leaves it.
    void writesTheKeysInTheirOrder()
    {
        QStringList keys;
        for (const auto& [key, value] : BusinessProfile::of(appData()).storeEntries())
            keys << key;
        // The list has 27 keys. business_country, which shop() sends, is not among them.
        const QStringList expected{
            "business_name", "business_description", "business_address", "contact_number", "business_email",
            "business_website", "business_bank_name", "business_bank_account_holder_name",
            "business_bank_account_number", "business_bank_branch", "business_bank_ifsc", "business_upi_id",
            "business_print_bank_details_invoice", "business_print_qr_code_invoice", "business_qr_code_thermal_print",
            "campaign_name", "business_id", "business_country_code", "tax_system", "tax_inclusive_price", "state_gst",
            "tax_id", "gst_rate", "vat_rate", "cgst_rate", "sgst_rate", "utgst_rate"};
        QCOMPARE(keys, expected);
    }

    // One answer value changed (null: removed); the field it lands in, read back as text.
    void conversions_data()
    {
        // The rows pin three rules. A print flag is true only for the exact text "yes", so "Yes",
        // "YES", a boolean and a missing value all give false without failing the selection.
        // tax_inclusive wants the exact text "true" instead. The tax system is raised to upper
        // case, while rates are kept as sent.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");   // JSON text; empty: removed
        QTest::addColumn<QString>("kept");    // as AppData holds it ("true"/"false" for flags)
        QTest::newRow("bank details yes") << "business_print_bank_details_invoice" << "\"yes\"" << "true";
        QTest::newRow("bank details Yes") << "business_print_bank_details_invoice" << "\"Yes\"" << "false";
        QTest::newRow("bank details missing") << "business_print_bank_details_invoice" << "" << "false";
        QTest::newRow("bank details boolean") << "business_print_bank_details_invoice" << "true" << "false";
        QTest::newRow("thermal QR YES") << "business_qr_code_thermal_print" << "\"YES\"" << "false";
        QTest::newRow("invoice QR yes") << "business_print_qr_code_invoice" << "\"yes\"" << "true";
        QTest::newRow("inclusive True") << "tax_inclusive" << "\"True\"" << "false";
        QTest::newRow("inclusive yes") << "tax_inclusive" << "\"yes\"" << "false";
        QTest::newRow("inclusive missing") << "tax_inclusive" << "" << "false";
        QTest::newRow("tax system Vat") << "tax_system" << "\"Vat\"" << "VAT";
        QTest::newRow("tax system VAT") << "tax_system" << "\"VAT\"" << "VAT";
        QTest::newRow("tax system GST") << "tax_system" << "\"GST\"" << "GST";
        QTest::newRow("no tax") << "tax_system" << "\"\"" << "";
        // An empty rate stays empty on selection; only reading it back from the store turns it
        // into "0.00", as readBackAtStart shows.
        QTest::newRow("empty GST rate") << "gst_rate" << "\"\"" << "";
        QTest::newRow("rate as sent") << "cgst_rate" << "\"2.50\"" << "2.50";
        QTest::newRow("UTGST state") << "state_gst" << "\"UTGST\"" << "UTGST";
    }
    void conversions()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, kept);
        // A separate id keeps the altered record apart from b-noor, which the other tests select.
        json::Json record = shop("b-conv");
        change(record, key, value);
        service::putBusiness(svc().db(), record);
        QCOMPARE(select("b-conv").outcome, SelectBusinessOutcome::Selected);
        const BusinessProfile now = BusinessProfile::of(appData());
        // Flags and texts have separate accessors. The two prefixes cover the three print flags,
        // and tax_inclusive is asked for by the answer's name, not by the store's.
        const bool isFlag = key.startsWith("business_print") || key.startsWith("business_qr") || key == "tax_inclusive";
        const QString got = isFlag ? (now.flag(key.toLatin1().constData()) ? "true" : "false")
                                   : now.text(key.toLatin1().constData());
        QCOMPARE(got, kept);
        // The store holds the same.
        QCOMPARE(storedEntries(), now.storeEntries());
    }

    void successInCapitalsCounts()
    {
        // The fault replaces the whole body, so the answer must be complete: all the business's
        // fields plus response and message. A missing message alone would make it fail.
        json::Json answer = shop("b-noor");
        answer["response"] = "SUCCESS";
        answer["message"] = "ok";
        svc().faults().set(kRoute, Fault::rawBody(json::dump(answer)));
        QCOMPARE(select("b-noor").outcome, SelectBusinessOutcome::Selected);
        QCOMPARE(appData().globalBusinessId, QStringLiteral("b-noor"));
    }

    // Every failure leaves the earlier business in the record and in the store.
    void malformedAnswerChangesNothing_data()
    {
        // An empty fault sends the edited answer with a good status. "500" sends it with that
        // status, "raw:" sends the rest of the text as the body, "drop" breaks the connection and
        // "delay" holds the answer back.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("key");     // of the business answer; changed to `value`
        QTest::addColumn<QString>("value");   // JSON text; empty: removed
        QTest::addColumn<int>("outcome");
        const int failed = int(SelectBusinessOutcome::Failed);
        // A missing rate or id fails the whole selection, unlike a missing print flag in
        // conversions, which just ends as false.
        QTest::newRow("no utgst_rate") << "" << "utgst_rate" << "" << failed;
        QTest::newRow("no business_id") << "" << "business_id" << "" << failed;
        QTest::newRow("name null") << "" << "business_name" << "null" << failed;
        // Numbers don't stand in for texts: 42 for the tax id or 5.0 for a rate is a failure, not
        // something to convert.
        QTest::newRow("tax id a number") << "" << "tax_id" << "42" << failed;
        QTest::newRow("rate a number") << "" << "vat_rate" << "5.0" << failed;
        QTest::newRow("no message") << "" << "message" << "" << failed;
        // The body is a full success here, so the status alone must be enough to fail.
        QTest::newRow("status 500 with success") << "500" << "" << "" << failed;
        QTest::newRow("not JSON") << "raw:<html>" << "" << "" << failed;
        QTest::newRow("a JSON list") << "raw:[1,2]" << "" << "" << failed;
        QTest::newRow("dropped") << "drop" << "" << "" << failed;
        QTest::newRow("time-out") << "delay" << "" << "" << failed;
        // A well-formed answer with another response word is a refusal, and its answer is handed
        // on to the caller; the other rows yield no usable answer and count as failed.
        QTest::newRow("exists") << "" << "response" << "\"exists\"" << int(SelectBusinessOutcome::Refused);
    }
    void malformedAnswerChangesNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, outcome);
        // Must precede the two snapshots below, which are the state every row has to end with.
        holdEarlierBusiness();
        const auto before = BusinessProfile::of(appData()).storeEntries();
        const QStringList keysBefore = storedKeys();

        json::Json answer = shop("b-noor");
        answer["response"] = "success";
        answer["message"] = "Business selected";
        // Comes after response and message are set, so that rows can alter or remove those as
        // well.
        change(answer, key, value);
        // Declared outside the if so that the shortened waits last through the selection; a local
        // inside the branch would be gone before the request starts.
        std::optional<test::ShortServiceWaits> shortWaits;
        if (fault == "delay")
            shortWaits.emplace();
        if (fault == "drop")
            svc().faults().set(kRoute, Fault::dropped());
        else if (fault == "delay")
            svc().faults().set(kRoute, Fault::delayed(std::chrono::seconds(5)));
        else if (fault == "500")
            svc().faults().set(kRoute, Fault::answering(500, json::dump(answer)));
        else if (fault.startsWith("raw:"))
            svc().faults().set(kRoute, Fault::rawBody(fault.mid(4).toStdString()));
        else
            svc().faults().set(kRoute, Fault::rawBody(json::dump(answer)));

        // The fault had to be set before this call, as the request goes out within it.
        const SelectBusinessResult result = select("b-noor");
        QCOMPARE(int(result.outcome), outcome);
        if (result.outcome == SelectBusinessOutcome::Refused)
            QCOMPARE(result.answer.response, QStringLiteral("exists"));
        // Three checks because each sees something different: the record, the stored values under
        // the profile's keys, and the full key list, which catches added keys and lost flags.
        QCOMPARE(BusinessProfile::of(appData()).storeEntries(), before);
        QCOMPARE(storedEntries(), before);
        QCOMPARE(storedKeys(), keysBefore);
    }

    void anotherAccountsBusinessIsRefused()
    {
        // b-noor belongs to kAccount, so the service turns this client away with a proper answer:
        // Refused, not Failed. Nothing was held before, hence the empty id and store.
        appData().globalClientId = QStringLiteral("9000000001");
        const SelectBusinessResult result = select("b-noor");
        QCOMPARE(result.outcome, SelectBusinessOutcome::Refused);
        QCOMPARE(appData().globalBusinessId, QString());
        QVERIFY(storedKeys().isEmpty());
    }

    void wrongAccessStringCountsAsLostConnection()
    {
        // Replaces the right string set by init. The outcome is the same as for a dropped
        // connection, so callers can't tell the two apart by it.
        appData().globalAuth = QStringLiteral("guessed");
        QCOMPARE(select("b-noor").outcome, SelectBusinessOutcome::Failed);
        QVERIFY(storedKeys().isEmpty());
    }

    void readBackAtStart()
    {
        // Fills the store by hand with only some keys, to show what each kind of field falls back
        // to when it is missing, empty or of another type.
        auto& store = localStorage();
        QVERIFY(store.setString(QStringLiteral("business_id"), QStringLiteral("b1")));
        QVERIFY(store.setString(QStringLiteral("business_name"), QStringLiteral("Shop")));
        QVERIFY(store.setString(QStringLiteral("tax_system"), QStringLiteral("vAt")));
        QVERIFY(store.setString(QStringLiteral("vat_rate"), QString()));
        QVERIFY(store.setString(QStringLiteral("gst_rate"), QStringLiteral("18.00")));
        // A number under a text key counts as missing, so the rate becomes "0.00" rather than
        // "9.00" or "9".
        QVERIFY(store.setDouble(QStringLiteral("cgst_rate"), 9.0));   // not what the selection writes
        QVERIFY(store.setBool(QStringLiteral("business_qr_code_thermal_print"), true));
        // The read-back rules work here: "vAt" becomes "VAT", and empty or missing rates become
        // "0.00".
        BusinessProfile::fromStore(store).applyTo(appData());
        const auto& d = appData();
        QCOMPARE(d.globalBusinessId, QStringLiteral("b1"));
        QCOMPARE(d.globalTaxSystem, QStringLiteral("VAT"));
        QCOMPARE(d.globalVatRate, QStringLiteral("0.00"));
        QCOMPARE(d.globalGstRate, QStringLiteral("18.00"));
        QCOMPARE(d.globalCgstRate, QStringLiteral("0.00"));
        QCOMPARE(d.globalUtgstRate, QStringLiteral("0.00"));
        // state_gst shares the rates' fallback although it holds a word such as "SGST"; the bank
        // name and tax id fall back to empty texts.
        QCOMPARE(d.globalStateGst, QStringLiteral("0.00"));
        QCOMPARE(d.globalBusinessBankName, QString());
        QCOMPARE(d.globalTaxId, QString());
        QVERIFY(d.globalPrintUPIQrCodeInThermalBill);
        QVERIFY(!d.globalTaxInclusivePrice);
    }

    // The sign-in's lookup of the account's business, as the local service answers it.
    void serviceLooksUpTheAccountsBusiness_data()
    {
        // "<demo>" is a placeholder that the test swaps for the demo account's number from the
        // service's configuration.
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("response");
        QTest::newRow("one business") << "<demo>" << "success";
        QTest::newRow("two businesses") << "9000000077" << "many shops";
        QTest::newRow("none") << "9000000099" << "not exists";
    }
    void serviceLooksUpTheAccountsBusiness()
    {
        QFETCH(QString, parent);
        QFETCH(QString, response);
        // Gives the test account a second business beside b-noor, which is what makes its lookup
        // answer "many shops".
        service::putBusiness(svc().db(), shop("b-noor-2"));
        if (parent == "<demo>")
            parent = QString::fromStdString(svc().config().demoMobile);
        // Posted straight through CallApi, without selectBusiness, so neither the record nor the
        // store plays a part.
        json::Json body{{"auth", svc().config().accessString}, {"parent_id", parent.toStdString()}};
        const auto answer = test::waitFor(CallApi().postData(body, QStringLiteral("get-business-id")));
        QVERIFY(answer);
        // All three cases come with status 200; only the response text tells them apart.
        QCOMPARE(answer->status, 200);
        const ActionAnswer read = readActionAnswer(answer->body);
        QCOMPARE(read.response, response);
        if (response == "success")
            QVERIFY(answer->body.contains("\"business_id\":\"0006123a4b5c6d7e8f90a1b2c3d40001\""));
        // init restores b-noor but removes nothing, so the second business has to be taken out
        // here.
        svc().db().execute("DELETE FROM businesses WHERE business_id = ?", {std::string("b-noor-2")});
    }

    void demoAccountHasItsBusiness()
    {
        // The client id must be switched first, as the service refuses a business of another
        // account. No test puts this business; the service brings it along, under the same id that
        // the lookup returns.
        appData().globalClientId = QString::fromStdString(svc().config().demoMobile);
        QCOMPARE(select("0006123a4b5c6d7e8f90a1b2c3d40001").outcome, SelectBusinessOutcome::Selected);
        QCOMPARE(appData().globalBusinessName, QStringLiteral("Demo Store"));
        QCOMPARE(appData().globalTaxSystem, QStringLiteral("GST"));
        QCOMPARE(appData().globalCgstRate, QStringLiteral("9.00"));
    }
};

// Supplies main with a Qt application. The .moc include after it is needed because the Q_OBJECT
// class is defined in a source file, not in a header.
QTEST_MAIN(TestSelectBusiness)
#include "test_select_business.moc"
