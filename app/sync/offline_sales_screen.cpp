/*
 * Shows the queued offline sales as a table with totals, and uploads them when asked.
 * fetchOfflineSales() parses the stored queue, works out the totals and gives both to the table
 * model; rebuild() then sets the widgets from the members. The button stays disabled until
 * _pingTest() has had a good answer from the service. The upload is a run of OfflineSync: upload()
 * waits for the result of its own run, while followQueue() follows other runs through the engine's
 * signals. m_isLoading keeps these two apart, and m_closing makes sure that the screen closes
 * once.
 */
#include "sync/offline_sales_screen.h"

#include "models/customer_list_model.h"
#include "models/record_table.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/app_images.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"
#include "platform/decimal/number_format.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {

namespace {

using Column = OfflineSalesTableModel::Column;

// No queue and a value of another type both read as empty text, which the screen treats as nothing
// waiting.
QString storedSales()
{
    try {
        return localStorage().getString(QStringLiteral("last_offline_sales")).value_or(QString());
    } catch (const PreferenceTypeError&) {
        return {};
    }
}

// Serves both the table's headings and the cells of the totals row, so the two use the same words.
// The switch has no default, which lets a compiler warn when a new column has no heading.
QString header(Column column)
{
    switch (column) {
    case Column::Customer:
        return L10n::pick(QStringLiteral("CUSTOMER"), QStringLiteral("العميل"));
    case Column::Date:
        return L10n::pick(QStringLiteral("DATE"), QStringLiteral("تاريخ"));
    case Column::Items:
        return L10n::pick(QStringLiteral("ITEMS"), QStringLiteral("العناصر"));
    case Column::Qty:
        return L10n::pick(QStringLiteral("QTY"), QStringLiteral("كمية"));
    case Column::Bill:
        return L10n::pick(QStringLiteral("BILL"), QStringLiteral("الفاتورة"));
    case Column::Disc:
        return L10n::pick(QStringLiteral("DISC"), QStringLiteral("الخصم"));
    case Column::BillAmount:
        return L10n::pick(QStringLiteral("Bill Amount"), QStringLiteral("مبلغ الفاتورة"));
    case Column::Tax:
        return L10n::pick(QStringLiteral("TAX"), QStringLiteral("ضريبة"));
    case Column::Cess:
        return L10n::pick(QStringLiteral("CESS"), QStringLiteral("الرسم"));
    case Column::AddlCess:
        return L10n::pick(QStringLiteral("ADD'L CESS"), QStringLiteral("الضريبة الإضافية"));
    }
    return {};
}

}  // namespace

OfflineSalesTableModel::OfflineSalesTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{}

// The set of columns depends on the tax system and on the totals, so it can change from one load
// to the next; hence a full model reset instead of row signals. Under VAT with no cess there are
// eight columns, the fixed seven and Tax; a cess total above 0 makes nine.
void OfflineSalesTableModel::reload(QList<OfflineSalesModel> lines, const OfflineSalesTotals& totals)
{
    beginResetModel();
    m_lines = std::move(lines);
    m_columns = {
        Column::Customer, Column::Date, Column::Items, Column::Qty, Column::Bill, Column::Disc, Column::BillAmount};
    // Optional columns are appended behind the fixed ones, which therefore keep the indexes 0 to 6
    // whatever else is shown.
    const QString& tax = appData().globalTaxSystem;
    if (tax == QLatin1String("VAT") || tax == QLatin1String("GST"))
        m_columns << Column::Tax;
    if (totals.cess > 0)
        m_columns << Column::Cess;
    if (totals.addlCess > 0)
        m_columns << Column::AddlCess;
    endResetModel();
}

int OfflineSalesTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children, so Qt expects 0 for it; the
    // same holds for the columns.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int OfflineSalesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// The first customer with the id wins. An id that is not in globalCustomers shows as "Cash", which
// includes the time before that list has been filled. The search runs again for each request of a
// cell, so nothing has to be refreshed in the model when the list changes.
QString OfflineSalesTableModel::_selectCustomerName(const QString& customerId)
{
    for (const CustomerListModel& customer : appData().globalCustomers)
        if (customer.customerId == customerId)
            return customer.name;
    return QStringLiteral("Cash");
}

