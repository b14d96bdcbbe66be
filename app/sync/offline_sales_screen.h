#pragma once

#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"
#include "sync/core/offline_sales_totals.h"
#include "sync/core/offline_sync.h"

#include <QAbstractTableModel>
#include <QCoroTask>

#include <functional>

class QLabel;
class QProgressBar;
class QToolButton;

namespace nv {

class DataTable;
class Spinner;

// The queue table: one row per line of the queue as last read, in queue order. It holds its own
// copy: an upload that empties the queue meanwhile leaves every row with its values until the
// screen reads the queue again.
class OfflineSalesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Column { Customer, Date, Items, Qty, Bill, Disc, BillAmount, Tax, Cess, AddlCess };

    explicit OfflineSalesTableModel(QObject* parent = nullptr);

    // The lines, and the columns shown for the queue's totals and the business's tax system.
    void reload(QList<OfflineSalesModel> lines, const OfflineSalesTotals& totals);
    const QList<OfflineSalesModel>& lines() const { return m_lines; }
    QList<Column> columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The name of the customer, "Cash" for one missing from AppData::globalCustomers.
    static QString _selectCustomerName(const QString& customerId);
    QString getDataCell(int row, Column column) const;

private:
    QList<OfflineSalesModel> m_lines;
    QList<Column> m_columns;
};

// The sales that wait on this device: the queue with its totals, and UPDATE, which uploads
// them once a reachability test 15 s after opening has had a good answer. The counter
// pushes it and hands over its refresh, which runs whenever the screen closes itself. It
// follows the queue: when another upload (the main frame's) has sent sales, it reads the queue
// again, and once nothing waits it says the sales were uploaded and closes.
class OfflineSalesScreen : public Page {
    Q_OBJECT
public:
    explicit OfflineSalesScreen(std::function<void()> refresh, QWidget* parent = nullptr);
    ~OfflineSalesScreen() override;

    bool onBackPressed() override;

    bool isBusy() const { return m_isLoading; }
    bool uploadPermitted() const { return m_uploadPermission; }
    const OfflineSalesTotals& totals() const { return m_totals; }
    QToolButton* updateButton() const { return m_update; }
    DataTable* table() const { return m_table; }
    OfflineSalesTableModel* model() const { return m_model; }
    QLabel* totalsText() const { return m_totalsText; }

    void fetchOfflineSales();
    // The upload, from the step given (a Retry repeats the failed one).
    QCoro::Task<> upload(OfflineSync::Step from = OfflineSync::Step::InvoiceNumber);

private:
    void _startUploadButtonTimer();
    QCoro::Task<> _pingTest();
    void _setLoadingFalse();
    void rebuild();
    void closeScreen();
    // Another upload has sent sales or ended.
    void followQueue();

    std::function<void()> m_refresh;
    LoadingState m_loading{this, [this] { rebuild(); }};
    bool m_isLoading = false;
    bool m_uploadPermission = false;
    OfflineSalesTotals m_totals;
    bool m_closing = false;

    QProgressBar* m_progress = nullptr;
    QToolButton* m_update = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    OfflineSalesTableModel* m_model = nullptr;
    QLabel* m_totalsText = nullptr;
};

}  // namespace nv
