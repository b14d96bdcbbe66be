// The reports of the sales list: the options dialog, the sales and profit reports, the
// rankings and the collection slips.
#include "sales_report/sales_list.h"

#include "documents/core/collection_slip_pdf.h"
#include "documents/core/sales_reports.h"
#include "platform/timing/time_scale.h"
#include "printing/core/global_printers.h"
#include "printing/core/global_thermal_print_service.h"
#include "printing/core/receipt_layout.h"
#include "printing/printer_settings/printer_list.h"
#include "sales_report/core/collection_slip_rules.h"
#include "sales_report/sales_report_options.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/lists/date_range_filter.h"
#include "shell/utils/mounted.h"

#include <QCoroTimer>

namespace nv {

using namespace std::chrono_literals;

namespace {

QString selectPrinterText()
{
    return L10n::pick(QStringLiteral("Select the Printer"), QString::fromUtf8("حدد حجم الورق"));
}

// One slip run at a time for the whole program: a run goes on when its list is closed, and a
// list opened meanwhile must not start a second one beside it.
bool& slipRunning()
{
    // Handed out by reference, so callers both test it and assign through it. Each way out of a
    // run has to set it back to false, or no further slip can be printed until the program
    // restarts.
    static bool running = false;
    return running;
}

}  // namespace

bool SalesList::slipPrintGuard() const
{
    return slipRunning();
}

ReportHost SalesList::reportHost()
{
    return ReportHost{this, busyMark()};
}

QList<SalesListModel> SalesList::allSalesOfPeriod()
{
    // Collection slips cover every biller, so the filter is lifted on screen too and the table
    // matches the slip. With a biller showing 4 of 10 sales, the table goes to 10 rows and 10
    // sales are returned. The result is a copy, which a later fetch does not alter.
    _selectedUser.reset();
    appData().globalSalesList = m_periodSales;
    fillBillers();
    showSales();
    return m_periodSales;
}

QCoro::Task<> SalesList::_salesReportOption()
{
    // Tested before the dialog opens, as there is nothing to report on without rows.
    if (appData().globalSalesList.isEmpty())
        co_return;
    const Mounted mounted(this);
    const std::optional<SalesReportOrder> order = co_await salesReportOption(this);
    if (!mounted || !order)
        co_return;
    // The action matters just for the two slip choices, the ones for which the dialog lets Print
    // through. The other choices make a document whatever the action. None of the tasks started
    // below is awaited, so this coroutine ends while they may still run.
    const bool print = order->action == SalesReportAction::Print;
    switch (order->choice) {
    case SalesReportChoice::SlipSummary:
        print ? _startCollectionSlipSummeryPrint() : _collectionSlipSummeryPdf();
        break;
    case SalesReportChoice::SlipUserBased:
        print ? _startCollectionSlipSummeryPrintUserBased() : _collectionSlipSummeryPdfUserBased();
        break;
    case SalesReportChoice::SalesInvoiceReport:
        _generateSalesReport();
        break;
    case SalesReportChoice::SalesProfitReport:
        _generateProfitReport();
        break;
    case SalesReportChoice::TopSellingProducts:
        _getTopSellingProducts();
        break;
    case SalesReportChoice::HighProfitingProducts:
        _getHigProfitingProducts();
        break;
    case SalesReportChoice::TopPerformingSeller:
        _getTopPerformingSeller();
        break;
    }
}

namespace {

// The sales list as its reports read it once the export's wait is over: the list as it then
// stands while it is shown, else as it stood at the start.
std::function<SalesReportInput()> salesReportSource(QPointer<SalesList> list)
{
    // Must be called while the list exists, since it is read here without a test. This first
    // reading is the fallback for a list closed during the wait: its destructor empties
    // globalSalesList, so reading the shared list afterwards would give a report without rows.
    const AppData& d = appData();
    SalesReportInput at;
    at.sales = d.globalSalesList;
    at.totals = list->totals();
    at.customerName = list->customerName();
    at.startDate = list->dateFilter()->range().ctrTxtStartDate;
    at.endDate = list->dateFilter()->range().ctrTxtEndDate;
    at.taxSystem = d.globalTaxSystem;
    at.cessRate = d.globalCessRate;
    at.footerText = PdfReportExport::standardFooter();
    return [list, at]() {
        SalesReportInput in = at;
        // Sales, totals and dates are read again together so that they describe the same rows. If
        // 20 sales shown at the start are filtered to 8 during the wait, the report holds 8; if
        // the list is closed instead, it holds the first 20. Customer, tax system, cess rate and
        // footer stay as first read.
        if (list && Navigator::isMounted(list)) {
            in.sales = appData().globalSalesList;
            in.totals = list->totals();
            in.startDate = list->dateFilter()->range().ctrTxtStartDate;
            in.endDate = list->dateFilter()->range().ctrTxtEndDate;
        }
        return in;
    };
}

}  // namespace

void SalesList::_generateSalesReport()
{
    const auto source = salesReportSource(this);
    PdfReportExport::start(reportHost(), [source] { return sales_reports::salesReport(source()); });
}

void SalesList::_generateProfitReport()
{
    // The options dialog does not offer this choice to other roles, but the method is public and
    // so tests the role itself. The match is exact, capital letter included.
    if (appData().globalUserRole != QLatin1String("Admin"))
        return;
    const auto source = salesReportSource(this);
    PdfReportExport::start(reportHost(), [source] { return sales_reports::profitReport(source()); });
}

QCoro::Task<> SalesList::_getTopSellingProducts()
{
    // This and the next two methods pass on the task of fetchRanking() without being coroutines
    // themselves, so a caller that awaits them waits for the whole ranking.
    return fetchRanking(Ranking::TopSellingProducts);
}

QCoro::Task<> SalesList::_getHigProfitingProducts()
{
    return fetchRanking(Ranking::HighProfitingProducts);
}

QCoro::Task<> SalesList::_getTopPerformingSeller()
{
    return fetchRanking(Ranking::TopPerformingSellers);
}

QCoro::Task<> SalesList::fetchRanking(Ranking ranking)
{
    // The profit ranking has the same role limit as the profit report; the other two rankings are
    // open to every role.
    if (ranking == Ranking::HighProfitingProducts && appData().globalUserRole != QLatin1String("Admin"))
        co_return;
    const Mounted mounted(this);
    // Whatever the report needs from the list or the shared data is read before the fetch.
    // Afterwards the dates may have changed or the list may be closed.
    const AppData& d = appData();
    RankingReportInput in;
    in.ranking = ranking;
    in.role = d.globalUserRole;
    in.displayName = d.globalDisplayName;
    const DateRangeFilter* dates = dateFilter();
    in.startDate = dates->range().ctrTxtStartDate;
    in.endDate = dates->range().ctrTxtEndDate;
    in.footerText = d.globalFooterText2;
    const json::Json body = RankingRules::body(dates->startDate(), dates->endDate(), customerId());
    const QString route = RankingRules::route(ranking);
    // Built now because the report is started after the wait, when this list may no longer exist.
    const ReportHost host = reportHost();
    setReportBusy(true);
    bool fetched = false;
    // The sellers add up to the period's sales as the list holds them, when it holds them all.
    const std::optional<QList<SalesListModel>> periodSales =
        m_periodKey == periodKey(dates->startDate(), dates->endDate(), customerId(), QString())
        ? std::optional<QList<SalesListModel>>(m_periodSales)
        : std::nullopt;
    // The sales held by the list are passed on only if they were fetched for the same dates and
    // customer and with no search: a list searched for "A7" has another key and leaves the rows as
    // the service sent them. Aligning comes before sorting, so the order follows the aligned
    // figures.
    if (ranking == Ranking::TopPerformingSellers) {
        std::optional<QList<TopSalesPerformerModel>> rows = co_await fetchRecords<TopSalesPerformerModel>(body, route);
        if (rows) {
            if (periodSales)
                RankingRules::alignSellers(*rows, *periodSales);
            RankingRules::sort(*rows);
            // The shared list gets a copy first, because the next line moves the rows into the
            // report input and leaves the local list without them.
            appData().globalTopSalesPerformers = *rows;
            in.sellers = std::move(*rows);
            fetched = true;
        }
    } else {
        std::optional<QList<TopSellingProductList>> rows = co_await fetchRecords<TopSellingProductList>(body, route);
        if (rows) {
            RankingRules::sort(*rows, ranking);
            appData().globalTopSellingProducts = *rows;
            in.products = std::move(*rows);
            fetched = true;
        }
    }
    // Closing the list skips just the busy mark and the error message, which need the widget. A
    // successful fetch still goes on to its document.
    if (mounted) {
        setReportBusy(false);
        if (!fetched)
            ShowToast::error(this, RankingRules::fetchFailedText());
    }
    if (!fetched)
        co_return;
    // The document holds the rows of this fetch, whatever another ranking puts in the shared
    // list meanwhile.
    PdfReportExport::start(host, [in] { return sales_reports::rankingReport(in); });
}

void SalesList::_collectionSlipSummeryPdf()
{
    // Totals and period are worked out now and captured by value, so the document does not depend
    // on later changes to the list.
    const QList<SalesListModel> sales = allSalesOfPeriod();
    const CollectionSlipTotals totals = CollectionSlipTotals::of(sales);
    const SlipPeriod period = SlipPeriod::of(sales);
    const QString footer = appData().globalFooterText2;
    PdfReportExport::runDocument(reportHost(), [totals, period, footer] {
        return MadeDocument{
            QString::fromLatin1(CollectionSlipRules::kSummaryFile),
            collection_slip_pdf::summary(totals, period, footer),
            {}};
    });
}

void SalesList::_collectionSlipSummeryPdfUserBased()
{
    const QList<SalesListModel> sales = allSalesOfPeriod();
    const QList<UserListModel> users = appData().globalUsers;
    const QList<UserSlip> slips = CollectionSlipRules::userSlips(sales, users);
    // Leaves the sales of the last user in the shared slip list, as the loop of the print run
    // does; with no users it holds the whole period.
    appData().globalCollectionSlipSales = users.isEmpty() ? sales : CollectionSlipRules::salesOf(sales, users.last());
    // Without a single user slip there is no document to make, so the user gets a notice instead.
    if (slips.isEmpty()) {
        ShowToast::info(this, CollectionSlipRules::noUserSalesText());
        return;
    }
    const SlipPeriod period = SlipPeriod::of(sales);
    const QString footer = appData().globalFooterText2;
    PdfReportExport::runDocument(
        reportHost(),
        [slips, period, footer] {
            return MadeDocument{
                QString::fromLatin1(CollectionSlipRules::kUserBasedFile),
                collection_slip_pdf::userBased(slips, period, footer),
                {}};
        },
        false);
}

void SalesList::_startCollectionSlipSummeryPrint()
{
    if (slipRunning())
        return;
    // Set before anything else happens, so that a second tap finds the run already taken. From
    // here either noPrinterForSlip() or the print coroutine releases it.
    slipRunning() = true;
    rebuild();
    if (!globalPrinters().globalPrinterConnected) {
        noPrinterForSlip();
        return;
    }
    _collectionSlipSummeryPrint();
}

void SalesList::_startCollectionSlipSummeryPrintUserBased()
{
    if (slipRunning())
        return;
    slipRunning() = true;
    setReportBusy(true);
    if (!globalPrinters().globalPrinterConnected) {
        setReportBusy(false);
        noPrinterForSlip();
        return;
    }
    // The task starts at once and runs to its first real wait before returning here, so its busy
    // mark is set before the one of this method is dropped and the list does not look idle in
    // between.
    _collectionSlipSummeryPrintUserBased();
    // The run holds a busy mark of its own.
    setReportBusy(false);
}

void SalesList::noPrinterForSlip()
{
    ShowToast::warning(this, selectPrinterText());
    // Released before the settings open, so that a print can be started again once a printer has
    // been chosen.
    slipRunning() = false;
    rebuild();
    _goToPrinterSettings();
}

void SalesList::_goToPrinterSettings()
{
    // The settings page calls back into this list, which may have been closed by then. If it still
    // exists, users and sales are reloaded.
    QPointer<SalesList> self = this;
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new PrinterList(nullptr, [self] {
            if (self)
                self->refresh();
        })));
}