// Takes the column by its meaning, not by its position, so it also answers for columns that are
// not shown at present. Bill and Disc are unit figures times the quantity: 3 pieces at 20 with a
// unit discount of 2 give 60 and 6. Bill Amount is the stored figure of the line and is not worked
// out from those two.
QString OfflineSalesTableModel::getDataCell(int row, Column column) const
{
    const QList<OfflineSalesModel>& lines = m_lines;
    if (row < 0 || row >= lines.size())
        return {};
    const OfflineSalesModel& line = lines.at(row);
    const OfflineSaleLineValues v = OfflineSaleLineValues::of(line);
    switch (column) {
    case Column::Customer:
        return _selectCustomerName(line.customerId);
    case Column::Date:
        return leftToRight(line.salesDate);
    case Column::Items:
        return line.item;
    case Column::Qty:
        return NumberFormat::quantity(line.itemQty);
    case Column::Bill:
        return NumberFormat::money(line.unitPrice * line.itemQty);
    case Column::Disc:
        return NumberFormat::money(v.unitDiscount * line.itemQty);
    case Column::BillAmount:
        return NumberFormat::money(line.billAmt);
    case Column::Tax:
        return NumberFormat::money(v.tax);
    case Column::Cess:
        return NumberFormat::money(v.cess);
    case Column::AddlCess:
        return NumberFormat::money(v.addlCess);
    }
    return {};
}

// The view's column number is a position in m_columns, not a value of the enum: without a tax
// system but with cess, column 7 is Cess and not Tax.
QVariant OfflineSalesTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= m_columns.size())
        return {};
    return getDataCell(index.row(), m_columns.at(index.column()));
}

// Row numbers start at 1 under the "SL#" corner. A horizontal section past the last column gives
// an invalid QVariant, which Qt takes as no heading.
QVariant OfflineSalesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    return section < m_columns.size() ? header(m_columns.at(section)) : QVariant();
}

OfflineSalesScreen::OfflineSalesScreen(std::function<void()> refresh, QWidget* parent)
    : Page(parent),
      m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("OfflineSalesList"));
    QVBoxLayout* layout = pageColumn(this);

    layout->addWidget(pageAppBar(this, appData().globalAppName));

    QWidget* progressBox = nullptr;
    m_progress = busyBar(this, &progressBox);
    layout->addWidget(progressBox);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 10, 16, 10);
    auto* title = new QLabel(
        L10n::pick(QStringLiteral("Offline Sales Item(s)"), QStringLiteral("عناصر المبيعات غير المتصلة بالإنترنت")),
        this);
    QFont heading = title->font();
    heading.setPixelSize(16);
    heading.setBold(true);
    title->setFont(heading);
    titleRow->addWidget(title);
    titleRow->addStretch();
    m_update = new QToolButton(this);
    m_update->setObjectName(QStringLiteral("updateButton"));
    m_update->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_update->setIcon(QIcon(homeIcon(QStringLiteral("upload"), 22, home_colors::primary)));
    m_update->setIconSize(QSize(22, 22));
    m_update->setAutoRaise(true);
    m_update->setStyleSheet(QStringLiteral("QToolButton { font-weight: bold; color: #465866; padding: 4px 10px; }"
                                           "QToolButton:disabled { color: #9AA5AD; }"));
    // Tests the same three conditions as rebuild() does when it enables the button, because the
    // button's look is only as fresh as the last rebuild().
    connect(m_update, &QToolButton::clicked, this, [this] {
        if (!m_model->lines().isEmpty() && m_uploadPermission && !m_isLoading)
            upload();
    });
    titleRow->addWidget(m_update);
    layout->addLayout(titleRow);

    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_model = new OfflineSalesTableModel(this);
    m_table = new DataTable(this);
    m_table->setCornerText(L10n::pick(QStringLiteral("SL#"), QStringLiteral("رقم متسلسل")));
    m_table->setDefaultColumnWidth(120);
    m_table->setRowHeaderWidth(70);
    m_table->setModel(m_model);
    m_table->setColumnWidths({160, 190, 180});
    layout->addWidget(m_table, 1);

    auto* foot = new QFrame(this);
    foot->setObjectName(QStringLiteral("totalsRow"));
    foot->setStyleSheet(QStringLiteral("#totalsRow { background: white; border-top: 1px solid #D5DBDF; }"));
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 10, 16, 10);
    footRow->addStretch();
    m_totalsText = new QLabel(foot);
    m_totalsText->setObjectName(QStringLiteral("totalsText"));
    m_totalsText->setTextFormat(Qt::RichText);
    footRow->addWidget(m_totalsText);
    layout->addWidget(foot);

    // Has to come after all widgets and the model are made: it fills the model and ends in
    // rebuild(), which uses the progress bar, spinner, table, button and totals label.
    fetchOfflineSales();
    _startUploadButtonTimer();
    // Runs started elsewhere can empty the queue while this screen is open. Both signals lead to
    // the same slot, which looks at the queue itself, so being called twice for one run does no
    // harm.
    OfflineSyncEngine& engine = OfflineSync::engine();
    connect(&engine, &OfflineSyncEngine::salesUploaded, this, &OfflineSalesScreen::followQueue);
    connect(&engine, &OfflineSyncEngine::finished, this, &OfflineSalesScreen::followQueue);
}

