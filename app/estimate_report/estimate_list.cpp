#include "estimate_report/estimate_list.h"

#include "documents/core/estimate_reports.h"
#include "estimate_report/estimate_details.h"
#include "printing/core/global_printers.h"
#include "sales_report/date_range_filter.h"
#include "sales_report/return_dialogs.h"
#include "sales_report/sales_list.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"
#include "sync/core/offline_sync.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

namespace {

QString pick(const char* english, const char* arabic)
{
    return L10n::pick(QString::fromUtf8(english), QString::fromUtf8(arabic));
}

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
    QPixmap both(QSize(46, 18) * print.devicePixelRatio());
    both.setDevicePixelRatio(print.devicePixelRatio());
    both.fill(Qt::transparent);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, rtl ? remove : print);
    painter.drawPixmap(28, 0, rtl ? print : remove);
    painter.end();
    return both;
}

}  // namespace

EstimateTableModel::EstimateTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{}

void EstimateTableModel::reload()
{
    beginResetModel();
    m_columns = EstimateListRules::columns(appData().globalUserRole, appData().globalTaxSystem);
    endResetModel();
}

int EstimateTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(appData().globalEstimates.size());
}

int EstimateTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant EstimateTableModel::data(const QModelIndex& index, int role) const
{
    const QList<EstimateListModel>& estimates = appData().globalEstimates;
    if (!index.isValid() || index.row() >= estimates.size() || index.column() >= m_columns.size())
        return {};
    const EstimateListModel& estimate = estimates.at(index.row());
    const EstimateColumn column = m_columns.at(index.column());
    if (role == Qt::DisplayRole)
        return EstimateListRules::cell(estimate, column);
    if (role == Qt::DecorationRole && column == EstimateColumn::Estimate)
        return QIcon(
            homeIcon(QStringLiteral("receipt"), 18, estimate.totaliGst > 0 ? QColor(0xE53935) : QColor(0x1E88E5)));
    if (role == Qt::FontRole && column == EstimateColumn::Estimate) {
        QFont small;
        small.setPixelSize(11);
        return small;
    }
    return {};
}

QVariant EstimateTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return QString::number(rowCount() - section);
        if (role == Qt::DecorationRole)
            return rowIcons();
        return {};
    }
    if (role == Qt::DisplayRole && section < m_columns.size())
        return EstimateListRules::header(m_columns.at(section));
    return {};
}

EstimateList::EstimateList(
    const QString& customerId, const QString& customerName, std::function<void()> onBack, QWidget* parent)
    : Page(parent),
      m_customerId(customerId),
      m_customerName(customerName),
      m_onBack(std::move(onBack))
{
    setObjectName(QStringLiteral("EstimateList"));
    QVBoxLayout* layout = pageColumn(this);
    layout->addWidget(pageAppBar(this, appData().globalAppName));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);

    auto* titleColumn = new QVBoxLayout;
    titleColumn->setContentsMargins(16, 8, 16, 4);
    auto* title = new QLabel(pick("Estimate reports", "تقارير التقدير"), this);
    QFont heading = title->font();
    heading.setPixelSize(18);
    heading.setBold(true);
    title->setFont(heading);
    titleColumn->addWidget(title);
    if (!m_customerName.isEmpty()) {
        auto* customer = new QLabel(pick("Customer Name", "اسم الزبون") + QLatin1Char(' ') + m_customerName, this);
        customer->setObjectName(QStringLiteral("customerLine"));
        titleColumn->addWidget(customer);
    }
    m_uploadNote = new QLabel(this);
    m_uploadNote->setObjectName(QStringLiteral("uploadNote"));
    m_uploadNote->setStyleSheet(QStringLiteral("color: #E65100;"));
    m_uploadNote->hide();
    titleColumn->addWidget(m_uploadNote);
    layout->addLayout(titleColumn);

    auto* search = new TextField(this);
    search->setInputLimit(75);
    m_search = search;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(pick("Search Bill ID / Scan Barcode", "البحث عن رقم الفاتورة / مسح الباركود"));
    m_search->addAction(
        QIcon(homeIcon(QStringLiteral("receipt"), 18, home_colors::primary)), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::returnPressed, this, &EstimateList::submitSearch);

    QPointer<EstimateList> self = this;
    m_dates = new DateRangeFilter(
        {m_customerId.isEmpty() ? DefaultFirstDate::Today : DefaultFirstDate::MonthStart,
         [self] {
             if (self)
                 self->_estimateList();
         },
         m_search},
        this);
    layout->addWidget(m_dates);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 4, 16, 4);
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);

    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_model = new EstimateTableModel(this);
    m_table = new DataTable(this);
    m_table->setObjectName(QStringLiteral("estimateTable"));
    m_table->setCornerText(pick("SL#", "رقم متسلسل"));
    m_table->setDefaultColumnWidth(100);
    m_table->setRowHeaderWidth(80);
    m_table->setRowHeight(40);
    m_table->setModel(m_model);
    m_table->setKeyboardTaps(true);
    m_table->setColumnWidths({120, 120, 110});
    layout->addWidget(m_table, 1);
    m_table->verticalHeader()->viewport()->installEventFilter(this);
    // From the keyboard: Space on a row asks to print it, Delete (Admin) to delete it.
    connect(m_table, &DataTable::rowHeaderTapped, this, [this](int row) { _printReceiptDialog(row); });
    m_table->installEventFilter(this);
    connect(m_table, &DataTable::cellTapped, this, [this](int row, int column) {
        if (column >= 0 && column < m_model->columns().size()
            && m_model->columns().at(column) == EstimateColumn::Estimate)
            openEstimateAt(row);
    });

    auto* foot = new QFrame(this);
    foot->setObjectName(QStringLiteral("summaryRow"));
    foot->setStyleSheet(QStringLiteral("#summaryRow { background: white; border-top: 1px solid #D5DBDF; }"));
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 8, 16, 8);
    m_summary = new QLabel(foot);
    m_summary->setObjectName(QStringLiteral("summaryText"));
    m_summary->setTextFormat(Qt::RichText);
    footRow->addWidget(m_summary, 1);
    m_export =
        new QPushButton(QIcon(homeIcon(QStringLiteral("receipt"), 18, Qt::white)), pick("Export", "التصدير"), foot);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setStyleSheet(QStringLiteral("QPushButton { background: #465866; color: white; padding: 6px 14px;"
                                           " border-radius: 4px; } QPushButton:disabled { background: #B0BEC5; }"));
    connect(m_export, &QPushButton::clicked, this, [this] { exportPressed(); });
    footRow->addWidget(m_export);
    layout->addWidget(foot);

    appData().globalEstimates.clear();
    m_dates->setDate();
    m_model->reload();
    rebuild();
    _updateSavedEstimate();
}

