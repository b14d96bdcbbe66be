// The reports of the sales list against the local service and the stand-in receipt printer:
// the options dialog, the rankings (the request, the order, the customer, a refusal, two at
// once, the sellers' profit as the profit report prints it), the collection slips as PDF and on the printer (the guard,
// the pause per user, no printer, a paper it cannot print, a dropped job), and the list's own period when the
// dashboard's answer comes late.
#include "business_screen/sample_shop.h"
#include "documents/document_share.h"
#include "platform/escpos/escpos_decoder.h"
#include "printing/core/global_printers.h"
#include "printing/printer_settings/printer_list.h"
#include "shell/lists/date_range_filter.h"
#include "sales_report/sales_dashboard.h"
#include "sales_report/sales_list.h"
#include "sales_report/sales_report_options.h"
#include "service/lib/routes/routes.h"
#include "service/lib/sales_book.h"
#include "service/lib/state_db.h"
#include "service/printer/stand_in_printer.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/modal_overlay.h"
#include "support/exact_sums.h"
#include "support/sale_bills.h"
#include "support/sale_case.h"
#include "support/account_lists.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/pdf_tools.h"
#include "support/screen_fixture.h"
#include "support/window_texts.h"
#include "platform/decimal/sale_figures.h"
#include "platform/timing/time_scale.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <array>
#include <memory>
#include <optional>

using namespace nv;
using nv::service::Fault;
namespace tools = nv::test::pdf;