OfflineSalesScreen::~OfflineSalesScreen() = default;

// Goes by the program-wide loading flag; the screen's own m_isLoading is not asked here.
bool OfflineSalesScreen::onBackPressed()
{
    return !appData().globalIsLoading;
}

// Loads rows and totals afresh from the store, which it never writes. A text that does not parse
// gives an empty table and a message, while the text itself stays stored; an empty text gives an
// empty table without a message.
void OfflineSalesScreen::fetchOfflineSales()
{
    const QString text = storedSales();
    QList<OfflineSalesModel> lines;
    if (!text.isEmpty()) {
        QString problem;
        if (!models::tryReadList(text, lines, &problem)) {
            qDebug("Offline sales cannot be read: %s", qPrintable(problem));
            // Drops whatever was read before the error, so that no partial queue is shown or added
            // up.
            lines.clear();
            ShowToast::error(
                this,
                L10n::pick(
                    QStringLiteral("The waiting sales cannot be read; they stay on this device."),
                    QStringLiteral("تعذرت قراءة المبيعات المنتظرة؛ تبقى على هذا الجهاز.")));
        }
    }
    // The totals must be taken before the lines are moved into the model, and the model needs them
    // to choose its columns.
    m_totals = OfflineSalesTotals::of(lines);
    m_model->reload(std::move(lines), m_totals);
    rebuild();
}

// Called when sales went up or a run ended. If sales are still queued, the rows are loaded again;
// if none are, the screen says so and closes.
void OfflineSalesScreen::followQueue()
{
    // Its own upload ends as upload() says; gone, nothing is shown.
    if (m_isLoading || m_closing || !Navigator::isMounted(this))
        return;
    if (OfflineSync::hasQueuedSales()) {
        fetchOfflineSales();
        return;
    }
    // The model has not been reloaded at this point, so it still tells what was on display. If
    // that was nothing, this run took no shown sale away, and the screen stays as it is without a
    // message.
    if (m_model->lines().isEmpty())
        return;
    ShowToast::info(
        this, L10n::pick(QStringLiteral("OFFLINE SALES UPLOADED"), QStringLiteral("تم رفع المبيعات دون اتصال")));
    closeScreen();
}

// Sets the widgets from m_isLoading, m_uploadPermission, m_totals and the model's rows. It keeps
// no state of its own, so it can be called at any time after one of these has changed.
void OfflineSalesScreen::rebuild()
{
    m_progress->setVisible(m_isLoading);
    m_spinner->setVisible(m_isLoading);
    m_table->setVisible(!m_isLoading);
    m_update->setText(
        m_uploadPermission ? L10n::pick(QStringLiteral("UPDATE"), QStringLiteral("تحديث"))
                           : L10n::pick(QStringLiteral("WAIT..."), QStringLiteral("انتظر...")));
    const QList<OfflineSalesModel>& lines = m_model->lines();
    m_update->setEnabled(m_uploadPermission && !m_isLoading && !lines.isEmpty());

    // arg() with two arguments replaces both markers in one pass, so a "%2" inside the heading
    // would not be taken for a marker.
    const auto cell = [](const QString& head, const QString& value) {
        return QStringLiteral("<td style='padding: 0 12px; text-align: center;'><span style='color:#607D8B;"
                              " font-size: 11px;'>%1</span><br><b>%2</b></td>")
            .arg(head.toHtmlEscaped(), value);
    };
    // Counts lines, not sales: one sale of three lines and one of a single line show 4.
    QStringList cells{
        cell(L10n::pick(QStringLiteral("ITEMS"), QStringLiteral("العناصر")), QString::number(lines.size()))};
    // The cell depends on the amount, while the Tax column depends on the tax system. A VAT queue
    // with no tax in it therefore has the column but not this cell.
    if (m_totals.tax > 0)
        cells << cell(header(Column::Tax), NumberFormat::money(m_totals.tax));
    if (m_totals.cess > 0)
        cells << cell(header(Column::Cess), NumberFormat::money(m_totals.cess));
    if (m_totals.addlCess > 0)
        cells << cell(header(Column::AddlCess), NumberFormat::money(m_totals.addlCess));
    cells << cell(L10n::pick(QStringLiteral("TOTAL"), QStringLiteral("الإجمالي")), NumberFormat::money(m_totals.total));
    if (L10n::isArabic())
        std::reverse(cells.begin(), cells.end());  // a rich-text table is not mirrored
    m_totalsText->setText(QStringLiteral("<table><tr>%1</tr></table>").arg(cells.join(QString())));
}

