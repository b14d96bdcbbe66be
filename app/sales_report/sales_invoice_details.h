#pragma once

#include "documents/core/pdf_invoice_document.h"
#include "models/sales_list_model.h"
#include "sales_report/core/invoice_details_rules.h"
#include "sales_report/details_screen.h"
#include "sales_report/document_lines_model.h"

#include <QCoroTask>

#include <functional>

class QAction;
class QLabel;
class QPushButton;

namespace nv {

// The line table of one invoice, from AppData::globalSalesInvoice.
using InvoiceLinesModel = DocumentLinesModel<SalesInvoiceListModel>;

// A sale's or an estimate's A4 document from its totals, made and shared from `page`;
// `busy` sets and clears the page's busy state while the page is shown.
void shareInvoiceDocument(QWidget* page, std::function<void(bool)> busy, InvoiceDocumentInput input);

// One sale line by line with its totals; exports it, gives lines back (the return entry)
// and deletes it, as the user's rights allow. After a return or a deletion the opener's
// refresh runs and the screen closes.
class InvoiceList : public DetailsScreen {
    Q_OBJECT
public:
    InvoiceList(SalesListModel salesListModel, std::function<void()> refreshCallback, QWidget* parent = nullptr);
    ~InvoiceList() override;

    const SalesListModel& salesListModel() const { return m_header; }
    const InvoiceTotals& totals() const { return m_totals; }
    QList<SummaryCell> totalsCells() const override;

    QCoro::Task<> _invoiceListById(QString salesId);
    QCoro::Task<> _getCustomerById();
    QCoro::Task<> _loadReturned();
    QCoro::Task<> _deleteDialog();
    QCoro::Task<> _postInvoiceDelete();
    QCoro::Task<> _eWayBillConfirmDialog();
    void clearReturn() { clearPicks(); }
    using DetailsScreen::returnPressed;
    QCoro::Task<> _postItemReturn() override;

    bool customerLoaded() const { return m_customerLoaded; }

    QLabel* invoiceLine() const { return m_invoiceLine; }
    InvoiceLinesModel* model() const { return m_lines; }
    QPushButton* exportButton() const { return m_export; }
    QAction* ewayAction() const { return m_ewayAction; }

private:
    void showParts() override;
    QList<SummaryCell> pickCells() const override;
    void syncReturnList() override;
    bool hasReturnLines() const override { return !appData().globalSalesReturnList.isEmpty(); }
    Decimal bookedRefund() const override;
    bool returnsToCashParty() const override;
    QCoro::Task<> _returnDialog() override;
    QCoro::Task<> _refundDialog() override;
    void exportInvoice();

    SalesListModel m_header;
    bool m_customerLoaded = false;
    InvoiceTotals m_totals;

    QAction* m_ewayAction = nullptr;
    QLabel* m_invoiceLine = nullptr;
    InvoiceLinesModel* m_lines = nullptr;
    QPushButton* m_export = nullptr;
};

}  // namespace nv
