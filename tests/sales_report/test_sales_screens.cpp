/*
 * Drives the sales list, the invoice details and the returned-sales screens against a service
 * living in the test's own process, and checks both what the screens show and what requests they
 * sent. A test writes records with seed() or bookReturn(), builds its screen in a ScreenFixture,
 * and then waits with the QTRY macros, because the loads finish through the event loop. Loaded
 * data lands in the global appData(), which the tests read as the result. The service is started
 * once and shared, so init() must empty its records, injected answers and request log before each
 * test; the request counts rely on that.
 */
#include "business_screen/sample_shop.h"
#include "printing/core/global_printers.h"
#include "returned_sales/return_sales_invoice.h"
#include "returned_sales/sales_returned_list.h"
#include "printing/core/global_thermal_print_service.h"
#include "printing/core/receipt_layout.h"
#include "shell/lists/date_range_filter.h"
#include "sales_report/return_dialogs.h"
#include "sales_report/sales_invoice_details.h"
#include "sales_report/sales_list.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/language.h"
#include "shell/utils/modal_overlay.h"
#include "platform/decimal/number_format.h"
#include "documents/document_share.h"
#include "support/sale_bills.h"
#include "support/account_lists.h"
#include "support/fresh_store.h"
#include "support/key_driver.h"
#include "support/pdf_tools.h"
#include "support/reads_in_order.h"
#include "support/window_texts.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/wait_for.h"

#include "service/lib/record_store.h"
#include "service/lib/sales_book.h"
#include "service/lib/routes/routes.h"
#include "service/lib/state_db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QScopeGuard>

using namespace nv;
using nv::service::Fault;

namespace {

// The session, the seeded records and the delete in init() all use this id. A record written under
// another id would survive into the next test.
const std::string kBusiness = "b-sales";
// Bound to literals elsewhere: the default sales_date of saleLine(), the return_date of
// bookReturn() and the expected period bounds all name this day. Moving it alone would put the
// seeded sales outside the period that the list asks for.
const QDate kToday(2026, 3, 15);

// A line as the counter posts it: numbers as numbers.
json::Json saleLine(
    const std::string& salesId, const std::string& invoiceNo, const std::string& productId, double qty, double price,
    const std::string& date = "2026/03/15 10:15:00 AM")
{
    // Builds one line, not one sale: lines that share a sales_id form one invoice, so a test that
    // wants a sale of two items calls this twice with the same id. A test that needs another
    // customer, biller or tax rate overwrites that key in the returned object before seeding.
    json::Json l = json::Json::object();
    l["sales_id"] = salesId;
    l["client_id"] = "9000000001";
    l["user_id"] = "9000000001";
    l["user_display_name"] = "Demo Owner";
    l["business_id"] = kBusiness;
    l["invoice_no"] = invoiceNo;
    l["token_number"] = 1;
    l["payment_method"] = "cash";
    l["customer_id"] = "1001";
    // These amounts are the same whatever the quantity and price, so they say nothing about the
    // line's worth. The totals the tests expect follow item_qty times unit_price, and seed()
    // passes the lines through test::billed() before they are posted.
    l["paid_amount"] = 500.0;
    l["bill_amount"] = 500.0;
    l["balance_amount"] = 0.0;
    l["product_id"] = productId;
    l["product_image"] = "";
    l["barcode"] = "";
    l["item"] = "Item " + productId;
    l["hsn_code"] = "1006";
    l["item_qty"] = qty;
    l["unit_cost"] = price * 0.8;
    l["unit_price"] = price;
    l["price_discount"] = 0.0;
    // With every rate at zero a refund is simply quantity times price, which keeps the expected
    // numbers plain: 1 piece at 100 gives 100.0. The test about rounding sets gst_rate to 18 for
    // itself.
    for (const char* key :
         {"vat_rate",
          "gst_rate",
          "igst_rate",
          "cgst_rate",
          "sgst_rate",
          "utgst_rate",
          "cess_rate",
          "addl_cess_rate",
          "loyalty_points",
          "rounding_off"})
        l[key] = 0.0;
    l["sales_date"] = date;
    // Stays GST even in the reprint rows that run under VAT. Those rows change only the tax system
    // in appData() and the line's tax_preference, and still expect the VAT layout.
    l["tax_system"] = "GST";
    l["tax_preference"] = "taxable";
    l["tax_inclusive"] = "false";
    return l;
}

// Looks at the topmost overlay only and gives null both when none is open and when its panel is of
// another type. Waiting for a non-null result therefore waits for the right kind of dialog.
// Callers ask again for each use instead of keeping the pointer, since a click may close or
// replace the panel.
template <class T>
T* topPanel(QWidget* w)
{
    ModalOverlay* o = ModalOverlay::top(w);
    return o ? qobject_cast<T*>(o->panel()) : nullptr;
}

// The receipt printer of the test: keeps every job.
class RecordingSink : public ReceiptSink {
public:
    // In the order sent, as raw printer bytes. The reprint test compares these bytes with those of
    // a second sink.
    QList<QByteArray> jobs;
    std::optional<ReceiptPrinter> selectedPrinter() const override
    {
        return ReceiptPrinter{QStringLiteral("Stand-in"), {}, {}, QStringLiteral("network")};
    }
    // Fixed, also while the reprint test runs its 80mm and 76mm rows. There the width under test
    // is set through globalBtPrinterPaperSize.
    QString paperSize() const override { return QStringLiteral("58mm"); }
    // Takes the job by value and never suspends, so the bytes are already in the list when the
    // call returns. The answer is always true: no test here covers a printer that refuses a job.
    QCoro::Task<bool> send(QByteArray job) override
    {
        jobs << job;
        co_return true;
    }
};

// The header of the cash sale "S1" of the return tests.
SalesListModel cashSaleHeader()
{
    // Customer and date repeat the defaults of saleLine(), so the header fits a sale seeded with
    // them. The customer id matters for the dialogs: a return for "1001" asks with the
    // ReturnDialog, one for a customer with an account asks with the RefundDialog.
    SalesListModel header;
    header.salesId = QStringLiteral("S1");
    header.customerId = QStringLiteral("1001");
    header.salesDate = QStringLiteral("2026/03/15 10:15:00 AM");
    return header;
}

}  // namespace

