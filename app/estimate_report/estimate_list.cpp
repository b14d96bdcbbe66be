/*
 * Shows the estimates of a period and starts what can be done with one: open, print, delete or
 * export. The rows are kept in the program-wide appData().globalEstimates, not in the widget, and
 * the cells, row actions and reports read them from there. Opening uploads the estimates saved
 * offline first; _estimateList() then fetches the period, replaces the shared list, and works out
 * the totals and columns before the table is drawn. A row number holds only until the next load,
 * so the row actions copy the estimate's id before they wait for an answer. After a wait for a
 * dialog or the service, a Mounted or QPointer guard decides whether the screen may still be
 * touched.
 */
#include "estimate_report/estimate_list.h"

#include "documents/core/estimate_reports.h"
#include "estimate_report/estimate_details.h"
#include "printing/core/global_printers.h"
#include "sales_report/return_dialogs.h"
#include "sales_report/sales_list.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/lists/date_range_filter.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"
#include "sync/core/offline_sync.h"

#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace nv {

namespace {

// Compares the role text exactly, case included, and reads it anew at each call, so a changed role
// counts from the next tap or redraw.
bool isAdmin()
{
    return appData().globalUserRole == QLatin1String("Admin");
}

// The row header's icons: print, and for Admin delete beside it, on the side a tap on the
// header takes for delete (the right half, the left one right to left).
QPixmap rowIcons()
{
    const QPixmap print = homeIcon(QStringLiteral("printer"), 18, home_colors::primary);
    if (!isAdmin())
        return print;
    const QPixmap remove = homeIcon(QStringLiteral("delete"), 18, QColor(0xE53935));
    const bool rtl = L10n::layoutDirection() == Qt::RightToLeft;
    // Two icons of 18 with a gap of 10 make 46, so the second starts at 28. The size is multiplied
    // by the device pixel ratio to stay sharp: at ratio 2 the pixmap has 92 x 36 real pixels but
    // is still laid out as 46 x 18.
    QPixmap both(QSize(46, 18) * print.devicePixelRatio());
    both.setDevicePixelRatio(print.devicePixelRatio());
    // A new pixmap has undefined content; without the fill the gap between the icons could show
    // noise.
    both.fill(Qt::transparent);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, rtl ? remove : print);
    painter.drawPixmap(28, 0, rtl ? print : remove);
    // Painting has to end before the pixmap is handed out, as the painter would otherwise still be
    // active on it.
    painter.end();
    return both;
}

PeriodListShape estimateListShape(const QString& customerId, const QString& customerName)
{
    PeriodListShape shape;
    shape.objectName = QStringLiteral("EstimateList");
    shape.title = L10n::pick("Estimate reports", "تقارير التقدير");
    shape.partyId = customerId;
    shape.partyName = customerName;
    shape.partyCaption = L10n::pick("Customer Name", "اسم الزبون") + QLatin1Char(' ');
    shape.partyLineName = QStringLiteral("customerLine");
    // An empty customer id stands for every customer: that list starts at today, the list of one
    // customer at the start of the month.
    shape.firstDate = customerId.isEmpty() ? DefaultFirstDate::Today : DefaultFirstDate::MonthStart;
    shape.listName = L10n::pick(QStringLiteral("estimate list"), QStringLiteral("قائمة عروض الأسعار"));
    shape.tableName = QStringLiteral("estimateTable");
    shape.defaultColumnWidth = 100;
    shape.rowHeaderWidth = 80;
    shape.rowHeight = 40;
    shape.columnWidths = {120, 120, 110};
    return shape;
}

}  // namespace

EstimateList::EstimateList(
    const QString& customerId, const QString& customerName, std::function<void()> onBack, QWidget* parent)
    : PeriodList(estimateListShape(customerId, customerName), parent),
      m_onBack(std::move(onBack))
{
    m_uploadNote = new QLabel(this);
    m_uploadNote->setObjectName(QStringLiteral("uploadNote"));
    m_uploadNote->setStyleSheet(QStringLiteral("color: #E65100;"));
    m_uploadNote->hide();
    addUnderTitle(m_uploadNote);
    // From the keyboard: Space on a row asks to print it, Delete (Admin) to delete it.
    table()->verticalHeader()->viewport()->installEventFilter(this);
    // Key presses arrive at the table itself, mouse releases at the viewport of its row header, so
    // the filter sits on both.
    table()->installEventFilter(this);
    m_export =
        addFootButton(QStringLiteral("receipt"), L10n::pick("Export", "التصدير"), QStringLiteral("exportButton"));
    connect(m_export, &QPushButton::clicked, this, [this] { exportPressed(); });

    // The list is shared, so rows left by an earlier screen are dropped before open(). The columns
    // are also set before it, because columnCount(), columnHeader() and cellData() depend on them.
    appData().globalEstimates.clear();
    m_columns = EstimateListRules::columns(appData().globalUserRole, appData().globalTaxSystem);
    open();
    // Started without waiting: the constructor returns while the upload is still going.
    _updateSavedEstimate();
}

