#pragma once

#include "shell/api/action_call.h"

#include "models/customer_list_model.h"
#include "models/offline_sales_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace nv {

// The upload of the device's offline queues, without widgets: new products
// ("new_offline_inventory" to "nv-add-offline-inventory"), offline sales (last invoice number,
// renumbering, "nv-post-sales") and saved estimates ("last_estimate" to "nv-post-estimate").
// A queue is cleared only of what the service confirmed: records queued meanwhile stay.
// Every step works on AppData and the settings store and may outlive whoever started it.
class OfflineSync {
public:
    enum class Step { Products, InvoiceNumber, Sales, Estimates };

    struct Result {
        bool done = true;           // every queue asked for is uploaded (or was empty)
        Step step = Step::Products;  // where it stopped when not done
        ActionResult action;        // what that step's request gave
        QString problem;            // a queue that cannot be read, a store that cannot be written
    };

    struct Options {
        // The caller's bound on each request besides the client's 15 s; none for the business list.
        std::optional<std::chrono::milliseconds> bound;
    };

    explicit OfflineSync(Options options = {}) : m_options(options) {}

    QCoro::Task<Result> updateNewOfflineInventory() const { return updateNewOfflineInventory(m_options); }
    QCoro::Task<Result> uploadOfflineSales() const { return uploadOfflineSales(m_options); }
    QCoro::Task<Result> updateSavedEstimate() const { return updateSavedEstimate(m_options); }
    // The three in this order; stops at the first that is not done.
    QCoro::Task<Result> uploadAll() const { return uploadAll(m_options); }

    // Whether anything waits in the three queues.
    static bool hasQueued();

    // The next offline number after `previous`: its first "/" part plus one padded to 5
    // digits, "/ON/", "B2B" or "B2C", "/" and its fourth part.
    static QString nextInvoiceNo(const QString& previous, bool b2b);
    // Numbers the sales of the queue after `lastInvoiceNo` (the lines of one sale share theirs);
    // B2B for a customer of `customers` with a tax registration number.
    static void renumber(QList<OfflineSalesModel>& sales, const QString& lastInvoiceNo,
                         const QList<CustomerListModel>& customers);

private:
    static QCoro::Task<Result> updateNewOfflineInventory(Options options);
    static QCoro::Task<Result> uploadOfflineSales(Options options);
    static QCoro::Task<Result> updateSavedEstimate(Options options);
    static QCoro::Task<Result> uploadAll(Options options);

    Options m_options;
};

}  // namespace nv