void OfflineSalesScreen::_setLoadingFalse()
{
    m_loading.setLoadingFalse({&m_isLoading});
}

// The one way out of the screen, whether after its own upload, another run or a ping that finds
// the queue empty.
void OfflineSalesScreen::closeScreen()
{
    if (m_closing)
        return;
    // Set before the callback runs, so that anything the callback sets off which leads back here,
    // or to followQueue(), finds the screen already closing.
    m_closing = true;
    // Called before the pop, while the screen and the callback it holds still exist.
    if (m_refresh)
        m_refresh();
    if (Navigator* nav = Navigator::of(this); nav && Navigator::isMounted(this))
        nav->pop();
}

// Gives one delayed ping. The first comes 15 seconds after the screen opens, and _pingTest() calls
// this again when another try is needed.
void OfflineSalesScreen::_startUploadButtonTimer()
{
    afterWhileMounted(this, std::chrono::seconds(15), [this] { _pingTest(); });
}

QCoro::Task<> OfflineSalesScreen::_pingTest()
{
    // Made before the wait, because the screen may be gone when the coroutine resumes; it is
    // tested before any member is used.
    const Mounted mounted(this);
    json::Json body = json::Json::object();
    body["auth"] = appData().globalBusinessId.toStdString();
    const ActionResult answer =
        co_await postAction(body, QStringLiteral("ping-test-10001"), appData().globalApiTimeout);
    if (!mounted)
        co_return;
    if (answer.succeeded()) {
        m_uploadPermission = true;
        rebuild();
        if (!OfflineSync::hasQueuedSales())
            closeScreen();  // uploaded meanwhile, by the main frame
        co_return;
    }
    // An answer that is not good leaves the screen waiting; no answer at all tries again.
    const bool answered = answer.status != 0 && answer.outcome != ActionResult::Outcome::Fault;
    if (!answered && !m_uploadPermission)
        _startUploadButtonTimer();
}

// Runs the sales steps from `from` on and then closes the screen, reloads the rows or says what
// stopped the run. If another run is going, this one waits for its end, so the spinner may cover
// both.
QCoro::Task<> OfflineSalesScreen::upload(OfflineSync::Step from)
{
    if (m_isLoading)
        co_return;
    const Mounted mounted(this);
    // Set before the wait: from here on a second click returns at once, and followQueue() ignores
    // the engine's signals, leaving the outcome to the code below.
    m_loading.setLoading({&m_isLoading});
    const OfflineSync::Result result =
        co_await OfflineSync::run(OfflineSync::Options::offlineSalesScreen().startingAt(from));
    if (!mounted)
        co_return;
    // Has to come before the branches below, since rebuild() keeps the table hidden for as long as
    // m_isLoading is true.
    _setLoadingFalse();
    using Step = OfflineSync::Step;
    const ActionResult& action = result.action;
    if (result.done) {
        // Once sales went up, the screen closes even if the counter queued new ones during the
        // run; those wait for the next run. If none went up and some are queued, the rows are
        // loaded again instead.
        if (result.salesUploaded || !OfflineSync::hasQueuedSales()) {
            closeScreen();
            co_return;
        }
        fetchOfflineSales();
        co_return;
    }
    // The retry may be called long after this coroutine has ended, when `mounted` and `result` no
    // longer exist. It therefore holds its own guarded pointer and a copy of the step.
    QPointer<OfflineSalesScreen> self = this;
    const auto retry = [self, step = result.step] {
        if (self)
            self->upload(step);
    };
    switch (result.step) {
    case Step::InvoiceNumber:
        // A refusal is an answer, so its own title and text are shown and no retry is offered. Any
        // other failure is treated as a lost connection, with a retry that starts again at this
        // step.
        if (action.refused())
            globalAlertDialog(this, action.refusalTitle(), action.refusalText());
        else
            noConnectivity(this, retry);
        break;
    case Step::Renumber:
        ShowToast::error(
            this,
            L10n::pick(
                QStringLiteral("The waiting sales cannot be read; they stay on this device."),
                QStringLiteral("تعذرت قراءة المبيعات المنتظرة؛ تبقى على هذا الجهاز.")));
        break;
    case Step::Sales:
        // The batches the service took are gone from the rows; a refused one stays with what
        // follows it, and the screen says why.
        fetchOfflineSales();
        if (action.refused())
            globalAlertDialog(this, action.refusalTitle(), action.refusalText());
        break;
    default:
        break;
    }
}

}  // namespace nv

#include "moc_offline_sales_screen.cpp"