EstimateList::~EstimateList()
{
    // An open details screen is not affected, since it holds its own copy of the estimate.
    appData().globalEstimates.clear();
}

int EstimateList::recordCount() const
{
    return int(appData().globalEstimates.size());
}

// Row and column must lie within globalEstimates and m_columns, as at() does not accept an index
// outside them. A role that is not handled gives an empty value, which leaves the view's default.
QVariant EstimateList::cellData(int row, int column, int role) const
{
    const EstimateListModel& estimate = appData().globalEstimates.at(row);
    const EstimateColumn kind = m_columns.at(column);
    if (role == Qt::DisplayRole)
        return EstimateListRules::cell(estimate, kind);
    if (role == Qt::DecorationRole && kind == EstimateColumn::Estimate)
        return QIcon(
            homeIcon(QStringLiteral("receipt"), 18, estimate.totaliGst > 0 ? QColor(0xE53935) : QColor(0x1E88E5)));
    if (role == Qt::FontRole && kind == EstimateColumn::Estimate) {
        QFont small;
        small.setPixelSize(11);
        return small;
    }
    return {};
}

QString EstimateList::columnHeader(int column) const
{
    return EstimateListRules::header(m_columns.at(column));
}

QVariant EstimateList::rowHeaderIcon() const
{
    return rowIcons();
}

bool EstimateList::eventFilter(QObject* watched, QEvent* event)
{
    DataTable* rows = table();
    if (watched == rows->verticalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        // Below the last row logicalIndexAt() gives -1, and the release then does nothing.
        const int row = rows->verticalHeader()->logicalIndexAt(at);
        if (row >= 0) {
            const int width = rows->verticalHeader()->width();
            // Must match the order drawn by rowIcons(). With the header 80 wide, x = 40 to 79 is
            // the delete half left to right, and x = 0 to 39 right to left. For other roles both
            // halves print.
            const bool right = layoutDirection() == Qt::RightToLeft ? at.x() < width / 2 : at.x() >= width / 2;
            if (isAdmin() && right)
                _deleteEstimateDialog(row);
            else
                _printReceiptDialog(row);
        }
        // The release ends here even when no row was hit, so neither the header nor PeriodList
        // handles it a second time.
        return true;
    }
    if (watched == rows && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && isAdmin() && rows->currentIndex().isValid()) {
        _deleteEstimateDialog(rows->currentIndex().row());
        return true;
    }
    return PeriodList::eventFilter(watched, event);
}

QString EstimateList::footText() const
{
    return summaryHtml(summaryCells());
}

void EstimateList::rebuilt()
{
    // exportPressed() tests both conditions again, so it also holds when called without the
    // button.
    m_export->setEnabled(!appData().globalEstimates.isEmpty() && !isReportLoading());
}

QList<SummaryCell> EstimateList::summaryCells() const
{
    const AppData& data = appData();
    return EstimateListRules::summary(
        m_totals, int(data.globalEstimates.size()), data.globalUserRole, data.globalTaxSystem, data.globalCessRate);
}

// Ends in one of three ways while the screen stands: all uploaded and the list loads; no
// connection, where a retry is offered and the list is not loaded; or a refusal or queue problem,
// told in the note while the list still loads. Each of them closes beginWork() with one endWork().
QCoro::Task<> EstimateList::_updateSavedEstimate()
{
    const Mounted mounted(this);
    beginWork(true);
    // One upload at a time for the whole program; it waits for one that is going.
    const OfflineSync::Result result = co_await OfflineSync().updateSavedEstimate();
    if (!mounted)
        co_return;
    if (result.done) {
        m_uploadNote->hide();
        // The load is started but not awaited, so endWork() runs once it first waits, not when the
        // list has arrived.
        _estimateList();
        endWork();
        co_return;
    }
    if (result.problem.isEmpty() && result.action.failed()) {
        endWork();
        // The retry may be chosen after the screen is gone, so it holds a guarded pointer instead
        // of a bare this.
        QPointer<EstimateList> self = this;
        noConnectivity(this, [self] {
            if (self)
                self->_updateSavedEstimate();
        });
        co_return;
    }
    // Refused, a queue that does not read or a store that could not be written: the queue
    // stays as it is; the list still loads.
    const bool unreadable = !result.problem.isEmpty() && !result.action.succeeded();
    // The order of the tests matters. A problem counts as an unreadable queue only if the action
    // did not succeed; a problem beside a succeeded action, such as a store that could not be
    // written afterwards, falls through to the waiting text.
    m_uploadNote->setText(
        unreadable                    ? EstimateListRules::unreadableQueueText()
            : result.action.refused() ? EstimateListRules::refusedUploadText(result.action.refusalText())
                                      : EstimateListRules::waitingUploadText());
    m_uploadNote->show();
    _estimateList();
    endWork();
}

