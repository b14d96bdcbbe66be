#pragma once

#include "shell/api/action_call.h"

#include "models/customer_list_model.h"
#include "models/offline_sales_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace nv {

class OfflineSyncEngine;

// The upload of the device's offline queues, without widgets, in six steps:
//   1 Products       "new_offline_inventory" to "nv-add-offline-inventory"
//   2 CheckSales     is anything in "last_offline_sales"?
//   3 InvoiceNumber  "get-last-sales-invoice-no"
//   4 Renumber       the queue numbered after the service's last number, written back
//   5 Sales          the renumbered queue to "nv-post-sales"
//   6 Estimates      "last_estimate" to "nv-post-estimate"
//
// There is one run at a time for the whole program: every start goes through run(), and a
// start while a run is going waits for its end (WhenRunning::Wait) or is refused at once
// (WhenRunning::Refuse). isRunning() is the guard; the AppData flags
// globalOfflineInventoryIsUploading and globalOfflineSalesIsUploading only show the run.
//
// A queue goes up in batches (OfflineSync::kBatchBytes, kBatchRecords; the lines of one sale or
// estimate always together), one request each, in queue order; each batch leaves the queue as
// soon as the service confirmed it ("success", or "exist" for sales it already holds), so a run
// cut off between batches sends none twice, and the next run sends the rest. A batch that is
// not confirmed stops the step: it and what follows stay queued. Whatever the counter or the
// add-item form queued while a request waited stays queued for the next run. Every step re-reads its queue from the
// store, so a run that was cut off (the program killed) is taken up by the next one; the service keeps the first stored
// copy of a sale, so a sale numbered twice keeps its first number there.
//
// Starts:
//   main frame, new connection     run(Options::mainFrame())          refused while running
//   refused background sign-in     clearStoreAfterRefusedSignIn()     waits
//   offline sales screen, UPDATE   run(Options::offlineSalesScreen()) waits
//   sign-out                       run(Options::signOut())            refused while running
//   stock list, start-up or badge  run(Options::stockList())          refused while running
//   before an online sale          OfflineSync().uploadOfflineSales() waits
// OfflineSync::engine() tells when runs start and end, and when sales went up (the counter
// rebuilds then).
class OfflineSync {
public:
    enum class Step { Products = 1, CheckSales, InvoiceNumber, Renumber, Sales, Estimates };

    enum class WhenRunning { Wait, Refuse };

    // How often the queue is numbered and posted again when the service answers that another
    // sale holds one of its invoice numbers ("invoice_exists").
    static constexpr int kNumberTries = 5;

    // The bounds of one batch: far below the 16 MiB the service takes, and sent within the
    // time-out on a slow line. A sale larger than that goes alone.
    static constexpr qsizetype kBatchBytes = qsizetype(1) << 20;
    static constexpr qsizetype kBatchRecords = 200;

    struct Result {
        bool done = true;            // every queue the run covered is uploaded (or was empty)
        Step step = Step::Products;  // the step that ended the run, or the refused item step
        ActionResult action;         // what that step's request gave
        QString problem;             // a queue that cannot be read, a store that cannot be written
        bool refused = false;        // another run was going and this start was refused
        // The service refused the item queue; the run went on with sales and estimates. Told
        // (tellProductsRefused) the first time the same queue is refused.
        std::optional<ActionAnswer> productsRefused;
        bool tellProductsRefused = false;
        bool salesUploaded = false;  // sales left the queue in this run
        // The service refused what the step that ended the run sent (`action.refused()`), and
        // had not refused that batch so in an earlier run: a run of its own tells it once.
        bool newRefusal = false;
    };

    struct Options {
        // The caller's bound on each request besides the client's 15 s; none: the client's only.
        std::optional<std::chrono::milliseconds> bound;
        Step from = Step::Products;
        Step to = Step::Estimates;
        WhenRunning whenRunning = WhenRunning::Wait;
        qsizetype batchBytes = kBatchBytes;
        qsizetype batchRecords = kBatchRecords;