EstimateList::~EstimateList()
{
    appData().globalEstimates.clear();
}

bool EstimateList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->verticalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const int row = m_table->verticalHeader()->logicalIndexAt(at);
        if (row >= 0) {
            const int width = m_table->verticalHeader()->width();
            const bool right = layoutDirection() == Qt::RightToLeft ? at.x() < width / 2 : at.x() >= width / 2;
            if (isAdmin() && right)
                _deleteEstimateDialog(row);
            else
                _printReceiptDialog(row);
        }
        return true;
    }
    if (watched == m_table && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && isAdmin() && m_table->currentIndex().isValid()) {
        _deleteEstimateDialog(m_table->currentIndex().row());
        return true;
    }
    return Page::eventFilter(watched, event);
}

void EstimateList::rebuild()
{
    const bool any = !appData().globalEstimates.isEmpty();
    m_progress->setVisible(m_isInitialLoad || m_isLoading || m_isReportLoading);
    m_spinner->setVisible(m_isInitialLoad);
    m_table->setVisible(!m_isInitialLoad);
    m_summary->setText(summaryHtml(summaryCells()));
    m_export->setEnabled(any && !m_isReportLoading);
}

QList<SummaryCell> EstimateList::summaryCells() const
{
    const AppData& data = appData();
    return EstimateListRules::summary(
        m_totals, int(data.globalEstimates.size()), data.globalUserRole, data.globalTaxSystem, data.globalCessRate);
}

void EstimateList::_setLoadingFalse()
{
    if (m_uploads > 0 || m_loads.running() || m_actions > 0 || m_reports > 0)
        return;
    m_loading.setLoadingFalse({&m_isInitialLoad, &m_isLoading});
}

QCoro::Task<> EstimateList::_updateSavedEstimate()
{
    const Mounted mounted(this);
    ++m_uploads;
    m_loading.setLoading({&m_isInitialLoad});
    // One upload at a time for the whole program; it waits for one that is going.
    const OfflineSync::Result result = co_await OfflineSync().updateSavedEstimate();
    if (!mounted)
        co_return;
    --m_uploads;
    if (result.done) {
        m_uploadNote->hide();
        _estimateList();
        co_return;
    }
    if (result.problem.isEmpty() && result.action.failed()) {
        _setLoadingFalse();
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
    m_uploadNote->setText(
        unreadable ? EstimateListRules::unreadableQueueText() : EstimateListRules::waitingUploadText());
    m_uploadNote->show();
    _estimateList();
}

QCoro::Task<> EstimateList::_estimateList()
{
    const Mounted mounted(this);
    const int ticket = m_loads.begin();
    m_loading.setLoading({&m_isLoading});
    const json::Json body =
        EstimateListRules::listBody(m_search->text(), m_dates->startDate(), m_dates->endDate(), m_customerId);
    ListAnswer<EstimateListModel> estimates =
        co_await fetchRecords<EstimateListModel>(body, QStringLiteral("nv-get-estimate"));
    if (!mounted)
        co_return;
    const bool newest = m_loads.end(ticket);
    _setLoadingFalse();
    if (!newest)
        co_return;
    if (!estimates) {
        QPointer<EstimateList> self = this;
        tellListStatus(
            this, estimates, L10n::pick(QStringLiteral("estimate list"), QStringLiteral("قائمة عروض الأسعار")), [self] {
                if (self)
                    self->_estimateList();
            });
        co_return;
    }
    appData().globalEstimates = std::move(estimates.records);
    m_totals = EstimateListTotals::of(appData().globalEstimates);
    m_model->reload();
    rebuild();
}

void EstimateList::submitSearch()
{
    if (SalesListRules::searchSubmits(m_search->text()))
        _estimateList();
}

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
    const QString estimateId = estimates.at(row).estimateID;
    const Mounted mounted(this);
    ConfirmDialogOptions options;
    options.title = pick("DELETE ESTIMATE", "حذف التقدير");
    options.message = pick("Do you really want to delete the estimate?", "هل تريد حقًا حذف التقدير؟");
    const std::optional<ConfirmAction> answer = co_await confirmDialog(this, options);
    if (!mounted || answer != ConfirmAction::YES)
        co_return;
    postDeleteEstimate(estimateId);
}