namespace {

// Sales are posted under this id, and init() deletes the records that carry it before each test,
// so one test's sales do not reach the next.
const std::string kBusiness = "b-reports";
// The day given to the date filter and to the dashboard's clock, and the default date of
// saleLine(). A list opened without choosing a period therefore asks from 2026/03/15 00:00:00 and
// finds the seeded sales whatever day the tests run on.
const QDate kToday(2026, 3, 15);
// Ten digits, like kCashier below: the sellers' row pattern in sellersAlikeWithTheProfitReport()
// looks for a ten digit mobile between the name and the quantity.
const char* kOwner = "9000000001";
const char* kCashier = "9000000123";

// A sale of one line, as the counter posts it.
json::Json saleLine(
    const std::string& salesId, const std::string& productId, const std::string& item, double qty, double price,
    const std::string& method, const std::string& biller, const std::string& date = "2026/03/15 10:15:00 AM",
    const std::string& customer = "1001")
{
    // Price and quantity decide the money of the line: Rice 2 x 50 gives a bill of 100 at a cost
    // of 25 each, so a profit of 50. A sale here has one line, and its sales id doubles as the
    // stem of its invoice number.
    json::Json l = json::Json::object();
    l["sales_id"] = salesId;
    l["client_id"] = kOwner;
    l["user_id"] = biller;
    // Compared as text, since biller is a std::string. An id other than the owner's is named Demo
    // Cashier, so a third biller would need a name of their own here.
    l["user_display_name"] = biller == kOwner ? "Demo Owner" : "Demo Cashier";
    l["business_id"] = kBusiness;
    l["invoice_no"] = salesId + "/INV";
    l["token_number"] = 1;
    l["payment_method"] = method;
    l["customer_id"] = customer;
    // Paid in full whatever the method: even the credit sale S4 has 40 paid and a zero balance, so
    // the payment method is what marks it as credit.
    l["paid_amount"] = price * qty;
    l["bill_amount"] = price * qty;
    l["balance_amount"] = 0.0;
    l["product_id"] = productId;
    l["item"] = item;
    l["item_qty"] = qty;
    // Half the price, so profit follows the bill. A price of 20.25 gives 10.125, the half paisa
    // that the sellers' ranking test is built on.
    l["unit_cost"] = price * 0.5;
    l["unit_price"] = price;
    l["price_discount"] = 0.0;
    // Zero rates keep the bill equal to price times quantity, which lets the tests state their
    // expected totals by hand. Tax is exercised in reportsAddUpTheSales(), which builds its lines
    // another way.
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
    l["tax_system"] = "GST";
    l["tax_preference"] = "taxable";
    l["tax_inclusive"] = "false";
    return l;
}

QString documentPath(const QString& name)
{
    return QDir(documentFolder()).filePath(name);
}

// What the reports of the sales list are saved as.
constexpr std::array<const char*, 7> kReportDocuments{
    "Top Selling Products.pdf",
    "High Profiting Products.pdf",
    "Top Performing Sellers.pdf",
    "COLLECTION SLIP SUMMERY.pdf",
    "COLLECTION SLIP USER-BASED.pdf",
    "Sales-Report.pdf",
    "Profit-Report.pdf"};

// The report documents found in the documents folder.
QStringList madeDocuments()
{
    // Returns the names and not just a yes or no, so that a comparison with an empty list shows on
    // failure which report was made.
    QStringList made;
    for (const char* name : kReportDocuments)
        if (QFile::exists(documentPath(QString::fromLatin1(name))))
            made << QString::fromLatin1(name);
    return made;
}

// A file that is missing or cannot be opened gives empty bytes and no failure here. Wait until the
// document has been shared or exists before reading it, or the text checks fail on an empty page.
QByteArray documentBytes(const QString& name)
{
    QFile f(documentPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The words of a document's pages, joined.
QString documentText(const QString& name)
{
    // simplified() turns each run of blanks and line breaks into one space, so a phrase is found
    // even where the page breaks its line. Checks that need the rows one by one call tools::text()
    // themselves and keep the line breaks.
    return tools::text(documentBytes(name), true).simplified();
}

// Null both when nothing is open and when the topmost overlay holds another panel, such as the one
// that shares a document. An earlier overlay must be dismissed before the options are looked for.
SalesReportOptions* optionsDialog(QWidget* w)
{
    ModalOverlay* o = ModalOverlay::top(w);
    return o ? qobject_cast<SalesReportOptions*>(o->panel()) : nullptr;
}

// The tests put users built here into globalUsers after the list has loaded, which fixes who is in
// it, in what order, and who has no sales.
UserListModel user(const QString& mobile, const QString& name)
{
    UserListModel u;
    u.mobile = mobile;
    u.displayName = name;
    return u;
}

}  // namespace

// The service and the printer live for the whole run; init() empties their state before each test.
// A test seeds sales, opens a list, sets users or printer where it needs them, starts a report,
// and then checks the file, the printer's jobs or the request log. Reports finish asynchronously,
// so results are awaited with QTRY macros, while plain QVERIFY right after a call demands that the
// effect is there at once.
class TestSalesReports : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    // Opened afresh by init() before the session is started.
    test::FreshStore m_store;
    std::unique_ptr<service::StandInPrinter> m_printer;

    // Usable once initTestCase() has started the service; m_service is null before that.
    service::Service& svc() { return m_service->service(); }
    std::string account() { return svc().config().demoMobile; }
    void seed(const json::Json& lines)
    {
        // Written through the service's own sales book into its database, not sent as a request.
        // Seed before opening a list, because the list shows what the service held when it asked.
        service::SalesBook(svc().db()).post(account(), kBusiness, test::billed(lines));
    }
    json::Json lastBody(const std::string& route)
    {
        // Later entries overwrite earlier ones, so the last request of the route wins. A route
        // that was not asked leaves a null Json, and reading a string out of that throws, so wait
        // for the request first.
        json::Json body;
        for (const auto& e : svc().log().entries())
            if (e.route == route)
                body = json::Json::parse(e.body);
        return body;
    }

    // Cash 100 and card 25.5 by the owner, UPI 50 and a credit 40 by the cashier.
    void seedFourSales()
    {
        // By product: Rice sells 3 with a profit of 62.75, Oil 1 with 25, Tea 4 with 20, so
        // quantity and profit rank them differently. By biller: the owner bills 125.50 and the
        // cashier 90, together 215.50. S4 alone belongs to customer c-7. The times lie on both
        // sides of noon, where comparing the dates as text would put 01:05 PM before 09:00 AM.
        // Many expectations below rest on these numbers.
        json::Json lines = json::Json::array();
        lines.push_back(saleLine("S1", "p1", "Rice", 2, 50, "cash", kOwner, "2026/03/15 09:00:00 AM"));
        lines.push_back(saleLine("S2", "p2", "Oil", 1, 50, "upi", kCashier, "2026/03/15 11:59:00 AM"));
        lines.push_back(saleLine("S3", "p1", "Rice", 1, 25.5, "card", kOwner, "2026/03/15 01:05:00 PM"));
        lines.push_back(saleLine("S4", "p3", "Tea", 4, 10, "credit", kCashier, "2026/03/15 06:00:00 PM", "c-7"));
        seed(lines);
    }

    // A sales list of today, loaded.
    std::unique_ptr<test::ScreenFixture<SalesList>> openList(const QString& customerId = {})
    {
        auto f = std::make_unique<test::ScreenFixture<SalesList>>(new SalesList(customerId, QString()));
        // QTRY_VERIFY leaves its function with a bare return, which does not compile in one that
        // returns a value, hence the void lambda. The users are awaited too: tests read the first
        // of them or replace the list, and a load arriving later would undo that. After a timeout
        // the fixture is still returned, with the failure recorded.
        [&] {
            QTRY_VERIFY(!f->screen->isLoading() && !f->screen->isInitialLoad() && !appData().globalUsers.isEmpty());
        }();
        return f;
    }

    // REPORTS, a report chosen, PDF.
    static void orderPdf(test::ScreenFixture<SalesList>& f, SalesReportChoice choice)
    {
        // Returns once PDF is pressed, not when the document is ready: the caller waits for the
        // shared file name and for the busy state to end. A second order needs the first one's
        // share overlay dismissed, since the dialog is looked for on top.
        f.screen->reportsButton()->click();
        QTRY_VERIFY(optionsDialog(&f.root));
        optionsDialog(&f.root)->radio(choice)->click();
        optionsDialog(&f.root)->pdfButton()->click();
    }

    void usePrinter(const QString& paper = QStringLiteral("80mm"))
    {
        // The port is read from the printer because listen(0) lets the system choose it, and it
        // can differ from run to run.
        const QString address = QStringLiteral("127.0.0.1:%1").arg(m_printer->port());
        GlobalPrinters& p = globalPrinters();
        p.globalSelectedPrinter = BluetoothPrinter{address, address, {}, {}, false, PrinterKind::Network};
        p.globalPrinterType = PrinterKind::Network;
        p.globalPrinterConnected = true;
        p.globalBtPrinterPaperSize = paper;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The cashier is seeded besides the owner, since the sales and the slips name two billers.
        m_service = test::startLocalService({.seedCashier = true});
        service::putBusiness(svc().db(), test::sampleShop(account(), kBusiness, "Report Shop"));
        // Both clocks must agree on the day. The dashboard's stands at 20:00, after the last
        // seeded sale at 06:00 PM, so that the day's sales all lie in the past.
        DateRangeFilter::setToday([] { return kToday; });
        Dashboard::setClock([] { return QDateTime(kToday, QTime(20, 0)); });
        m_printer = std::make_unique<service::StandInPrinter>();
        // Shorter than the 300 ms the tests wait before they conclude that no further job came. If
        // this pause grows, those waits have to grow with it.
        m_printer->setIdlePause(std::chrono::milliseconds(100));
        // Port 0 asks the system for a free one, so parallel runs do not collide.
        QVERIFY(m_printer->listen(0));
    }
    void init()
    {
        // The store comes first, then the session, then the business settings: the values below
        // are written over whatever the session start has set.
        QVERIFY(m_store.open());
        test::startOwnerSession(svc().config().accessString, account(), kBusiness);
        AppData& d = appData();
        d.globalTaxSystem = QStringLiteral("GST");
        d.globalBusinessCountryCode = QStringLiteral("91");
        d.globalDisplayName = QStringLiteral("Demo Owner");
        globalPrinters().reset();
        // printerProblems() leaves the printer dropping jobs, also when it fails half way, so the
        // mode is put back here and not at the end of that test.
        m_printer->setMode(service::StandInPrinter::Mode::Accept);
        L10n::load(QLocale(QLocale::English));
        svc().clearFaults();
        // Tests compare request counts with exact numbers such as 1, which requires a log that
        // starts empty.
        svc().log().clear();
        svc().db().execute("DELETE FROM records WHERE business_id = ?", {kBusiness});
        // Documents from an earlier test would satisfy the checks that wait for a file to exist,
        // and break those that require none.
        for (const char* name : kReportDocuments)
            QFile::remove(documentPath(QString::fromLatin1(name)));
    }
    void cleanup()
    {
        // Done here as well as in init(), because a failed check returns from the test at once and
        // skips any reset written at its end.
        L10n::load(QLocale(QLocale::English));
        // A request still under way would otherwise run into the next test and show up in its log
        // or its lists.
        QVERIFY(m_service->settle());
    }

    // Seven reports for Admin, five for a user, in both languages; the summary slip chosen on
    // opening, print only for the two slips, a tap outside leaves it open, close starts nothing.
    void dialogChoices_data()
    {
        // The labels are compared as a whole list, so their order counts as well as their number.
        // A user lacks the two reports about profit, Sales Report with Profit and High-Profiting
        // Products.
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("title");
        QTest::newRow("Admin")
            << "Admin" << false
            << QStringList{"Collection Slip (Summary)", "Collection Slip (User-Based)", "Sales Invoice Report", "Sales Report with Profit", "Top-Selling Products", "High-Profiting Products", "Top-Performing Seller"}
            << "SALES REPORT OPTIONS";
        QTest::newRow("User")
            << "User" << false
            << QStringList{"Collection Slip (Summary)", "Collection Slip (User-Based)", "Sales Invoice Report", "Top-Selling Products", "Top-Performing Seller"}
            << "SALES REPORT OPTIONS";
        QTest::newRow("Admin, Arabic")
            << "Admin" << true
            << QStringList{QString::fromUtf8("إيصال الدفع (ملخص)"), QString::fromUtf8("إيصال الدفع (بناءً على المستخدم)"), QString::fromUtf8("تقرير فاتورة البيع"), QString::fromUtf8("تقرير المبيعات مع الربح"), QString::fromUtf8("أفضل المنتجات مبيعًا"), QString::fromUtf8("المنتجات ذات الربح العالي"), QString::fromUtf8("أفضل بائع")}
            << QString::fromUtf8("خيارات تقرير المبيعات");
    }
    void dialogChoices()
    {
        QFETCH(QString, role);
        QFETCH(bool, arabic);
        QFETCH(QStringList, labels);
        QFETCH(QString, title);
        seedFourSales();
        // Role and language are set before the list and its dialog are built, after init() has
        // started the owner's session in English.
        appData().globalUserRole = role;
        L10n::load(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        auto f = openList();
        f->screen->reportsButton()->click();
        QTRY_VERIFY(optionsDialog(&f->root));
        SalesReportOptions* d = optionsDialog(&f->root);
        QCOMPARE(d->titleLabel()->text(), title);
        QStringList shown;
        for (SalesReportChoice c : d->choices())
            shown << SalesReportOptions::label(c);
        QCOMPARE(shown, labels);
        QCOMPARE(d->selected(), SalesReportChoice::SlipSummary);
        QVERIFY(d->radio(SalesReportChoice::SlipSummary)->isChecked());
        QVERIFY(d->printButton()->isVisible());
        QVERIFY(d->pdfButton()->isVisible() && d->pdfButton()->isEnabled());
        // Every choice is clicked once, and each click must leave exactly that radio checked. The
        // loop ends on the last choice, which makes the check after reopening meaningful: the
        // dialog starts from the summary slip and not from what was chosen last.
        for (SalesReportChoice c : d->choices()) {
            d->radio(c)->click();
            QCOMPARE(d->selected(), c);
            QCOMPARE(d->printButton()->isVisible(), SalesReportOptions::printable(c));
            for (SalesReportChoice other : d->choices())
                QCOMPARE(d->radio(other)->isChecked(), other == c);
        }
        // Outside the panel.
        QTest::mouseClick(ModalOverlay::top(&f->root), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(optionsDialog(&f->root));
        d->closeButton()->click();
        // Checked without waiting: closing has to take the overlay away within the click. From
        // here on d must not be used.
        QVERIFY(!ModalOverlay::top(&f->root));
        QVERIFY(!f->screen->isReportLoading());
        // Lets any request that did start reach the log before the counts are read; otherwise a
        // late one would go unnoticed.
        QVERIFY(m_service->settle());
        QCOMPARE(
            svc().log().count("nv-get-sales-item-trends") + svc().log().count("nv-get-sales-top-profiting-seller"),
            size_t(0));
        QCOMPARE(madeDocuments(), QStringList());
        // Opened again, it starts from the summary slip.
        f->screen->reportsButton()->click();
        QTRY_VERIFY(optionsDialog(&f->root));
        QCOMPARE(optionsDialog(&f->root)->selected(), SalesReportChoice::SlipSummary);
        optionsDialog(&f->root)->closeButton()->click();
        QTRY_VERIFY(!ModalOverlay::top(&f->root));
    }

    // Close orders nothing, whichever report was chosen; PDF and print order the one chosen.
    void dialogOrders_data()
    {
        // The choice travels as an int and is cast back in the test, so the enum needs no
        // registration as a test data type.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("choice");
        QTest::newRow("close, summary slip") << "close" << int(SalesReportChoice::SlipSummary);
        QTest::newRow("close, sales report") << "close" << int(SalesReportChoice::SalesInvoiceReport);
        QTest::newRow("PDF, sellers") << "pdf" << int(SalesReportChoice::TopPerformingSeller);
        QTest::newRow("print, user slips") << "print" << int(SalesReportChoice::SlipUserBased);
    }
    void dialogOrders()
    {
        QFETCH(QString, button);
        QFETCH(int, choice);
        // A bare window with no sales list behind it: the test is about what salesReportOption()
        // hands back, not about the report that follows.
        QWidget root;
        root.resize(800, 600);
        root.show();
        // The outer optional says whether the dialog has answered, the inner one whether the
        // answer holds an order. Close gives an outer value with an empty inner one. It is shared
        // with the coroutine, so that the coroutine still has somewhere to write if a failed check
        // ends the test early.
        auto got = std::make_shared<std::optional<std::optional<SalesReportOrder>>>();
        // Context and result are parameters and not captures: a coroutine copies its parameters
        // into its frame, while captures would die with this temporary lambda at the end of the
        // statement, before the dialog is answered.
        [](QWidget* context, auto out) -> QCoro::Task<> {
            out->emplace(co_await salesReportOption(context));
        }(&root, got);
        QTRY_VERIFY(optionsDialog(&root));
        SalesReportOptions* d = optionsDialog(&root);
        d->radio(SalesReportChoice(choice))->click();
        QPushButton* pressed = button == "close" ? d->closeButton()
            : button == "pdf"                    ? d->pdfButton()
                                                 : d->printButton();
        pressed->click();
        QTRY_VERIFY(got->has_value());
        // The answer has arrived by now, so an empty inner value means that nothing was ordered,
        // not that the dialog is still open.
        if (button == "close") {
            QVERIFY(!got->value());
            return;
        }
        QVERIFY(got->value());
        QCOMPARE(int(got->value()->choice), choice);
        QCOMPARE(got->value()->action, button == "pdf" ? SalesReportAction::Pdf : SalesReportAction::Print);
    }

    // From the keyboard: the arrows move the choice, Enter makes its PDF.
    void dialogByKeyboard()
    {
        seedFourSales();
        auto f = openList();
        f->screen->reportsButton()->click();
        QTRY_VERIFY(optionsDialog(&f->root));
        SalesReportOptions* d = optionsDialog(&f->root);
        // The keys below go to whatever widget has the focus, so the test must wait until the
        // summary slip's radio has it.
        QTRY_VERIFY(d->radio(SalesReportChoice::SlipSummary)->hasFocus());
        // From the summary slip over the user-based slip to the sales invoice report. The focus
        // widget is asked for anew each time because the focus moves along with the choice.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(d->selected(), SalesReportChoice::SalesInvoiceReport);
        QVERIFY(!d->printButton()->isVisible());
        // Pressed on the radio, not on a button: Enter has to count as PDF from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(test::sharedFileName(&f->root), QStringLiteral("Sales-Report.pdf"));
        QTRY_VERIFY(!f->screen->isReportLoading());
        QVERIFY(documentText(QStringLiteral("Sales-Report.pdf")).contains(QStringLiteral("SALES REPORT")));
    }

    // PDF of a ranking closes the dialog first; the request goes after it, with its keys, and
    // the rows come out sorted with PROFIT for Admin.
    void rankingAfterTheDialog_data()
    {
        // The expected orders follow from seedFourSales(): by quantity Tea 4, Rice 3, Oil 1; by
        // profit Rice 62.75, Oil 25, Tea 20; and the owner's 62.75 before the cashier's 45.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("top-selling") << int(SalesReportChoice::TopSellingProducts) << "nv-get-sales-item-trends"
                                     << "Top Selling Products.pdf" << QStringList{"Tea", "Rice", "Oil"};
        QTest::newRow("high-profiting") << int(SalesReportChoice::HighProfitingProducts)
                                        << "nv-get-sales-high-profiting-products"
                                        << "High Profiting Products.pdf" << QStringList{"Rice", "Oil", "Tea"};
        QTest::newRow("sellers") << int(SalesReportChoice::TopPerformingSeller) << "nv-get-sales-top-profiting-seller"
                                 << "Top Performing Sellers.pdf" << QStringList{"Demo Owner", "Demo Cashier"};
    }
    void rankingAfterTheDialog()
    {
        QFETCH(int, choice);
        QFETCH(QString, route);
        QFETCH(QString, file);
        QFETCH(QStringList, order);
        seedFourSales();
        auto f = openList();
        // The answer is held back so that the state in between can be examined: dialog gone,
        // request sent, list busy. Thirty seconds outlast the waits here, and clearFaults() below
        // lets the answer go. With times at 1 a single request is held.
        Fault held = Fault::delayed(std::chrono::seconds(30));
        held.times = 1;
        svc().faults().set(route.toStdString(), held);
        f->screen->reportsButton()->click();
        QTRY_VERIFY(optionsDialog(&f->root));
        optionsDialog(&f->root)->radio(SalesReportChoice(choice))->click();
        optionsDialog(&f->root)->pdfButton()->click();
        // Once the service has logged the request, the dialog must already be closed, which is
        // what the next check shows.
        QTRY_COMPARE(svc().log().count(route.toStdString()), size_t(1));
        QVERIFY(!ModalOverlay::top(&f->root));
        QVERIFY(f->screen->isReportLoading());
        svc().clearFaults();
        QTRY_COMPARE(test::sharedFileName(&f->root), file);
        QTRY_VERIFY(!f->screen->isReportLoading() && !appData().globalIsLoading);
        const json::Json body = lastBody(route.toStdString());
        // Compared in the order sent, which is not alphabetical, so the check also depends on Json
        // keeping the order of its keys.
        QStringList keys;
        for (const auto& item : body.items())
            keys << QString::fromStdString(item.key());
        QCOMPARE(keys, (QStringList{"auth", "user_id", "business_id", "start_date", "end_date", "customer_id"}));
        QCOMPARE(body["start_date"].get<std::string>(), std::string("2026/03/15 00:00:00"));
        const QString text = documentText(file);
        // The search starts at the table's header, so that a name printed above it, such as the
        // owner's after CREATED, is not taken for a row. Without a header the position is -1, from
        // which indexOf() starts at the last character, and the first name then fails the check.
        qsizetype at = text.indexOf(QStringLiteral("SL#"));
        for (const QString& name : order) {
            const qsizetype next = text.indexOf(name, at);
            // Each name has to stand after the one before it; a missing name gives -1 and fails
            // too.
            QVERIFY2(next > at, qPrintable(text));
            at = next;
        }
        QVERIFY2(
            text.contains(QStringLiteral("PROFIT")) && text.contains(QStringLiteral("CREATED: Demo Owner")),
            qPrintable(text));
    }

    // The sellers' ranking prints the period's revenue and profit as the profit report does,
    // over sales whose profits round apart: five sales of 20.25 at cost 10.125 (10.13) make
    // 10.12 each as listed and as their details show them, so the owner's three print 30.36
    // (not the 30.38 of their exact sum rounded) and the sellers together the profit report's
    // 50.60.
    void sellersAlikeWithTheProfitReport()
    {
        // Worked through: a sale is listed at 20.25 less 10.13, which is 10.12. The owner's three
        // make 30.36 and the cashier's two 20.24, together 50.60. Adding unrounded costs would
        // give the owner 30.375, printed as 30.38.
        json::Json lines = json::Json::array();
        const struct {
            const char* id;
            const char* biller;
            const char* at;
        } sales[] = {
            {"S1", kOwner, "09:00:00 AM"},
            {"S2", kOwner, "10:00:00 AM"},
            {"S3", kOwner, "11:00:00 AM"},
            {"S4", kCashier, "12:00:00 PM"},
            {"S5", kCashier, "01:00:00 PM"}};
        for (const auto& sale : sales)
            lines.push_back(
                saleLine(sale.id, "p1", "Rice", 1, 20.25, "cash", sale.biller, std::string("2026/03/15 ") + sale.at));
        seed(lines);
        auto f = openList();
        // Both as the owner orders them: REPORTS, the report, PDF.
        orderPdf(*f, SalesReportChoice::SalesProfitReport);
        QTRY_COMPARE(test::sharedFileName(&f->root), QStringLiteral("Profit-Report.pdf"));
        QTRY_VERIFY(!f->screen->isReportLoading());
        // The share overlay covers the list, and optionsDialog() looks at the topmost overlay, so
        // the second order cannot start before this one has gone.
        ModalOverlay::top(&f->root)->dismiss();
        QTRY_VERIFY(!ModalOverlay::top(&f->root));
        orderPdf(*f, SalesReportChoice::TopPerformingSeller);
        QTRY_COMPARE(test::sharedFileName(&f->root), QStringLiteral("Top Performing Sellers.pdf"));
        QTRY_VERIFY(!f->screen->isReportLoading());

        // The profit report's TOTAL row: PRICE, DISCOUNT, COST, PROFIT.
        const QString profitText = tools::text(documentBytes(QStringLiteral("Profit-Report.pdf")), true);
        // The line breaks are kept in this text and the pattern is anchored to a whole line. Only
        // the last amount, the profit, may carry a minus sign.
        static const QRegularExpression total(
            QStringLiteral("^\\s*TOTAL\\s+([\\d.]+)\\s+([\\d.]+)\\s+([\\d.]+)\\s+(-?[\\d.]+)\\s*$"),
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch t = total.match(profitText);
        QVERIFY2(t.hasMatch(), qPrintable(profitText));
        // Whole paise make the comparisons exact: 50.60 as a double times 100 need not be exactly
        // 5060, and the rounding removes the difference.
        const auto paise = [](const QString& money) { return qRound64(money.toDouble() * 100); };
        // Revenue is PRICE less DISCOUNT in the profit report, since the sellers' report prints a
        // single figure for it.
        const qint64 revenue = paise(t.captured(1)) - paise(t.captured(2));
        const qint64 profit = paise(t.captured(4));
        QCOMPARE(profit, qint64(5060));

        // The sellers' rows: ... QTY REVENUE PROFIT.
        const QString sellersText = tools::text(documentBytes(QStringLiteral("Top Performing Sellers.pdf")), true);
        // The name is taken lazily up to a ten digit mobile, so names of several words work; then
        // come quantity, revenue and profit. The first group is the serial number at the start of
        // the row, which is matched but not captured, so the name is capture 1.
        static const QRegularExpression row(
            QStringLiteral("^\\s*\\d+\\s+(.+?)\\s+\\d{10}\\s+[\\d.]+\\s+(-?[\\d.]+)\\s+(-?[\\d.]+)\\s*$"),
            QRegularExpression::MultilineOption);
        qint64 sellersRevenue = 0, sellersProfit = 0;
        QMap<QString, qint64> bySeller;
        // Revenue and profit are added from the printed rows, so the sums contain just what a
        // reader of the report could add up.
        for (auto it = row.globalMatch(sellersText); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            sellersRevenue += paise(m.captured(2));
            sellersProfit += paise(m.captured(3));
            bySeller.insert(m.captured(1), paise(m.captured(3)));
        }
        // A repeated seller would replace their earlier entry in the map and a missing one would
        // lower the count, so two entries mean that both sellers were read.
        QCOMPARE(bySeller.size(), 2);
        QVERIFY2(bySeller.value(QStringLiteral("Demo Owner")) == 3036, qPrintable(sellersText));
        QVERIFY2(sellersProfit == profit, qPrintable(sellersText + QStringLiteral("\n") + profitText));
        QVERIFY2(sellersRevenue == revenue, qPrintable(sellersText + QStringLiteral("\n") + profitText));
    }

    // Sales stamped by the counter in each tax system (half paise over many lines, a discount
    // given in money, IGST, cess and additional cess, prices that hold the tax, rounding on and
    // off), booked by the service and listed back: the sales report prints each sale's own
    // figures, worked here in fractions (PRICE the exact price, the taxes within a paisa of
    // their exact sums, BILL what the sale charged), and its totals are the sums of its rows,
    // ROUNDED OFF the sales' roundings; the profit report's rows are their PRICE less DISCOUNT
    // less COST where the prices do not hold the tax, and its totals the sums of its rows. Sales
    // as "PRICE xQTY vat= gst= igst= cess= addl= disc= n=", one sale to a "|".
    void reportsAddUpTheSales_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("rounding");
        QTest::addColumn<bool>("inclusive");
        QTest::addColumn<double>("cess");
        QTest::addColumn<QString>("sales");
        // Chosen so that rounding line by line goes visibly wrong: 5% of 10.10 is 0.505, and 45
        // such lines make 22.725 exactly, but 22.95 if each is first rounded to 0.51.
        const char* gst =
            "10.10 gst=5 n=45 | 1299 x1.5 gst=18 disc=333.33 | 423.83 igst=18; 10.09 igst=5 n=7 | 20.10 gst=5 n=9";
        const char* vat =
            "99.60 vat=5; 10.10 vat=5 n=45 | 1299 x1.5 vat=15 disc=333.33 | 100 vat=5 addl=2; 10.10 vat=15 addl=1.5 n=7";
        const char* none = "10.10 n=45 | 1299 x1.5 disc=333.33 | 10.25 x2; 5";
        // Each case runs with rounding off and on over the same sales. The untaxed one has an
        // empty tax system, which also removes the tax columns from the reports.
        for (const bool rounding : {false, true}) {
            const char* r = rounding ? "rounded" : "not rounded";
            QTest::addRow("GST, %s", r) << "GST" << rounding << false << 0.0 << gst;
            QTest::addRow("GST with cess, %s", r)
                << "GST" << rounding << false << 1.0
                << "999 gst=18 cess=1 | 10.10 gst=5 cess=1 n=7 | 124.29 gst=12 cess=1";
            QTest::addRow("GST, prices hold it, %s", r) << "GST" << rounding << true << 0.0 << gst;
            QTest::addRow("VAT, %s", r) << "VAT" << rounding << false << 0.0 << vat;
            QTest::addRow("VAT, prices hold it, %s", r) << "VAT" << rounding << true << 0.0 << vat;
            QTest::addRow("no tax, %s", r) << "" << rounding << false << 0.0 << none;
        }
    }
    void reportsAddUpTheSales()
    {
        QFETCH(QString, system);
        QFETCH(bool, rounding);
        QFETCH(bool, inclusive);
        QFETCH(double, cess);
        QFETCH(QString, sales);
        // These settings have to stand before the first sale is made, because each sale is to be
        // stamped under the case's tax system, cess and rounding.
        AppData& d = appData();
        d.globalTaxSystem = system;
        d.globalStateGst = QStringLiteral("SGST");
        d.globalEnableRoundingOff = rounding;
        d.globalCessRate = cess;
        const QStringList specs = sales.split(QLatin1Char('|'));
        // What the test expects of one sale, worked apart from the program: the invoice number to
        // find its row by, the exact sums, and the rounding in paise.
        struct Own {
            QString invoiceNo;
            test::OwnSums sums;
            qint64 rounding = 0;
        };
        QList<Own> own;
        for (int i = 0; i < specs.size(); ++i) {
            const QList<test::RowLine> rows = test::rowLines(specs[i]);
            nlohmann::json lines = nlohmann::json::array();
            for (const test::RowLine& l : rows) {
                // The line carries one rate and a flag. So igst=18 goes in as a gst_rate of 18
                // with inter_state true, and gst=5 as a gst_rate of 5 with inter_state false.
                const bool interState = l.igst.toDouble() > 0;
                lines.push_back(
                    {{"item", "Item"},
                     {"unit_price", l.price.toDouble()},
                     {"unit_cost", l.price.toDouble() / 2},
                     {"item_qty", l.quantity.toDouble()},
                     {"discount", l.discount.toDouble()},
                     {"gst_rate", interState ? l.igst.toDouble() : l.gst.toDouble()},
                     {"vat_rate", l.vat.toDouble()},
                     {"addl_cess_rate", l.addl.toDouble()},
                     {"cess_rate", l.cess.toDouble()},
                     {"inter_state", interState},
                     {"repeat", l.repeat}});
            }
            // The first sale is 00700/ON//2025-26. The rows are later found by the first three
            // parts, 00700/ON/, which differ from sale to sale, so the year at the end plays no
            // part in the search.
            const QString invoiceNo = QStringLiteral("%1/ON//2025-26").arg(700 + i, 5, 10, QLatin1Char('0'));
            // The hour is a literal 0 followed by the sale's place, 01 to 09, so a case can hold
            // at most nine sales before the date stops being readable. Each sale needs its own id
            // and number.
            const test::SaleCase sale = test::SaleCase::make(
                {{"invoice_no", invoiceNo.toStdString()},
                 {"sales_id", QStringLiteral("REPORTSALE%1").arg(i).toStdString()},
                 {"sales_date", QStringLiteral("2026/03/15 0%1:00:00 PM").arg(i + 1).toStdString()},
                 {"tax_inclusive", inclusive},
                 {"lines", lines}});
            // Booked as stamped: the bill the checkout charged.
            service::SalesBook(svc().db()).post(account(), kBusiness, json::Json::parse(sale.lastPrint.toStdString()));
            // A copy is changed because only the expectation differs: with no tax system, any rate
            // on a line must add nothing to the sums.
            QList<test::RowLine> worked = rows;
            if (system.isEmpty())
                for (test::RowLine& l : worked)
                    l.vat = l.gst = l.igst = l.cess = l.addl = QStringLiteral("0");
            Own o{invoiceNo, test::ownSums(worked, system == QLatin1String("VAT"), inclusive)};
            const qint64 value = o.sums.value.paise();
            // The signed difference between the whole amount and the exact value, in paise: where
            // 10045 becomes 10000 it is -45. With rounding off it stays 0, and the report's
            // ROUNDED OFF must then be 0 too.
            o.rounding = rounding ? wholeUnitsOf(value) - value : 0;
            own.append(o);
        }
        // Set once more before the list opens, so that the reports are made under the case's
        // system whatever the stamping of the sales has left there.
        d.globalTaxSystem = system;
        auto f = openList();
        // One sale to each part of the specification, however many lines its n= repeats.
        QCOMPARE(d.globalSalesList.size(), specs.size());
        orderPdf(*f, SalesReportChoice::SalesInvoiceReport);
        QTRY_COMPARE(test::sharedFileName(&f->root), QStringLiteral("Sales-Report.pdf"));
        QTRY_VERIFY(!f->screen->isReportLoading());
        ModalOverlay::top(&f->root)->dismiss();
        QTRY_VERIFY(!ModalOverlay::top(&f->root));
        orderPdf(*f, SalesReportChoice::SalesProfitReport);
        QTRY_COMPARE(test::sharedFileName(&f->root), QStringLiteral("Profit-Report.pdf"));
        QTRY_VERIFY(!f->screen->isReportLoading());

        // Picks the amounts out of a printed row, in paise and in column order. A word counts only
        // if it is wholly a number with two decimals, so serial numbers, dates, times and invoice
        // numbers drop out and -0.45 stays.
        const auto amounts = [](const QString& line) {
            static const QRegularExpression amount(QStringLiteral("^-?\\d+\\.\\d{2}$"));
            QList<qint64> out;
            for (const QString& w : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (amount.match(w).hasMatch())
                    out.append(qRound64(w.toDouble() * 100));
            return out;
        };
        const bool gst = system == QLatin1String("GST");
        const bool taxed = gst || system == QLatin1String("VAT");

        // The sales report: PRICE, the taxes (GST and IGST, or VAT), CESS where the business has
        // one, ADD'L CESS, BILL; the totals with ROUNDED OFF before the BILL.
        const QString report = tools::text(documentBytes(QStringLiteral("Sales-Report.pdf")), true);
        // One sum for each amount column. GST has PRICE, GST, IGST, ADD'L CESS and BILL, five; VAT
        // has a single tax column, four; a cess rate adds one; without tax PRICE and BILL remain.
        QList<qint64> sums(taxed ? (gst ? 5 : 4) + (cess > 0 ? 1 : 0) : 2, 0);
        qint64 roundings = 0;
        for (const Own& o : own) {
            // If no line holds the number this stays empty, and the size check below fails and
            // prints the whole report.
            QString line;
            for (const QString& l : report.split(QLatin1Char('\n')))
                if (l.contains(o.invoiceNo.section(QLatin1Char('/'), 0, 2)))
                    line = l.simplified();
            const QList<qint64> row = amounts(line);
            // In the order of the columns, without the BILL, which is compared separately; hence
            // the + 1 in the size check.
            QList<test::Fraction> expected{o.sums.gross};
            if (gst)
                expected << o.sums.gst << o.sums.igst;
            else if (taxed)
                expected << o.sums.vat;
            if (taxed && cess > 0)
                expected << o.sums.cess;
            if (taxed)
                expected << o.sums.addl;
            // Must come before the indexing below: row and sums are read by position, and a
            // missing column would shift every figure after it.
            QVERIFY2(row.size() == expected.size() + 1, qPrintable(line + QLatin1Char('\n') + report));
            QVERIFY2(row[0] == o.sums.gross.paise(), qPrintable(line));
            // Starts after PRICE, which has to match exactly. The taxes get a paisa of room
            // because their exact sum can fall between two paise, as 22.725 does.
            for (int i = 1; i < expected.size(); ++i)
                QVERIFY2(
                    test::withinAPaisa(row[i], expected[i]), qPrintable(QString::number(i) + QLatin1Char(' ') + line));
            // Compared with the value before rounding to whole units. The rounding itself is
            // checked in the totals row.
            QVERIFY2(row.last() == o.sums.value.paise(), qPrintable(line));
            // The printed figures are added, not the expected ones, so the totals are held to what
            // the rows show even where a tax is a paisa away from its exact sum.
            for (int i = 0; i < row.size(); ++i)
                sums[i] += row[i];
            roundings += o.rounding;
        }
        QString totalLine;
        for (const QString& l : report.split(QLatin1Char('\n')))
            if (l.simplified().startsWith(QLatin1String("TOTAL ")))
                totalLine = l.simplified();
        QList<qint64> totalsExpected = sums;
        // Inserted just before the last entry, so the BILL stays last: five GST sums become six,
        // with the roundings at index 4. The report without tax has no such column.
        if (taxed)
            totalsExpected.insert(totalsExpected.size() - 1, roundings);
        QVERIFY2(amounts(totalLine) == totalsExpected, qPrintable(totalLine + QLatin1Char('\n') + report));

        // The list's totals row says the same.
        const SalesListTotals t = SalesListTotals::of(d.globalSalesList);
        // The screen and the PDF must agree, so the list's own totals are compared with the sums
        // read from the printed rows.
        QCOMPARE(qRound64(t.totalBill * 100), sums.last());
        QCOMPARE(qRound64(t.totalRoundingOff * 100), roundings);

        // The profit report: PRICE, DISCOUNT, COST, PROFIT.
        const QString profit = tools::text(documentBytes(QStringLiteral("Profit-Report.pdf")), true);
        QList<qint64> profitSums(4, 0);
        for (const Own& o : own) {
            QString line;
            for (const QString& l : profit.split(QLatin1Char('\n')))
                if (l.contains(o.invoiceNo.section(QLatin1Char('/'), 0, 2)))
                    line = l.simplified();
            const QList<qint64> row = amounts(line);
            QVERIFY2(row.size() == 4, qPrintable(line + QLatin1Char('\n') + profit));
            QVERIFY2(row[0] == o.sums.gross.paise(), qPrintable(line));
            // Price and amount are each rounded to paise before they are subtracted, so the
            // discount is the difference of two printable figures.
            QVERIFY2(row[1] == o.sums.gross.paise() - o.sums.amount.paise(), qPrintable(line));
            // Where prices hold the tax, part of PRICE is tax and not profit, so this subtraction
            // does not apply. Elsewhere it must hold to the paisa within each row.
            if (!inclusive || !taxed)
                QVERIFY2(row[0] - row[1] - row[2] == row[3], qPrintable(line));
            for (int i = 0; i < 4; ++i)
                profitSums[i] += row[i];
        }
        QString profitTotal;
        for (const QString& l : profit.split(QLatin1Char('\n')))
            if (l.simplified().startsWith(QLatin1String("TOTAL ")))
                profitTotal = l.simplified();
        QVERIFY2(amounts(profitTotal) == profitSums, qPrintable(profitTotal + QLatin1Char('\n') + profit));
    }

    // A user's seller ranking has no PROFIT; a list of one customer ranks only their sales; a
    // refused fetch says so, keeps the rows of the last one and ends the busy state.
    void rankingCustomerAndRefusal()
    {
        seedFourSales();
        appData().globalUserRole = QStringLiteral("User");
        {
            // The inner scope closes this list before the next one opens. Its rows stay behind in
            // the global list, and the refusal below is checked against them.
            auto f = openList(QStringLiteral("c-7"));
            f->screen->_getTopSellingProducts();
            QTRY_COMPARE(test::sharedFileName(&f->root), QStringLiteral("Top Selling Products.pdf"));
            // Of the four sales only S4 belongs to c-7, so Tea is the one product left.
            QCOMPARE(appData().globalTopSellingProducts.size(), 1);
            QCOMPARE(appData().globalTopSellingProducts.first().item, QStringLiteral("Tea"));
            QCOMPARE(lastBody("nv-get-sales-item-trends")["customer_id"].get<std::string>(), std::string("c-7"));
            QVERIFY(!documentText(QStringLiteral("Top Selling Products.pdf")).contains(QStringLiteral("PROFIT")));
            QTRY_VERIFY(!f->screen->isReportLoading());
        }
        auto f = openList();
        // Removed so that a file found at the end could only come from the refused fetch.
        QFile::remove(documentPath(QStringLiteral("Top Selling Products.pdf")));
        test::NoticeLog notices;
        svc().faults().set("nv-get-sales-item-trends", Fault::answering(403));
        f->screen->_getTopSellingProducts();
        QTRY_VERIFY(notices.contains(QStringLiteral("The report could not be fetched.")));
        QTRY_VERIFY(!f->screen->isReportLoading() && !appData().globalIsLoading);
        // This list has no customer, so an answered fetch would have brought three products. The
        // single Tea row shows that the refusal replaced nothing.
        QCOMPARE(appData().globalTopSellingProducts.size(), 1);
        QCOMPARE(appData().globalTopSellingProducts.first().item, QStringLiteral("Tea"));
        // The absence of a file cannot be awaited, so the test gives a wrongly started document
        // some time to appear.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(documentPath(QStringLiteral("Top Selling Products.pdf"))));
        // An answer that does not read is a failure too.
        svc().faults().set("nv-get-sales-top-profiting-seller", Fault::rawBody(R"([{"_id": 5}])"));
        // Another language makes the second notice a different text, so the first one, already in
        // the log, cannot satisfy the wait.
        L10n::load(QLocale(QLocale::Arabic));
        f->screen->_getTopPerformingSeller();
        QTRY_VERIFY(notices.contains(QString::fromUtf8("تعذّر جلب التقرير.")));
        QTRY_VERIFY(!f->screen->isReportLoading());
    }

    // Two rankings answered close together: each document holds the rows of its own fetch;
    // the shared list keeps the last one's.
    void twoRankingsTheirOwnRows()
    {
        seedFourSales();
        auto f = openList();
        // Fixes the order of the answers: the top sellers first, the delayed profit ranking after
        // them. Without it either could come last, and the check on the shared list at the end
        // would be left to chance.
        Fault later = Fault::delayed(std::chrono::milliseconds(100));
        later.times = 1;
        svc().faults().set("nv-get-sales-high-profiting-products", later);
        f->screen->_getTopSellingProducts();
        f->screen->_getHigProfitingProducts();
        // Waits for the files and not for a shared name, since two documents are made at about the
        // same time and both are needed.
        QTRY_VERIFY(
            QFile::exists(documentPath(QStringLiteral("Top Selling Products.pdf")))
            && QFile::exists(documentPath(QStringLiteral("High Profiting Products.pdf"))));
        QTRY_VERIFY(!f->screen->isReportLoading());
        const QString top = documentText(QStringLiteral("Top Selling Products.pdf"));
        const QString high = documentText(QStringLiteral("High Profiting Products.pdf"));
        // The pairs are chosen to tell the rankings apart. Tea comes before Oil by quantity, 4 to
        // 1, but after it by profit, 20 to 25; Rice comes before Tea by profit but after it by
        // quantity, 3 to 4.
        QVERIFY2(top.indexOf(QStringLiteral("Tea")) < top.indexOf(QStringLiteral("Oil")), qPrintable(top));
        QVERIFY2(high.indexOf(QStringLiteral("Rice")) < high.indexOf(QStringLiteral("Tea")), qPrintable(high));
        QVERIFY(
            top.contains(QStringLiteral("TOP-SELLING PRODUCTS")) && high.contains(QStringLiteral("HIGH-PROFITING")));
        QCOMPARE(appData().globalTopSellingProducts.first().item, QStringLiteral("Rice"));
    }

    // The summary slip as an 80 mm PDF: the list back on every user of the period, the takings
    // of the period, the dates across noon.
    void summarySlipPdf()
    {
        seedFourSales();
        auto f = openList();
        // Narrows the list to one user first, so that the slip has something to undo; the next
        // check makes sure that sales were really filtered out.
        f->screen->selectUser(appData().globalUsers.first());
        QVERIFY(appData().globalSalesList.size() < 4);
        f->screen->_collectionSlipSummeryPdf();
        // No waiting here: the busy state, the cleared user and the four sales must be in place
        // when the call returns, before the document is made.
        QVERIFY(f->screen->isReportLoading());
        QVERIFY(!f->screen->selectedUser());
        QCOMPARE(appData().globalSalesList.size(), 4);
        QTRY_COMPARE(test::sharedFileName(&f->root), QStringLiteral("COLLECTION SLIP SUMMERY.pdf"));
        QTRY_VERIFY(!f->screen->isReportLoading());
        const QByteArray pdf = documentBytes(QStringLiteral("COLLECTION SLIP SUMMERY.pdf"));
        const QList<tools::Page> pages = tools::words(pdf);
        QCOMPARE(pages.size(), 1);
        // 80 mm in points: 80 / 25.4 x 72 = 226.77.
        QVERIFY(std::abs(pages[0].width - 226.77) < 0.01);
        const QString text = tools::text(pdf, true).simplified();
        // TO BANK is UPI 50 and card 25.50. TOTAL also holds the cash 100 and the 40 on credit, so
        // it is more than the printed modes add up to.
        for (const char* part :
             {"FROM: 2026/03/15 09:00:00 AM",
              "TO: 2026/03/15 06:00:00 PM",
              "CASH: 100.00",
              "UPI: 50.00",
              "CARD: 25.50",
              "TO BANK A/C: 75.50",
              "TOTAL: 215.50"})
            QVERIFY2(text.contains(QLatin1String(part)), qPrintable(text + " / " + part));
    }

    // One page per user who sold, none for the others; with no user who sold, nothing is
    // shared and the notice says why at once.
    void userBasedSlipPdf()
    {
        seedFourSales();
        auto f = openList();
        // Set after the list has loaded, or the load would replace them. Their order is the order
        // of the pages, with the user who sold nothing in the middle to show that they are
        // skipped.
        appData().globalUsers = {
            user(kOwner, "Demo Owner"), user("9000000555", "Night Shift"), user(kCashier, "Demo Cashier")};
        f->screen->_collectionSlipSummeryPdfUserBased();
        QTRY_COMPARE(test::sharedFileName(&f->root), QStringLiteral("COLLECTION SLIP USER-BASED.pdf"));
        QTRY_VERIFY(!f->screen->isReportLoading());
        const QByteArray pdf = documentBytes(QStringLiteral("COLLECTION SLIP USER-BASED.pdf"));
        const QList<tools::Page> pages = tools::words(pdf);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].joined().contains(QStringLiteral("DEMO OWNER")));
        QVERIFY(pages[1].joined().contains(QStringLiteral("DEMO CASHIER")));
        QVERIFY(std::abs(pages[0].height - pages[1].height) < 0.01);  // the same lines, the same height
        QCOMPARE(appData().globalCollectionSlipSales.size(), 2);      // the last user's sales

        // Overlay and file of the first run go, so that nothing left from it can pass for a result
        // of the second.
        ModalOverlay::top(&f->root)->dismiss();
        QFile::remove(documentPath(QStringLiteral("COLLECTION SLIP USER-BASED.pdf")));
        // One user without a sale and one without a mobile: neither can be matched to a biller.
        appData().globalUsers = {user("9000000555", "Night Shift"), user("", "No Mobile")};
        test::NoticeLog notices;
        f->screen->_collectionSlipSummeryPdfUserBased();
        QVERIFY(notices.contains(QStringLiteral("No user has sales in this period.")));
        QVERIFY(!f->screen->isReportLoading());
        QTest::qWait(50);
        QVERIFY(!QFile::exists(documentPath(QStringLiteral("COLLECTION SLIP USER-BASED.pdf"))));
    }

    // A user-based run prints one slip per user who sold and pauses 6 s (scaled) for every
    // user; a second press meanwhile does nothing; the guard goes with the run's end.
    void userBasedOnThePrinter()
    {
        seedFourSales();
        usePrinter();
        auto f = openList();
        appData().globalUsers = {
            user(kOwner, "Demo Owner"), user("9000000555", "Night Shift"), user(kCashier, "Demo Cashier")};
        // The printer keeps its jobs across tests, so jobs are counted from here and not from
        // zero.
        const int jobs = int(m_printer->jobs().size());
        QElapsedTimer clock;
        clock.start();
        f->screen->_startCollectionSlipSummeryPrintUserBased();
        QVERIFY(f->screen->slipPrintGuard());
        QVERIFY(f->screen->isReportLoading());
        // Both starts come while the guard is held and must be ignored. Had either been taken,
        // more than two jobs would arrive.
        f->screen->_startCollectionSlipSummeryPrintUserBased();
        f->screen->_startCollectionSlipSummeryPrint();
        // The users as they stood: a reload meanwhile does not change the run.
        appData().globalUsers = {user(kOwner, "Demo Owner")};
        QTRY_VERIFY_WITH_TIMEOUT(!f->screen->slipPrintGuard(), 10000);
        // Three users and not two: the one without a slip is paused for as well. At a time scale
        // of 0.01 this would be 3 x 60 = 180 ms.
        QVERIFY2(clock.elapsed() >= 3 * 6000 * timeScale(), qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!f->screen->isReportLoading());
        // The guard can go before the printer has closed its last job, so the count is awaited.
        QTRY_COMPARE(int(m_printer->jobs().size()), jobs + 2);
        // The owner's slip totals 100 + 25.50 = 125.50 and the cashier's 50 + 40 = 90.00, in the
        // order of the users when the run began.
        const QString owner = escpos::decodeToText(m_printer->jobs().at(jobs));
        const QString cashier = escpos::decodeToText(m_printer->jobs().at(jobs + 1));
        QVERIFY2(
            owner.contains(QStringLiteral("DEMO OWNER")) && owner.contains(QStringLiteral("125.50")),
            qPrintable(owner));
        QVERIFY2(
            cashier.contains(QStringLiteral("DEMO CASHIER")) && cashier.contains(QStringLiteral("90.00")),
            qPrintable(cashier));
        QVERIFY(cashier.contains(QStringLiteral("2026/03/15 09:00:00 AM")));  // the period's dates, not the user's

        // No user who sold: nothing printed, and the notice at once, without a pause per user.
        appData().globalUsers = {user("9000000555", "Night Shift"), user("", "No Mobile")};
        test::NoticeLog notices;
        f->screen->_startCollectionSlipSummeryPrintUserBased();
        QVERIFY(notices.contains(QStringLiteral("No user has sales in this period.")));
        QVERIFY(!f->screen->slipPrintGuard() && !f->screen->isReportLoading());
        // Longer than the printer's idle pause of 100 ms, so a job sent by mistake would have been
        // counted by now.
        QTest::qWait(300);
        QCOMPARE(int(m_printer->jobs().size()), jobs + 2);
    }

    // One slip run for the whole program: a list closed in the middle of its user-based run
    // leaves the run going, and another list opened meanwhile starts none beside it; once the
    // run has ended the other list starts its own.
    void oneSlipRunAcrossLists()
    {
        seedFourSales();
        usePrinter();
        const int jobs = int(m_printer->jobs().size());
        auto first = openList();
        // Two users who sold and many who did not: a pause of each keeps the run going a while.
        QList<UserListModel> users{user(kOwner, "Demo Owner"), user(kCashier, "Demo Cashier")};
        // Mobiles 9000000700 to 9000000719, none of them a biller's. They add twenty pauses and no
        // slip, which gives the test time to close one list and open another during the run.
        for (int i = 0; i < 20; ++i)
            users << user(QStringLiteral("90000007%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Idle"));
        appData().globalUsers = users;
        first->screen->_startCollectionSlipSummeryPrintUserBased();
        QVERIFY(first->screen->slipPrintGuard());
        first->leave(test::Leave::Pop);
        first->nav->finishTransition();
        // The list must really be gone before the second one opens; otherwise the test would not
        // show that the run survives its list.
        QTRY_VERIFY(!first->screen);

        auto second = openList();
        // This list has started nothing, yet it reports the guard as held: the guard belongs to
        // the program and not to one list.
        QVERIFY(second->screen->slipPrintGuard());
        // Loading the second list has filled the users again. They are put back so that its start
        // is refused because of the guard and not for want of users who sold.
        appData().globalUsers = users;
        second->screen->_startCollectionSlipSummeryPrintUserBased();
        // A refused start must not leave the list marked as busy, as no run of its own would ever
        // clear that.
        QVERIFY(!second->screen->isReportLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!second->screen->slipPrintGuard(), 20000);
        QTRY_COMPARE(int(m_printer->jobs().size()), jobs + 2);
        QTest::qWait(300);
        QCOMPARE(int(m_printer->jobs().size()), jobs + 2);

        // A single user keeps this run to one pause and one slip, the third job. It shows that the
        // finished run has released the guard for the other list.
        appData().globalUsers = {user(kOwner, "Demo Owner")};
        second->screen->_startCollectionSlipSummeryPrintUserBased();
        QVERIFY(second->screen->slipPrintGuard());
        QTRY_VERIFY_WITH_TIMEOUT(!second->screen->slipPrintGuard() && !second->screen->isReportLoading(), 10000);
        QTRY_COMPARE(int(m_printer->jobs().size()), jobs + 3);
    }

    // The summary slip on 58 mm paper, the narrower size: the whole period makes one job, whoever
    // billed the sales, with the same total of 215.50 as the PDF.
    void summaryOnThePrinter()
    {
        seedFourSales();
        usePrinter(QStringLiteral("58mm"));
        auto f = openList();
        const int jobs = int(m_printer->jobs().size());
        f->screen->_startCollectionSlipSummeryPrint();
        QTRY_VERIFY(!f->screen->slipPrintGuard() && !f->screen->isReportLoading());
        QTRY_COMPARE(int(m_printer->jobs().size()), jobs + 1);
        const QString text = escpos::decodeToText(m_printer->jobs().at(jobs));
        QVERIFY2(
            text.contains(QStringLiteral("COLLECTION SLIP (SUMMERY)")) && text.contains(QStringLiteral("215.50")),
            qPrintable(text));
    }

    // No printer: the notice, the printer list, the guard and the busy flag let go. A paper the
    // service cannot print, or a printer that drops the job, prints nothing and lets go too.
    void printerProblems_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::newRow("no printer") << "none";
        QTest::newRow("paper A4") << "A4";
        QTest::newRow("job dropped") << "drop";
    }
    void printerProblems()
    {
        QFETCH(QString, problem);
        seedFourSales();
        usePrinter(problem == QLatin1String("A4") ? QStringLiteral("A4") : QStringLiteral("80mm"));
        // After usePrinter(), which marks the printer as connected.
        if (problem == QLatin1String("none"))
            globalPrinters().globalPrinterConnected = false;
        if (problem == QLatin1String("drop"))
            m_printer->setMode(service::StandInPrinter::Mode::DropMidJob);
        auto f = openList();
        appData().globalUsers = {user(kOwner, "Demo Owner")};
        const int jobs = int(m_printer->jobs().size());
        test::NoticeLog notices;
        // Summary slip first, then the user-based one on the same list. The second start also
        // proves that the first let go of the guard, since a held guard would ignore it.
        for (bool userBased : {false, true}) {
            if (userBased)
                f->screen->_startCollectionSlipSummeryPrintUserBased();
            else
                f->screen->_startCollectionSlipSummeryPrint();
            QTRY_VERIFY_WITH_TIMEOUT(!f->screen->slipPrintGuard() && !f->screen->isReportLoading(), 10000);
            QVERIFY(!appData().globalIsLoading);
            // The notice has led to the printer list, which is popped so that the second round
            // starts from the sales list again. The transitions are finished by hand, as the
            // current page is read right after.
            if (problem == QLatin1String("none")) {
                QCOMPARE(notices.texts().last(), QStringLiteral("Select the Printer"));
                f->nav->finishTransition();
                QVERIFY(qobject_cast<PrinterList*>(f->nav->currentPage()));
                f->nav->pop();
                f->nav->finishTransition();
            }
        }
        // Time for a stray job to be recorded. A dropped job must not count either, so the number
        // stays the same in all three cases.
        QTest::qWait(300);
        QCOMPARE(int(m_printer->jobs().size()), jobs);
    }

    // The dashboard's answer that comes after the sales list opened from its tile has loaded
    // does not change the list: the slip totals the list's own period.
    void lateDashboardAnswer()
    {
        seedFourSales();
        json::Json older = json::Json::array();
        // Five days earlier and 1000 in cash: in the dashboard's period but not in the list's. If
        // it slipped into the slip, the total would be 1215.50 and not 215.50.
        older.push_back(saleLine("S0", "p1", "Rice", 10, 100, "cash", kOwner, "2026/03/10 09:00:00 AM"));
        seed(older);
        // Holds one request, the dashboard's. The list asks the same route afterwards and gets its
        // answer at once, which puts the two answers in the wrong order on purpose.
        Fault held = Fault::delayed(std::chrono::seconds(30));
        held.times = 1;
        svc().faults().set("nv-get-sales", held);
        test::ScreenFixture<Dashboard> f(new Dashboard);
        // Must be seen before the list opens, or the list's own request could be the one that is
        // held.
        QTRY_COMPARE(svc().log().count("nv-get-sales"), size_t(1));
        f.screen->openSalesList();
        f.nav->finishTransition();
        auto* list = qobject_cast<SalesList*>(f.nav->currentPage());
        QVERIFY(list);
        QTRY_VERIFY(!list->isLoading() && !list->isInitialLoad());
        QCOMPARE(list->periodSales().size(), 4);
        // Lets the dashboard's answer arrive now, after the list has finished loading.
        svc().clearFaults();
        QTRY_VERIFY(!f.screen->isLoading());
        // The shared period sales now hold all five, the dashboard's, while the list keeps its own
        // four in periodSales().
        QCOMPARE(appData().globalPeriodSales.size(), 5);  // the dashboard's term
        // Choosing no user makes the list fill globalSalesList again. That has to come from its
        // own period sales; taken from the shared ones it would hold five.
        list->selectUser(std::nullopt);
        QCOMPARE(appData().globalSalesList.size(), 4);
        list->_collectionSlipSummeryPdf();
        QTRY_COMPARE(test::sharedFileName(&f.root), QStringLiteral("COLLECTION SLIP SUMMERY.pdf"));
        QCOMPARE(appData().globalSalesList.size(), 4);
        const QString text = documentText(QStringLiteral("COLLECTION SLIP SUMMERY.pdf"));
        // The label is part of the searched text, so a total of 1215.50 would not match.
        QVERIFY2(text.contains(QStringLiteral("TOTAL: 215.50")), qPrintable(text));
        QTRY_VERIFY(!list->isReportLoading());
    }
};

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestSalesReports)
#include "test_sales_reports.moc"