QCoro::Task<> EstimateList::_estimateList()
{
    std::optional<QList<EstimateListModel>> estimates = co_await fetchPeriod<EstimateListModel>(
        EstimateListRules::listBody(
            searchField()->text(), dateFilter()->startDate(), dateFilter()->endDate(), customerId()),
        QStringLiteral("nv-get-estimate"));
    // Without a list the former rows, totals and columns stay as they were.
    if (!estimates)
        co_return;
    // Rows first, then the totals made from them and the columns for the present role and tax
    // system. showRecords() comes last so that the table never mixes old and new values.
    appData().globalEstimates = std::move(*estimates);
    m_totals = EstimateListTotals::of(appData().globalEstimates);
    m_columns = EstimateListRules::columns(appData().globalUserRole, appData().globalTaxSystem);
    showRecords();
}

// The details screen gets two ways back: one reloads this list, upload included, after a change;
// the other closes this list as well. Both do nothing once the list is gone.
void EstimateList::openEstimateAt(int row)
{
    const QList<EstimateListModel>& estimates = appData().globalEstimates;
    if (row < 0 || row >= estimates.size())
        return;
    QPointer<EstimateList> self = this;
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new EstimateDetails(
            estimates.at(row),
            [self] {
                if (self)
                    self->refresh();
            },
            [self] {
                if (self)
                    self->back();
            })));
}

void EstimateList::back()
{
    // Copied first because pop() may destroy this list and m_onBack with it.
    const std::function<void()> onBack = m_onBack;
    if (Navigator* nav = Navigator::of(this); nav && Navigator::isMounted(this))
        nav->pop();
    if (onBack)
        onBack();
}

QCoro::Task<> EstimateList::_deleteEstimateDialog(int row)
{
    const QList<EstimateListModel>& estimates = appData().globalEstimates;
    if (!isAdmin() || row < 0 || row >= estimates.size())
        co_return;
    // The shared list can be replaced while the dialog is open, and the same row could then be
    // another estimate.
    const QString estimateId = estimates.at(row).estimateID;
    const Mounted mounted(this);
    ConfirmDialogOptions options;
    options.title = L10n::pick("DELETE ESTIMATE", "حذف التقدير");
    options.message = L10n::pick("Do you really want to delete the estimate?", "هل تريد حقًا حذف التقدير؟");
    const std::optional<ConfirmAction> answer = co_await confirmDialog(this, options);
    // A dialog closed without an answer gives an empty optional, which differs from YES and so
    // counts as no.
    if (!mounted || answer != ConfirmAction::YES)
        co_return;
    postDeleteEstimate(estimateId);
}

// Takes the id by value: the dialog's coroutine does not await this one, so its own copy ends
// while this still waits for the service.
QCoro::Task<> EstimateList::postDeleteEstimate(QString estimateId)
{
    const Mounted mounted(this);
    beginWork();
    const ActionResult result =
        co_await postAction(EstimateListRules::deleteBody(estimateId), QStringLiteral("nv-delete-estimate"));
    if (!mounted)
        co_return;
    if (result.succeeded())
        _estimateList();
    endWork();
    // Without a clear answer the estimate may or may not be gone; a fresh list shows which.
    if (result.failed() || result.outcome == ActionResult::Outcome::OtherStatus) {
        // Retry loads the list again; the deletion is not repeated.
        QPointer<EstimateList> self = this;
        tellNoAnswer(this, result, [self] {
            if (self)
                self->_estimateList();
        });
    }
}

QCoro::Task<> EstimateList::_printReceiptDialog(int row)
{
    const QList<EstimateListModel>& estimates = appData().globalEstimates;
    if (row < 0 || row >= estimates.size())
        co_return;
    const QString estimateId = estimates.at(row).estimateID;
    const Mounted mounted(this);
    ConfirmDialogOptions options;
    options.title = L10n::pick("PRINT ESTIMATE", "طباعة التقدير");
    options.message = L10n::pick("Do you need to print the estimate?", "هل ترغب في طباعة التقدير؟");
    const std::optional<ConfirmAction> answer = co_await confirmDialog(this, options);
    if (!mounted || answer != ConfirmAction::YES)
        co_return;
    // Tested only after a yes, so declining shows no printer error.
    if (!globalPrinters().globalPrinterConnected) {
        ShowToast::error(this, L10n::pick("Select the Printer", "حدد حجم الورق"));
        co_return;
    }
    co_await printEstimate(estimateId);
}