QCoro::Task<> EstimateList::postDeleteEstimate(QString estimateId)
{
    const Mounted mounted(this);
    ++m_actions;
    m_loading.setLoading({&m_isLoading});
    const ActionResult result =
        co_await postAction(EstimateListRules::deleteBody(estimateId), QStringLiteral("nv-delete-estimate"));
    if (!mounted)
        co_return;
    --m_actions;
    if (result.succeeded())
        _estimateList();
    _setLoadingFalse();
    if (result.failed()) {
        // Retry loads the list again; the deletion is not repeated.
        QPointer<EstimateList> self = this;
        noConnectivity(this, [self] {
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
    options.title = pick("PRINT ESTIMATE", "طباعة التقدير");
    options.message = pick("Do you need to print the estimate?", "هل ترغب في طباعة التقدير؟");
    const std::optional<ConfirmAction> answer = co_await confirmDialog(this, options);
    if (!mounted || answer != ConfirmAction::YES)
        co_return;
    if (!globalPrinters().globalPrinterConnected) {
        ShowToast::error(this, pick("Select the Printer", "حدد حجم الورق"));
        co_return;
    }
    co_await printEstimate(estimateId);
}

QCoro::Task<> EstimateList::printEstimate(QString estimateId)
{
    const Mounted mounted(this);
    ++m_actions;
    m_loading.setLoading({&m_isLoading});
    std::optional<QList<SalesInvoiceListModel>> lines = co_await fetchRecords<SalesInvoiceListModel>(
        EstimateListRules::linesBody(estimateId), QStringLiteral("nv-get-estimate-id"));
    if (!mounted)
        co_return;
    --m_actions;
    _setLoadingFalse();
    if (!lines) {
        ShowToast::warning(this, pick("NO INTERNET", "لا يوجد اتصال بالإنترنت"));
        co_return;
    }
    // An estimate has no invoice number: its receipt names the estimate.
    for (SalesInvoiceListModel& line : *lines) {
        if (line.salesId.isEmpty())
            line.salesId = estimateId;
        if (line.invoiceNo.isEmpty())
            line.invoiceNo = EstimateListRules::shortId(estimateId);
        if (line.paymentMethod.isEmpty())
            line.paymentMethod = QStringLiteral("CASH");
    }
    co_await reprintSaleLines(*lines);
}

QCoro::Task<> EstimateList::exportPressed()
{
    if (appData().globalEstimates.isEmpty())
        co_return;
    if (m_isReportLoading)
        co_return;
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
    if (!mounted || !answer || *answer == 0 || m_isReportLoading)
        co_return;
    generateReport(*answer == 1);
}

void EstimateList::setReportBusy(bool busy)
{
    if (busy) {
        ++m_reports;
        m_loading.setLoading({&m_isReportLoading});
        return;
    }
    if (m_reports > 0)
        --m_reports;
    if (m_reports > 0)
        return;
    m_isReportLoading = false;
    // The list's own loading flag ends with the report too, unless a load still runs.
    _setLoadingFalse();
    rebuild();
}

void EstimateList::generateReport(bool profit)
{
    const AppData& d = appData();
    EstimateReportInput at;
    at.estimates = d.globalEstimates;
    at.totals = m_totals;
    at.customerName = m_customerName;
    at.startDate = m_dates->range().ctrTxtStartDate;
    at.endDate = m_dates->range().ctrTxtEndDate;
    at.taxSystem = d.globalTaxSystem;
    at.cessRate = d.globalCessRate;
    at.footerText = PdfReportExport::standardFooter();
    QPointer<EstimateList> self = this;
    // Read when the export's wait ends: the list as it then stands while it is shown.
    const auto source = [self, at] {
        EstimateReportInput in = at;
        if (self && Navigator::isMounted(self)) {
            in.estimates = appData().globalEstimates;
            in.totals = self->totals();
        }
        return in;
    };
    const ReportHost host{this, [self](bool busy) {
                              if (self)
                                  self->setReportBusy(busy);
                          }};
    if (profit)
        PdfReportExport::start(host, [source] { return estimate_reports::profitReport(source()); });
    else
        PdfReportExport::start(host, [source] { return estimate_reports::estimateReport(source()); });
}

}  // namespace nv
