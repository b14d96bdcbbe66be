#pragma once

#include "purchases/core/purchase_invoice_rules.h"
#include "sales_report/core/item_return_entry.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QAbstractTableModel>
#include <QCoroTask>

#include <functional>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace nv {

class DataTable;
class Spinner;

// The line table of one purchase invoice (AppData::globalPurchaseInvoice), with the return
// entry's picks: a tick box before each position while lines can be picked.
class PurchaseLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PurchaseLinesModel(const ItemReturnEntry& entry, QObject* parent = nullptr);
    void reload(const PurchaseInvoiceTotals& totals);
    const QList<PurchaseLineColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool showFullItemNames = false;
    // Tick boxes are shown in return mode, for a user with the right to return purchases.
    bool tickBoxes = false;

private:
    const ItemReturnEntry& m_entry;
    QList<PurchaseLineColumn> m_columns;
};

// One purchase invoice line by line with its totals; gives lines back to the supplier (the
// return entry) and deletes the invoice, as the user's rights allow. After a return or a
// deletion the opener's refresh runs and the screen closes.
class PurchaseInvoiceList : public Page {
    Q_OBJECT
public:
    PurchaseInvoiceList(
        QString purchaseId, QString purchaseDate, std::function<void()> refreshCallback, QWidget* parent = nullptr);
    ~PurchaseInvoiceList() override;

    bool onBackPressed() override;

    QCoro::Task<> _invoiceListById(QString purchaseId);
    QCoro::Task<> _loadReturned();
    void toggleReturnMode();
    QCoro::Task<> tapRow(int row);
    void tapSelectAll();
    void clearReturn();
    QCoro::Task<> returnPressed();
    QCoro::Task<> _postItemReturn();
    QCoro::Task<> _deleteDialog();
    QCoro::Task<> _postInvoiceDelete();

    const PurchaseInvoiceTotals& totals() const { return m_totals; }
    QList<SummaryCell> totalsCells() const;
    QList<SummaryCell> returnCells() const;
    ItemReturnEntry& returnEntry() { return m_entry; }
    bool isTableLoading() const { return m_isTableLoading; }
    bool isLoading() const { return m_isLoading; }
    bool returnedLoaded() const { return m_returnedLoaded; }

    DataTable* table() const { return m_table; }
    PurchaseLinesModel* model() const { return m_model; }
    QLabel* totalsText() const { return m_totalsText; }
    QLabel* returnText() const { return m_returnText; }
    QPushButton* returnButton() const { return m_return; }
    QPushButton* clearButton() const { return m_clear; }
    QToolButton* menuButton() const { return m_menu; }
    QAction* returnAction() const { return m_returnAction; }
    QAction* deleteAction() const { return m_deleteAction; }

    // The clock of the return dates (tests fix it).
    static void setClock(std::function<QDateTime()> clock);

private:
    void _setLoadingFalse();
    void rebuild();
    void syncReturnList();
    void finishChange();
    QCoro::Task<> _returnDialog();
    QCoro::Task<> _refundDialog();

    QString m_purchaseId;
    QString m_purchaseDate;
    std::function<void()> m_refresh;
    bool m_isTableLoading = true;
    bool m_isLoading = false;
    bool m_returnedLoaded = false;
    bool m_posting = false;
    int m_lineLoads = 0;
    PurchaseInvoiceTotals m_totals;
    ItemReturnEntry m_entry{ItemReturnEntry::Options{ItemReturnEntry::SelectAllAmount::Refunds}};
    QString m_refundOnAccount = QStringLiteral("no");
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    QToolButton* m_menu = nullptr;
    QAction* m_returnAction = nullptr;
    QAction* m_deleteAction = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    PurchaseLinesModel* m_model = nullptr;
    QWidget* m_returnBlock = nullptr;
    QLabel* m_returnText = nullptr;
    QPushButton* m_clear = nullptr;
    QLabel* m_totalsText = nullptr;
    QPushButton* m_return = nullptr;
};

}  // namespace nv
