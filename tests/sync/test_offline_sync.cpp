// The upload chain against the local service, its renumbering, and the offline sales screen.
#include "sync/sync_queues.h"

#include "business_screen/sample_shop.h"
#include "models/customer_list_model.h"
#include "models/inventory_list_model.h"
#include "models/record_table.h"
#include "platform/decimal/number_format.h"
#include "platform/timing/time_scale.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/wait_for.h"
#include "support/window_texts.h"
#include "sync/offline_sales_screen.h"
#include "sync/core/offline_sync.h"

#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <set>

using namespace nv;
using nv::service::Fault;
using Step = OfflineSync::Step;

Q_DECLARE_METATYPE(nv::OfflineSync::Step)

namespace {

const char* const kAccount = "9000000071";
const char* const kBusiness = "b-sync";

// A task started now and looked at later.
template <class T>
struct Started {
    std::shared_ptr<std::optional<T>> value = std::make_shared<std::optional<T>>();
    explicit Started(QCoro::Task<T> task) { keep(std::move(task), value); }
    static QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
    {
        out->emplace(co_await std::move(task));
    }
    bool done() const { return value->has_value(); }
    const T& get() const { return **value; }
};

}  // namespace

class TestOfflineSync : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    QTemporaryDir m_dirs;
    QString m_storeDir;
    int m_stores = 0;

    service::Service& svc() { return m_service->service(); }
    test::QueueOwner owner() { return {QString::fromStdString(svc().config().accessString), kAccount, kBusiness}; }

    void openStore(const QString& dir)
    {
        SharedPreferencesHelper::close();
        ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), dir);
        QVERIFY(SharedPreferencesHelper::initialize());
    }
    size_t stored(const char* kind) { return svc().db().records().count(kAccount, kBusiness, kind); }
    json::Json storedRecord(const char* kind, const std::string& id)
    {
        const auto text = svc().db().records().get({kAccount, kBusiness, kind, id});
        return text ? json::Json::parse(*text) : json::Json();
    }
    static QString queue(const char* key) { return localStorage().getString(key).value_or(QString()); }
    static QList<OfflineSalesModel> queuedSales()
    {
        QList<OfflineSalesModel> sales;
        const QString text = queue("last_offline_sales");
        if (!text.isEmpty())
            models::tryReadList(text, sales);
        return sales;
    }
    // The invoice numbers the service holds, by sale.
    std::map<std::string, std::set<std::string>> storedNumbers()
    {
        std::map<std::string, std::set<std::string>> numbers;
        for (const std::string& text : svc().db().records().list(kAccount, kBusiness, "sales")) {
            const auto line = json::Json::parse(text);
            numbers[line["sales_id"].get<std::string>()].insert(line["invoice_no"].get<std::string>());
        }
        return numbers;
    }
    // Everything queued is on the service once, with one number per sale, and nothing waits.
    void verifyAllUploadedOnce()
    {
        QCOMPARE(stored("inventory"), size_t(2));
        QCOMPARE(stored("sales"), size_t(3));
        QCOMPARE(stored("estimates"), size_t(1));
        verifyOneNumberEach(2);
        QVERIFY(!OfflineSync::hasQueued());
    }
    // The service holds `sales` sales, each under one number, no two under the same.
    void verifyOneNumberEach(size_t sales)
    {
        const auto numbers = storedNumbers();
        QCOMPARE(numbers.size(), sales);
        std::set<std::string> all;
        for (const auto& [sale, set] : numbers) {
            QCOMPARE(set.size(), size_t(1));
            all.insert(*set.begin());
        }
        QCOMPARE(all.size(), sales);
    }
    // The environment of sync_runner: this service and the account's sign-in.
    QProcessEnvironment runnerEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("NV_BASE_URL", m_service->baseUrl());
        env.insert("NV_CA_FILE", m_service->caFile());
        env.insert("NV_AUTH", owner().auth);
        env.insert("NV_CLIENT", kAccount);
        env.insert("NV_BUSINESS", kBusiness);
        return env;
    }
    // The lines of the sales in the last post to "nv-post-sales", with their numbers.
    std::map<std::string, std::string> postedNumbers()
    {
        std::map<std::string, std::string> numbers;
        const auto last = svc().log().last("nv-post-sales");
        if (!last)
            return numbers;
        for (const auto& line : json::Json::parse(last->body))
            numbers[line["sales_id"].get<std::string>()] = line["invoice_no"].get<std::string>();
        return numbers;
    }

    // `count` sales in queue order, every third of two lines; billed as their lines make.
    QList<OfflineSalesModel> manySales(int count, const QString& prefix = QStringLiteral("S"))
    {
        QList<OfflineSalesModel> lines;
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("%1%2").arg(prefix).arg(i, 5, 10, QLatin1Char('0'));
            lines << test::saleLine(owner(), id, QStringLiteral("p1"));
            if (i % 3 == 0)
                lines << test::saleLine(owner(), id, QStringLiteral("p2"));
        }
        return test::billedTogether(lines);
    }
    // The posts to "nv-post-sales" from the `from`-th on: each one's lines as (sales id, number).
    std::vector<std::vector<std::pair<std::string, std::string>>> salesPosts(size_t from = 0)
    {
        std::vector<std::vector<std::pair<std::string, std::string>>> posts;
        size_t seen = 0;
        for (const service::LoggedRequest& entry : svc().log().entries()) {
            if (entry.route != "nv-post-sales" || seen++ < from)
                continue;
            auto& post = posts.emplace_back();
            for (const auto& line : json::Json::parse(entry.body))
                post.emplace_back(line["sales_id"].get<std::string>(), line["invoice_no"].get<std::string>());
        }
        return posts;
    }
    // No sale is cut between two posts.
    static bool salesWhole(const std::vector<std::vector<std::pair<std::string, std::string>>>& posts)
    {
        std::set<std::string> ended;
        for (const auto& post : posts) {
            for (size_t i = 0; i < post.size(); ++i)
                if (ended.contains(post[i].first))
                    return false;
            for (const auto& line : post)
                ended.insert(line.first);
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = test::startLocalService();
        svc().db().putAccount(kAccount, "Ravi", "secret-71");
        service::putBusiness(svc().db(), test::sampleShop(kAccount, kBusiness, "Sync Shop"));
    }
    void cleanupTestCase()
    {
        SharedPreferencesHelper::close();
        m_service.reset();
    }
    // No request outlives its test function.
    void cleanup() { QVERIFY(m_service->settle()); }
    void init()
    {
        svc().clearFaults();
        svc().log().clear();
        svc().db().execute("DELETE FROM records WHERE account = ?", {std::string(kAccount)});
        AppData& data = appData();
        data.reset();
        data.globalAuth = owner().auth;
        data.globalClientId = kAccount;
        data.globalUserId = kAccount;
        data.globalBusinessId = kBusiness;
        data.globalTaxSystem = QStringLiteral("GST");
        m_storeDir = m_dirs.filePath(QString::number(++m_stores));
        openStore(m_storeDir);
    }

    void renumbering_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("sales");  // "sales id:customer id" per line
        QTest::addColumn<QStringList>("numbers");
        // 1001 is the cash customer, T1 has a tax registration number, X1 is not in the list.
        QTest::newRow("A A B C") << "00041/P/Q/R" << QStringList{"A:1001", "A:1001", "B:T1", "C:X1"}
                                 << QStringList{"00042/ON/B2C/R", "00042/ON/B2C/R", "00043/ON/B2B/R", "00044/ON/B2C/R"};
        QTest::newRow("short counter") << "7/x/y/z" << QStringList{"A:1001"} << QStringList{"00008/ON/B2C/z"};
        QTest::newRow("counter grows") << "99999/x/y/z" << QStringList{"A:1001"} << QStringList{"100000/ON/B2C/z"};
        QTest::newRow("A B A") << "00010/INV/B2C/2024-25" << QStringList{"A:1001", "B:1001", "A:1001"}
                               << QStringList{"00011/ON/B2C/2024-25", "00012/ON/B2C/2024-25", "00013/ON/B2C/2024-25"};
        // Shorter numbers: the parts there are; no fourth part, no suffix.
        QTest::newRow("three parts") << "00041/P/Q" << QStringList{"A:1001", "B:T1"}
                                     << QStringList{"00042/ON/B2C", "00043/ON/B2B"};
        QTest::newRow("none yet") << "" << QStringList{"A:1001"} << QStringList{"00001/ON/B2C"};
        QTest::newRow("counter only") << "17" << QStringList{"A:1001"} << QStringList{"00018/ON/B2C"};
        QTest::newRow("counter not a number") << "INV/x/y/z" << QStringList{"A:1001"} << QStringList{"00001/ON/B2C/z"};
    }
    void renumbering()
    {
        QFETCH(QString, last);
        QFETCH(QStringList, sales);
        QFETCH(QStringList, numbers);
        CustomerListModel cash;
        cash.customerId = "1001";
        CustomerListModel taxed;
        taxed.customerId = "T1";
        taxed.taxRegistrationNumber = "29ABCDE1234F1Z5";
        QList<OfflineSalesModel> lines;
        for (const QString& sale : sales)
            lines << test::saleLine(owner(), sale.section(':', 0, 0), "p", sale.section(':', 1, 1));
        OfflineSync::renumber(lines, last, {cash, taxed});
        QStringList got;
        for (const OfflineSalesModel& line : lines)
            got << line.invoiceNo;
        QCOMPARE(got, numbers);
    }

    // Queued offline, then the connection comes back: everything reaches the service once.
    void endToEnd()
    {
        QVERIFY(test::storeSampleQueues(owner()));
        QSignalSpy uploaded(&OfflineSync::engine(), &OfflineSyncEngine::salesUploaded);
        const OfflineSync::Result result = test::waitFor(OfflineSync::run(OfflineSync::Options::mainFrame()));
        QVERIFY(result.done);
        QVERIFY(result.salesUploaded);
        QCOMPARE(uploaded.size(), 1);
        verifyAllUploadedOnce();
        QCOMPARE(svc().log().count("nv-post-sales"), size_t(1));
        const auto numbers = postedNumbers();
        QVERIFY(QString::fromStdString(numbers.at("SALE-A")).startsWith("00001/ON/B2C/"));
        QVERIFY(QString::fromStdString(numbers.at("SALE-B")).startsWith("00002/ON/B2C/"));
        AppData& data = appData();
        QVERIFY(!data.globalHasOfflineSales);  // the counter's offline mark
        QVERIFY(!data.globalHasNewOfflineInventory);
        QVERIFY(!data.globalOfflineSalesIsUploading && !data.globalOfflineInventoryIsUploading);
        QVERIFY(!OfflineSync::isRunning());
        // The service keeps no auth with the records.
        QVERIFY(!storedRecord("sales", "SALE-A/0").contains("auth"));
        QVERIFY(!storedRecord("inventory", "n1").contains("auth"));

        // The same sales again are answered "exist"; with one new sale, "success".
        QList<OfflineSalesModel> again{test::saleLine(owner(), "SALE-A", "p1")};
        ActionResult exist = test::waitFor(postAction(OfflineSalesModel::encodeToJson(again), "nv-post-sales"));
        QCOMPARE(exist.answer.normalized(), QStringLiteral("exist"));
        again << test::saleLine(owner(), "SALE-C", "p9");
        ActionResult fresh = test::waitFor(postAction(OfflineSalesModel::encodeToJson(again), "nv-post-sales"));
        QVERIFY(fresh.succeeded());
        QCOMPARE(stored("sales"), size_t(4));
        QCOMPARE(storedRecord("sales", "SALE-A/0")["invoice_no"].get<std::string>(), numbers.at("SALE-A"));

        // Empty queues: no request at all.
        svc().log().clear();
        QVERIFY(test::waitFor(OfflineSync::run(OfflineSync::Options::mainFrame())).done);
        QCOMPARE(svc().log().entries().size(), size_t(0));
    }

    // Where batches end: at most so many records and so many bytes, a record never split, one
    // larger than the bound alone.
    void batchBounds_data()
    {
        QTest::addColumn<QList<qsizetype>>("sizes");
        QTest::addColumn<QList<qsizetype>>("ends");
        const qsizetype mib = OfflineSync::kBatchBytes;
        QTest::newRow("none") << QList<qsizetype>{} << QList<qsizetype>{};
        QTest::newRow("one") << QList<qsizetype>{10} << QList<qsizetype>{1};
        QTest::newRow("by count") << QList<qsizetype>(450, 10) << QList<qsizetype>{200, 400, 450};
        QTest::newRow("by bytes") << QList<qsizetype>{mib / 2 + 1, mib / 2 + 1, mib / 2 + 1}
                                  << QList<qsizetype>{1, 2, 3};
        QTest::newRow("up to the bound") << QList<qsizetype>{mib / 2, mib / 2, 1} << QList<qsizetype>{2, 3};
        QTest::newRow("a large sale alone") << QList<qsizetype>{100, 3 * mib, 100} << QList<qsizetype>{1, 2, 3};
    }
    void batchBounds()
    {
        QFETCH(QList<qsizetype>, sizes);
        QFETCH(QList<qsizetype>, ends);
        QCOMPARE(OfflineSync::batchEnds(sizes, OfflineSync::kBatchBytes, OfflineSync::kBatchRecords), ends);
        // Far below what the service takes in one body.
        QVERIFY(OfflineSync::kBatchBytes * 8 <= 16 * 1024 * 1024);
    }

    // A queue larger than one batch goes up whole, once, in order, renumbered once: by the count
    // of sales, and by the size of the bodies.
    void longQueueGoesUpInBatches_data()
    {
        QTest::addColumn<int>("sales");
        QTest::addColumn<qsizetype>("batchBytes");
        QTest::addColumn<int>("posts");
        QTest::newRow("by count") << 450 << OfflineSync::kBatchBytes << 3;
        QTest::newRow("by size") << 24 << qsizetype(8 * 1024) << 0;  // 0: more than one, each within
    }
    void longQueueGoesUpInBatches()
    {
        QFETCH(int, sales);
        QFETCH(qsizetype, batchBytes);
        QFETCH(int, posts);
        const QList<OfflineSalesModel> lines = manySales(sales);
        QVERIFY(test::storeQueue(QStringLiteral("last_offline_sales"), lines));
        QSignalSpy uploaded(&OfflineSync::engine(), &OfflineSyncEngine::salesUploaded);
        OfflineSync::Options options = OfflineSync::Options::mainFrame();
        options.batchBytes = batchBytes;
        const OfflineSync::Result result = test::waitFor(OfflineSync::run(options), std::chrono::seconds(60));
        QVERIFY(result.done && result.salesUploaded);
        const auto sent = salesPosts();
        if (posts)
            QCOMPARE(int(sent.size()), posts);
        QVERIFY(sent.size() > 1);
        QCOMPARE(uploaded.size(), int(sent.size()));
        QCOMPARE(svc().log().count("get-last-sales-invoice-no"), size_t(1));  // numbered once
        QVERIFY(salesWhole(sent));
        for (const service::LoggedRequest& entry : svc().log().entries())
            if (entry.route == "nv-post-sales" && json::Json::parse(entry.body).size() > 2)
                QVERIFY(entry.bodyLength <= size_t(batchBytes));
        // In queue order, each sale the number after the one before.
        std::vector<std::pair<std::string, std::string>> all;
        for (const auto& post : sent)
            all.insert(all.end(), post.begin(), post.end());
        QCOMPARE(all.size(), size_t(lines.size()));
        int number = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QCOMPARE(QString::fromStdString(all[size_t(i)].first), lines[i].salesId);
            if (i == 0 || lines[i].salesId != lines[i - 1].salesId)
                ++number;
            QVERIFY(QString::fromStdString(all[size_t(i)].second)
                        .startsWith(QStringLiteral("%1/ON/").arg(number, 5, 10, QLatin1Char('0'))));
        }
        QCOMPARE(stored("sales"), size_t(lines.size()));
        verifyOneNumberEach(size_t(sales));
        QVERIFY(queue("last_offline_sales").isEmpty());
        QVERIFY(!appData().globalHasOfflineSales);
    }

    // Cut off after the first batch, by a dropped connection or a kill of the program: the rest
    // goes next time, nothing twice, and what went is not sent again.
    void cutAfterTheFirstBatch_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("connection dropped") << false;
        QTest::newRow("program killed") << true;
    }
    void cutAfterTheFirstBatch()
    {
        QFETCH(bool, killed);
        const QList<OfflineSalesModel> lines = manySales(450);
        QVERIFY(test::storeQueue(QStringLiteral("last_offline_sales"), lines));
        Fault cut = killed ? Fault::delayed(std::chrono::seconds(60)) : Fault::dropped();
        cut.after = 1;
        svc().faults().set("nv-post-sales", cut);
        if (killed) {
            SharedPreferencesHelper::close();
            QProcess runner;
            runner.setProcessEnvironment(runnerEnvironment());
            runner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            runner.start(QCoreApplication::applicationDirPath() + "/sync_runner", {m_storeDir});
            QVERIFY(runner.waitForStarted(10000));
            QVERIFY(svc().log().waitForCount("nv-post-sales", 2, std::chrono::seconds(30)));
            runner.kill();
            QVERIFY(runner.waitForFinished(10000));
            openStore(m_storeDir);
        } else {
            const OfflineSync::Result first =
                test::waitFor(OfflineSync::run(OfflineSync::Options::mainFrame()), std::chrono::seconds(60));
            QVERIFY(!first.done && first.salesUploaded);
            QCOMPARE(first.step, Step::Sales);
            QCOMPARE(first.action.outcome, ActionResult::Outcome::NoConnection);
        }
        const auto firstPosts = salesPosts();
        QCOMPARE(firstPosts.size(), size_t(2));
        std::set<std::string> firstBatch;
        for (const auto& line : firstPosts[0])
            firstBatch.insert(line.first);
        QCOMPARE(firstBatch.size(), size_t(OfflineSync::kBatchRecords));
        // The first batch left the queue; the rest waits whole.
        QList<OfflineSalesModel> left = queuedSales();
        QCOMPARE(left.size(), lines.size() - qsizetype(firstPosts[0].size()));
        for (const OfflineSalesModel& line : left)
            QVERIFY(!firstBatch.contains(line.salesId.toStdString()));
        svc().clearFaults();  // a held second post is let go: stored, unheard
        if (killed)
            QTRY_VERIFY_WITH_TIMEOUT(stored("sales") > firstPosts[0].size(), 10000);
        QVERIFY(test::waitFor(OfflineSync::run(OfflineSync::Options::mainFrame()), std::chrono::seconds(60)).done);
        for (const auto& post : salesPosts(2))
            for (const auto& line : post)
                QVERIFY(!firstBatch.contains(line.first));
        QCOMPARE(stored("sales"), size_t(lines.size()));
        verifyOneNumberEach(450);
        QVERIFY(queue("last_offline_sales").isEmpty());
    }

    // The service refuses a batch: the ones before it stay uploaded, it and the rest stay
    // queued, and the refusal is said as it came: by the offline sales screen, and by the main
    // frame's upload once.
    void refusedBatch_data()
    {
        QTest::addColumn<int>("status");  // of the refusal; 0 for a "response" other than "success"
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("said");
        QTest::newRow("403 naming a right")
            << 403 << R"({"response":"forbidden","message":"line 2 needs the right user_add_discount"})"
            << "REFUSED BY THE SERVICE The service answered with status 403: line 2 needs the right user_add_discount";
        QTest::newRow("413") << 413 << R"({"response":"too_large","message":"at most 16384 KiB"})"
                             << "REFUSED BY THE SERVICE The service answered with status 413: at most 16384 KiB";
        QTest::newRow("500") << 500 << ""
                             << "THE SERVICE HAD A FAULT The service answered with status 500.";
        QTest::newRow("502 with an HTML body")
            << 502 << "<html><body><h1>502 Bad Gateway</h1></body></html>"
            << "THE SERVICE HAD A FAULT The service answered with status 502: 502 Bad Gateway";
        QTest::newRow("refusal") << 0 << R"({"response":"failed","message":"Closed for the day"})"
                                 << "failed Closed for the day";
    }
    void refusedBatch()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, said);
        const QList<OfflineSalesModel> lines = manySales(450);
        QVERIFY(test::storeQueue(QStringLiteral("last_offline_sales"), lines));
        Fault refusal = status ? Fault::answering(status, body.toStdString()) : Fault::rawBody(body.toStdString());
        refusal.after = 1;
        svc().faults().set("nv-post-sales", refusal);
        const OfflineSync::Result result = test::waitFor(OfflineSync::run(OfflineSync::Options::mainFrame()));
        QVERIFY(!result.done && result.salesUploaded && result.newRefusal);
        QCOMPARE(result.step, Step::Sales);
        QCOMPARE(result.action.refusalTitle() + QLatin1Char(' ') + result.action.refusalText(), said);
        QCOMPARE(salesPosts().size(), size_t(2));
        const size_t first = salesPosts()[0].size();
        const qsizetype left = lines.size() - qsizetype(first);
        QCOMPARE(stored("sales"), first);
        QCOMPARE(queuedSales().size(), left);
        QCOMPARE(queuedSales().first().salesId.toStdString(), salesPosts()[1][0].first);
        QVERIFY(appData().globalHasOfflineSales);

        // Met again on the next connection: the main frame has told it already.
        const OfflineSync::Result again = test::waitFor(OfflineSync::run(OfflineSync::Options::mainFrame()));
        QVERIFY(!again.done && !again.salesUploaded && !again.newRefusal);
        QCOMPARE(queuedSales().size(), left);

        // UPDATE on the offline sales screen says it, and stays on what waits.
        test::ScreenFixture<OfflineSalesScreen> f(new OfflineSalesScreen({}));
        test::waitFor(f.screen->upload());
        QCOMPARE(test::topDialogText(f.screen), said);
        QVERIFY(Navigator::isMounted(f.screen));
        QCOMPARE(f.screen->model()->rowCount(), int(left));
        QCOMPARE(queuedSales().size(), left);
        QCOMPARE(stored("sales"), first);
    }

    // A sale queued while the sales post waits stays queued, and goes up with the next run.
    void appendsDuringRun()
    {
        QVERIFY(test::storeSampleQueues(owner()));
        svc().faults().set("nv-post-sales", Fault::delayed(std::chrono::seconds(60)));
        Started<OfflineSync::Result> run(OfflineSync::run(OfflineSync::Options::mainFrame()));
        QTRY_COMPARE(svc().log().count("nv-post-sales"), size_t(1));
        QList<OfflineSalesModel> sales = queuedSales();
        sales << test::saleLine(owner(), "SALE-LATE", "p7");
        QVERIFY(test::storeQueue(QStringLiteral("last_offline_sales"), sales));
        svc().clearFaults();
        QTRY_VERIFY(run.done());
        QVERIFY(run.get().done);
        const QList<OfflineSalesModel> left = queuedSales();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].salesId, QStringLiteral("SALE-LATE"));
        QVERIFY(appData().globalHasOfflineSales);
        QVERIFY(test::waitFor(OfflineSync::run(OfflineSync::Options::mainFrame())).done);
        QVERIFY(queue("last_offline_sales").isEmpty());
        QCOMPARE(stored("sales"), size_t(4));
        QVERIFY(!appData().globalHasOfflineSales);
    }

    // The service stores a post but its answer never comes: the next run finishes the job and
    // the first stored numbers stay.
    void answerLost_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("key");
        QTest::newRow("items") << "nv-add-offline-inventory"
                               << "new_offline_inventory";
        QTest::newRow("sales") << "nv-post-sales"
                               << "last_offline_sales";
        QTest::newRow("estimates") << "nv-post-estimate"
                                   << "last_estimate";
    }
    void answerLost()
    {
        QFETCH(QString, route);
        QFETCH(QString, key);
        QVERIFY(test::storeSampleQueues(owner()));
        Fault lost = Fault::answerLost();
        lost.times = 1;
        svc().faults().set(route.toStdString(), lost);
        const OfflineSync::Result first = test::waitFor(OfflineSync::run(OfflineSync::Options::mainFrame()));
        QVERIFY(!first.done);
        QVERIFY(!queue(key.toUtf8()).isEmpty());
        const auto firstNumbers = postedNumbers();
        QVERIFY(test::waitFor(OfflineSync::run(OfflineSync::Options::mainFrame())).done);
        verifyAllUploadedOnce();
        if (route == "nv-post-sales") {
            // Renumbered by the second run, kept as first stored by the service.
            QVERIFY(postedNumbers() != firstNumbers);
            for (const auto& [sale, number] : firstNumbers)
                QCOMPARE(*storedNumbers()[sale].begin(), number);
        }
    }

    // A reconnect and the offline sales screen during a run: one run.
    void twoStartsAtOnce()
    {
        QVERIFY(test::storeSampleQueues(owner()));
        svc().faults().set("get-last-sales-invoice-no", Fault::delayed(std::chrono::seconds(60)));
        QSignalSpy runs(&OfflineSync::engine(), &OfflineSyncEngine::runningChanged);
        Started<OfflineSync::Result> first(OfflineSync::run(OfflineSync::Options::mainFrame()));
        QTRY_COMPARE(svc().log().count("get-last-sales-invoice-no"), size_t(1));
        QVERIFY(OfflineSync::isRunning());
        // Losing the connection clears the flag the screens show, not the run.
        appData().globalOfflineSalesIsUploading = false;
        const OfflineSync::Result reconnect = test::waitFor(OfflineSync::run(OfflineSync::Options::mainFrame()));
        QVERIFY(reconnect.refused);
        Started<OfflineSync::Result> screen(OfflineSync::run(OfflineSync::Options::offlineSalesScreen()));
        QTest::qWait(50);
        QVERIFY(!screen.done());
        svc().clearFaults();
        QTRY_VERIFY(first.done() && screen.done());
        QVERIFY(first.get().done);
        QVERIFY(screen.get().done && !screen.get().salesUploaded);
        QCOMPARE(svc().log().count("get-last-sales-invoice-no"), size_t(1));
        QCOMPARE(svc().log().count("nv-post-sales"), size_t(1));
        QCOMPARE(runs.size(), 4);  // two runs, one after the other
        QCOMPARE(runs.at(0).at(0).toBool(), true);
        QCOMPARE(runs.at(1).at(0).toBool(), false);
        verifyAllUploadedOnce();
    }

    // Items the service refuses stay queued and are told once; sales and estimates go up.
    void refusedItemsDoNotBlock()
    {
        QVERIFY(test::storeSampleQueues(owner()));
        svc().faults().set(
            "nv-add-offline-inventory", Fault::rawBody(R"({"response":"failed","message":"The item list is full"})"));
        OfflineSync::Result result = test::waitFor(OfflineSync::run(OfflineSync::Options::mainFrame()));
        QVERIFY(!result.done);
        QCOMPARE(result.step, Step::Products);
        QVERIFY(result.productsRefused);
        QCOMPARE(result.productsRefused->message, QStringLiteral("The item list is full"));
        QVERIFY(result.tellProductsRefused);
        QCOMPARE(stored("sales"), size_t(3));
        QCOMPARE(stored("estimates"), size_t(1));
        QVERIFY(!queue("new_offline_inventory").isEmpty());
        QVERIFY(appData().globalHasNewOfflineInventory);
        result = test::waitFor(OfflineSync::run(OfflineSync::Options::mainFrame()));
        QVERIFY(result.productsRefused && !result.tellProductsRefused);
    }

    // The refused background sign-in uploads first and clears the store only when nothing waits.
    void refusedSignIn_data()
    {
        QTest::addColumn<bool>("salesRefused");
        QTest::newRow("uploaded") << false;
        QTest::newRow("upload refused too") << true;
    }
    void refusedSignIn()
    {
        QFETCH(bool, salesRefused);
        QVERIFY(test::storeSampleQueues(owner()));
        QVERIFY(localStorage().setString("business_id", kBusiness));
        QVERIFY(localStorage().setString("printer_name", "POS-58"));
        if (salesRefused)
            svc().faults().set("nv-post-sales", Fault::dropped());
        const OfflineSync::Result result = test::waitFor(OfflineSync::clearStoreAfterRefusedSignIn());
        QCOMPARE(result.done, !salesRefused);
        if (!salesRefused) {
            QCOMPARE(localStorage().getKeys(), QStringList());
            QCOMPARE(stored("sales"), size_t(3));
        } else {
            // The estimates wait behind the sales.
            QCOMPARE(localStorage().getKeys(), (QStringList{"last_estimate", "last_offline_sales"}));
            QCOMPARE(queuedSales().size(), 3);
            QCOMPARE(stored("sales"), size_t(0));
        }
    }

    // Two devices upload their queues at once, both numbering after the same last number: the
    // second to post hears that its numbers are taken, numbers again and posts again. Every sale
    // is held once, and no two share a number.
    void twoDevicesUploadAtOnce()
    {
        QStringList stores;
        for (int device = 1; device <= 2; ++device) {
            stores << m_dirs.filePath(QStringLiteral("device-%1-%2").arg(device).arg(m_stores));
            openStore(stores.last());
            QList<OfflineSalesModel> sales;
            for (const char* sale : {"A", "B", "C"})
                sales << test::saleLine(
                    owner(), QStringLiteral("DEVICE%1-%2").arg(device).arg(sale), QStringLiteral("p1"));
            QVERIFY(test::storeQueue(QStringLiteral("last_offline_sales"), sales));
        }
        SharedPreferencesHelper::close();
        // Both ask for the last number before either posts: the answers are held until both
        // have asked, however far apart the two devices start.
        Fault held = Fault::delayed(std::chrono::seconds(60));
        held.afterHandling = true;
        svc().faults().set("get-last-sales-invoice-no", held);

        QProcessEnvironment env = runnerEnvironment();
        env.insert("NORVADO_TIME_SCALE", "1");  // the held ask within the client's time-out
        std::vector<std::unique_ptr<QProcess>> devices;
        for (const QString& store : stores) {
            devices.push_back(std::make_unique<QProcess>());
            devices.back()->setProcessEnvironment(env);
            devices.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            devices.back()->start(QCoreApplication::applicationDirPath() + "/sync_runner", {store});
        }
        QTRY_COMPARE_WITH_TIMEOUT(svc().log().count("get-last-sales-invoice-no"), size_t(2), 15000);
        svc().clearFaults();
        for (auto& device : devices) {
            QVERIFY(device->waitForFinished(60000));
            QCOMPARE(device->exitCode(), 0);
        }
        QVERIFY(svc().log().count("get-last-sales-invoice-no") >= 3);  // one device asked again
        verifyOneNumberEach(6);
        openStore(m_storeDir);
    }

    // Killed while a step waits, started again: everything once, nothing left queued.
    void killedWhileStepWaits_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("kind");  // what the held request stores, once let go
        QTest::newRow("1 items") << "nv-add-offline-inventory"
                                 << "inventory";
        QTest::newRow("3 last number") << "get-last-sales-invoice-no"
                                       << "";
        QTest::newRow("5 sales") << "nv-post-sales"
                                 << "sales";
        QTest::newRow("6 estimates") << "nv-post-estimate"
                                     << "estimates";
    }
    void killedWhileStepWaits()
    {
        QFETCH(QString, route);
        QFETCH(QString, kind);
        QVERIFY(test::storeSampleQueues(owner()));
        SharedPreferencesHelper::close();

        const QProcessEnvironment env = runnerEnvironment();
        const QString runner = QCoreApplication::applicationDirPath() + "/sync_runner";
        const auto start = [&](QProcess& p) {
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(runner, {m_storeDir});
            return p.waitForStarted(10000);
        };

        svc().faults().set(route.toStdString(), Fault::delayed(std::chrono::seconds(60)));
        QProcess killed;
        QVERIFY(start(killed));
        QVERIFY(svc().log().waitForCount(route.toStdString(), 1, std::chrono::seconds(30)));
        killed.kill();  // SIGKILL
        QVERIFY(killed.waitForFinished(10000));
        QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
        svc().clearFaults();  // the held request goes on: what it posts is stored, unheard
        if (!kind.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(stored(kind.toUtf8()) > 0, 10000);
        const auto firstNumbers = postedNumbers();

        QProcess again;
        QVERIFY(start(again));
        QVERIFY(again.waitForFinished(60000));
        QCOMPARE(again.exitStatus(), QProcess::NormalExit);
        QCOMPARE(again.exitCode(), 0);
        openStore(m_storeDir);
        verifyAllUploadedOnce();
        if (route == "nv-post-sales")
            for (const auto& [sale, number] : firstNumbers)
                QCOMPARE(*storedNumbers()[sale].begin(), number);
    }

    void mergeOfQueuedItems()
    {
        QVERIFY(test::storeSampleQueues(owner()));
        InventoryListModel held;
        held.productId = "old";
        held.item = "OLD";
        appData().globalProducts.replaceAll({held});
        OfflineSync::updateLocalAddedInventoryToStockList();
        const ProductView& list = appData().globalProducts.inventoryList();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).productId, QStringLiteral("n2"));  // the last queued first
        QCOMPARE(list.at(0).item, QStringLiteral("NEW ITEM N2"));
        QCOMPARE(list.at(0).unitPrice, 12.5);
        QCOMPARE(list.at(0).businessId, QString(kBusiness));
        QCOMPARE(list.at(2).productId, QStringLiteral("old"));
        OfflineSync::updateLocalAddedInventoryToStockList();
        QCOMPARE(list.size(), 3);  // not twice
    }

    // The cached customers replace the list, but the walk-in parties the device holds stay at
    // its head (a stored copy of one of them wins).
    void cachedCustomersKeepWalkIns()
    {
        const auto party = [](const char* id, const char* name) {
            CustomerListModel c;
            c.customerId = QString::fromLatin1(id);
            c.name = QString::fromLatin1(name);
            return c;
        };
        appData().globalCustomers = {
            party("1001", "CASH CUSTOMER"), party("1002", "TAX EXEMPT (CASH)"), party("c-gone", "Gone")};
        QVERIFY(localStorage().setString(
            "customers",
            R"([{"customer_id":"c-1","name":"Asha"},)"
            R"({"customer_id":"1002","name":"Stored exempt"}])"));
        QVERIFY(OfflineSync::parseLocalCustomerJson());
        QStringList names;
        for (const CustomerListModel& c : appData().globalCustomers)
            names << c.name;
        QCOMPARE(names, (QStringList{"CASH CUSTOMER", "Asha", "Stored exempt"}));
        // A cache that does not read leaves the list as it was.
        QVERIFY(localStorage().setString("customers", "[{"));
        QVERIFY(!OfflineSync::parseLocalCustomerJson());
        QCOMPARE(appData().globalCustomers.size(), 3);
    }

    // --- The offline sales screen -------------------------------------------------------

    void lineValues_data()
    {
        QTest::addColumn<QString>("inclusive");
        QTest::addColumn<QList<double>>("line");    // price, discount %, qty, vat, gst, igst, cess, addl cess
        QTest::addColumn<QList<double>>("values");  // amount, tax, cess, addl cess, total
        QTest::newRow("inclusive with cess")
            << "true" << QList<double>{118, 0, 2, 0, 18, 0, 12, 0} << QList<double>{236, 36, 24, 0, 260};
        QTest::newRow("exclusive VAT with discount")
            << "false" << QList<double>{100, 10, 3, 5, 0, 0, 0, 0} << QList<double>{270, 13.5, 0, 0, 283.5};
        QTest::newRow("exclusive IGST") << "false" << QList<double>{100, 0, 1, 0, 0, 18, 0, 0}
                                        << QList<double>{100, 18, 0, 0, 118};
    }
    void lineValues()
    {
        QFETCH(QString, inclusive);
        QFETCH(QList<double>, line);
        QFETCH(QList<double>, values);
        OfflineSalesModel l = test::saleLine(owner(), "S", "p");
        l.taxInclusive = inclusive;
        l.unitPrice = line[0];
        l.priceDiscount = line[1];
        l.itemQty = line[2];
        l.vatRate = line[3];
        l.gstRate = line[4];
        l.iGstRate = line[5];
        l.cessRate = line[6];
        l.addlCessRate = line[7];
        const OfflineSaleLineValues v = OfflineSaleLineValues::of(l);
        QCOMPARE(NumberFormat::money(v.amount), NumberFormat::money(values[0]));
        QCOMPARE(NumberFormat::money(v.tax), NumberFormat::money(values[1]));
        QCOMPARE(NumberFormat::money(v.cess), NumberFormat::money(values[2]));
        QCOMPARE(NumberFormat::money(v.addlCess), NumberFormat::money(values[3]));
        QCOMPARE(NumberFormat::money(v.total), NumberFormat::money(values[4]));
        // Two such lines: the totals are the sums.
        const OfflineSalesTotals totals = OfflineSalesTotals::of({l, l});
        QCOMPARE(NumberFormat::money(totals.total), NumberFormat::money(2 * values[4]));
    }

    // The queue with its totals; the test's good answer turns WAIT... to UPDATE, which uploads,
    // refreshes the counter and closes the screen.
    void screenUploads()
    {
        QVERIFY(test::storeSampleQueues(owner()));
        CustomerListModel known;
        known.customerId = "1001";
        known.name = "CASH CUSTOMER";
        appData().globalCustomers = {known};
        QList<OfflineSalesModel> sales = queuedSales();
        sales[2].customerId = "missing";
        sales[2].cessRate = 10;
        sales[2].billAmt = sales[2].paidAmount = 11;
        QVERIFY(test::storeQueue(QStringLiteral("last_offline_sales"), sales));
        int refreshed = 0;
        test::ScreenFixture<OfflineSalesScreen> f(new OfflineSalesScreen([&] { ++refreshed; }));
        OfflineSalesScreen* screen = f.screen;
        QCOMPARE(screen->model()->rowCount(), 3);
        QCOMPARE(
            screen->model()->getDataCell(0, OfflineSalesTableModel::Column::Customer), QStringLiteral("CASH CUSTOMER"));
        QCOMPARE(screen->model()->getDataCell(2, OfflineSalesTableModel::Column::Customer), QStringLiteral("Cash"));
        QCOMPARE(screen->model()->columns().last(), OfflineSalesTableModel::Column::Cess);
        QVERIFY(screen->totalsText()->text().contains("31.00"));  // 10 + 10 + 10 + 1 cess
        QCOMPARE(screen->updateButton()->text(), QStringLiteral("WAIT..."));
        QVERIFY(!screen->updateButton()->isEnabled());
        QCOMPARE(svc().log().count("ping-test-10001"), size_t(0));
        QTRY_VERIFY_WITH_TIMEOUT(screen->uploadPermitted(), 10000);
        QCOMPARE(svc().log().last("ping-test-10001")->body, std::string(R"({"auth":"***"})"));
        QCOMPARE(screen->updateButton()->text(), QStringLiteral("UPDATE"));
        QVERIFY(screen->updateButton()->isEnabled());
        svc().faults().set("nv-post-sales", Fault::delayed(std::chrono::milliseconds(300)));
        screen->updateButton()->click();
        QVERIFY(screen->isBusy());
        QVERIFY(!screen->table()->isVisibleTo(screen));
        QVERIFY(!screen->onBackPressed());
        QTRY_COMPARE(refreshed, 1);
        QTRY_VERIFY(f.screen.isNull() || !Navigator::isMounted(f.screen));
        QCOMPARE(stored("sales"), size_t(3));
        QCOMPARE(stored("estimates"), size_t(0));  // the screen uploads sales only
        QCOMPARE(stored("inventory"), size_t(0));
        QVERIFY(queue("last_offline_sales").isEmpty());
        QVERIFY(appData().globalOfflineSales.isEmpty());
    }

    // The main frame uploads while the screen is open: every row the table shows keeps its
    // values all along, and once nothing waits the screen says the sales went up and closes.
    void screenFollowsTheMainFrameUpload()
    {
        QVERIFY(test::storeSampleQueues(owner()));
        int refreshed = 0;
        test::ScreenFixture<OfflineSalesScreen> f(new OfflineSalesScreen([&] { ++refreshed; }));
        const QPointer<OfflineSalesScreen> screen = f.screen;
        QStringList blank;
        const auto look = [&] {
            if (!screen)
                return;
            const QAbstractItemModel* model = screen->table()->model();
            for (int row = 0; row < screen->table()->verticalHeader()->count(); ++row)
                for (int column = 0; column < model->columnCount(); ++column)
                    if (model->index(row, column).data().toString().isEmpty())
                        blank << QStringLiteral("row %1, column %2").arg(row + 1).arg(column + 1);
        };
        look();
        QCOMPARE(screen->table()->verticalHeader()->count(), 3);
        const QMetaObject::Connection watch =
            connect(&OfflineSync::engine(), &OfflineSyncEngine::stepStarted, this, [&] { look(); });
        svc().faults().set("nv-post-sales", Fault::delayed(std::chrono::milliseconds(300)));
        const OfflineSync::Result result = test::waitFor(OfflineSync::run(OfflineSync::Options::mainFrame()));
        disconnect(watch);
        QVERIFY(result.done);
        look();
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QStringLiteral("; "))));
        QTRY_VERIFY(screen.isNull() || !Navigator::isMounted(screen));
        QCOMPARE(refreshed, 1);
        QVERIFY(test::notices(&f.root).contains(QStringLiteral("OFFLINE SALES UPLOADED")));
        QCOMPARE(stored("sales"), size_t(3));
        QVERIFY(queue("last_offline_sales").isEmpty());
    }

    // The test's answers: 500 leaves it waiting for good; no answer tries again.
    void screenPingGate()
    {
        QVERIFY(test::storeSampleQueues(owner()));
        svc().faults().set("ping-test-10001", Fault::answering(500));
        test::ScreenFixture<OfflineSalesScreen> f(new OfflineSalesScreen({}));
        QTRY_COMPARE_WITH_TIMEOUT(svc().log().count("ping-test-10001"), size_t(1), 10000);
        QTest::qWait(scaled(std::chrono::seconds(20)).count());
        QCOMPARE(svc().log().count("ping-test-10001"), size_t(1));
        QCOMPARE(f.screen->updateButton()->text(), QStringLiteral("WAIT..."));

        svc().faults().set("ping-test-10001", Fault::dropped());
        test::ScreenFixture<OfflineSalesScreen> g(new OfflineSalesScreen({}));
        QTRY_COMPARE_WITH_TIMEOUT(svc().log().count("ping-test-10001"), size_t(3), 20000);
        svc().clearFaults();
        QTRY_VERIFY_WITH_TIMEOUT(g.screen->uploadPermitted(), 20000);
    }

    // Gone while the test waits: nothing of the answer is applied.
    void screenGoneWhileItWaits()
    {
        QVERIFY(test::storeSampleQueues(owner()));
        svc().faults().set("ping-test-10001", Fault::delayed(std::chrono::milliseconds(500)));
        test::ScreenFixture<OfflineSalesScreen> f(new OfflineSalesScreen({}));
        QTRY_COMPARE_WITH_TIMEOUT(svc().log().count("ping-test-10001"), size_t(1), 10000);
        f.leave(test::Leave::Delete);
        QVERIFY(appData().globalOfflineSales.isEmpty());
        QTest::qWait(800);
        QVERIFY(!queue("last_offline_sales").isEmpty());  // nothing uploaded
        QCOMPARE(svc().log().count("get-last-sales-invoice-no"), size_t(0));
    }

    // Closed within 15 s: no test request; an empty queue shows zeros and takes no press.
    void screenEmptyQueue()
    {
        test::ScreenFixture<OfflineSalesScreen> f(new OfflineSalesScreen({}));
        QVERIFY(f.screen->totalsText()->text().contains("0.00"));
        QVERIFY(!f.screen->totalsText()->text().contains(QStringLiteral("TAX")));
        QCOMPARE(f.screen->model()->rowCount(), 0);
        f.leave(test::Leave::Pop);
        QTest::qWait(scaled(std::chrono::seconds(16)).count());
        QCOMPARE(svc().log().count("ping-test-10001"), size_t(0));
    }
};

QTEST_MAIN(TestOfflineSync)
#include "test_offline_sync.moc"
