#pragma once

#include "purchases/core/purchase_invoice_rules.h"
#include "sales_report/details_screen.h"

#include <QCoroTask>

#include <functional>

namespace nv {

// The line table of one purchase invoice (AppData::globalPurchaseInvoice).
using PurchaseLinesModel = RuledLinesModel<PurchaseInvoiceListModel, PurchaseLineColumn>;

// One purchase invoice line by line with its totals; gives lines back to the supplier (the
// return entry) and deletes the invoice, as the user's rights allow. After a return or a
// deletion the opener's refresh runs and the screen closes.
class PurchaseInvoiceList : public DetailsScreen {
    Q_OBJECT
public:
    PurchaseInvoiceList(
        QString purchaseId, QString purchaseDate, std::function<void()> refreshCallback, QWidget* parent = nullptr);

    QCoro::Task<> _invoiceListById(QString purchaseId);
    QCoro::Task<> _loadReturned();
    void clearReturn() { clearPicks(); }
    using DetailsScreen::returnPressed;
    QCoro::Task<> _postItemReturn() override;
    QCoro::Task<> _deleteDialog() override;
    QCoro::Task<> _postInvoiceDelete();

    const PurchaseInvoiceTotals& totals() const { return m_totals; }
    QList<SummaryCell> totalsCells() const override;
    QList<SummaryCell> returnCells() const { return pickCells(); }
    PurchaseLinesModel* model() const { return m_lines; }

private:
    QList<SummaryCell> pickCells() const override;
    // Tick boxes are shown in return mode, for a user with the right to return purchases.
    bool ticksShown() const override;
    void syncReturnList() override;
    bool hasReturnLines() const override { return !appData().globalPurchaseReturnList.isEmpty(); }
    Decimal bookedRefund() const override;
    bool returnsToCashParty() const override;
    QCoro::Task<> _returnDialog() override;
    QCoro::Task<> _refundDialog() override;

    QString m_purchaseId;
    QString m_purchaseDate;
    PurchaseInvoiceTotals m_totals;
    PurchaseLinesModel* m_lines = nullptr;
};

}  // namespace nv
