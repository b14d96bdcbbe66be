/*
 * Checks the rules behind the business screens without opening a screen or a service: fiscal
 * years, field messages, request bodies, fixed tables, cess arithmetic and offline invoice
 * numbers. The table-driven tests come in pairs, where a _data slot fills the rows and Qt Test
 * runs the slot of the same name once per row. Validators return an optional message, and the
 * tables write "no message" as an empty string. The two tests that build request bodies read the
 * sign-in from the shared app data, so they reset it and set it themselves first, which keeps them
 * independent of the order of the tests.
 */
#include "business_screen/core/business_form_rules.h"
#include "business_screen/core/cess_rules.h"
#include "business_screen/country_picker.h"
#include "business_screen/core/global_states.h"
#include "models/record_table.h"
#include "shell/global/app_data.h"
#include "sync/core/offline_sync.h"

#include <QTest>

using namespace nv;

class TestBusinessRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The year runs from 1 April to 31 March, so the rows sit on both sides of that border: 31
    // March 2025 still belongs to the year begun in 2024, while 1 April 2025 opens the next one.
    // January to March count towards the year that began the April before.
    void fiscalYear_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("15 March") << QDate(2025, 3, 15) << "2024/04/01" << "2025/03/31";
        QTest::newRow("31 March") << QDate(2025, 3, 31) << "2024/04/01" << "2025/03/31";
        QTest::newRow("1 April") << QDate(2025, 4, 1) << "2025/04/01" << "2026/03/31";
        QTest::newRow("1 January") << QDate(2026, 1, 1) << "2025/04/01" << "2026/03/31";
        QTest::newRow("31 December") << QDate(2025, 12, 31) << "2025/04/01" << "2026/03/31";
        QTest::newRow("leap day") << QDate(2024, 2, 29) << "2023/04/01" << "2024/03/31";
    }
    void fiscalYear()
    {
        QFETCH(QDate, today);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QCOMPARE(fiscalYearOf(today), std::make_pair(start, end));
    }

    // Only "91" fixes the fiscal year; the other codes leave the dates to the user.
    void indiaByCountryCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("india");
        QTest::newRow("India") << "91" << true;
        QTest::newRow("Saudi Arabia") << "966" << false;
        QTest::newRow("UAE") << "971" << false;
        QTest::newRow("with plus") << "+91" << false;
        QTest::newRow("Canada shares 1") << "1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void indiaByCountryCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, india);
        QCOMPARE(isIndia(code), india);
    }

    // Each row names a rule, the form kind, the input and the expected message. The kind changes
    // the outcome only for `type` (another wording) and `contact` (optional in the first form,
    // required in the further one); the other rules are called without it.
    void businessValidators_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");   // empty: passes
        const int first = int(BusinessFormKind::First);
        const int further = int(BusinessFormKind::Further);
        QTest::newRow("name 1") << "name" << first << "A" << "Please enter a business name";
        QTest::newRow("name 2") << "name" << first << "AB" << "";
        QTest::newRow("type 1 first") << "type" << first << "x" << "Enter a product or service";
        QTest::newRow("type 1 further") << "type" << further << "x" << "Enter a business type";
        QTest::newRow("type 2") << "type" << further << "xy" << "";
        QTest::newRow("address 4") << "address" << first << "Main" << "Please enter the business address";
        // The trailing space counts: "Main " is five characters long and passes, so the text is
        // measured untrimmed.
        QTest::newRow("address 5") << "address" << first << "Main " << "";
        QTest::newRow("contact empty first") << "contact" << first << "" << "";
        QTest::newRow("contact empty further") << "contact" << further << "" << "Please enter the contact number";
        // Only an empty number is refused here, so blanks pass, unlike the cess name below, where
        // blanks count as empty.
        QTest::newRow("contact spaces further") << "contact" << further << "   " << "";
        QTest::newRow("fiscal start empty") << "fiscalStart" << first << "" << "Enter the fiscal start date";
        QTest::newRow("fiscal end empty") << "fiscalEnd" << further << "" << "Enter the fiscal end date";
        QTest::newRow("fiscal end set") << "fiscalEnd" << further << "2026/03/31" << "";
        QTest::newRow("profile name empty") << "profileName" << first << "" << "Please enter the business name";
        QTest::newRow("profile name one") << "profileName" << first << "A" << "";
        QTest::newRow("profile address empty") << "profileAddress" << first << "" << "Please enter the business address";
        QTest::newRow("threshold empty") << "threshold" << first << "" << "Enter threshold limit";
        QTest::newRow("threshold text") << "threshold" << first << "abc" << "Enter threshold limit";
        // The limit starts at 1000: a number below it gets another message than text that is no
        // number at all.
        QTest::newRow("threshold 999.99") << "threshold" << first << "999.99" << "Enter a valid threshold limit";
        QTest::newRow("threshold 1000") << "threshold" << first << "1000" << "";
        QTest::newRow("cess name empty") << "cessName" << first << "" << "Please enter the Cess name";
        QTest::newRow("cess name blank") << "cessName" << first << "  " << "Please enter the Cess name";
        QTest::newRow("cess rate empty") << "cessRate" << first << "" << "Please enter the Cess rate %";
        QTest::newRow("cess rate 2.5") << "cessRate" << first << "2.5" << "";
    }
    // Sends the text to the rule named by `field`. A name without a branch leaves `got` empty,
    // which reads as a pass, so a new field in the table needs its own branch here.
    void businessValidators()
    {
        QFETCH(QString, field);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const auto k = BusinessFormKind(kind);
        using R = BusinessFormRules;
        std::optional<QString> got;
        if (field == "name") got = R::name(text);
        else if (field == "type") got = R::type(text, k);
        else if (field == "address") got = R::address(text);
        else if (field == "contact") got = R::contactNumber(text, k);
        else if (field == "fiscalStart") got = R::fiscalStart(text);
        else if (field == "fiscalEnd") got = R::fiscalEnd(text);
        else if (field == "profileName") got = ProfileFormRules::name(text);
        else if (field == "profileAddress") got = ProfileFormRules::address(text);
        else if (field == "threshold") got = ewayBillThresholdProblem(text);
        else if (field == "cessName") got = CessRules::nameProblem(text);
        else if (field == "cessRate") got = CessRules::rateProblem(text);
        QCOMPARE(got.value_or(QString()), message);
    }

    // Compares the dumped body as text, which fixes the order of the keys as well as their values.
    // The two kinds order them differently: the first form puts business_id before the fiscal
    // year, the further form after it. An empty contact number is still sent, as "".
    void bodiesKeepTheirKeyOrder()
    {
        appData().reset();
        appData().globalAuth = "a";
        appData().globalClientId = "c";
        NewBusiness b{"id", "2025/04/01", "2026/03/31", "N", "T", "Addr", "India", "91", "", "e", "w"};
        QCOMPARE(QString::fromStdString(json::dump(newBusinessBody(b, BusinessFormKind::First))),
                 QStringLiteral("{\"auth\":\"a\",\"client_id\":\"c\",\"business_id\":\"id\",\"fiscal_year_start\":\"2025/04/01\","
                                "\"fiscal_year_end\":\"2026/03/31\",\"business_name\":\"N\",\"business_description\":\"T\","
                                "\"business_address\":\"Addr\",\"business_country\":\"India\",\"business_country_code\":\"91\","
                                "\"contact_number\":\"\",\"business_email\":\"e\",\"business_website\":\"w\","
                                "\"campaign_name\":\"customer support service\",\"latlong\":\"\"}"));
        const json::Json further = newBusinessBody(b, BusinessFormKind::Further);
        QStringList keys;
        for (auto it = further.begin(); it != further.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys.mid(0, 6), QStringList({"auth", "client_id", "fiscal_year_start", "fiscal_year_end", "business_id",
                                              "business_name"}));
    }

    void statesTable()
    {
        const GlobalStates& s = globalStates();
        // Both calls must return the same object, so the table exists once and references into it
        // can be shared.
        QCOMPARE(&s, &globalStates());
        QCOMPARE(s.globalIndianStates.size(), 36);
        QList<int> territories;
        for (int i = 0; i < s.globalIndianStates.size(); ++i)
            if (s.globalIndianStates[i].is_union_territory)
                territories << i;
        QCOMPARE(territories, QList<int>({0, 5, 7, 8, 13, 17, 18, 26}));
        QCOMPARE(s.globalIndianStates[16].name, QStringLiteral("Kerala"));
        QCOMPARE(s.globalIndianStates[7].name, QStringLiteral("Dadra and Nagar Haveli and Daman and Diu"));
        // A union territory takes UTGST where a state takes SGST; the name alone decides it.
        for (const char* ut : {"Delhi", "Ladakh", "Puducherry", "Jammu and Kashmir", "Chandigarh"})
            QCOMPARE(s.stateGstOf(QString::fromLatin1(ut)), QStringLiteral("UTGST"));
        for (const char* state : {"Kerala", "Punjab", "Karnataka"})
            QCOMPARE(s.stateGstOf(QString::fromLatin1(state)), QStringLiteral("SGST"));
        QCOMPARE(s.globalGstSchemes.size(), 2);
        QCOMPARE(s.globalGstSchemes[0].scheme, QStringLiteral("Regular"));
        QCOMPARE(s.globalGstSchemes[1].scheme, QStringLiteral("Composition"));
        QStringList codes;
        for (const EwayBillSupplyType& t : s.globalEwayBillTransactionTypes) {
            QCOMPARE(t.code.size(), 4);
            QCOMPARE(t.code, t.code.toUpper());
            codes << t.code;
        }
        QCOMPARE(codes, QStringList({"OSUP", "OEXP", "OJOB", "OSCD", "ORNK", "OFOU", "OEOF", "OLNS", "OOTH", "ISUP",
                                     "IIMP", "ISCD", "IJWR", "ISLR", "IEOF", "IOTH", "IFOU"}));
        QCOMPARE(s.globalEwayBillTransactionTypes[0].description, QStringLiteral("Outward Supply"));
        QCOMPARE(s.globalEwayBillTransactionTypes[12].description, QStringLiteral("Inward Job Work Returns"));
    }

    // The business rate is the sum of its cess rates rounded to two decimals: 2.5 + 1.25 gives
    // 3.75, 1.0 + 0.004 drops to 1.0, and 0.005 goes up to 0.01. No cess at all gives 0.
    void cessRate_data()
    {
        QTest::addColumn<QList<double>>("rates");
        QTest::addColumn<double>("business");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2.50 + 1.25") << QList<double>{2.5, 1.25} << 3.75 << "3.75";
        QTest::newRow("1.00 + 0.004") << QList<double>{1.0, 0.004} << 1.0 << "1.00";
        QTest::newRow("empty") << QList<double>{} << 0.0 << "0.00";
        QTest::newRow("0.005 rounds up") << QList<double>{0.005} << 0.01 << "0.01";
        QTest::newRow("big") << QList<double>{1234.5} << 1234.5 << "1234.50";
    }
    void cessRate()
    {
        QFETCH(QList<double>, rates);
        QFETCH(double, business);
        QFETCH(QString, shown);
        QList<CessListModel> list;
        for (double r : rates)
            list.append({QString(), QString(), QString(), QStringLiteral("C"), r});
        QCOMPARE(CessListModel::businessRate(list), business);
        QCOMPARE(CessRules::format(CessListModel::businessRate(list)), shown);
    }

    // shortest() keeps at least one decimal (5 becomes "5.0") but adds no zeros beyond that.
    // badgeOf() takes the first letter in upper case and falls back to "?" for an empty name.
    void cessTexts()
    {
        QCOMPARE(CessRules::shortest(5), QStringLiteral("5.0"));
        QCOMPARE(CessRules::shortest(12.5), QStringLiteral("12.5"));
        QCOMPARE(CessRules::shortest(2.25), QStringLiteral("2.25"));
        QCOMPARE(CessRules::badgeOf(QStringLiteral("krishi")), QStringLiteral("K"));
        QCOMPARE(CessRules::badgeOf(QString()), QStringLiteral("?"));
        QCOMPARE(CessRules::rateOf(QStringLiteral("2.5")), 2.5);
        QCOMPARE(CessRules::rateOf(QStringLiteral("2.")), 2.0);
        // hasMatch() would also accept a match in the middle of the text, so the pattern has to be
        // anchored to refuse "012" or "123456". It allows up to five whole digits without a
        // leading zero and up to two decimals. An empty text and "3." pass as well, and rateOf()
        // reads "2." as 2.0.
        const QRegularExpression pattern(CessRules::ratePattern());
        for (const char* ok : {"", "0", "2.5", "12.75", "99999", "0.01", "3."})
            QVERIFY2(pattern.match(QString::fromLatin1(ok)).hasMatch(), ok);
        for (const char* bad : {"012", "1.234", "-1", "a", "123456", ".5"})
            QVERIFY2(!pattern.match(QString::fromLatin1(bad)).hasMatch(), bad);
        appData().reset();
        appData().globalAuth = "a";
        appData().globalClientId = "c";
        appData().globalBusinessId = "b";
        // The name goes out in upper case and the rate as a JSON number, though both come in as
        // typed text.
        QCOMPARE(QString::fromStdString(json::dump(CessRules::putBody("00ab", "krishi cess", "2.5"))),
                 QStringLiteral("{\"auth\":\"a\",\"client_id\":\"c\",\"business_id\":\"b\",\"cess_id\":\"00ab\","
                                "\"cess_name\":\"KRISHI CESS\",\"cess_rate\":2.5}"));
    }

    void countries()
    {
        const QList<Country>& all = allCountries();
        QVERIFY(all.size() > 190);
        QCOMPARE(all.first().isoCode, QStringLiteral("IN"));
        QCOMPARE(all.first().phoneCode, QStringLiteral("91"));
        QCOMPARE(all.first().flag(), QString::fromUtf8("🇮🇳"));
        QSet<QString> iso;
        for (const Country& c : all) {
            QCOMPARE(c.isoCode.size(), 2);
            QVERIFY(!c.phoneCode.isEmpty() && !c.phoneCode.contains('+'));
            iso.insert(c.isoCode);
        }
        // A set drops duplicates, so equal sizes mean that no ISO code occurs twice.
        QCOMPARE(iso.size(), all.size());
        // The search ignores case and looks at the ISO code as well as the name.
        QCOMPARE(searchCountries("saudi").value(0).phoneCode, QStringLiteral("966"));
        QCOMPARE(searchCountries("AE").value(0).name, QStringLiteral("United Arab Emirates"));
        QVERIFY(searchCountries("zzzz").isEmpty());
    }

    // The next number adds one, keeps the fiscal year and writes ON in the middle whatever stood
    // there. B2B or B2C follows the flag, not the previous number. Five digits are the least
    // width, not a limit: after 99999 comes 100000.
    void offlineNumbers_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<bool>("b2b");
        QTest::addColumn<QString>("next");
        QTest::newRow("B2C") << "00041/ON/B2C/2024-25" << false << "00042/ON/B2C/2024-25";
        QTest::newRow("B2B") << "00041/INV/B2C/2024-25" << true << "00042/ON/B2B/2024-25";
        QTest::newRow("first") << "00000/INV/B2C/2025-26" << false << "00001/ON/B2C/2025-26";
        QTest::newRow("past five digits") << "99999/ON/B2C/2024-25" << false << "100000/ON/B2C/2024-25";
    }
    void offlineNumbers()
    {
        QFETCH(QString, previous);
        QFETCH(bool, b2b);
        QFETCH(QString, next);
        QCOMPARE(OfflineSync::nextInvoiceNo(previous, b2b), next);
    }

    // Lines of one sale share one number and the next sale takes the following one: after 00010,
    // S1 gets 00011 for both lines and S2 gets 00012. S2 becomes B2B because its customer 77 is in
    // the passed list with a tax registration number; customer 1001 is not in the list, so S1
    // stays B2C.
    void renumberKeepsOneNumberPerSale()
    {
        QList<OfflineSalesModel> lines(3);
        lines[0].salesId = "S1"; lines[0].customerId = "1001";
        lines[1].salesId = "S1"; lines[1].customerId = "1001";
        lines[2].salesId = "S2"; lines[2].customerId = "77";
        CustomerListModel taxed;
        taxed.customerId = "77";
        taxed.taxRegistrationNumber = "29ABCDE1234F1Z5";
        OfflineSync::renumber(lines, "00010/INV/B2C/2024-25", {taxed});
        QCOMPARE(lines[0].invoiceNo, QStringLiteral("00011/ON/B2C/2024-25"));
        QCOMPARE(lines[1].invoiceNo, QStringLiteral("00011/ON/B2C/2024-25"));
        QCOMPARE(lines[2].invoiceNo, QStringLiteral("00012/ON/B2B/2024-25"));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestBusinessRules)
#include "test_business_rules.moc"
