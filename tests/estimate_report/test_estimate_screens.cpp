/*
 * Runs the estimate list and the estimate details page against a service started in the test
 * process and checks both what the screens show and what the service has stored. The service and
 * its database live for the whole run, while init() gives a test a fresh device store, an owner
 * session, and an empty log and record set. A test puts lines either on the service (seedEstimate)
 * or in the device's queue (storeQueue), builds a screen, waits for its load, then acts on it.
 * Screens and checks meet in the global appData(), so waits on the loading flags have to come
 * before reading it.
 */
#include "business_screen/sample_shop.h"
#include "estimate_report/estimate_details.h"
#include "estimate_report/estimate_list.h"
#include "models/saved_estimate_model.h"
#include "pos/core/basket.h"
#include "shell/lists/date_range_filter.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/shared_preferences.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/modal_overlay.h"
#include "support/account_lists.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/pdf_tools.h"
#include "support/screen_fixture.h"
#include "support/stack_window.h"
#include "support/table_cells.h"
#include "support/wait_for.h"
#include "support/window_texts.h"
#include "sync/core/offline_sync.h"

#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "service/lib/state_db.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <map>

using namespace nv;
using nv::service::Fault;

namespace {

const std::string kBusiness = "b-estimates";
// The same day as the sales date in savedLine(), so seeded estimates fall on "today"; the export
// test expects it as both ends of the report's range.
const QDate kToday(2026, 3, 15);
// The number shown to users is nine characters cut from this id, "6789ABCDE"; three tests spell
// that text out, so a new id means changing them as well.
const QString kEstimateId = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// Null when no overlay is open, and also when the top one holds another type of panel. That makes
// it fit for QTRY_VERIFY in both directions, waiting for a dialog or for its end, but a panel
// lying under another is not found.
template <class T>
T* topPanel(QWidget* w)
{
    ModalOverlay* o = ModalOverlay::top(w);
    return o ? qobject_cast<T*>(o->panel()) : nullptr;
}

// A line of an estimate as the counter queues it.
SavedEstimateModel savedLine(const QString& estimateId, const QString& productId, double qty, double price)
{
    // The identity fields are read from the session at the time of the call, so a line has to be
    // built inside a test, after init() has run.
    const AppData& d = appData();
    SavedEstimateModel l;
    l.auth = d.globalAuth;
    l.clientId = d.globalClientId;
    l.userId = d.globalUserId;
    l.businessId = d.globalBusinessId;
    l.salesId = estimateId;
    l.customerId = QStringLiteral("1001");
    l.productId = productId;
    l.barcode = QStringLiteral("bc-") + productId;
    l.item = QStringLiteral("Item ") + productId;
    l.hsnCode = QStringLiteral("1006");
    l.salesDate = QStringLiteral("2026/03/15 10:15:00 AM");
    l.taxSystem = QStringLiteral("GST");
    l.taxPreference = QStringLiteral("taxable");
    l.taxInclusive = QStringLiteral("false");
    l.itemQty = qty;
    // Cost is 70% of the price: a price of 100 costs 70 and leaves 30 a unit.
    l.unitCost = price * 0.7;
    l.unitPrice = price;
    // The two halves add up to the full rate, 2.5 + 2.5 = 5. Prices are marked as not including
    // tax, so 100 comes to 105.
    l.gstRate = 5;
    l.cgstRate = 2.5;
    l.sgstRate = 2.5;
    // The amount of the whole bill, repeated on each line and independent of quantity and price.
    // Tests that strike items count down from this 300, not from the sum of the lines.
    l.billAmt = 300;
    return l;
}

// Replaces the whole queue under the key the upload reads. The result is that of the write, so
// callers wrap it in QVERIFY.
bool storeQueue(const QList<SavedEstimateModel>& lines)
{
    return localStorage().setString(
        QStringLiteral("last_estimate"), QString::fromStdString(json::dump(SavedEstimateModel::encodeToJson(lines))));
}

// The marker keeps a key that does not exist apart from one holding an empty text; both occur as
// starting states in uploadBeforeTheList_data().
QString storedQueue()
{
    return localStorage().getString(QStringLiteral("last_estimate")).value_or(QStringLiteral("<missing>"));
}

// Barcode, name and tax rates follow the same pattern as in savedLine(), so a product and an
// estimate line of the same id agree.
InventoryListModel product(const QString& id, double stock)
{
    InventoryListModel p;
    p.productId = id;
    p.barcode = QStringLiteral("bc-") + id;
    p.item = QStringLiteral("Item ") + id;
    p.itemQty = stock;
    p.unitPrice = 100;
    p.gstRate = 5;
    p.cgstRate = 2.5;
    p.sgstRate = 2.5;
    return p;
}

}  // namespace

