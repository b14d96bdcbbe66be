/*
 * Checks the dashboard's sales figures and the e-way bill SMS, first as plain calculations on
 * hand-made values, then through real screens that talk to a local service. Sales are posted into
 * the service's database, a screen fetches them, and the tests compare what it shows with the
 * requests and messages the service recorded. One service and one fixed clock last for the whole
 * run, while faults, request log, sales and sent messages are cleared before each test. Screens
 * load asynchronously, so the tests wait for a request or for the end of loading before they read
 * results.
 */
#include "business_screen/core/global_states.h"
#include "business_screen/sample_shop.h"
#include "sales_report/core/dashboard_figures.h"
#include "eway_bill/core/eway_bill_sms.h"
#include "shell/lists/date_range_filter.h"
#include "eway_bill/generate_sms_eway_bill.h"
#include "sales_report/sales_dashboard.h"
#include "sales_report/sales_list.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"
#include "support/sale_bills.h"
#include "support/account_lists.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/wait_for.h"
#include "support/window_texts.h"

#include "service/lib/record_store.h"
#include "service/lib/sales_book.h"
#include "service/lib/routes/routes.h"
#include "service/lib/state_db.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace nv;
using nv::service::Fault;

namespace {

// Seeded sales carry this id, and init() deletes records by it, so a sale stored under another id
// would survive into the next test.
const std::string kBusiness = "b-dashboard";
// Expected ranges, labels and tiles follow from this moment: the 15th leaves room for an earlier
// sale in the same month, and the afternoon time shows that requests run to the end of the day,
// not to the present time.
const QDateTime kNow(QDate(2026, 3, 15), QTime(14, 5, 9));
const QString kSmsNumber = QStringLiteral("7738299899");

// Builds a sale in memory only, for the calculations that need no service. Both taxes default to
// zero, so a test names them only when it looks at the tax line.
SalesListModel sale(const QString& date, double bill, double cost, double profit, double vat = 0, double gst = 0)
{
    SalesListModel s;
    s.salesDate = date;
    s.billAmt = bill;
    s.totalCost = cost;
    s.totalProfit = profit;
    s.totalVat = vat;
    s.totalGst = gst;
    return s;
}

// A stored sale of one line, as the counter posts it.
json::Json storedSale(const std::string& salesId, const std::string& date, double price)
{
    // One line of quantity 1 makes the bill equal the unit price. Cost is 80 percent of it, so a
    // price of 100 stands for a cost of 80.
    json::Json l = json::Json::object();
    l["sales_id"] = salesId;
    l["client_id"] = "owner";
    l["user_id"] = "owner";
    l["user_display_name"] = "Demo Owner";
    l["business_id"] = kBusiness;
    l["invoice_no"] = salesId;
    l["customer_id"] = "1001";
    l["bill_amount"] = price;
    l["product_id"] = "p1";
    l["item_qty"] = 1.0;
    l["unit_cost"] = price * 0.8;
    l["unit_price"] = price;
    l["sales_date"] = date;
    // The flag is the text "false", not a JSON boolean.
    l["tax_inclusive"] = "false";
    return l;
}

// Turns chart points into text such as "2026/03/15=100", so that a failed comparison shows
// readable dates instead of milliseconds. The milliseconds are read as local time, and the C
// locale keeps the digits Latin whatever the machine's language.
QStringList points(const QList<QPointF>& line)
{
    QStringList out;
    for (const QPointF& p : line)
        out << QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(qint64(p.x())), QStringLiteral("yyyy/MM/dd"))
                + QLatin1Char('=') + QString::number(p.y());
    return out;
}

}  // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot ending in _data
// supplies the rows for the slot of the same name, and init() and cleanup() run around each row,
// not just around each test.
class TestDashboardAndEway : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    // Opened anew by init() for each test, unlike the service, which is started once.
    test::FreshStore m_store;

    // Dereferences m_service, which is filled in initTestCase(), so neither this nor the helpers
    // built on it may be used earlier.
    service::Service& svc() { return m_service->service(); }
    std::string account() { return svc().config().demoMobile; }
    // Returns the request bodies for one route in log order, which lets a test match them with the
    // clicks that caused them.
    std::vector<std::string> bodies(const std::string& route)
    {
        std::vector<std::string> out;
        for (const auto& e : svc().log().entries())
            if (e.route == route)
                out.push_back(e.body);
        return out;
    }
    // Numbers the sales S1, S2 and so on from 1 at each call, so a second call within one test
    // would use the same ids again. Sales must be seeded before the screen is created, because its
    // first load starts without any click.
    void seedSales(const std::vector<std::pair<std::string, double>>& sales)
    {
        json::Json lines = json::Json::array();
        int n = 0;
        for (const auto& [date, price] : sales)
            lines.push_back(storedSale("S" + std::to_string(++n), date, price));
        service::SalesBook(svc().db()).post(account(), kBusiness, test::billed(lines));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The number is read once, with the other fixed tables.
        ProgramSettings::instance().setValue(QStringLiteral("eway_bill/sms_number"), kSmsNumber);
        // Fails if the fixed tables were read before the setting above was written. A failure here
        // makes Qt Test skip the remaining tests, which would otherwise compare against a wrong
        // number.
        QCOMPARE(globalStates().globalEwayBillSmsNumber, kSmsNumber);
        m_service = test::startLocalService();
        service::putBusiness(svc().db(), test::sampleShop(account(), kBusiness, "Dashboard Shop"));
        // Two clocks need fixing: the dashboard's own, and the one from which the sales list takes
        // its period of today. With only one fixed, backFromATile() would depend on the real date.
        Dashboard::setClock([] { return kNow; });
        DateRangeFilter::setToday([] { return kNow.date(); });
    }
    void init()
    {
        // A failed check in init() skips the test body, so no test runs on a store that did not
        // open.
        QVERIFY(m_store.open());
        test::startOwnerSession(svc().config().accessString, account(), kBusiness);
        AppData& d = appData();
        d.globalTaxSystem = QStringLiteral("GST");
        // The gateway settings are built from the local service's own address, so SMS requests
        // arrive in its log as nv-sms-gateway, where the tests count them.
        const auto config = service::authConfiguration(svc().config(), m_service->baseUrl().toStdString());
        d.globalSmsGatewayApiLink = QString::fromStdString(config["sms_gateway_api_link"].get<std::string>());
        d.globalSmsGatewayUserId = QString::fromStdString(config["sms_gateway_userid"].get<std::string>());
        d.globalSmsGatewaySenderId = QString::fromStdString(config["sms_gateway_senderid"].get<std::string>());
        // Faults set by one test or row, such as the gateway's 500 answer, would otherwise also
        // hit the next one.
        svc().clearFaults();
        // Tests compare absolute request counts, so the log has to start empty.
        svc().log().clear();
        // Sizes and sums are compared exactly, so sales left by an earlier test would falsify
        // them; the same holds for the sent messages below.
        svc().db().execute("DELETE FROM records WHERE business_id = ?", {kBusiness});
        svc().db().execute("DELETE FROM sms_sent");
    }
    // Runs after failed tests too, and a false result from settle() fails the test that has just
    // run.
    void cleanup() { QVERIFY(m_service->settle()); }

    // Today's sale counts in all six tiles; one of the 1st only in the month's three; the
    // tests are on the date text.
    void tiles()
    {
        // The February sale and the undated one must count nowhere. Their amounts of 30 and 7
        // would show up in the sums if they did.
        const QList<SalesListModel> sales{
            sale("2026/03/15 09:00:00 AM", 100, 80, 20),
            sale("2026/03/01 10:00:00 AM", 50, 45, 5),
            sale("2026/02/28 11:00:00 PM", 30, 20, 10),
            sale("", 7, 0, 7)};
        // For the month this gives 100 + 50 = 150 in sales and 20 + 5 = 25 in profit, from two
        // invoices.
        const DashboardTiles t = DashboardTiles::of(sales, kNow.date());
        QCOMPARE(t.invoicesToday, 1);
        QCOMPARE(t.salesToday, 100.0);
        QCOMPARE(t.profitToday, 20.0);
        QCOMPARE(t.invoicesMonth, 2);
        QCOMPARE(t.salesMonth, 150.0);
        QCOMPARE(t.profitMonth, 25.0);
        // Two decimals are written even where one would do, and thousands are not grouped.
        QCOMPARE(DashboardRules::money(1234567.5), QStringLiteral("1234567.50"));
    }

    // Points summed per step of the axis: a day, a month, a year; the tax line by tax system.
    void seriesPerStep_data()
    {
        QTest::addColumn<int>("term");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QStringList>("sales");
        QTest::addColumn<QStringList>("taxLine");
        // The two sales of 15 March join into one point, 60 + 40 = 100, with GST 5 + 4 = 9. A day
        // with sales but no GST still gets a tax point of 0, while days without sales get no
        // point. The December sale stays although it is older than the weekly range, so the series
        // does not filter by date.
        QTest::newRow("weekly GST") << int(DashboardTerm::Weekly) << "GST"
                                    << QStringList{"2025/12/31=5", "2026/03/01=30", "2026/03/15=100"}
                                    << QStringList{"2025/12/31=0", "2026/03/01=3", "2026/03/15=9"};
        // Each point sits on the first of its month. March sums to 60 + 30 + 40 = 130 with VAT 2 +
        // 3 + 0 = 5, and the empty months between December and March are left out.
        QTest::newRow("monthly VAT") << int(DashboardTerm::Monthly) << "VAT"
                                     << QStringList{"2025/12/01=5", "2026/03/01=130"}
                                     << QStringList{"2025/12/01=1", "2026/03/01=5"};
        // Without a tax system the tax line has no points at all, rather than points of zero.
        QTest::newRow("yearly no tax") << int(DashboardTerm::Yearly) << ""
                                       << QStringList{"2025/01/01=5", "2026/01/01=130"} << QStringList{};
    }
    void seriesPerStep()
    {
        QFETCH(int, term);
        QFETCH(QString, tax);
        QFETCH(QStringList, sales);
        QFETCH(QStringList, taxLine);
        // out of date order on purpose: the points come in time order
        const QList<SalesListModel> list{
            sale("2026/03/15 09:00:00 AM", 60, 50, 10, 2, 5),
            sale("2026/03/01 12:30:00 PM", 30, 25, 5, 3, 3),
            sale("2025/12/31 11:59:59 PM", 5, 4, 1, 1, 0),
            sale("2026/03/15 12:00:00 AM", 40, 30, 10, 0, 4)};
        const DashboardSeries s = DashboardSeries::of(list, DashboardTerm(term), tax);
        QVERIFY(s.readable);
        QCOMPARE(points(s.sales), sales);
        QCOMPARE(points(s.tax), taxLine);
        // Cost needs a point for each sales point, so that both lines cover the same steps.
        QCOMPARE(s.cost.size(), s.sales.size());
        QCOMPARE(s.taxLabel, tax);
        // The second date has dashes and lacks seconds and AM/PM. One such date makes the whole
        // series unreadable, and even the readable first sale yields no point.
        const DashboardSeries broken =
            DashboardSeries::of({list.first(), sale("2026-03-15 09:00", 1, 1, 0)}, DashboardTerm(term), tax);
        QVERIFY(!broken.readable);
        QVERIFY(broken.sales.isEmpty());
    }

    // The date axis's labels: one form of digits (Latin, as the tiles) under both languages.
    void axisLabels_data()
    {
        QTest::addColumn<int>("term");
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QStringList>("labels");
        // Weekly labels stand seven days apart from 12 February. The next would be 19 March, after
        // the fixed now, so the row ends at 12 March.
        QTest::newRow("weekly en") << int(DashboardTerm::Weekly) << false
                                   << QStringList{"12 Feb", "19 Feb", "26 Feb", "05 Mar", "12 Mar"};
        QTest::newRow("weekly ar") << int(DashboardTerm::Weekly) << true
                                   << QStringList{"12 فبراير", "19 فبراير", "26 فبراير", "05 مارس", "12 مارس"};
        // The monthly axis is labelled once a year, each November. November 2026 lies after the
        // fixed now, so 25 is the last.
        QTest::newRow("monthly ar")
            << int(DashboardTerm::Monthly) << true
            << QStringList{"نوفمبر 20", "نوفمبر 21", "نوفمبر 22", "نوفمبر 23", "نوفمبر 24", "نوفمبر 25"};
        QTest::newRow("yearly ar") << int(DashboardTerm::Yearly) << true
                                   << QStringList{"2020", "2021", "2022", "2023", "2024", "2025", "2026"};
    }
    void axisLabels()
    {
        QFETCH(int, term);
        QFETCH(bool, arabic);
        QFETCH(QStringList, labels);
        // Saudi Arabic normally writes Arabic-Indic digits, so the Latin digits in the expected
        // rows show that only the month names come from this locale.
        const QLocale names = arabic ? QLocale(QLocale::Arabic, QLocale::SaudiArabia) : QLocale(QLocale::English);
        const auto t = DashboardTerm(term);
        QStringList got;
        QDateTime previous;
        for (const auto& [at, label] :
             DashboardRules::axisLabels(t, DashboardRules::chartStart(t, kNow), kNow, names)) {
            // Labels must rise strictly and never pass the present. The first comparison is
            // against a default QDateTime, which is invalid and compares as earlier than these
            // dates.
            QVERIFY(at > previous && at <= kNow);
            previous = at;
            got << label;
        }
        QCOMPARE(got, labels);
    }

    // Goes from the opening term to yearly and back to weekly. Each click sends a new request,
    // even for a range that was loaded before, so three requests are expected at the end.
    void termsAndTheirRequests()
    {
        seedSales({{"2026/03/15 09:00:00 AM", 100}, {"2026/03/01 10:00:00 AM", 50}, {"2021/05/04 10:00:00 AM", 1000}});
        test::ScreenFixture<Dashboard> f(new Dashboard);
        QTRY_VERIFY(!f.screen->isLoading());
        // The 2021 sale falls outside the opening range, which begins on 12 February 2026.
        QCOMPARE(f.screen->sales().size(), 2);
        QCOMPARE(f.screen->tileValue(0)->text(), QStringLiteral("100.00"));
        QCOMPARE(f.screen->tileValue(3)->text(), QStringLiteral("2"));
        QCOMPARE(f.screen->tileValue(4)->text(), QStringLiteral("150.00"));
        QVERIFY(f.screen->chartShown());
        f.screen->termButton(DashboardTerm::Yearly)->click();
        // The request is awaited first, because an idle loading flag alone would not show that the
        // click had led to a new load.
        QTRY_COMPARE(svc().log().count("nv-get-sales"), size_t(2));
        QTRY_VERIFY(!f.screen->isLoading());
        QCOMPARE(f.screen->sales().size(), 3);
        // Three sales give two points, since both sales of 2026 fall into one yearly step.
        QCOMPARE(f.screen->series().sales.size(), 2);  // 2021 and 2026
        f.screen->termButton(DashboardTerm::Weekly)->click();
        QTRY_COMPARE(svc().log().count("nv-get-sales"), size_t(3));
        QTRY_VERIFY(!f.screen->isLoading());
        QStringList starts;
        for (const std::string& body : bodies("nv-get-sales")) {
            const json::Json b = json::Json::parse(body);
            starts << QString::fromStdString(
                b["start_date"].get<std::string>() + " " + b["end_date"].get<std::string>());
            QCOMPARE(b["invoice_id"].get<std::string>(), std::string());
        }
        // The first and third ranges are equal, so the screen opens on the weekly range. Each
        // range covers whole days, ending at 23:59:59 on the 15th although the clock says
        // 14:05:09. The extra parentheses keep the preprocessor from splitting the braced list at
        // its commas.
        QCOMPARE(
            starts,
            (QStringList{
                "2026/02/12 00:00:00 2026/03/15 23:59:59",
                "2020/11/01 00:00:00 2026/03/15 23:59:59",
                "2026/02/12 00:00:00 2026/03/15 23:59:59"}));
        f.leave(test::Leave::Pop);
        QTRY_VERIFY(!f.screen);
        // The period's sales are shared application data, and they must be empty once the
        // dashboard is gone.
        QVERIFY(appData().globalPeriodSales.isEmpty());
    }

    // An answer for an earlier term never replaces a later one's.
    void staleAnswerIsDropped()
    {
        seedSales({{"2026/03/15 09:00:00 AM", 100}, {"2021/05/04 10:00:00 AM", 1000}});
        test::ScreenFixture<Dashboard> f(new Dashboard);
        QTRY_VERIFY(!f.screen->isLoading());
        Fault slow = Fault::delayed(std::chrono::milliseconds(400));
        // Only the next request is delayed, which is the yearly one. The weekly request sent right
        // after it is answered at once and overtakes it.
        slow.times = 1;
        svc().faults().set("nv-get-sales", slow);
        f.screen->termButton(DashboardTerm::Yearly)->click();
        f.screen->termButton(DashboardTerm::Weekly)->click();
        // Three requests: the opening load, the slow yearly one and the weekly one.
        QTRY_COMPARE(svc().log().count("nv-get-sales"), size_t(3));
        QTRY_VERIFY(!f.screen->isLoading());
        QCOMPARE(f.screen->term(), DashboardTerm::Weekly);
        // The weekly range holds only the sale of 15 March; the yearly answer would have brought
        // two.
        QCOMPARE(f.screen->sales().size(), 1);
    }

    // Back from the sales list opened from a tile, the dashboard shows its own figures.
    void backFromATile()
    {
        seedSales({{"2026/03/15 09:00:00 AM", 100}, {"2026/03/10 10:00:00 AM", 50}});
        test::ScreenFixture<Dashboard> f(new Dashboard);
        QTRY_VERIFY(!f.screen->isLoading());
        QCOMPARE(f.screen->sales().size(), 2);
        f.screen->openSalesList();
        // The push has to be finished before currentPage() is read for the list.
        f.nav->finishTransition();
        auto* list = qobject_cast<SalesList*>(f.nav->currentPage());
        QVERIFY(list);
        QTRY_VERIFY(!list->isLoading() && !list->isInitialLoad());
        QCOMPARE(appData().globalPeriodSales.size(), 1);  // the list's own period: today
        f.nav->pop();
        f.nav->finishTransition();
        // The list has left its single sale in the shared data, yet the dashboard must still have
        // its own two, and a month's total of 100 + 50.
        QCOMPARE(f.screen->sales().size(), 2);
        QCOMPARE(f.screen->tileValue(4)->text(), QStringLiteral("150.00"));
        QVERIFY(f.screen->chartShown());
        QCOMPARE(svc().log().count("nv-get-sales"), size_t(2));  // nothing reloaded
    }

    // With nothing seeded, the tiles show zeros in their usual form, amounts with two decimals and
    // the count without, and the chart stays hidden.
    void waitingWithoutSales()
    {
        test::ScreenFixture<Dashboard> f(new Dashboard);
        QTRY_VERIFY(!f.screen->isLoading());
        QVERIFY(!f.screen->chartShown());
        for (int i : {0, 1, 4, 5})
            QCOMPARE(f.screen->tileValue(i)->text(), QStringLiteral("0.00"));
        QCOMPARE(f.screen->tileValue(2)->text(), QStringLiteral("0"));
    }

    void smsText_data()
    {
        QTest::addColumn<QString>("gstin");
        QTest::addColumn<QString>("vehicle");
        QTest::addColumn<QString>("text");
        // Only the exact word Unregistered becomes URP; the next two rows show that another case
        // or a leading blank prevents it.
        QTest::newRow("unregistered") << "Unregistered"
                                      << "KA01AB1234"
                                      << "EWBC OSUP URP 560001 00012/INV 07/05/2024 12500.50 0902 120 KA01AB1234";
        QTest::newRow("small letters stay")
            << "unregistered"
            << "KA01AB1234"
            << "EWBC OSUP unregistered 560001 00012/INV 07/05/2024 12500.50 0902 120 KA01AB1234";
        // The word is compared before blanks are tidied: the leading blank stops the match, and is
        // then dropped from the message.
        QTest::newRow("a blank before stays")
            << " Unregistered"
            << "KA01AB1234"
            << "EWBC OSUP Unregistered 560001 00012/INV 07/05/2024 12500.50 0902 120 KA01AB1234";
        // Any run of blanks or tabs inside a value shrinks to one blank, so the two blanks and the
        // tab in the vehicle number each become a single one.
        QTest::newRow("inner blanks single")
            << "29ABCDE1234F1Z5"
            << "KA 01  AB\t1234"
            << "EWBC OSUP 29ABCDE1234F1Z5 560001 00012/INV 07/05/2024 12500.50 0902 120 KA 01 AB 1234";
    }
    void smsText()
    {
        QFETCH(QString, gstin);
        QFETCH(QString, vehicle);
        QFETCH(QString, text);
        CustomerListModel c;
        c.customerId = QStringLiteral("c-1");
        c.shippingPinCode = QStringLiteral("560001");
        const EwayBillEntries entries{
            {"customer_id", QStringLiteral("c-1")},
            {"invoice_no", QStringLiteral("00012/INV")},
            {"date", QStringLiteral("2024/05/07 03:15:00 PM")},
            {"bill_amt", 12500.5},
            {"hsn_code", QStringLiteral("0902")}};
        // The customer is found by id and supplies the pin code. It has no GSTIN set here, so the
        // form falls back to Unregistered.
        EwayBillForm f = EwayBillForm::prefilled(entries, {c});
        QCOMPARE(f.texts[EwayBillForm::Gstin], QStringLiteral("Unregistered"));
        QCOMPARE(f.texts[EwayBillForm::InvoiceValue], QStringLiteral("12500.50"));
        // The stored year-first date turns into day/month/year and loses its time.
        QCOMPARE(f.texts[EwayBillForm::InvoiceDate], QStringLiteral("07/05/2024"));
        QCOMPARE(f.transactionType, QStringLiteral("OSUP"));
        // These texts replace the prefilled ones as typing would. The pin code is left as it came
        // from the customer, and the form must then pass its checks in every row.
        f.texts[EwayBillForm::Gstin] = gstin;
        f.texts[EwayBillForm::Distance] = QStringLiteral("120");
        f.texts[EwayBillForm::VehicleNo] = vehicle;
        QVERIFY(f.failing().isEmpty());
        QCOMPARE(f.smsText(), text);
    }

    void formChecks()
    {
        // The customer id matches nobody and the date is not in the stored year-first form.
        // Prefilling must cope with both and leave the affected fields for the user.
        EwayBillForm f = EwayBillForm::prefilled(
            {{"customer_id", QStringLiteral("gone")}, {"date", QStringLiteral("15/03/2026")}}, {});
        QCOMPARE(f.texts[EwayBillForm::Gstin], QStringLiteral("Unregistered"));
        QCOMPARE(f.texts[EwayBillForm::PinCode], QString());
        QCOMPARE(f.texts[EwayBillForm::InvoiceDate], QString());  // unreadable: left empty
        f.texts[EwayBillForm::VehicleNo] = QStringLiteral("   ");
        const QList<EwayBillForm::Field> failing = f.failing();
        QVERIFY(failing.contains(EwayBillForm::VehicleNo));  // blanks only fail
        QVERIFY(failing.contains(EwayBillForm::InvoiceDate));
        QVERIFY(!failing.contains(EwayBillForm::Gstin));
        QCOMPARE(globalStates().globalEwayBillTransactionTypes.size(), 17);
        // A valid number is ten digits. Nine, eleven and none at all fail, and so does the fourth
        // entry, which is ten characters long but has a blank among them.
        for (const auto& [number, valid] : std::vector<std::pair<QString, bool>>{
                 {kSmsNumber, true},
                 {QStringLiteral("773829989"), false},
                 {QStringLiteral("77382998990"), false},
                 {QStringLiteral("77382 9989"), false},
                 {QString(), false}})
            QCOMPARE(EwayBillSms::validNumber(number), valid);
    }

    // The text reaches the SMS stand-in for the government number; the screen closes 2 s
    // (scaled) after the hand-over, or keeps its form with a notice when it failed.
    void sendingTheSms_data()
    {
        QTest::addColumn<int>("gatewayStatus");  // 0: the stand-in's own answer
        QTest::newRow("sent") << 0;
        QTest::newRow("gateway fails") << 500;
    }
    void sendingTheSms()
    {
        QFETCH(int, gatewayStatus);
        // Set before the screen exists, so that the one submission made below meets the fault.
        if (gatewayStatus)
            svc().faults().set("nv-sms-gateway", Fault::answering(gatewayStatus));
        const EwayBillEntries entries{
            {"customer_id", QStringLiteral("1001")},
            {"invoice_no", QStringLiteral("00012/INV")},
            {"date", QStringLiteral("2024/05/07 03:15:00 PM")},
            {"bill_amt", 62500.5},
            {"hsn_code", QStringLiteral("0902")}};
        test::ScreenFixture<GenerateSmsEwayBill> f(new GenerateSmsEwayBill(entries));
        f.screen->typeBox()->setCurrentIndex(1);                                   // Outward Export
        // Distance is still empty, so this attempt must stop at the form: a message appears at
        // that field, none at the GSTIN, and no request goes out.
        QTest::keyClick(f.screen->field(EwayBillForm::Distance), Qt::Key_Return);  // Enter presses the button
        QTest::qWait(20);
        QVERIFY(f.screen->message(EwayBillForm::Distance)->isVisible());
        QVERIFY(!f.screen->message(EwayBillForm::Gstin)->isVisible());
        QCOMPARE(svc().log().count("nv-sms-gateway"), size_t(0));
        f.screen->field(EwayBillForm::PinCode)->setText(QStringLiteral("560001"));
        f.screen->field(EwayBillForm::Distance)->setText(QStringLiteral("85"));
        f.screen->field(EwayBillForm::VehicleNo)->setText(QStringLiteral("KA 01 AB 1234"));
        // Created before the click so that it is already listening when the notice appears.
        test::NoticeLog shown;
        f.screen->submitButton()->click();
        // Loading has to begin within the click itself, before any answer can arrive.
        QVERIFY(f.screen->isLoading());
        QTRY_COMPARE(svc().log().count("nv-sms-gateway"), size_t(1));
        if (gatewayStatus) {
            QTRY_VERIFY(!f.screen->isLoading());
            QTRY_VERIFY(shown.contains(QStringLiteral("The e-way bill SMS could not be sent.")));
            // What was typed and the chosen type must survive the failure, so that the user can
            // try again without filling in the form anew.
            QCOMPARE(f.screen->field(EwayBillForm::VehicleNo)->text(), QStringLiteral("KA 01 AB 1234"));
            QCOMPARE(f.screen->typeBox()->currentData().toString(), QStringLiteral("OEXP"));
            // Gives a wrongly scheduled closing some time to happen before the screen is checked
            // once more.
            QTest::qWait(100);
            QVERIFY(f.screen);
            return;
        }
        // Read from the service's database, so this checks what was received rather than what the
        // screen meant to send.
        const std::vector<service::SmsQuery> sent = service::sentSms(svc().db());
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(QString::fromStdString(service::smsValue(sent.front(), "to")), kSmsNumber);
        QCOMPARE(
            QString::fromStdString(service::smsValue(sent.front(), "msg")),
            QStringLiteral("EWBC OEXP URP 560001 00012/INV 07/05/2024 62500.50 0902 85 KA 01 AB 1234"));
        QVERIFY(f.screen);  // still open until the 2 s have gone
        QTRY_VERIFY(!f.screen);
    }

    // Leaving while the SMS is handed over does not stop it.
    void leavingWhileSending()
    {
        // The delay holds back the gateway's answer, so the page is left while sending is still
        // under way.
        Fault slow = Fault::delayed(std::chrono::milliseconds(150));
        svc().faults().set("nv-sms-gateway", slow);
        const EwayBillEntries entries{
            {"customer_id", QStringLiteral("1001")},
            {"invoice_no", QStringLiteral("7")},
            {"date", QStringLiteral("2024/05/07 03:15:00 PM")},
            {"bill_amt", 10.0},
            {"hsn_code", QStringLiteral("0902")}};
        test::ScreenFixture<GenerateSmsEwayBill> f(new GenerateSmsEwayBill(entries));
        f.screen->field(EwayBillForm::PinCode)->setText(QStringLiteral("560001"));
        f.screen->field(EwayBillForm::Distance)->setText(QStringLiteral("5"));
        f.screen->field(EwayBillForm::VehicleNo)->setText(QStringLiteral("KA01"));
        f.screen->submitButton()->click();
        // The screen must agree to being left even though it is still sending.
        QVERIFY(f.screen->onBackPressed());
        f.leave(test::Leave::Pop);
        // Checked after the page was popped: the message has to arrive exactly once without the
        // screen's help.
        QTRY_COMPARE(service::sentSms(svc().db()).size(), size_t(1));
    }
};

// Supplies main() with the Qt application that the widgets need. Because the Q_OBJECT class is
// defined in a .cpp file, its generated moc code has to be included after the class.
QTEST_MAIN(TestDashboardAndEway)
#include "test_dashboard_and_eway.moc"
