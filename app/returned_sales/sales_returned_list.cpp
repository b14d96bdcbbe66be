/*
 * Lists the sales returns of a period on top of PeriodList, which asks this code for counts,
 * cells, headings and foot text. A load sends the search, the dates and the customer, stores the
 * answer in AppData.globalReturnedSales and then has the base show it. Rows are places in that
 * global list, so a row number is good only until the next load. Opening a row passes its id and
 * the filter's dates to the details page.
 */
#include "returned_sales/sales_returned_list.h"

#include "models/returned_sales_list_model.h"
#include "platform/decimal/number_format.h"
#include "returned_sales/core/returned_sale_rules.h"
#include "returned_sales/return_sales_invoice.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "shell/lists/date_range_filter.h"
#include "shell/utils/home_icons.h"

#include <QIcon>
#include <QLineEdit>

namespace nv {

namespace {

// The values are the column positions on screen. ColumnCount has to stay last, since it gives the
// number of columns, now 4.
enum Column { Invoice, Date, Qty, Refund, ColumnCount };

// Gathers what sets this list apart before the base is constructed, which is why it is a free
// function and not a method.
PeriodListShape returnsListShape(const QString& customerId, const QString& customerName)
{
    PeriodListShape shape;
    shape.objectName = QStringLiteral("SalesReturnedList");
    shape.title = L10n::pick("Sales Returns", "مرتجعات البيع");
    shape.centredTitle = true;
    shape.partyId = customerId;
    shape.partyName = customerName;
    shape.partyCaption = L10n::pick("Customer", "العميل") + QStringLiteral(": ");
    shape.partyLineName = QStringLiteral("customerLine");
    shape.firstDate = DefaultFirstDate::MonthStart;
    shape.listName = L10n::pick(QStringLiteral("returns list"), QStringLiteral("قائمة المرتجعات"));
    shape.tableName = QStringLiteral("returnsTable");
    shape.defaultColumnWidth = 130;
    // The date cell holds two lines of text, day above time, and the row has to have room for
    // both.
    shape.rowHeight = 52;
    shape.columnWidths = {200, 150};
    shape.foot = PeriodListShape::Foot::Totals;
    shape.holdsBackWhileBusy = true;
    return shape;
}

}  // namespace

SalesReturnedList::SalesReturnedList(const QString& customerId, const QString& customerName, QWidget* parent)
    : PeriodList(returnsListShape(customerId, customerName), parent)
{
    // Called here and not in the base constructor, where virtual calls would not yet reach this
    // class's overrides.
    open();
    _salesReturnList();
}

int SalesReturnedList::recordCount() const
{
    return int(appData().globalReturnedSales.size());
}

int SalesReturnedList::columnCount() const
{
    return ColumnCount;
}

// The row must lie between 0 and recordCount() - 1, because at() does not accept any other. Roles
// and columns without a value here get an invalid QVariant, which Qt takes as nothing to apply.
QVariant SalesReturnedList::cellData(int row, int column, int role) const
{
    const ReturnedSalesListModel& r = appData().globalReturnedSales.at(row);
    if (role == Qt::DisplayRole) {
        switch (column) {
        case Invoice:
            return r.invoiceNo;
        case Date:
            return ReturnedSalesRules::dateCell(r.returnDate);
        case Qty:
            return NumberFormat::quantity(r.rtndQty);
        case Refund:
            return NumberFormat::money(r.refundAmount);
        }
    }
    if (role == Qt::DecorationRole && column == Invoice)
        return QIcon(homeIcon(QStringLiteral("receipt"), 18, QColor(0x1E88E5)));
    if (role == Qt::TextAlignmentRole && (column == Qty || column == Refund))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QString SalesReturnedList::columnHeader(int column) const
{
    switch (column) {
    case Invoice:
        return L10n::pick("INVOICE#", "رقم الفاتورة");
    case Date:
        return L10n::pick("DATE", "تاريخ");
    case Qty:
        return L10n::pick("QTY", "كمية");
    case Refund:
        return L10n::pick("REFUND", "استرداد");
    }
    return {};
}

bool SalesReturnedList::opensRecord(int column) const
{
    return column == Invoice;
}

// Sums the loaded returns each time it is asked: two returns with quantities 2 and 1 and refunds
// of 100 and 50 give a count of 2, a quantity of 3 and a refund of 150.
QString SalesReturnedList::footText() const
{
    return summaryHtml(ReturnedSalesRules::totals(appData().globalReturnedSales));
}

QCoro::Task<> SalesReturnedList::_salesReturnList()
{
    std::optional<QList<ReturnedSalesListModel>> list = co_await fetchPeriod<ReturnedSalesListModel>(
        ReturnedSalesRules::listBody(
            searchField()->text(), dateFilter()->startDate(), dateFilter()->endDate(), customerId()),
        QStringLiteral("nv-get-returned-sales"));
    // Without a list the records held so far stay as they are and nothing is redrawn; an empty
    // list is an answer and does replace them.
    if (!list)
        co_return;
    // Stored before showRecords(), since the cells and the foot read the global list.
    appData().globalReturnedSales = std::move(*list);
    showRecords();
}

void SalesReturnedList::openReturn(int row)
{
    const QList<ReturnedSalesListModel>& list = appData().globalReturnedSales;
    // Guards at() against a row that the current list does not have.
    if (row < 0 || row >= list.size())
        return;
    const ReturnedSalesListModel& r = list.at(row);
    // The details page is created only once a navigator is found, so nothing is left without an
    // owner when there is none. It takes its texts by value and does not depend on this list
    // afterwards.
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new ReturnSalesInvoiceDetails(
            r.salesId, r.invoiceNo, r.returnDate, dateFilter()->startDate(), dateFilter()->endDate())));
}

}  // namespace nv

#include "moc_sales_returned_list.cpp"