QCoro::Task<> SalesList::_collectionSlipSummeryPrint()
{
    setReportBusy(true);
    const QList<SalesListModel> sales = allSalesOfPeriod();
    // An unknown paper size prints nothing, yet the run still ends normally below. Nothing is
    // awaited in this coroutine, so the guard is released before the call returns to its caller.
    const std::optional<escpos::Paper> paper = receiptPaperFor(globalPrinters().globalBtPrinterPaperSize);
    if (paper)
        globalThermalPrint().collectionSlipSummeryPrint(
            CollectionSlipRules::slipMap(CollectionSlipTotals::of(sales), SlipPeriod::of(sales)), *paper);
    slipRunning() = false;
    setReportBusy(false);
    co_return;
}

QCoro::Task<> SalesList::_collectionSlipSummeryPrintUserBased()
{
    QPointer<SalesList> self = this;
    setReportBusy(true);
    // Releases the run even when the list has been closed, since the guard belongs to the whole
    // program; the busy mark is cleared only if the widget is still there. The ways out of this
    // coroutine all call it.
    const auto end = [self] {
        slipRunning() = false;
        if (self)
            self->setReportBusy(false);
    };
    // The last use of the list's own members comes before the first pause. The loop works on local
    // copies, which lets the run continue after the list is closed.
    const QList<SalesListModel> sales = allSalesOfPeriod();
    // The users as they stand now: a reload meanwhile does not change the run.
    const QList<UserListModel> users = appData().globalUsers;
    appData().globalCollectionSlipSales = sales;
    const std::optional<escpos::Paper> paper = receiptPaperFor(globalPrinters().globalBtPrinterPaperSize);
    if (!paper) {
        end();
        co_return;
    }
    if (CollectionSlipRules::userSlips(sales, users).isEmpty()) {
        ShowToast::info(this, CollectionSlipRules::noUserSalesText());
        end();
        co_return;
    }
    // Taken from the sales of all users, so the slips of one run carry the same period even if a
    // user sold on fewer days.
    const SlipPeriod period = SlipPeriod::of(sales);
    for (const UserListModel& user : users) {
        const QList<SalesListModel> own = CollectionSlipRules::salesOf(sales, user);
        // Set ahead of the print call, so the shared slip list holds the sales of the user whose
        // turn it is.
        appData().globalCollectionSlipSales = own;
        if (!own.isEmpty())
            globalThermalPrint().collectionSlipSummeryPrintUserBased(
                CollectionSlipRules::slipMap(
                    CollectionSlipTotals::of(own), period, UserSlip{user.displayName, user.mobile, {}}),
                *paper);
        // The slips of consecutive users stay apart on the printer.
        auto pause = QCoro::sleepFor(scaled(6s));
        // The pause follows each user, with or without a slip, and the last one too. Three users
        // of whom one sold nothing give two slips and three pauses, and the guard stays set until
        // the third is over.
        co_await pause;
    }
    end();
}

}  // namespace nv
