/*
 * Shows the returned lines of one purchase in a table with a totals foot. The lines live in the
 * shared AppData::globalReturnPurchaseInvoice, which the table model reads; _invoiceListById
 * empties it, asks the service and fills it again, then recomputes m_totals. The columns, the
 * cells and the totals row all come from ReturnedPurchaseRules.
 */
#include "purchases/return_purchase_invoice_details.h"

#include "models/return_purchase_invoice_model.h"
#include "sales_report/core/list_request.h"
#include "shell/l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>

namespace nv {

ReturnPurchaseInvoiceDetails::ReturnPurchaseInvoiceDetails(
    QString purchaseId, QString returnDate, QString startDate, QString endDate, QWidget* parent)
    : DetailsScreen(QStringLiteral("ReturnPurchaseInvoiceDetails"), {}, parent),
      m_purchaseId(std::move(purchaseId)),
      m_returnDate(std::move(returnDate)),
      m_startDate(std::move(startDate)),
      m_endDate(std::move(endDate))
{
    // The id and the date keep their own order in Arabic.
    addTitleBlock(
        titleLabel(L10n::pick("Purchase Return Invoice", "فاتورة مرتجع الشراء")),
        {new QLabel(L10n::pick("Purchase#", "رقم الشراء#") + QStringLiteral(" \u2066%1\u2069").arg(m_purchaseId), this),
         new QLabel(L10n::pick("Date", "تاريخ") + QStringLiteral(": \u2066%1\u2069").arg(m_returnDate), this)},
        false);
    // The columns are asked for through a lambda that reads m_totals and the tax system at each
    // call, so they can follow the totals of the lines just loaded.
    m_lines = new ReturnedPurchaseLinesModel(
        m_entry, &AppData::globalReturnPurchaseInvoice, ReturnedPurchaseColumn::Item, {false, true, false, true},
        {[this] { return ReturnedPurchaseRules::columns(m_totals, appData().globalTaxSystem); },
         [](const ReturnPurchaseInvoiceModel& line, int, ReturnedPurchaseColumn column) {
             return ReturnedPurchaseRules::cell(line, column);
         },
         [](ReturnedPurchaseColumn column) { return ReturnedPurchaseRules::header(column); }},
        this);
    addLinesTable(m_lines, QStringLiteral("returnedLinesTable"), false);
    QHBoxLayout* foot = addFoot();
    foot->addStretch();
    foot->addWidget(totalsText());

    // The load calls m_lines->reload() straight away, so it has to start after the model is made.
    _invoiceListById(m_purchaseId);
    appData().globalPurchaseReturnList.clear();
    rebuild();
}

QList<SummaryCell> ReturnPurchaseInvoiceDetails::totalsCells() const
{
    return ReturnedPurchaseRules::totalsRow(appData().globalReturnPurchaseInvoice, m_totals, appData().globalTaxSystem);
}

QCoro::Task<> ReturnPurchaseInvoiceDetails::_invoiceListById(QString purchaseId)
{
    // The list is shared, so lines left from another purchase are dropped, and the totals with
    // them, before the table is redrawn for this one.
    appData().globalReturnPurchaseInvoice.clear();
    m_totals = {};
    m_lines->reload();
    Load load{ReturnedPurchaseRules::linesBody(purchaseId, m_startDate, m_endDate),
              QStringLiteral("nv-get-return-purchase-id"), L10n::pick("returned lines", "البنود المرتجعة")};
    // The second callback starts the whole load again with its own copy of the id.
    return loadRecords<ReturnPurchaseInvoiceModel>(
        std::move(load),
        [this](QList<ReturnPurchaseInvoiceModel>&& lines) {
            appData().globalReturnPurchaseInvoice = std::move(lines);
            // The totals are taken from the stored list, since lines has been moved from, and
            // before the reload, because the columns depend on them.
            m_totals = ReturnedPurchaseTotals::of(appData().globalReturnPurchaseInvoice);
            m_lines->reload();
        },
        [this, purchaseId] { _invoiceListById(purchaseId); });
}

}  // namespace nv

#include "moc_return_purchase_invoice_details.cpp"