// Qt Test runs the private slots by name. initTestCase() comes once at the start, init() and
// cleanup() surround each test and each of its data rows, and a slot ending in _data supplies the
// rows for the slot of the same name without that ending.
class TestSalesScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    test::FreshStore m_store;

    // Valid only after initTestCase() has filled m_service; before that the pointer is null.
    service::Service& svc() { return m_service->service(); }
    // Session, sales, returns, customers and stock are all keyed by this account together with
    // kBusiness. That is why the signed-in screens find what the helpers wrote.
    std::string account() { return svc().config().demoMobile; }
    void seed(const json::Json& lines)
    {
        // Posts through the service's own sales book, with no screen involved. The sale is booked
        // when this returns, so a screen built afterwards finds it in its first load.
        service::SalesBook(svc().db()).post(account(), kBusiness, test::billed(lines));
    }
    // Counts stored return records, including those written by bookReturn(). A test that books
    // returns beforehand has to include them in the number it expects.
    size_t returnLines() { return svc().db().records().count(account(), kBusiness, "sales_returns"); }
    std::vector<std::string> bodies(const std::string& route)
    {
        // Keeps the order of the log, so front() is the first request to the route and back() the
        // latest. The vector is empty when the route was not called, so callers wait for the load
        // to finish before taking front() or back().
        std::vector<std::string> out;
        for (const auto& e : svc().log().entries())
            if (e.route == route)
                out.push_back(e.body);
        return out;
    }
    // Books a return of another client straight on the service.
    void bookReturn(const std::string& salesId, const std::string& productId, double qty, const std::string& id)
    {
        // Writes the record directly, so no check of the quantity against what was sold takes
        // place. The refund is 10 for each piece whatever the sale's price was: 2 pieces give 20.
        // The id becomes part of the record's key, so two returns in one test need different ids.
        json::Json r = json::Json::object();
        r["sales_id"] = salesId;
        r["customer_id"] = "1001";
        r["product_id"] = productId;
        r["rtnd_qty"] = qty;
        r["refund_amount"] = 10.0 * qty;
        r["return_date"] = "2026/03/15 11:00:00 AM";
        svc().db().records().put({account(), kBusiness, "sales_returns", id + "/0"}, r);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = test::startLocalService();
        service::putBusiness(svc().db(), test::sampleShop(account(), kBusiness, "Sales Shop"));
        // Both clocks are pinned before a screen exists. Without the pinned day the lists would
        // ask for the real current date and find none of the seeded sales.
        DateRangeFilter::setToday([] { return kToday; });
        InvoiceList::setClock([] { return QDateTime(kToday, QTime(14, 5, 9)); });
    }
    // Runs before each data row too, so a row may change the global state freely. The reprint
    // rows, for example, change tax system and country, and the next row starts from GST and 91
    // again.
    void init()
    {
        QVERIFY(m_store.open());
        test::startOwnerSession(svc().config().accessString, account(), kBusiness);
        AppData& d = appData();
        d.globalTaxSystem = QStringLiteral("GST");
        d.globalBusinessCountryCode = QStringLiteral("91");
        // The tests of returning and deleting need these two rights granted to the user.
        d.globalUserReturnSalesInvoices = true;
        d.globalUserDeleteSalesInvoice = true;
        // Answers injected by the previous test and its logged requests must go before the next
        // screen is built; otherwise the first load could meet an old answer, and a count of one
        // request would be wrong from the start.
        svc().clearFaults();
        svc().log().clear();
        // Plain SQL over all kinds of record, so customers, stock and returns of the business go
        // along with its sales.
        svc().db().execute("DELETE FROM records WHERE business_id = ?", {kBusiness});
    }
    // Runs after a failed test as well. A false result from settle() is reported as a failure of
    // the test that has just ended.
    void cleanup() { QVERIFY(m_service->settle()); }

    // Five lines make four sales, of which three belong to the day. The test covers the row
    // numbering, the totals, the exact request and the opening of a sale that has one product on
    // two lines.
    void listCountsDownAndSendsItsPeriod()
    {
        json::Json lines = json::Json::array();
        lines.push_back(saleLine("S1", "00001/INV", "p1", 1, 100));
        lines.push_back(saleLine("S2", "00002/INV", "p1", 1, 100));
        lines.push_back(saleLine("S2", "00002/INV", "p1", 2, 100));  // one product on two lines
        lines.push_back(saleLine("S3", "00003/INV", "p2", 1, 50));
        lines.push_back(saleLine("S0", "00000/INV", "p2", 1, 50, "2026/03/14 11:59:59 PM"));  // the day before
        seed(lines);
        test::ScreenFixture<SalesList> f(new SalesList(QString(), QString()));
        // The list and the loading flag are awaited separately, here and in the other list tests:
        // the list having its entries does not yet mean that the screen has finished the load.
        QTRY_COMPARE(appData().globalSalesList.size(), 3);
        QTRY_VERIFY(!f.screen->isLoading());
        // The row header counts down: with three sales the top row is 3 and the last row is 1.
        QCOMPARE(f.screen->model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("3"));
        QCOMPARE(f.screen->model()->headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("1"));
        // The middle entry is S2, whose two lines add up: 1 x 100 + 2 x 100 = 300.
        QCOMPARE(appData().globalSalesList.at(1).totalPrice, 300.0);
        const json::Json body = json::Json::parse(bodies("nv-get-sales").front());
        std::vector<std::string> keys;
        for (const auto& item : body.items())
            keys.push_back(item.key());
        // Compares names and order. The expected order is not alphabetical, so this also holds
        // that the body goes out in the order in which its keys were added.
        QCOMPARE(
            keys,
            (std::vector<std::string>{
                "auth", "user_id", "business_id", "invoice_id", "start_date", "end_date", "customer_id"}));
        // The period is the whole day, both ends included. Sale S0, at 11:59:59 PM of the day
        // before, misses the start by one second and so marks the boundary.
        QCOMPARE(body["start_date"].get<std::string>(), std::string("2026/03/15 00:00:00"));
        QCOMPARE(body["end_date"].get<std::string>(), std::string("2026/03/15 23:59:59"));
        QVERIFY(f.screen->reportsButton()->isEnabled());
        // the lines of a sale stay by their position
        f.screen->openInvoice(1);
        // Both lines carry product p1. Storing or fetching lines by product would merge them and
        // leave one here.
        QTRY_COMPARE(appData().globalSalesInvoice.size(), 2);
    }

    // An answer that does not read is not a lost connection: the list says it could not be read,
    // names where, and keeps the sales and totals it showed.
    void unreadableAnswerKeepsTheList_data()
    {
        test::addUnreadableListRows(R"({"sales":[]})", "one bad record of 40", R"(record 17, key "bill_amount")");
    }
    // The first load succeeds, so there is a list worth keeping; only the refresh gets the
    // unreadable body. Each row brings the body to send and the place that the dialog must name.
    void unreadableAnswerKeepsTheList()
    {
        QFETCH(QString, answer);
        QFETCH(QString, place);
        json::Json lines = json::Json::array();
        lines.push_back(saleLine("S1", "00001/INV", "p1", 1, 100));
        lines.push_back(saleLine("S2", "00002/INV", "p2", 2, 50));
        seed(lines);
        test::ScreenFixture<SalesList> f(new SalesList(QString(), QString()));
        QTRY_COMPARE(appData().globalSalesList.size(), 2);
        QTRY_VERIFY(!f.screen->isLoading());
        // This marker stands for a body too long to write in a table row. It has 40 records whose
        // amounts are text, and then the one at index 16 gets a number instead. Places are counted
        // from one, so the dialog has to say record 17.
        if (answer == QLatin1String("$LONG")) {
            json::Json list = json::Json::array();
            for (int i = 0; i < 40; ++i)
                list.push_back(
                    {{"sales_id", "L" + std::to_string(i)},
                     {"invoice_no", std::to_string(i)},
                     {"bill_amount", "10.00"}});
            list[16]["bill_amount"] = 12.5;
            answer = QString::fromStdString(json::dump(list));
        }
        // Must come after the first load has ended, or that load would receive the bad body and
        // the screen would have no sales to keep.
        svc().faults().set("nv-get-sales", Fault::rawBody(answer.toStdString()));
        f.screen->refresh();
        QTRY_VERIFY(ModalOverlay::top(&f.root));
        const QString said = test::topDialogText(&f.root);
        // On failure the whole text of the dialog is printed, since the condition alone would not
        // tell which of the four parts was wrong.
        QVERIFY2(
            said.contains("COULD NOT BE READ") && said.contains("sales list") && said.contains(place)
                && !said.contains("NO INTERNET"),
            qPrintable(said));
        QTRY_VERIFY(!f.screen->isLoading());
        QCOMPARE(appData().globalSalesList.size(), 2);
        QCOMPARE(f.screen->model()->rowCount(), 2);
        // Adds both sales, so their order does not matter: 1 x 100 + 2 x 50 = 200.
        QCOMPARE(appData().globalSalesList.at(1).totalPrice + appData().globalSalesList.at(0).totalPrice, 200.0);
    }

    void searchNeedsFourCharactersAndMatchesLiterally()
    {
        json::Json lines = json::Json::array();
        lines.push_back(saleLine("S1", "A5%1", "p1", 1, 100));
        lines.push_back(saleLine("S2", "A501", "p1", 1, 100));
        seed(lines);
        test::ScreenFixture<SalesList> f(new SalesList(QString(), QString()));
        QTRY_COMPARE(appData().globalSalesList.size(), 2);
        QTRY_VERIFY(!f.screen->isLoading());
        // Three characters, one too few: the only request remains the one from opening the screen.
        f.screen->searchField()->setText(QStringLiteral("5%1"));
        f.screen->submitSearch();
        QCOMPARE(svc().log().count("nv-get-sales"), size_t(1));
        // Read as an SQL LIKE pattern, this text would match both A5%1 and A501. One result shows
        // that the percent sign is taken as a character, and the body checked below shows that it
        // is sent unchanged.
        f.screen->searchField()->setText(QStringLiteral("A5%1"));
        f.screen->submitSearch();
        QTRY_COMPARE(svc().log().count("nv-get-sales"), size_t(2));
        QTRY_VERIFY(!f.screen->isLoading());
        QCOMPARE(appData().globalSalesList.size(), 1);
        QCOMPARE(appData().globalSalesList.first().invoiceNo, QStringLiteral("A5%1"));
        QCOMPARE(
            json::Json::parse(bodies("nv-get-sales").back())["invoice_id"].get<std::string>(), std::string("A5%1"));
    }

    void billerFilterHoldsAfterReload()
    {
        json::Json lines = json::Json::array();
        lines.push_back(saleLine("S1", "1", "p1", 1, 100));
        json::Json other = saleLine("S2", "2", "p1", 1, 100);
        other["user_display_name"] = "Ravi";
        lines.push_back(other);
        seed(lines);
        test::ScreenFixture<SalesList> f(new SalesList(QString(), QString()));
        QTRY_COMPARE(appData().globalSalesList.size(), 2);
        // The users arrive apart from the sales, and selecting one needs that list filled.
        QTRY_VERIFY(!appData().globalUsers.isEmpty());
        QTRY_VERIFY(!f.screen->isLoading());
        // The filter works on the sales already loaded: the list shrinks at once, and the request
        // count reaches two only with the refresh that follows. That refresh brings both sales
        // again, and the filter has to be applied to them anew.
        f.screen->selectUser(appData().globalUsers.first());
        QCOMPARE(appData().globalSalesList.size(), 1);
        f.screen->refresh();
        QTRY_COMPARE(svc().log().count("nv-get-sales"), size_t(2));
        QTRY_VERIFY(!f.screen->isLoading());
        QCOMPARE(appData().globalSalesList.size(), 1);
        // The first user sits at index 1, because one entry comes before the users in the box.
        QCOMPARE(f.screen->billerBox()->currentIndex(), 1);
        // No user means no filter. The second sale returns without another request, so the full
        // list was kept behind the filtered one.
        f.screen->selectUser(std::nullopt);
        QCOMPARE(appData().globalSalesList.size(), 2);
    }

    // Back has two things it could close. The first press may take only the popup and must leave
    // the page stack at depth 2; the second then removes the screen and leaves depth 1.
    void escapeClosesTheUsersListBeforeTheScreen()
    {
        json::Json lines = json::Json::array();
        lines.push_back(saleLine("S1", "1", "p1", 1, 100));
        seed(lines);
        test::ScreenFixture<SalesList> f(new SalesList(QString(), QString()));
        // Popup and key handling depend on the window being active, so the test does not go on
        // before it is.
        QVERIFY(QTest::qWaitForWindowActive(&f.root));
        QTRY_VERIFY(!appData().globalUsers.isEmpty());
        QTRY_VERIFY(!f.screen->isLoading());
        f.screen->billerBox()->setFocus();
        f.screen->billerBox()->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());

        test::keys::pressBackKey(&f.root);
        QCOMPARE(f.nav->depth(), 2);
        QCOMPARE(f.nav->currentPage(), f.screen.data());
        QTRY_VERIFY(!QApplication::activePopupWidget());
        test::keys::pressBackKey(&f.root);
        QCOMPARE(f.nav->depth(), 1);
    }

    // The rows fix the order of the decisions. An exempt sale prints the non-tax layout under GST
    // and VAT alike; a taxable one goes by the tax system, and under GST the country code 91
    // separates the Indian layout from the overseas one. Both paper widths occur among the rows
    // that print.
    void reprintRouting_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("layout");  // -1: nothing printed
        QTest::newRow("exempt under GST") << "exempt"
                                          << "GST"
                                          << "91"
                                          << "58mm" << int(ReceiptLayout::NonTax);
        QTest::newRow("exempt under VAT") << "exempt"
                                          << "VAT"
                                          << "971"
                                          << "80mm" << int(ReceiptLayout::NonTax);
        QTest::newRow("GST 91") << "taxable"
                                << "GST"
                                << "91"
                                << "58mm" << int(ReceiptLayout::IndiaGst);
        QTest::newRow("GST 971") << "taxable"
                                 << "GST"
                                 << "971"
                                 << "80mm" << int(ReceiptLayout::OverseasGst);
        QTest::newRow("VAT") << "taxable"
                             << "VAT"
                             << "971"
                             << "58mm" << int(ReceiptLayout::Vat);
        QTest::newRow("no tax") << "taxable"
                                << ""
                                << "91"
                                << "80mm" << int(ReceiptLayout::NonTax);
        // A tax system that is not recognised prints nothing. It does not fall back to the non-tax
        // layout.
        QTest::newRow("unknown system") << "taxable"
                                        << "SALES"
                                        << "91"
                                        << "58mm" << -1;
        QTest::newRow("other paper") << "taxable"
                                     << "GST"
                                     << "91"
                                     << "76mm" << -1;
    }
    // Reprints from the list, then makes the expected receipt by calling the layout's own print
    // function with the same fetched lines, and compares the bytes. The test thus checks which
    // layout was chosen and what it was given, not how a receipt looks.
    void reprintRouting()
    {
        QFETCH(QString, preference);
        QFETCH(QString, tax);
        QFETCH(QString, country);
        QFETCH(QString, paper);
        QFETCH(int, layout);
        json::Json lines = json::Json::array();
        json::Json l = saleLine("S1", "00001/INV", "p1", 2, 100);
        l["tax_preference"] = preference.toStdString();
        lines.push_back(l);
        seed(lines);
        AppData& d = appData();
        d.globalTaxSystem = tax;
        d.globalBusinessCountryCode = country;
        auto sink = std::make_shared<RecordingSink>();
        GlobalThermalPrintService& print = globalThermalPrint();
        print.setSink(sink);
        // Both receipts are made at this same moment, so a printed time cannot make them differ.
        print.setClock([] { return QDateTime(kToday, QTime(9, 0)); });
        globalPrinters().globalPrinterConnected = true;
        globalPrinters().globalBtPrinterPaperSize = paper;
        test::ScreenFixture<SalesList> f(new SalesList(QString(), QString()));
        QTRY_COMPARE(d.globalSalesList.size(), 1);
        QTRY_VERIFY(!f.screen->isLoading());
        f.screen->_printReceiptDialog(0);
        QTRY_VERIFY(topPanel<DialogPanel>(&f.root));
        topPanel<DialogPanel>(&f.root)->buttons().last()->click();  // YES
        QTRY_COMPARE(svc().log().count("nv-get-sales-id"), size_t(1));
        QTRY_VERIFY(!f.screen->isLoading());
        if (layout < 0) {
            // With nothing expected there is no event to wait for. The short pause gives a wrongly
            // sent job time to arrive before the list is checked.
            QTest::qWait(50);
            QVERIFY(sink->jobs.isEmpty());
        } else {
            QTRY_COMPARE(sink->jobs.size(), 1);
            auto expected = std::make_shared<RecordingSink>();
            // The sink is changed before the comparison receipt is made, so that receipt does not
            // join the jobs of the screen.
            print.setSink(expected);
            const QList<SalesInvoiceListModel> fetched = d.globalSalesInvoice;
            // The result is dereferenced unchecked. That holds because this branch runs only for
            // rows with a layout, and those use 58mm or 80mm; the 76mm row ends in the branch
            // above.
            const escpos::Paper p = *SalesListRules::paper(paper);
            const QString mode = QStringLiteral("CASH");
            switch (ReceiptLayout(layout)) {
            case ReceiptLayout::NonTax:
                test::waitFor(print.salesNonTaxReceipt(fetched, p, mode));
                break;
            case ReceiptLayout::IndiaGst:
                test::waitFor(print.salesIndiaGstReceipt(fetched, p, mode));
                break;
            case ReceiptLayout::OverseasGst:
                test::waitFor(print.salesGlobalGstReceipt(fetched, p, mode));
                break;
            case ReceiptLayout::Vat:
                test::waitFor(print.salesVatReceipt(fetched, p, mode));
                break;
            }
            // value(0) gives an empty array when no job was recorded, so a missing comparison
            // receipt shows up as a failed comparison and not as an access past the end.
            QCOMPARE(sink->jobs.first(), expected->jobs.value(0));
        }
        // Print service and printer settings are global and outlive this test, so they are put
        // back for the ones that follow.
        print.setSink(nullptr);
        print.setClock({});
        globalPrinters().reset();
    }

    void detailsFailedLoad()
    {
        svc().faults().set("nv-get-sales-id", Fault::answering(500));
        SalesListModel header;
        header.salesId = QStringLiteral("S9");
        header.customerId = QStringLiteral("1001");
        // Leaves one customer behind, as an earlier invoice would. The details screen has to drop
        // it while being constructed, which is why the check follows without any wait.
        appData().globalCustomerById = {CustomerListModel{}};
        test::ScreenFixture<InvoiceList> f(new InvoiceList(header, {}));
        QVERIFY(appData().globalCustomerById.isEmpty());  // never another sale's customer
        QTRY_VERIFY(topPanel<NetworkDialog>(&f.root));
        QTRY_VERIFY(!f.screen->isTableLoading());
        QStringList values;
        for (const SummaryCell& c : f.screen->totalsCells())
            values << c.header + QLatin1Char('=') + c.value;
        // After a failed load the totals still show every cell. Money has two decimals and the
        // quantity three, while CHANGE and PROFIT stay blank instead of claiming a zero.
        QCOMPARE(
            values,
            (QStringList{
                "ITEMS=0",
                "PRICE=0.00",
                "COST=0.00",
                "QTY=0.000",
                "DISC=0.00",
                "BILL=0.00",
                "PAID=0.00",
                "CHANGE=",
                "PROFIT="}));
        // Without lines there is nothing to export or to return, so both actions stay off after
        // the failure.
        QVERIFY(!f.screen->exportButton()->isEnabled());
        QVERIFY(!f.screen->returnAction()->isEnabled());
    }

    // Under Arabic the title's invoice number and date read as written, not reordered by the
    // Arabic label before them ("27-00865/ON//2026").
    void arabicTitleKeepsTheNumber()
    {
        loadLanguage(QLocale(QLocale::Arabic));
        // The language is global, and a failed check leaves the function early. The guard brings
        // English back on every way out, so later tests can compare English texts.
        const auto english = qScopeGuard([] { loadLanguage(QLocale(QLocale::English)); });
        SalesListModel header = cashSaleHeader();
        header.invoiceNo = QStringLiteral("00865/ON//2026-27");
        test::ScreenFixture<InvoiceList> f(new InvoiceList(header, {}));
        const auto* number = f.screen->findChild<QLabel*>(QStringLiteral("invoiceLine"));
        QVERIFY(number && number->layoutDirection() == Qt::RightToLeft);
        QTRY_VERIFY2(test::readsInOrder(number, header.invoiceNo), qPrintable(number->text()));
        // The date's label is searched by its text, because only the label of the invoice number
        // is looked up by an object name here.
        QLabel* date = nullptr;
        for (QLabel* l : f.screen->findChildren<QLabel*>())
            if (l->text().contains(header.salesDate))
                date = l;
        QVERIFY(date && test::readsInOrder(date, header.salesDate));
        // The same number without its left-to-right marks is reordered: the check sees it.
        QLabel bare(L10n::pick(QString(), QStringLiteral("رقم الفاتورة# ")) + header.invoiceNo);
        bare.setLayoutDirection(Qt::RightToLeft);
        QVERIFY(!test::readsInOrder(&bare, header.invoiceNo));
        // The load has to be over before the lines are replaced by hand below, or its answer could
        // overwrite them.
        QTRY_VERIFY(!f.screen->isTableLoading());
        // The line table's figures are left-to-right runs too: a negative amount keeps its minus
        // in front in a right-to-left cell, where bare it would stand after the digits.
        SalesInvoiceListModel sold;
        sold.item = QStringLiteral("Tea");
        sold.unitPrice = 12.5;
        sold.itemQty = 1;
        // Writes the line straight into the global list that the table reads; reload() then makes
        // the model take it up.
        appData().globalSalesInvoice = {sold};
        f.screen->model()->reload();
        const QAbstractItemModel* lines = f.screen->model();
        QCOMPARE(lines->rowCount(), 1);
        // Goes through every column. A marked figure begins with its invisible direction mark, so
        // a cell whose first character is a digit was written without one.
        for (int c = 0; c < lines->columnCount(); ++c) {
            const QString cell = lines->data(lines->index(0, c), Qt::DisplayRole).toString();
            if (!cell.isEmpty() && cell.front().isDigit())
                QFAIL(qPrintable(QStringLiteral("a bare figure: ") + cell));
        }
        // A marked and a bare copy of the same amount: the second has to fail the reading check,
        // which proves that the check can tell them apart.
        QLabel minus(leftToRight(QStringLiteral("-12.50")));
        minus.setLayoutDirection(Qt::RightToLeft);
        QVERIFY(test::readsInOrder(&minus, QStringLiteral("-12.50")));
        QLabel bareMinus(QStringLiteral("-12.50"));
        bareMinus.setLayoutDirection(Qt::RightToLeft);
        QVERIFY(!test::readsInOrder(&bareMinus, QStringLiteral("-12.50")));
    }

    // Sold 3, 2 returned: the next return takes the 1 left; another client's return in
    // between is refused by the service and nothing is booked.
    void returnsAreBoundedBySold()
    {
        json::Json lines = json::Json::array();
        lines.push_back(saleLine("S1", "00001/INV", "p1", 3, 100));
        seed(lines);
        bookReturn("S1", "p1", 2, "earlier");
        const SalesListModel header = cashSaleHeader();
        int refreshed = 0;
        test::ScreenFixture<InvoiceList> f(new InvoiceList(header, [&refreshed] { ++refreshed; }));
        // Sold lines and earlier returns are loaded separately, and the remaining quantity needs
        // both: 3 sold - 2 returned = 1.
        QTRY_VERIFY(f.screen->returnedLoaded() && !appData().globalSalesInvoice.isEmpty());
        QTRY_VERIFY(f.screen->returnAction()->isEnabled());
        QCOMPARE(f.screen->returnEntry().remaining(0), 1.0);
        f.screen->toggleReturnMode();
        test::waitFor(f.screen->tapRow(0));  // 1 left: picked whole, no dialog
        QCOMPARE(appData().globalSalesReturnList.size(), 1);
        QCOMPARE(appData().globalSalesReturnList.first().rtndQty, 1.0);
        QCOMPARE(appData().globalSalesReturnList.first().soldQty, 3.0);
        // One piece at 100 without tax. The quantity sold stays at 3 in the entry, although only 1
        // could still be picked.
        QCOMPARE(appData().globalSalesReturnList.first().refundAmount, 100.0);

        // The screen has already loaded and still counts 1 left, while the service now holds 2 + 1
        // = 3 returned of 3 sold. Only the service can notice this, so the refusal has to come
        // from there.
        bookReturn("S1", "p1", 1, "other-client");
        f.screen->returnPressed();
        QTRY_VERIFY(topPanel<DialogPanel>(&f.root));
        QCOMPARE(topPanel<DialogPanel>(&f.root)->objectName(), QStringLiteral("ReturnDialog"));  // cash customer
        topPanel<DialogPanel>(&f.root)->buttons().last()->click();                               // YES
        QTRY_VERIFY(topPanel<NetworkDialog>(&f.root));
        // Both records come from bookReturn(); the screen added none. The callback has not run
        // either, and the picked line is kept, so the user does not lose the entry through the
        // refusal.
        QCOMPARE(returnLines(), size_t(2));
        QCOMPARE(refreshed, 0);
        QVERIFY(f.screen->returnEntry().anyPicked());
    }

    // The quantity field takes digits only, from the first keystroke on, also after "All quantities".
    void quantityFieldTakesDigitsOnly()
    {
        test::ScreenFixture<Page> f;
        // The dialog runs as a task while the test types into it, and its result is collected at
        // the end. The 2.5 is what "All quantities" writes and not a limit of its own: the check
        // passed here objects to nothing, so 3 is accepted.
        auto answer = quantityDialog(
            f.screen,
            {QStringLiteral("QTY RETURNED"),
             QStringLiteral("?"),
             QStringLiteral("All quantities"),
             QStringLiteral("Qty")},
            2.5,
            [](double) { return std::nullopt; });
        QTRY_VERIFY(topPanel<DialogPanel>(&f.root));
        auto* field = topPanel<DialogPanel>(&f.root)->findChild<QLineEdit*>(QStringLiteral("quantityField"));
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("0.000"));
        field->setFocus();
        field->selectAll();
        // The letters and the point are dropped one by one, and the digits that remain join to 12.
        QTest::keyClicks(field, QStringLiteral("a1.x2"));
        QCOMPARE(field->text(), QStringLiteral("12"));
        topPanel<DialogPanel>(&f.root)->findChild<QCheckBox*>(QStringLiteral("allQuantities"))->click();
        // The value written by the box contains a point, which typing could not enter: the
        // restriction applies to keystrokes, not to text set by the program.
        QCOMPARE(field->text(), QStringLiteral("2.500"));
        QTest::keyClicks(field, QStringLiteral("b3"));  // replaces the written value
        QCOMPARE(field->text(), QStringLiteral("3"));
        topPanel<DialogPanel>(&f.root)->buttons().last()->click();  // OK
        QCOMPARE(test::waitFor(std::move(answer)), std::optional<double>(3.0));
    }

    // A line returned in full is not picked again, and the tap says why.
    void aFullyReturnedLineSaysSo()
    {
        json::Json lines = json::Json::array();
        lines.push_back(saleLine("S1", "00001/INV", "p1", 2, 100));
        lines.push_back(saleLine("S1", "00001/INV", "p2", 1, 50));
        seed(lines);
        // Returns 2 of the 2 sold, so nothing of p1 is left, while p2 is untouched.
        bookReturn("S1", "p1", 2, "earlier");
        const SalesListModel header = cashSaleHeader();
        test::ScreenFixture<InvoiceList> f(new InvoiceList(header, [] {}));
        QTRY_VERIFY(f.screen->returnedLoaded() && appData().globalSalesInvoice.size() == 2);
        f.screen->toggleReturnMode();
        // Created just before the taps, so the texts compared below are those that the taps
        // caused.
        test::NoticeLog shown;
        test::waitFor(f.screen->tapRow(0));
        QVERIFY(!f.screen->returnEntry().anyPicked());
        QCOMPARE(shown.texts(), QStringList{QStringLiteral("This item has been returned in full")});
        test::waitFor(f.screen->tapRow(1));  // the other line is picked as before
        QVERIFY(f.screen->returnEntry().isPicked(1));
        // Still the one notice from the first tap: picking a line that can be returned says
        // nothing.
        QCOMPARE(shown.count(), 1);
    }

    // The answer of a booked return is lost; Retry posts the same body and the service books it once.
    void retriedReturnIsBookedOnce()
    {
        json::Json lines = json::Json::array();
        json::Json l = saleLine("S1", "00001/INV", "p1", 1, 100);
        // A customer other than "1001", so that the return asks about a refund on the account.
        l["customer_id"] = "c-asha";
        lines.push_back(l);
        l = saleLine("S1", "00001/INV", "p2", 1, 50);
        l["customer_id"] = "c-asha";
        lines.push_back(l);
        seed(lines);
        // The lambda is called on the spot, to limit the lost answer to one request before it is
        // handed over. The retry then gets a normal answer.
        svc().faults().set("nv-sales-item-return", [] {
            Fault x = Fault::answerLost();
            x.times = 1;
            return x;
        }());
        SalesListModel header;
        header.salesId = QStringLiteral("S1");
        header.customerId = QStringLiteral("c-asha");
        header.salesDate = QStringLiteral("2026/03/15 10:15:00 AM");
        int refreshed = 0;
        test::ScreenFixture<InvoiceList> f(new InvoiceList(header, [&refreshed] { ++refreshed; }));
        QTRY_VERIFY(f.screen->returnedLoaded() && appData().globalSalesInvoice.size() == 2);
        f.screen->toggleReturnMode();
        test::waitFor(f.screen->tapRow(0));
        QCOMPARE(appData().globalSalesReturnList.size(), 1);
        f.screen->returnPressed();
        QTRY_VERIFY(topPanel<DialogPanel>(&f.root));
        QCOMPARE(topPanel<DialogPanel>(&f.root)->objectName(), QStringLiteral("RefundDialog"));
        topPanel<DialogPanel>(&f.root)->buttons().last()->click();  // YES: on the customer's account
        QTRY_VERIFY(topPanel<NetworkDialog>(&f.root));
        // The record exists although the screen reports a network failure. This is the state in
        // which a careless retry would book the return twice.
        QCOMPARE(returnLines(), size_t(1));                         // booked, answer lost
        topPanel<NetworkDialog>(&f.root)->actionButton()->click();  // Retry
        // The callback runs after the successful answer only, so it has run once for two posts.
        QTRY_COMPARE(refreshed, 1);
        const std::vector<std::string> posted = bodies("nv-sales-item-return");
        QCOMPARE(posted.size(), size_t(2));
        // The retry must send the first body again and not build a new one; together with the
        // count below, this shows that the repeated body adds no second record.
        QCOMPARE(posted.at(0), posted.at(1));
        QVERIFY(posted.at(0).find("\"refund_on_account\":\"yes\"") != std::string::npos);
        QCOMPARE(returnLines(), size_t(1));
    }

    // A return saved from the details opened on the invoice list: back on the list, which has
    // loaded the sales again, a notice names the invoice and the refund, in the screen's language.
    void aReturnIsSaidOverTheList_data()
    {
        // U+2066 and U+2069 enclose the invoice number and the amount in left-to-right isolates.
        // The Arabic sentence needs them to keep both readable, and the English one carries them
        // too, so the expected texts must contain them exactly.
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QString>("said");
        QTest::newRow("English") << false
                                 << QStringLiteral(
                                        "Return saved on invoice \u206600001/INV\u2069: refund \u2066100.00\u2069.");
        QTest::newRow("Arabic")
            << true
            << QStringLiteral("تم حفظ الإرجاع على الفاتورة \u206600001/INV\u2069: الاسترداد \u2066100.00\u2069.");
    }
    void aReturnIsSaidOverTheList()
    {
        QFETCH(bool, arabic);
        QFETCH(QString, said);
        // Set before the screen is built, so that its texts are made in this language from the
        // start.
        loadLanguage(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        const auto english = qScopeGuard([] { loadLanguage(QLocale(QLocale::English)); });
        json::Json lines = json::Json::array();
        json::Json l = saleLine("S1", "00001/INV", "p1", 1, 100);
        l["customer_id"] = "c-asha";
        lines.push_back(l);
        seed(lines);
        test::ScreenFixture<SalesList> f(new SalesList(QString(), QString()));
        QTRY_COMPARE(appData().globalSalesList.size(), 1);
        QTRY_VERIFY(!f.screen->isLoading());
        f.screen->openInvoice(0);
        // Opening an invoice puts the details on top of the same page stack, so the current page
        // has to be the details screen now.
        auto* details = qobject_cast<InvoiceList*>(f.nav->currentPage());
        QVERIFY(details);
        QTRY_VERIFY(details->returnedLoaded() && appData().globalSalesInvoice.size() == 1);
        details->toggleReturnMode();
        test::waitFor(details->tapRow(0));
        QCOMPARE(appData().globalSalesReturnList.size(), 1);
        test::NoticeLog shown;
        details->returnPressed();
        QTRY_VERIFY(topPanel<DialogPanel>(&f.root));
        QCOMPARE(topPanel<DialogPanel>(&f.root)->objectName(), QStringLiteral("RefundDialog"));
        topPanel<DialogPanel>(&f.root)->buttons().last()->click();
        // Saving closes the details by itself and uncovers the list.
        QTRY_COMPARE(f.nav->currentPage(), static_cast<QWidget*>(f.screen));
        QCOMPARE(returnLines(), size_t(1));
        QCOMPARE(shown.texts(), QStringList{said});
        // One request from opening the list and one after the return: the list loads again without
        // the user asking.
        QTRY_COMPARE(bodies("nv-get-sales").size(), size_t(2));
        QTRY_VERIFY(!f.screen->isLoading());
    }

    // Two lines of 10.25 at 18 % GST were charged 12.095 each, 24.19 together: their refunds run
    // the total to the paisa, 12.10 and then 12.09, and the return bar and the refund question
    // name 24.19, what the customer is given back, whether the lines are ticked one by one or
    // all at once.
    void theRefundAskedIsTheRefundBooked_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("ticked one by one") << false;
        QTest::newRow("all at once") << true;
    }
    // Each line alone would round 12.095 up to 12.10, and two of them would make 24.20, one paisa
    // more than was charged. The test follows the figure through the bar, the question and the
    // posted body.
    void theRefundAskedIsTheRefundBooked()
    {
        QFETCH(bool, all);
        json::Json lines = json::Json::array();
        for (const char* product : {"p1", "p2"}) {
            json::Json l = saleLine("S1", "00001/INV", product, 1, 10.25);
            l["customer_id"] = "c-asha";
            l["gst_rate"] = 18.0;
            lines.push_back(l);
        }
        seed(lines);
        SalesListModel header = cashSaleHeader();
        header.customerId = QStringLiteral("c-asha");
        int refreshed = 0;
        test::ScreenFixture<InvoiceList> f(new InvoiceList(header, [&refreshed] { ++refreshed; }));
        QTRY_VERIFY(f.screen->returnedLoaded() && appData().globalSalesInvoice.size() == 2);
        f.screen->toggleReturnMode();
        // Both ways of picking have to end with the same split, so the checks below are shared.
        if (all) {
            f.screen->tapSelectAll();
        } else {
            test::waitFor(f.screen->tapRow(0));
            test::waitFor(f.screen->tapRow(1));
        }
        QVERIFY2(
            f.screen->returnText()->text().contains(QStringLiteral("24.19")),
            qPrintable(f.screen->returnText()->text()));
        f.screen->returnPressed();
        QTRY_VERIFY(topPanel<DialogPanel>(&f.root));
        DialogPanel* question = topPanel<DialogPanel>(&f.root);
        QCOMPARE(question->objectName(), QStringLiteral("RefundDialog"));
        QCOMPARE(
            question->messageLabel()->text(), QStringLiteral("Do you want to refund 24.19 on the customer's account?"));
        question->buttons().last()->click();  // YES: on the customer's account
        QTRY_COMPARE(refreshed, 1);
        const json::Json posted = json::Json::parse(bodies("nv-sales-item-return").front());
        // The body is an array with one entry for each returned line.
        QCOMPARE(posted.size(), size_t(2));
        // The first line takes the rounded 12.10 and the second what is left of the total: 24.19 -
        // 12.10 = 12.09.
        QCOMPARE(posted[0]["refund_amount"].get<double>(), 12.1);
        QCOMPARE(posted[1]["refund_amount"].get<double>(), 12.09);
    }

    // The returns list opens on the month; the lines of a return sum their refunds.
    void returnsListAndLines()
    {
        json::Json lines = json::Json::array();
        lines.push_back(saleLine("S1", "00001/INV", "p1", 3, 100));
        seed(lines);
        bookReturn("S1", "p1", 2, "first");
        bookReturn("S1", "p1", 1, "second");
        test::ScreenFixture<SalesReturnedList> f(new SalesReturnedList(QString(), QString()));
        // Two returns of one sale and one product stay two rows.
        QTRY_COMPARE(appData().globalReturnedSales.size(), 2);
        QTRY_VERIFY(!f.screen->isLoading());
        QCOMPARE(f.screen->model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("2"));
        const json::Json body = json::Json::parse(bodies("nv-get-returned-sales").front());
        QCOMPARE(body["invoice_id"].get<std::string>(), std::string());
        // From the first of the month up to today, where the sales list asks for a single day.
        QCOMPARE(body["start_date"].get<std::string>(), std::string("2026/03/01 00:00:00"));
        QCOMPARE(body["end_date"].get<std::string>(), std::string("2026/03/15 23:59:59"));
        QCOMPARE(body["customer_id"].get<std::string>(), std::string());
        f.screen->openReturn(0);
        auto* details = qobject_cast<ReturnSalesInvoiceDetails*>(f.nav->currentPage());
        QVERIFY(details);
        QTRY_COMPARE(appData().globalReturnSalesInvoice.size(), 2);  // both returns of the sale in the period
        QTRY_VERIFY(!details->isLoading());
        // bookReturn() refunds 10 for each piece: 2 x 10 + 1 x 10 = 30, over 2 + 1 = 3 pieces.
        QCOMPARE(NumberFormat::money(details->totals().totalRefund), QStringLiteral("30.00"));
        QCOMPARE(details->totals().totalQty, 3.0);
    }

    // Deleting a sale gives back only what is still with the customer. Of 3 pieces sold, 1 was
    // returned earlier, so the stock rises by 2, from 10.00 to 12.00. The stock record is written
    // after the sale is seeded, so that booking the sale cannot touch the 10.
    void deletionPutsStockBack()
    {
        json::Json product = json::Json::object();
        product["product_id"] = "p1";
        product["item_qty"] = "10.00";
        json::Json lines = json::Json::array();
        lines.push_back(saleLine("S1", "00001/INV", "p1", 3, 100));
        seed(lines);
        svc().db().records().put({account(), kBusiness, "inventory", "p1"}, product);  // after the sale
        bookReturn("S1", "p1", 1, "earlier");
        // Refuses the first deletion only, so that the retry reaches the service.
        svc().faults().set("nv-sales-invoice-delete", [] {
            Fault x = Fault::answering(503);
            x.times = 1;
            return x;
        }());
        SalesListModel header;
        header.salesId = QStringLiteral("S1");
        header.invoiceNo = QStringLiteral("00001/INV");
        header.customerId = QStringLiteral("1001");
        int refreshed = 0;
        test::ScreenFixture<InvoiceList> f(new InvoiceList(header, [&refreshed] { ++refreshed; }));
        QTRY_VERIFY(!appData().globalSalesInvoice.isEmpty() && !f.screen->isLoading());
        test::NoticeLog shown;
        f.screen->_deleteDialog();
        QTRY_VERIFY(topPanel<DialogPanel>(&f.root));
        topPanel<DialogPanel>(&f.root)->buttons().last()->click();  // YES
        QTRY_VERIFY(topPanel<NetworkDialog>(&f.root));              // refused: the same lines again on Retry
        topPanel<NetworkDialog>(&f.root)->actionButton()->click();
        QTRY_COMPARE(refreshed, 1);
        const std::vector<std::string> posted = bodies("nv-sales-invoice-delete");
        QCOMPARE(posted.size(), size_t(2));
        // Both attempts carry the same body. The stock checked below also shows that the pieces
        // were put back once, not once for each attempt.
        QCOMPARE(posted.at(0), posted.at(1));
        QCOMPARE(svc().db().records().count(account(), kBusiness, "sales"), size_t(0));
        const auto stored = json::Json::parse(*svc().db().records().get({account(), kBusiness, "inventory", "p1"}));
        QCOMPARE(stored["item_qty"].get<std::string>(), std::string("12.00"));  // 3 sold, 1 back already
        QCOMPARE(shown.texts(), QStringList{QStringLiteral("Invoice \u206600001/INV\u2069 deleted.")});
    }

    // Export waits for the sale's own customer, then shares "Sales-Invoice.pdf" with that
    // customer on it; an unreadable logo or seal shares nothing and says so. Either way the
    // screen is usable again.
    void exportSharesTheInvoice_data()
    {
        QTest::addColumn<bool>("customerFails");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("seal");
        QTest::addColumn<QString>("notice");
        QTest::newRow("shared") << false << ""
                                << ""
                                << "";
        QTest::newRow("shared after a failed customer load") << true << ""
                                                             << ""
                                                             << "";
        QTest::newRow("logo gone") << false << "gone.png"
                                   << ""
                                   << "The PDF could not be made: the logo could not be read";
        QTest::newRow("seal gone") << false << ""
                                   << "gone.png"
                                   << "The PDF could not be made: the seal could not be read";
    }
    // Rows with a failing customer load go through the retry first, and rows with an expected
    // notice end early, at the point where nothing was shared.
    void exportSharesTheInvoice()
    {
        QFETCH(bool, customerFails);
        QFETCH(QString, logo);
        QFETCH(QString, seal);
        QFETCH(QString, notice);
        json::Json customer = json::Json::object();
        customer["customer_id"] = "c-export";
        customer["name"] = "Export Customer";
        customer["due_amount"] = "0.00";
        svc().db().records().put({account(), kBusiness, "customers", "c-export"}, customer);
        json::Json line = saleLine("S8", "00008/INV", "p1", 2, 100);
        line["customer_id"] = "c-export";
        json::Json lines = json::Json::array();
        lines.push_back(line);
        seed(lines);
        // The folder is new and empty, so "gone.png" inside it is sure not to exist.
        QTemporaryDir dir;
        appData().globalHeaderPdfLogoPath = logo.isEmpty() ? QString() : dir.filePath(logo);
        appData().globalSealSignatureImagePath = seal.isEmpty() ? QString() : dir.filePath(seal);
        if (customerFails)
            svc().faults().set("nv-get-customer-id", [] {
                Fault x = Fault::answering(500);
                x.times = 1;
                return x;
            }());
        SalesListModel header;
        header.salesId = QStringLiteral("S8");
        header.customerId = QStringLiteral("c-export");
        header.invoiceNo = QStringLiteral("00008/INV");
        header.billAmt = 200;
        test::ScreenFixture<InvoiceList> f(new InvoiceList(header, {}));
        // Right after construction nothing has been loaded, so there is nothing to export yet.
        QVERIFY(!f.screen->exportButton()->isEnabled());
        if (customerFails) {
            // No customer yet: the document could show none, or another sale's.
            QTRY_VERIFY(topPanel<NetworkDialog>(&f.root));
            // The lines have arrived and the screen is idle, so the missing customer is the only
            // reason left for the button to be off.
            QTRY_VERIFY(!appData().globalSalesInvoice.isEmpty() && !f.screen->isLoading());
            QVERIFY(!f.screen->exportButton()->isEnabled());
            topPanel<NetworkDialog>(&f.root)->actionButton()->click();
        }
        // A wait that runs out on a busy machine is retried, as the cashier would.
        auto ready = [&f] {
            // QTRY_VERIFY calls this again and again. Each call presses Retry if a network dialog
            // is on top, and then reports whether export has become possible.
            if (NetworkDialog* d = topPanel<NetworkDialog>(&f.root))
                d->actionButton()->click();
            return f.screen->exportButton()->isEnabled();
        };
        QTRY_VERIFY(ready());
        test::NoticeLog shown;
        f.screen->exportButton()->click();
        // Both flags are checked straight after the click, without a wait: the screen has to lock
        // itself before the export gives control back, or a second click could start another one.
        QVERIFY(appData().globalIsLoading);
        QVERIFY(!f.screen->exportButton()->isEnabled());
        QTRY_VERIFY(!f.screen->isLoading());
        QVERIFY(!appData().globalIsLoading);
        QVERIFY(f.screen->exportButton()->isEnabled());
        if (!notice.isEmpty()) {
            QVERIFY2(shown.contains(notice), qPrintable(shown.texts().join(" | ")));
            QVERIFY(test::sharedFileName(f.screen).isEmpty());
            // Ends the rows for an unreadable image; what follows needs a finished document.
            return;
        }
        QCOMPARE(test::sharedFileName(f.screen), QStringLiteral("Sales-Invoice.pdf"));
        // Read back from the documents folder, so the checks are on the file itself and not only
        // on the name that was shared.
        QFile file(QDir(documentFolder()).filePath(QStringLiteral("Sales-Invoice.pdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = test::pdf::text(file.readAll());
        QVERIFY(text.contains(QLatin1String("Name: Export Customer")));
        QVERIFY(text.contains(QLatin1String("Invoice# 00008/INV")));
    }
};

// Supplies main() with the application object that widgets need. The include after it brings in
// the code moc generates, which is necessary because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestSalesScreens)
#include "test_sales_screens.moc"