// QtTest calls initTestCase() once, and init() and cleanup() around each test and each data row,
// so a row never builds on the records of the row before.
class TestEstimateScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    // Declared after the service and therefore destroyed before it.
    test::FreshStore m_store;

    service::Service& svc() { return m_service->service(); }
    std::string account() { return svc().config().demoMobile; }
    // Counts records, and a record is one line of an estimate: an estimate of three lines counts
    // as 3.
    size_t stored(const char* kind) { return svc().db().records().count(account(), kBusiness, kind); }
    // Request bodies of one route in the order of the log. Callers take front(), which needs at
    // least one logged request, so they wait for the answer or the reload first.
    std::vector<std::string> bodies(const std::string& route)
    {
        std::vector<std::string> out;
        for (const auto& e : svc().log().entries())
            if (e.route == route)
                out.push_back(e.body);
        return out;
    }
    // The estimate on the service, as the counter would have uploaded it.
    void seedEstimate(const QList<SavedEstimateModel>& lines)
    {
        // Lines are encoded as for the queue, which includes the session's auth; that field is
        // dropped before the records are stored.
        json::Json records = SavedEstimateModel::encodeToJson(lines);
        for (auto& r : records)
            r.erase("auth");
        // Numbers the lines of each estimate from 0, giving keys such as "<id>/0" and "<id>/1".
        // With the place in the key, two lines of one product stay two records. A second call for
        // the same id starts at 0 again and so reuses the keys.
        std::map<std::string, int> places;
        for (const auto& r : records) {
            const std::string id = r["sales_id"].get<std::string>();
            svc().db().records().put({account(), kBusiness, "estimates", id + "/" + std::to_string(places[id]++)}, r);
        }
    }
    // Only what identifies the estimate, matching savedLine() in customer and date; the details
    // page loads the lines itself, which is why the tests wait for globalEstimateDetails.
    EstimateListModel header()
    {
        EstimateListModel h;
        h.estimateID = kEstimateId;
        h.customerId = QStringLiteral("1001");
        h.estimateDate = QStringLiteral("2026/03/15 10:15:00 AM");
        return h;
    }
    // With 5% tax on top the lines come to 105, 105 and 21, together 231. The first two reach the
    // same amount from different quantities, 1 at 100 and 2 at 50.
    QList<SavedEstimateModel> threeLines()
    {
        return {
            savedLine(kEstimateId, "p1", 1, 100),
            savedLine(kEstimateId, "p2", 2, 50),
            savedLine(kEstimateId, "p3", 1, 20)};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = test::startLocalService();
        service::putBusiness(svc().db(), test::sampleShop(account(), kBusiness, "Estimate Shop"));
        // Both clocks are static hooks set once for the run. Without them the date range and the
        // expected texts would depend on the day the tests are run.
        DateRangeFilter::setToday([] { return kToday; });
        EstimateDetails::setClock([] { return QDateTime(kToday, QTime(14, 5, 9)); });
    }
    void init()
    {
        QVERIFY(m_store.open());
        test::startOwnerSession(svc().config().accessString, account(), kBusiness);
        AppData& d = appData();
        d.globalTaxSystem = QStringLiteral("GST");
        // Faults, log and records belong to the service, which outlives a test. Left over, a
        // delayed or refused route would answer the next test, and the exact request and record
        // counts would be off.
        svc().clearFaults();
        svc().log().clear();
        svc().db().execute("DELETE FROM records WHERE business_id = ?", {kBusiness});
    }
    // Checked here so that a failure is reported for the test that has just run, before the next
    // init() clears the log and the records.
    void cleanup() { QVERIFY(m_service->settle()); }

    // Export: a user gets the estimate report at once; Admin chooses in "SELECT REPORT". The
    // report holds the list's estimates (ESTIMATE# cut from the id), the busy state goes with
    // the share, and the list's progress bar with it.
    void exportReports_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("button");  // of "SELECT REPORT"; -1 without the dialog
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("arabic");  // the choice in Arabic; the report stays English
        QTest::newRow("user") << "User" << -1 << "Sales-Report.pdf"
                              << "ESTIMATE REPORT" << false;
        // The numbers are places in the dialog's button row, as compared in exportReports(): 0
        // CANCEL, 1 PROFIT, 2 ESTIMATE.
        QTest::newRow("Admin, ESTIMATE") << "Admin" << 2 << "Sales-Report.pdf"
                                         << "ESTIMATE REPORT" << false;
        QTest::newRow("Admin, PROFIT") << "Admin" << 1 << "Profit-Report.pdf"
                                       << "PROFIT REPORT" << false;
        QTest::newRow("Admin, PROFIT, in Arabic") << "Admin" << 1 << "Profit-Report.pdf"
                                                  << "PROFIT REPORT" << true;
    }
    void exportReports()
    {
        QFETCH(QString, role);
        QFETCH(int, button);
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(bool, arabic);
        L10n::load(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        // The language is shared by the whole process. A failing QVERIFY returns at once, so only
        // a guard makes sure that later tests, which compare English texts, get English back.
        const auto english = qScopeGuard([] { L10n::load(QLocale(QLocale::English)); });
        appData().globalUserRole = role;
        seedEstimate(threeLines());
        test::ScreenFixture<EstimateList> f(new EstimateList(QString(), QString(), {}));
        // Waiting for the estimates matters as much as the flags: the export button is disabled
        // while the list is empty, and click() on a disabled button does nothing.
        QTRY_VERIFY(!f.screen->isInitialLoad() && !f.screen->isLoading() && !appData().globalEstimates.isEmpty());
        f.screen->exportButton()->click();
        if (button >= 0) {
            QTRY_VERIFY(topPanel<DialogPanel>(&f.root));
            DialogPanel* dialog = topPanel<DialogPanel>(&f.root);
            // Title, message and buttons go into one list, so the comparison also fixes the order
            // of the buttons, on which the index clicked below relies.
            QStringList texts{dialog->titleLabel()->text(), dialog->messageLabel()->text()};
            for (QPushButton* b : dialog->buttons())
                texts << b->text();
            const QStringList expected = arabic
                ? QStringList{"اختر التقرير", "أي تقرير تريد إنشاءه، الربح أم التقدير؟", "إلغاء", "ربح", "تقدير"}
                : QStringList{
                    "SELECT REPORT",
                    "Which report do you want to generate, Profit or Estimate ?",
                    "CANCEL",
                    "PROFIT",
                    "ESTIMATE"};
            QCOMPARE(texts, expected);
            dialog->buttons().at(button)->click();
            // The choice reaches the list in a queued call; the export's own pause, a timer,
            // has not run yet, so the busy state cannot come and go unseen.
            QCoreApplication::sendPostedEvents();
        }
        // A plain check without waiting: the busy state must already be there when the click, or
        // the queued choice, has been handled.
        QVERIFY(f.screen->isReportLoading());
        QVERIFY(!f.screen->exportButton()->isEnabled());
        QTRY_COMPARE(test::sharedFileName(&f.root), file);
        QTRY_VERIFY(!f.screen->isReportLoading() && !f.screen->isLoading() && !appData().globalIsLoading);
        QVERIFY(f.screen->exportButton()->isEnabled());
        QFile pdf(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(file));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Runs of spaces and line breaks become single spaces, so a phrase such as the date range
        // is found even where the page breaks it.
        const QString text = test::pdf::text(pdf.readAll()).simplified();
        QVERIFY2(
            text.contains(title) && text.contains(QStringLiteral("6789ABCDE"))
                && text.contains(QStringLiteral("From 2026/03/15 To 2026/03/15")),
            qPrintable(text));
    }

    // The list's upload of the saved estimates, then its load.
    void uploadBeforeTheList_data()
    {
        // "sample" and "<missing>" are markers for the test; anything else is written to the queue
        // as it stands.
        QTest::addColumn<QString>("queue");     // "sample": one estimate of two lines
        QTest::addColumn<QString>("response");  // the service's answer; empty: its own
        // Requests, not lines: the two lines of the sample go up in one post.
        QTest::addColumn<int>("posts");
        QTest::addColumn<bool>("queueKept");
        QTest::addColumn<QString>("notice");
        QTest::newRow("missing") << "<missing>"
                                 << "" << 0 << false << "";
        QTest::newRow("empty") << ""
                               << "" << 0 << false << "";
        QTest::newRow("success in capitals") << "sample"
                                             << "SUCCESS" << 1 << false << "";
        // The notice ends in "m", the message of the answer set up in the test, so the row also
        // shows that the service's own words are passed on.
        QTest::newRow("refused") << "sample"
                                 << "failed" << 1 << true
                                 << "The service did not take the saved estimates; they wait on this device: m";
        // A number where the saved lines carry a text. The queue cannot be read, so nothing is
        // posted and the stored text must stay unchanged.
        QTest::newRow("unreadable") << "[{\"sales_id\": 5}]"
                                    << "" << 0 << true
                                    << "The saved estimates cannot be read; they are kept as they are.";
    }
    void uploadBeforeTheList()
    {
        QFETCH(QString, queue);
        QFETCH(QString, response);
        QFETCH(int, posts);
        QFETCH(bool, queueKept);
        QFETCH(QString, notice);
        // An estimate already on the service, under another id, gives the list something to load
        // even where the upload is refused or does not happen.
        seedEstimate({savedLine(QStringLiteral("E-ON-SERVICE"), "p9", 1, 10)});
        if (queue == QLatin1String("sample"))
            QVERIFY(storeQueue({savedLine(kEstimateId, "p1", 1, 100), savedLine(kEstimateId, "p2", 2, 50)}));
        else if (queue != QLatin1String("<missing>"))
            QVERIFY(localStorage().setString(QStringLiteral("last_estimate"), queue));
        // Taken before the screen exists, since building the screen starts the upload that may
        // change the queue.
        const QString before = storedQueue();
        if (!response.isEmpty())
            svc().faults().set(
                "nv-post-estimate",
                Fault::answering(200, "{\"response\":\"" + response.toStdString() + "\",\"message\":\"m\"}"));
        test::ScreenFixture<EstimateList> f(new EstimateList(QString(), QString(), {}));
        // The upload comes before the load, so once the list has been asked for, the number of
        // posts is final and can be compared without waiting.
        QTRY_COMPARE(svc().log().count("nv-get-estimate"), size_t(1));
        QTRY_VERIFY(!f.screen->isLoading() && !f.screen->isInitialLoad());
        QCOMPARE(svc().log().count("nv-post-estimate"), size_t(posts));
        QVERIFY(!appData().globalEstimates.isEmpty());  // the list loads in every case
        // A refused or unreadable queue has to be the same text as before; after a success an
        // emptied key and a removed one are both accepted.
        if (queueKept)
            QCOMPARE(storedQueue(), before);
        else
            QVERIFY(storedQueue() == QString() || storedQueue() == QLatin1String("<missing>"));
        // isVisibleTo() asks whether the note would show along with the screen, so the answer does
        // not depend on the window itself being shown.
        QCOMPARE(f.screen->uploadNote()->isVisibleTo(f.screen), !notice.isEmpty());
        if (!notice.isEmpty())
            QCOMPARE(f.screen->uploadNote()->text(), notice);
        QVERIFY(!topPanel<NetworkDialog>(&f.root));
    }

    // The main frame's upload and the list's, started together: each estimate once.
    void bothUploadsTogether()
    {
        // Three lines but two estimates, with one product twice in the first, so the checks below
        // can tell lines, products and estimates apart.
        QVERIFY(storeQueue(
            {savedLine(kEstimateId, "p1", 1, 100),
             savedLine(kEstimateId, "p1", 2, 100),
             savedLine(QStringLiteral("E2"), "p2", 1, 50)}));
        // The delay holds the first post open long enough for the list to start its own upload
        // meanwhile; with a quick answer the two might simply follow one another.
        svc().faults().set("nv-post-estimate", Fault::delayed(std::chrono::milliseconds(150)));
        auto mainFrame = OfflineSync::run(OfflineSync::Options::mainFrame());
        test::ScreenFixture<EstimateList> f(new EstimateList(QString(), QString(), {}));
        test::waitFor(std::move(mainFrame));
        QTRY_COMPARE(svc().log().count("nv-get-estimate"), size_t(1));
        QTRY_VERIFY(!f.screen->isLoading() && !f.screen->isInitialLoad());
        // One post in all: it carries both estimates, and the upload that finds the other one
        // under way must not send the queue again.
        QCOMPARE(svc().log().count("nv-post-estimate"), size_t(1));
        QCOMPARE(stored("estimates"), size_t(3));  // two lines of one product stay two
        QCOMPARE(appData().globalEstimates.size(), 2);
        // Both lines of this estimate carry the bill of 300; it is taken once and not added up to
        // 600.
        QCOMPARE(appData().globalEstimates.first().totalPrice, 300.0);
        QCOMPARE(
            f.screen->model()->data(f.screen->model()->index(0, 1), Qt::DisplayRole).toString(),
            QStringLiteral("6789ABCDE"));
        // A second delivery of the same estimate changes nothing.
        QVERIFY(storeQueue({savedLine(kEstimateId, "p1", 5, 100)}));
        test::waitFor(OfflineSync().updateSavedEstimate());
        QCOMPARE(stored("estimates"), size_t(3));
    }

    // Admin's delete: the estimate goes, the list reloads; a lost answer offers the list load.
    void deletion()
    {
        seedEstimate(threeLines());
        test::ScreenFixture<EstimateList> f(new EstimateList(QString(), QString(), {}));
        QTRY_COMPARE(appData().globalEstimates.size(), 1);
        QTRY_VERIFY(!f.screen->isLoading() && !f.screen->isInitialLoad());
        f.screen->_deleteEstimateDialog(0);
        QTRY_VERIFY(topPanel<DialogPanel>(&f.root));
        topPanel<DialogPanel>(&f.root)->buttons().last()->click();  // YES
        // The first request was the initial load, the second is the reload after the delete.
        // Waiting for it means that the delete has been answered.
        QTRY_COMPARE(svc().log().count("nv-get-estimate"), size_t(2));
        QTRY_VERIFY(!f.screen->isLoading());
        QCOMPARE(stored("estimates"), size_t(0));
        QVERIFY(appData().globalEstimates.isEmpty());
        QVERIFY(!f.screen->exportButton()->isEnabled());
        const json::Json body = json::Json::parse(bodies("nv-delete-estimate").front());
        QCOMPARE(body["estimate_id"].get<std::string>(), kEstimateId.toStdString());
        QCOMPARE(body["client_id"].get<std::string>(), account());
    }

    // The keyboard reaches a row's print question (Space) and Admin's delete question (Delete).
    void keyboardOnTheRows()
    {
        seedEstimate(threeLines());
        test::ScreenFixture<EstimateList> f(new EstimateList(QString(), QString(), {}));
        QTRY_VERIFY(!f.screen->isLoading() && !f.screen->isInitialLoad());
        QCOMPARE(appData().globalEstimates.size(), 1);
        DataTable* table = f.screen->table();
        // The keys act on the current row, so one has to be set before they are sent.
        table->setCurrentIndex(table->model()->index(0, 0));
        for (const auto& [key, title] : std::vector<std::pair<Qt::Key, QString>>{
                 {Qt::Key_Space, QStringLiteral("PRINT ESTIMATE")},
                 {Qt::Key_Delete, QStringLiteral("DELETE ESTIMATE")}}) {
            QTest::keyClick(table, key);
            QTRY_VERIFY(topPanel<DialogPanel>(&f.root));
            QStringList texts;
            for (QLabel* l : topPanel<DialogPanel>(&f.root)->findChildren<QLabel*>())
                texts << l->text();
            QVERIFY2(texts.contains(title), qPrintable(texts.join(QLatin1String(" | "))));
            topPanel<DialogPanel>(&f.root)->buttons().first()->click();  // NO
            // The question must be gone before the next key, or topPanel() would find the old
            // dialog and the title check would read the wrong one.
            QTRY_VERIFY(!topPanel<DialogPanel>(&f.root));
        }
        // Opening the delete question and answering NO must not reach the service.
        QCOMPARE(svc().log().count("nv-delete-estimate"), size_t(0));
    }

    // Select all on three lines: each entry its own amount and LESS their sum; the service
    // books the struck quantities off the lines and the entries' amounts off the bill.
    void selectAllAndStrikes()
    {
        seedEstimate(threeLines());
        int refreshed = 0;
        test::ScreenFixture<EstimateDetails> f(new EstimateDetails(header(), [&refreshed] { ++refreshed; }, {}));
        QTRY_COMPARE(appData().globalEstimateDetails.size(), 3);
        QTRY_VERIFY(!f.screen->isTableLoading());
        // U+2066 and U+2069 are the Unicode left-to-right isolate and its end. They keep the
        // number in its own order inside right-to-left text, and they count in the comparison.
        QCOMPARE(f.screen->numberLine()->text(), QStringLiteral("Estimate# \u20666789ABCDE\u2069"));
        f.screen->tapSelectAll();
        QStringList amounts;
        for (const EstimateReturnListModel& e : appData().globalEstimateReturns)
            amounts << QString::number(e.refundAmount);
        // Quantity times price plus 5%: 1 × 100 gives 105, 2 × 50 gives 105, 1 × 20 gives 21. The
        // sum, 231.00, is expected in the delete text.
        QCOMPARE(amounts, (QStringList{"105", "105", "21"}));
        QVERIFY2(
            f.screen->deleteText()->text().contains(QStringLiteral("231.00")),
            qPrintable(f.screen->deleteText()->text()));
        QVERIFY(f.screen->deleteButton()->isVisible() && !f.screen->exportButton()->isVisible());
        f.screen->clearPicks();
        QVERIFY(appData().globalEstimateReturns.isEmpty());
        // The third line, p3, has quantity 1, so one tap picks it whole, for 21.
        f.screen->tapRow(2);
        QCOMPARE(appData().globalEstimateReturns.size(), 1);
        // Has to exist before the post, so that the notice shown on success is caught.
        test::NoticeLog shown;
        test::waitFor(f.screen->_postItemReturn());
        QTRY_COMPARE(refreshed, 1);
        // The page closes itself after a success and the pointer turns null; f.screen must not be
        // used from here on.
        QTRY_VERIFY(!f.screen);  // closed
        QCOMPARE(shown.texts(), QStringList{QStringLiteral("Items deleted from estimate \u20666789ABCDE\u2069.")});
        QCOMPARE(stored("estimates"), size_t(2));
        // Each remaining line holds the bill amount, so the 21 has to come off both: 300 - 21 =
        // 279.
        for (const std::string& text : svc().db().records().list(account(), kBusiness, "estimates"))
            QCOMPARE(json::Json::parse(text)["bill_amount"].get<double>(), 300 - 21.0);
        QVERIFY(bodies("nv-estimate-item-return").front().find("\"p3\"") != std::string::npos);
        // The same batch once more (a Retry whose answer was lost) is booked once.
        json::Json again = json::Json::parse(bodies("nv-estimate-item-return").front());
        for (auto& entry : again)
            entry["auth"] = appData().globalAuth.toStdString();  // the log hides it
        QVERIFY(test::waitFor(postAction(again, QStringLiteral("nv-estimate-item-return"))).succeeded());
        QCOMPARE(stored("estimates"), size_t(2));
        const json::Json still =
            json::Json::parse(svc().db().records().list(account(), kBusiness, "estimates").front());
        // Still 279; booked twice it would be 258. The quantity of the line that was not struck
        // stays 1 as well.
        QCOMPARE(still["bill_amount"].get<double>(), 300 - 21.0);
        QCOMPARE(still["item_qty"].get<double>(), 1.0);
    }

    // A name or a date is cut only where its column cannot widen: at 1024 by 740 the list's
    // dates and the details' names show whole, the columns of short figures giving what they
    // can spare; a name too long for that is cut until a tap on a name shows every name whole.
    void textsWholeWhereTheirColumnsCanWiden()
    {
        QList<SavedEstimateModel> lines = threeLines();
        // The first name is long but fits once the column has widened; the second is too long for
        // any width the column can get in this window.
        lines[0].item = QStringLiteral("Fresh Milk Family Pack");
        lines[1].item = QStringLiteral("Extra Long Grain Aged Basmati Rice, Family Saver Pack of Ten Kilograms, Export "
                                       "Quality, Sealed For Freshness");
        seedEstimate(lines);
        {
            // The inner block ends the list's screen before the details page is opened.
            test::ScreenFixture<EstimateList> f(new EstimateList(QString(), QString(), {}));
            f.root.resize(1024, 740);
            f.root.show();
            // Column widths are settled for a window that is really shown, so size and exposure
            // come before any measuring.
            QVERIFY(QTest::qWaitForWindowExposed(&f.root));
            QTRY_VERIFY(!f.screen->isLoading() && !f.screen->isInitialLoad());
            QCOMPARE(appData().globalEstimates.size(), 1);
            DataTable* table = f.screen->table();
            const int date = test::columnNamed(table, QStringLiteral("DATE"));
            QVERIFY(date >= 0);
            QVERIFY2(test::cellShowsWhole(table, 0, date), qPrintable(QString::number(table->columnWidth(date))));
        }
        test::ScreenFixture<EstimateDetails> f(new EstimateDetails(header(), [] {}, {}));
        f.root.resize(1024, 740);
        f.root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.root));
        QTRY_COMPARE(appData().globalEstimateDetails.size(), 3);
        QTRY_VERIFY(!f.screen->isTableLoading());
        DataTable* table = f.screen->table();
        const int item = test::columnNamed(table, QStringLiteral("ITEM"));
        QVERIFY(item >= 0);
        // The model holds the full name whatever the cell shows, so cutting is a matter of display
        // only.
        QCOMPARE(table->model()->index(0, item).data().toString(), lines[0].item);
        QVERIFY(test::cellShowsWhole(table, 0, item));
        QVERIFY(!test::cellShowsWhole(table, 1, item));
        // Tapping the name that already fits must open the long one in the other row: the switch
        // works on the column, not on the tapped cell.
        Q_EMIT table->cellTapped(0, item);
        QVERIFY(test::cellShowsWhole(table, 1, item));
        QVERIFY(test::cellShowsWhole(table, 0, item));
    }

    // A refusal shows the service's texts and keeps the picks; leaving empties them.
    void refusalAndLeaving()
    {
        seedEstimate(threeLines());
        // The HTTP status is 200; what makes it a refusal is the "response" text, which then shows
        // up in the dialog next to the message.
        svc().faults().set(
            "nv-estimate-item-return",
            Fault::answering(200, R"({"response":"Locked","message":"The estimate is being billed"})"));
        test::ScreenFixture<EstimateDetails> f(new EstimateDetails(header(), {}, {}));
        QTRY_COMPARE(appData().globalEstimateDetails.size(), 3);
        QTRY_VERIFY(!f.screen->isTableLoading());
        f.screen->tapRow(0);  // a line of 1: whole at once
        QCOMPARE(appData().globalEstimateReturns.size(), 1);
        QVERIFY(!appData().globalIsLoading);
        test::waitFor(f.screen->_postItemReturn());
        QTRY_VERIFY(topPanel<DialogPanel>(&f.root));
        QStringList texts;
        for (QLabel* l : topPanel<DialogPanel>(&f.root)->findChildren<QLabel*>())
            texts << l->text();
        QVERIFY2(
            texts.contains(QStringLiteral("Locked")) && texts.contains(QStringLiteral("The estimate is being billed")),
            qPrintable(texts.join(QLatin1Char('|'))));
        // The pick outlives the refusal, so the user can try again; it is emptied only when the
        // page is left.
        QCOMPARE(appData().globalEstimateReturns.size(), 1);
        QVERIFY(f.screen->deleteButton()->isVisible());
        topPanel<DialogPanel>(&f.root)->buttons().last()->click();
        f.leave(test::Leave::Pop);
        QTRY_VERIFY(!f.screen);
        QVERIFY(appData().globalEstimateReturns.isEmpty());
    }

    // The conversion from the details page: the question when the basket holds lines, the
    // pages closed once, the lock.
    void conversionFromTheDetails_data()
    {
        QTest::addColumn<bool>("basketLines");
        QTest::addColumn<int>("answer");  // -1: no question; 0 NO, 1 YES
        QTest::newRow("empty basket") << false << -1;
        QTest::newRow("lines, NO") << true << 0;
        QTest::newRow("lines, YES") << true << 1;
    }
    void conversionFromTheDetails()
    {
        QFETCH(bool, basketLines);
        QFETCH(int, answer);
        seedEstimate({savedLine(kEstimateId, "p1", 2, 100)});
        AppData& d = appData();
        // Stock has to be there before the basket is filled: adding p2 takes one from its 10 and
        // leaves 9.
        d.globalProducts.replaceAll({product(QStringLiteral("p1"), 10), product(QStringLiteral("p2"), 10)});
        if (basketLines)
            Basket(d).addProductId(QStringLiteral("p2"));
        // The stack as the More screen leaves it: a first page, the list, the details.
        int backs = 0;
        test::StackWindow window;
        window.nav->push(new Page);
        window.nav->push(new Page);
        // The callback closes the page below, as the list's owner would, while the details page
        // closes itself. Together that makes the two pages checked below.
        QPointer<EstimateDetails> details = new EstimateDetails(header(), {}, [&backs, &window] {
            ++backs;
            window.nav->pop();
        });
        window.nav->push(details.data());
        window.nav->finishTransition();
        // Gives the window the same names as a ScreenFixture. The screen is a reference to the
        // QPointer, so it is seen turning null when the page goes.
        struct {
            QWidget& root;
            Navigator* nav;
            QPointer<EstimateDetails>& screen;
        } f{window.root, window.nav, details};
        QTRY_COMPARE(d.globalEstimateDetails.size(), 1);
        QTRY_VERIFY(f.screen->basketButton()->isEnabled());
        const int depth = f.nav->depth();
        // Two quick presses.
        f.screen->basketButton()->click();
        // No event is handled between the two clicks, so the second one arrives before any dialog
        // or closing page could block it; the conversion must still run once.
        f.screen->basketButton()->click();
        if (answer >= 0) {
            QTRY_VERIFY(topPanel<DialogPanel>(&f.root));
            QVERIFY(topPanel<DialogPanel>(&f.root)->findChildren<QLabel*>().size() > 0);
            topPanel<DialogPanel>(&f.root)->buttons().at(answer == 1 ? 1 : 0)->click();
        }
        if (answer == 0) {
            // Nothing is expected to happen, so there is no state to wait for; the pause gives an
            // unwanted close the time to show itself.
            QTest::qWait(50);
            QCOMPARE(backs, 0);
            QCOMPARE(d.globalBasket.size(), 1);
            QCOMPARE(d.globalBasket.first().productId, QStringLiteral("p2"));
            QCOMPARE(d.globalProducts.byProductId(QStringLiteral("p2"))->itemQty, 9.0);
            QVERIFY(!d.globalEstimateInBasket);
            return;
        }
        QTRY_COMPARE(backs, 1);
        // The wait above ends at the first call; this pause would let a second one, from the
        // second press, come in before the count is compared again.
        QTest::qWait(50);
        QCOMPARE(backs, 1);
        QCOMPARE(f.nav->depth(), depth - 2);  // both pages closed
        QCOMPARE(d.globalBasket.size(), 1);
        QCOMPARE(d.globalBasket.first().productId, QStringLiteral("p1"));
        // The converted line takes 2 from the stock of 10. The p2 line it replaced in the basket
        // gives its 1 back, 9 + 1 = 10.
        QCOMPARE(d.globalProducts.byProductId(QStringLiteral("p1"))->itemQty, 8.0);
        QCOMPARE(d.globalProducts.byProductId(QStringLiteral("p2"))->itemQty, 10.0);  // given back
        QVERIFY(d.globalEstimateInBasket);
        // Two at 100 before tax; the 300 of the saved bill plays no part here.
        QCOMPARE(d.globalSalesSubTotal, Decimal::of(200));
    }
};

// The class is declared in a source file, so the moc output included below is needed for its slots
// to be found and the program to link.
QTEST_MAIN(TestEstimateScreens)
#include "test_estimate_screens.moc"