        static Options mainFrame();           // 1 to 6 within AppData::globalApiTimeout
        static Options refusedSignIn();       // 1 to 6 within AppData::globalApiTimeout
        static Options offlineSalesScreen();  // 3 to 5 within AppData::globalApiTimeout
        static Options signOut();             // 1 to 6, the client's time-out only
        static Options stockList();           // 1 alone, the client's time-out only
        // The same run taken up again at `step` (a Retry); a sale is posted only right after
        // it was numbered, so a start at Renumber or Sales begins at InvoiceNumber.
        Options startingAt(Step step) const;
    };

    OfflineSync();
    explicit OfflineSync(Options options) : m_options(options) {}

    // The one entry of every run.
    static QCoro::Task<Result> run(Options options);
    static bool isRunning();
    static OfflineSyncEngine& engine();

    // These run the steps named, with this object's bound, waiting for a run that is going.
    QCoro::Task<Result> updateNewOfflineInventory() const;  // 1
    QCoro::Task<Result> uploadOfflineSales() const;         // 2 to 5
    QCoro::Task<Result> updateSavedEstimate() const;        // 6
    QCoro::Task<Result> uploadAll() const;                  // 1 to 6

    // A background sign-in that the service refused: uploads the three queues, then empties
    // the store (the printer keys too) when they all went up. What could not go up stays in
    // the store for the next sign-in, with nothing else; the result tells what waits.
    static QCoro::Task<Result> clearStoreAfterRefusedSignIn();

    // Whether anything waits in the three queues; in the sales queue.
    static bool hasQueued();
    static bool hasQueuedSales();

    // The next offline number after `previous`: its first "/" part plus one padded to 5
    // digits, "/ON/", "B2B" or "B2C", "/" and its fourth part. A shorter number still gives
    // one: a first part that is not a whole number counts as 0, and without a fourth part the
    // number ends at the segment ("" gives "00001/ON/B2C").
    static QString nextInvoiceNo(const QString& previous, bool b2b);
    // Numbers the sales of the queue after `lastInvoiceNo` (consecutive lines of one sale
    // share theirs); B2B for a customer of `customers` with a tax registration number.
    static void renumber(QList<OfflineSalesModel>& sales, const QString& lastInvoiceNo,
                         const QList<CustomerListModel>& customers);

    // Where the batches of a queue end, given the size of each record's text in queue order:
    // consecutive records, at most `maxBytes` of them and at most `maxRecords`; a record larger
    // than `maxBytes` goes alone. Each end is one past the batch's last record.
    static QList<qsizetype> batchEnds(const QList<qsizetype>& sizes, qsizetype maxBytes, qsizetype maxRecords);

    // The customer cache reader: 250 ms later "customers", when it holds a list, replaces
    // AppData::globalCustomers (nothing when `context` has gone by then).
    static void fetchLocalCustomers(QObject* context = nullptr);
    // The same at once; false when the stored text does not read (the list stays).
    static bool parseLocalCustomerJson();

    // The queued new items, each put at the head of the item list (the last queued first);
    // an item of the same product id takes the place of the one held.
    static void updateLocalAddedInventoryToStockList();

private:
    QCoro::Task<Result> runSteps(Step from, Step to) const;

    Options m_options;
};

// The state of the program's one run, for whoever shows it.
class OfflineSyncEngine : public QObject {
    Q_OBJECT
public:
    bool isRunning() const { return m_running; }
    OfflineSync::Step step() const { return m_step; }
    int runs() const { return m_runs; }  // runs started since the program began

Q_SIGNALS:
    void runningChanged(bool running);
    void stepStarted(nv::OfflineSync::Step step);
    // Sales left the queue: the counter rebuilds.
    void salesUploaded();
    void finished();

private:
    friend class OfflineSync;
    friend class SyncRun;
    OfflineSyncEngine() = default;

    bool m_running = false;
    OfflineSync::Step m_step = OfflineSync::Step::Products;
    int m_runs = 0;
    QString m_toldRefusedProducts;  // the item queue last told as refused
    QString m_toldRefusal;          // the batch last told as refused, with what was said
};

}  // namespace nv
