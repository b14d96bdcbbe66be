#pragma once

#include "documents/core/pdf_invoice_document.h"
#include "models/sales_list_model.h"
#include "sales_report/core/invoice_details_rules.h"
#include "sales_report/document_lines_model.h"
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

// The line table of one invoice, from AppData::globalSalesInvoice.
using InvoiceLinesModel = DocumentLinesModel<SalesInvoiceListModel>;

// One sale line by line with its totals; exports it, gives lines back (the return entry)
// and deletes it, as the user's rights allow. After a return or a deletion the opener's
// refresh runs and the screen closes.
// A sale's or an estimate's A4 document from its totals, made and shared from `page`;
// `busy` sets and clears the page's busy state while the page is shown.
void shareInvoiceDocument(QWidget* page, std::function<void(bool)> busy, InvoiceDocumentInput input);

class InvoiceList : public Page {
    Q_OBJECT
public:
    InvoiceList(SalesListModel salesListModel, std::function<void()> refreshCallback, QWidget* parent = nullptr);
    ~InvoiceList() override;

    bool onBackPressed() override;

    const SalesListModel& salesListModel() const { return m_header; }
    const InvoiceTotals& totals() const { return m_totals; }
    QList<SummaryCell> totalsCells() const;
    ItemReturnEntry& returnEntry() { return m_entry; }

    QCoro::Task<> _invoiceListById(QString salesId);
    QCoro::Task<> _getCustomerById();
    QCoro::Task<> _loadReturned();
    QCoro::Task<> _deleteDialog();
    QCoro::Task<> _postInvoiceDelete();
    QCoro::Task<> _eWayBillConfirmDialog();
    QCoro::Task<> tapRow(int row);
    void tapSelectAll();
    void clearReturn();
    QCoro::Task<> returnPressed();
    QCoro::Task<> _postItemReturn();
    void toggleReturnMode();

    bool isTableLoading() const { return m_isTableLoading; }
    bool isLoading() const { return m_isLoading; }
    bool customerLoaded() const { return m_customerLoaded; }
    bool returnedLoaded() const { return m_returnedLoaded; }

    QLabel* invoiceLine() const { return m_invoiceLine; }
    DataTable* table() const { return m_table; }
    InvoiceLinesModel* model() const { return m_model; }
    QLabel* totalsText() const { return m_totalsText; }
    QLabel* returnText() const { return m_returnText; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* returnButton() const { return m_return; }
    QPushButton* clearButton() const { return m_clear; }
    QToolButton* menuButton() const { return m_menu; }
    QAction* ewayAction() const { return m_ewayAction; }
    QAction* returnAction() const { return m_returnAction; }
    QAction* deleteAction() const { return m_deleteAction; }

    // The clock of the return dates (tests fix it).
    static void setClock(std::function<QDateTime()> clock);

private:
    void _setLoadingFalse();
    void rebuild();
    void syncReturnList();
    QCoro::Task<> _returnDialog();
    QCoro::Task<> _refundDialog();
    // Posts a return or the deletion; success closes the screen after the opener's refresh.
    QCoro::Task<> postChange(json::Json body, QString route);
    void finishChange();
    void exportInvoice();

    SalesListModel m_header;
    std::function<void()> m_refresh;
    bool m_isTableLoading = true;
    bool m_isLoading = false;
    bool m_customerLoaded = false;
    bool m_returnedLoaded = false;
    bool m_posting = false;
    int m_lineLoads = 0;
    InvoiceTotals m_totals;
    ItemReturnEntry m_entry;
    QString m_refundOnAccount = QStringLiteral("no");
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    QToolButton* m_menu = nullptr;
    QAction* m_ewayAction = nullptr;
    QAction* m_returnAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QLabel* m_invoiceLine = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    InvoiceLinesModel* m_model = nullptr;
    QWidget* m_returnBlock = nullptr;
    QLabel* m_returnText = nullptr;
    QPushButton* m_clear = nullptr;
    QLabel* m_totalsText = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_return = nullptr;
};

}  // namespace nv