// Fetches the estimate's lines as sale lines, which lets the receipt printing of sales be used for
// them.
QCoro::Task<> EstimateList::printEstimate(QString estimateId)
{
    const Mounted mounted(this);
    beginWork();
    ListAnswer<SalesInvoiceListModel> lines = co_await fetchRecords<SalesInvoiceListModel>(
        EstimateListRules::linesBody(estimateId), QStringLiteral("nv-get-estimate-id"));
    if (!mounted)
        co_return;
    endWork();
    if (!lines) {
        ShowToast::warning(this, noListNotice(lines));
        co_return;
    }
    // An estimate has no invoice number: its receipt names the estimate.
    for (SalesInvoiceListModel& line : *lines) {
        // Only empty fields are filled, so a value sent by the service stands: a line with its own
        // payment method keeps it, an empty one becomes CASH.
        if (line.salesId.isEmpty())
            line.salesId = estimateId;
        if (line.invoiceNo.isEmpty())
            line.invoiceNo = EstimateListRules::shortId(estimateId);
        if (line.paymentMethod.isEmpty())
            line.paymentMethod = QStringLiteral("CASH");
    }
    // Awaited because the lines live in this coroutine's frame, which has to last until the
    // printing is done.
    co_await reprintSaleLines(*lines);
}

QCoro::Task<> EstimateList::exportPressed()
{
    if (appData().globalEstimates.isEmpty())
        co_return;
    if (isReportLoading())
        co_return;
    // Other roles are not offered the profit report and go straight to the estimate one.
    if (!isAdmin()) {
        generateReport(false);
        co_return;
    }
    const Mounted mounted(this);
    const QString title = L10n::pick(QStringLiteral("SELECT REPORT"), QStringLiteral("اختر التقرير"));
    const QString question = L10n::pick(
        QStringLiteral("Which report do you want to generate, Profit or Estimate ?"),
        QStringLiteral("أي تقرير تريد إنشاءه، الربح أم التقدير؟"));
    const QStringList buttons{
        L10n::pick(QStringLiteral("CANCEL"), QStringLiteral("إلغاء")),
        L10n::pick(QStringLiteral("PROFIT"), QStringLiteral("ربح")),
        L10n::pick(QStringLiteral("ESTIMATE"), QStringLiteral("تقدير"))};
    const QString name = QStringLiteral("ReportDialog");
    const std::optional<int> answer = co_await choiceDialog(this, title, question, buttons, name);
    // The answer is the button's index: 0 cancels, 1 is profit, 2 is estimate. Loading is tested
    // again since it may have begun while the dialog was open.
    if (!mounted || !answer || *answer == 0 || isReportLoading())
        co_return;
    generateReport(*answer == 1);
}

void EstimateList::generateReport(bool profit)
{
    const AppData& d = appData();
    EstimateReportInput at;
    // QList shares its data until one side changes, so this copy costs little and still keeps the
    // rows when the destructor clears the shared list.
    at.estimates = d.globalEstimates;
    at.totals = m_totals;
    at.customerName = customerName();
    at.startDate = dateFilter()->range().ctrTxtStartDate;
    at.endDate = dateFilter()->range().ctrTxtEndDate;
    at.taxSystem = d.globalTaxSystem;
    at.cessRate = d.globalCessRate;
    at.footerText = PdfReportExport::standardFooter();
    QPointer<EstimateList> self = this;
    // Read when the export's wait ends: the list as it then stands while it is shown.
    const auto source = [self, at] {
        EstimateReportInput in = at;
        if (self && Navigator::isMounted(self)) {
            // Rows and totals are replaced together so that they agree. If the list was closed
            // meanwhile, the rows and totals of the moment of the press are used; names, dates and
            // rates come from that moment in either case.
            in.estimates = appData().globalEstimates;
            in.totals = self->totals();
        }
        return in;
    };
    const ReportHost host{this, busyMark()};
    if (profit)
        PdfReportExport::start(host, [source] { return estimate_reports::profitReport(source()); });
    else
        PdfReportExport::start(host, [source] { return estimate_reports::estimateReport(source()); });
}

}  // namespace nv

#include "moc_estimate_list.cpp"
