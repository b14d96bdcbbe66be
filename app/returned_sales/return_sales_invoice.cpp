/*
 * Shows one sales return: the constructor builds the heading, the table and the foot, then starts
 * the load for the given sales id and dates. The answer goes to AppData.globalReturnSalesInvoice,
 * the totals are derived from it, and the table is reloaded last. Columns, cells and foot all read
 * that global list together with m_totals, so the two have to change together.
 */
#include "returned_sales/return_sales_invoice.h"

#include "models/sales_return_list_model.h"
#include "sales_report/core/list_request.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"

#include <QHBoxLayout>
#include <QLabel>

namespace nv {

ReturnSalesInvoiceDetails::ReturnSalesInvoiceDetails(QString salesId, QString invoiceNo, QString returnDate,
                                                     QString startDate, QString endDate, QWidget* parent)
    : DetailsScreen(QStringLiteral("ReturnSalesInvoiceDetails"), {}, parent)
    , m_salesId(std::move(salesId))
    , m_invoiceNo(std::move(invoiceNo))
    , m_returnDate(std::move(returnDate))
    , m_startDate(std::move(startDate))
    , m_endDate(std::move(endDate))
{
    // The number and the date keep their own order in Arabic.
    addTitleBlock(titleLabel(L10n::pick("Sales Return Invoice", "فاتورة مرتجع البيع")),
                  {new QLabel(L10n::pick("Invoice#", "رقم الفاتورة#") + QLatin1Char(' ') + leftToRight(m_invoiceNo), this),
                   new QLabel(L10n::pick("Date", "تاريخ") + QStringLiteral(": ") + leftToRight(m_returnDate), this)},
                  false);
    // The model holds rules instead of data: these lambdas read the global list, the role and the
    // tax system whenever they are called. Whether the sale is inter-state is asked anew each
    // time, so headings and cells follow the list now loaded.
    m_lines = new ReturnedLinesModel(
        m_entry, &AppData::globalReturnSalesInvoice, ReturnColumn::Item, {false, false, false, false},
        {[this] {
             const AppData& data = appData();
             return ReturnedSaleRules::columns(data.globalReturnSalesInvoice, m_totals, data.globalUserRole,
                                               data.globalTaxSystem);
         },
         [](const ReturnSalesInvoiceModel& line, int, ReturnColumn column) {
             return ReturnedSaleRules::cell(line, column,
                                            ReturnedSaleRules::interState(appData().globalReturnSalesInvoice));
         },
         [](ReturnColumn column) {
             return ReturnedSaleRules::header(column,
                                              ReturnedSaleRules::interState(appData().globalReturnSalesInvoice));
         }},
        this);
    addLinesTable(m_lines, QStringLiteral("returnedLinesTable"), false);
    addFoot()->addWidget(totalsText(), 1);

    // Comes after the table is built because the call reloads m_lines at once.
    _invoiceListById(m_salesId);
    appData().globalSalesReturnList.clear();
    rebuild();
}

// Takes the same lines, totals, role and tax system as the column rule above, which keeps the foot
// in step with the table.
QList<SummaryCell> ReturnSalesInvoiceDetails::totalsCells() const
{
    return ReturnedSaleRules::totalsRow(appData().globalReturnSalesInvoice, m_totals, appData().globalUserRole,
                                        appData().globalTaxSystem);
}

// This is a plain function that hands on the task of loadRecords, so the clearing below happens
// during the call itself.
QCoro::Task<> ReturnSalesInvoiceDetails::_invoiceListById(QString salesId)
{
    // The list is shared through AppData and may still hold another return's lines, which would
    // show under this heading until the answer comes.
    appData().globalReturnSalesInvoice.clear();
    m_lines->reload();
    Load load{ReturnedSaleRules::linesBody(salesId, m_startDate, m_endDate), QStringLiteral("nv-get-return-sales-id"),
              L10n::pick("returned lines", "البنود المرتجعة")};
    return loadRecords<ReturnSalesInvoiceModel>(
        std::move(load),
        [this](QList<ReturnSalesInvoiceModel>&& lines) {
            appData().globalReturnSalesInvoice = std::move(lines);
            // The totals must be ready before the reload, as the column rule uses them to decide
            // on additional cess and loyalty points.
            m_totals = ReturnedSaleTotals::of(appData().globalReturnSalesInvoice);
            m_lines->reload();
        },
        [this, salesId] { _invoiceListById(salesId); });
}

}  // namespace nv

#include "moc_return_sales_invoice.cpp"
