#include "purchases/purchase_invoice_list.h"

#include "models/purchase_invoice_list_model.h"
#include "models/purchase_return_list_model.h"
#include "models/return_purchase_invoice_model.h"
#include "platform/decimal/number_format.h"
#include "purchases/core/purchase_checkout.h"
#include "sales_report/core/list_request.h"
#include "sales_report/core/screen_clock.h"
#include "sales_report/date_range_filter.h"
#include "sales_report/return_dialogs.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {

namespace {

ScreenClock& screenClock()
{
    static ScreenClock clock;
    return clock;
}

QString pick(const char* english, const char* arabic)
{
    return L10n::pick(QString::fromUtf8(english), QString::fromUtf8(arabic));
}

}  // namespace

void PurchaseInvoiceList::setClock(std::function<QDateTime()> clock)
{
    screenClock().fixed = std::move(clock);
}

// --- PurchaseLinesModel --------------------------------------------------------------------

PurchaseLinesModel::PurchaseLinesModel(const ItemReturnEntry& entry, QObject* parent)
    : QAbstractTableModel(parent),
      m_entry(entry)
{}

void PurchaseLinesModel::reload(const PurchaseInvoiceTotals& totals)
{
    beginResetModel();
    m_columns = PurchaseInvoiceRules::lineColumns(appData().globalPurchaseInvoice, totals, appData().globalTaxSystem);
    endResetModel();
}

int PurchaseLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(appData().globalPurchaseInvoice.size());
}

int PurchaseLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant PurchaseLinesModel::data(const QModelIndex& index, int role) const
{
    const QList<PurchaseInvoiceListModel>& lines = appData().globalPurchaseInvoice;
    if (!index.isValid() || index.row() >= lines.size() || index.column() >= m_columns.size())
        return {};
    const PurchaseLineColumn column = m_columns.at(index.column());
    const PurchaseInvoiceListModel& line = lines.at(index.row());
    if (role == Qt::DisplayRole) {
        QString text = PurchaseInvoiceRules::lineCell(line, column);
        if (column == PurchaseLineColumn::Item && !showFullItemNames && text.size() > 16)
            text = text.left(15) + QChar(0x2026);
        return text;
    }
    if (role == Qt::ToolTipRole && column == PurchaseLineColumn::Item)
        return line.item;
    if (role == Qt::ForegroundRole && column == PurchaseLineColumn::Item)
        return QColor(0x1E88E5);
    if (role == Qt::TextAlignmentRole && column != PurchaseLineColumn::Item)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole && m_entry.isPicked(index.row()))
        return QColor(0xFFF3E0);
    return {};
}

QVariant PurchaseLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical) {
        const QString number = QString::number(section + 1);
        if (!tickBoxes)
            return number;
        return (m_entry.isPicked(section) ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ")) + number;
    }
    return section < m_columns.size() ? PurchaseInvoiceRules::lineHeader(m_columns.at(section)) : QVariant();
}

// --- PurchaseInvoiceList -------------------------------------------------------------------

PurchaseInvoiceList::PurchaseInvoiceList(
    QString purchaseId, QString purchaseDate, std::function<void()> refreshCallback, QWidget* parent)
    : Page(parent),
      m_purchaseId(std::move(purchaseId)),
      m_purchaseDate(std::move(purchaseDate)),
      m_refresh(std::move(refreshCallback))
{
    setObjectName(QStringLiteral("PurchaseInvoiceList"));
    const AppData& data = appData();
    QVBoxLayout* layout = pageColumn(this);
    QHBoxLayout* barRow = nullptr;
    layout->addWidget(pageAppBar(this, data.globalAppName, &barRow));
    if (data.globalUserReturnPurchaseInvoices || data.globalUserDeleteSalesInvoice) {
        QMenu* menu = nullptr;
        m_menu = barMenuButton(this, QStringLiteral("detailsMenu"), &menu);
        if (data.globalUserReturnPurchaseInvoices) {
            m_returnAction = menu->addAction(pick("Return items", "إرجاع العناصر"));
            connect(m_returnAction, &QAction::triggered, this, &PurchaseInvoiceList::toggleReturnMode);
        }
        // The right to delete sales invoices is the one that deletes purchase invoices too.
        if (data.globalUserDeleteSalesInvoice) {
            m_deleteAction = menu->addAction(pick("Delete invoice", "حذف الفاتورة"));
            connect(m_deleteAction, &QAction::triggered, this, [this] { _deleteDialog(); });
        }
        barRow->addWidget(m_menu);
    }
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);

    auto* titleBox = new QVBoxLayout;
    titleBox->setContentsMargins(16, 8, 16, 8);
    auto* title = new QLabel(pick("Purchase Invoice Details", "تفاصيل فاتورة الشراء"), this);
    QFont heading = title->font();
    heading.setPixelSize(18);
    heading.setWeight(QFont::DemiBold);
    title->setFont(heading);
    // The id and the date keep their own order in Arabic.
    auto* idLine =
        new QLabel(pick("Purchase#", "رقم الشراء#") + QStringLiteral(" \u2066%1\u2069").arg(m_purchaseId), this);
    idLine->setObjectName(QStringLiteral("purchaseLine"));
    auto* dateLine = new QLabel(pick("Date", "تاريخ") + QStringLiteral(": \u2066%1\u2069").arg(m_purchaseDate), this);
    for (QLabel* l : {title, idLine, dateLine}) {
        l->setAlignment(Qt::AlignCenter);
        titleBox->addWidget(l);
    }
    layout->addLayout(titleBox);

    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_model = new PurchaseLinesModel(m_entry, this);
    m_table = new DataTable(this);
    m_table->setObjectName(QStringLiteral("linesTable"));
    m_table->setDefaultColumnWidth(100);
    m_table->setRowHeaderWidth(64);
    m_table->setModel(m_model);
    m_table->setKeyboardTaps(true);
    m_table->setColumnWidths({135});
    layout->addWidget(m_table, 1);
    connect(m_table, &DataTable::rowHeaderTapped, this, [this](int row) { tapRow(row); });
    connect(m_table, &DataTable::cellTapped, this, [this](int row, int column) {
        if (column >= 0 && column < m_model->columns().size()
            && m_model->columns().at(column) == PurchaseLineColumn::Item) {
            if (!m_model->showFullItemNames) {
                m_model->showFullItemNames = true;
                m_table->setColumnWidths({260});
                m_model->reload(m_totals);
            }
            return;
        }
        tapRow(row);
    });
    onTap(m_table->corner(), [this] { tapSelectAll(); });
    connect(m_table, &DataTable::cornerKeyed, this, [this] { tapSelectAll(); });

    m_returnBlock = new QFrame(this);
    m_returnBlock->setObjectName(QStringLiteral("returnBlock"));
    auto* returnRow = new QHBoxLayout(m_returnBlock);
    returnRow->setContentsMargins(16, 4, 16, 4);
    m_clear = new QPushButton(
        QIcon(homeIcon(QStringLiteral("clear"), 18, home_colors::primary)),
        pick("Clear", "صافي") + QStringLiteral("   "),
        m_returnBlock);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    connect(m_clear, &QPushButton::clicked, this, &PurchaseInvoiceList::clearReturn);
    returnRow->addWidget(m_clear);
    m_returnText = new QLabel(m_returnBlock);
    m_returnText->setObjectName(QStringLiteral("returnText"));
    m_returnText->setTextFormat(Qt::RichText);
    returnRow->addWidget(m_returnText, 1);
    layout->addWidget(m_returnBlock);

    auto* foot = new QFrame(this);
    foot->setObjectName(QStringLiteral("totalsRow"));
    foot->setStyleSheet(QStringLiteral("#totalsRow { background: white; border-top: 1px solid #D5DBDF; }"));
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 8, 16, 8);
    m_return = new QPushButton(QIcon(homeIcon(QStringLiteral("replay"), 18, Qt::white)), pick("RETURN", "إرجاع"), foot);
    m_return->setObjectName(QStringLiteral("returnButton"));
    m_return->setStyleSheet(QStringLiteral("QPushButton { background: #FB8C00; color: white; padding: 6px 14px;"
                                           " border-radius: 4px; } QPushButton:focus { border: 2px solid #263238; }"));
    connect(m_return, &QPushButton::clicked, this, [this] { returnPressed(); });
    footRow->addWidget(m_return);
    m_totalsText = new QLabel(foot);
    m_totalsText->setObjectName(QStringLiteral("totalsText"));
    m_totalsText->setTextFormat(Qt::RichText);
    footRow->addWidget(m_totalsText, 1);
    layout->addWidget(foot);

    AppData& shared = appData();
    shared.globalPurchaseInvoice.clear();
    _invoiceListById(m_purchaseId);
    shared.globalPurchaseReturnList.clear();
    _loadReturned();
    m_model->reload(m_totals);
    rebuild();
}

PurchaseInvoiceList::~PurchaseInvoiceList() = default;

bool PurchaseInvoiceList::onBackPressed()
{
    return !appData().globalIsLoading && !m_isLoading && !m_posting;
}

QList<SummaryCell> PurchaseInvoiceList::totalsCells() const
{
    return PurchaseInvoiceRules::totalsRow(appData().globalPurchaseInvoice, m_totals, appData().globalTaxSystem);
}

QList<SummaryCell> PurchaseInvoiceList::returnCells() const
{
    return {
        {pick("Return items", "إرجاع العناصر"), NumberFormat::quantity(m_entry.returnLineCount())},
        {pick("QTY", "كمية"), NumberFormat::quantity(m_entry.returnQty())},
        {pick("REFUND", "استرداد"),
         NumberFormat::money(PurchaseInvoiceRules::refundTotal(appData().globalPurchaseReturnList))}};
}

void PurchaseInvoiceList::rebuild()
{
    const QList<PurchaseInvoiceListModel>& lines = appData().globalPurchaseInvoice;
    m_progress->setVisible(m_isTableLoading || m_isLoading);
    m_spinner->setVisible(m_isTableLoading);
    m_table->setVisible(!m_isTableLoading);
    m_model->tickBoxes = m_entry.returnMode && appData().globalUserReturnPurchaseInvoices;
    m_table->setCornerText(m_model->tickBoxes ? pick("ALL", "الكل") : pick("SL#", "رقم متسلسل"));
    const bool picked = m_entry.anyPicked();
    m_returnBlock->setVisible(picked);
    m_returnText->setText(summaryHtml(returnCells()));
    m_totalsText->setText(summaryHtml(totalsCells()));
    m_return->setVisible(picked);
    m_return->setEnabled(!m_posting);
    // Returns are bounded by what went back before: not until that is known.
    if (m_returnAction)
        m_returnAction->setEnabled(m_returnedLoaded && !lines.isEmpty());
    m_model->headerDataChanged(Qt::Vertical, 0, std::max(0, int(lines.size()) - 1));
    if (m_table->viewport())
        m_table->viewport()->update();
}

void PurchaseInvoiceList::_setLoadingFalse()
{
    m_loading.setLoadingFalse({&m_isTableLoading, &m_isLoading});
}

QCoro::Task<> PurchaseInvoiceList::_invoiceListById(QString purchaseId)
{
    const Mounted mounted(this);
    AppData& data = appData();
    data.globalPurchaseInvoice.clear();
    ++m_lineLoads;
    m_loading.setLoading({&m_isLoading});
    std::optional<QList<PurchaseInvoiceListModel>> lines = co_await fetchRecords<PurchaseInvoiceListModel>(
        PurchaseInvoiceRules::byIdBody(purchaseId), QStringLiteral("nv-get-purchase-id"));
    if (!mounted)
        co_return;
    --m_lineLoads;
    if (m_lineLoads == 0 && !m_posting)
        _setLoadingFalse();
    if (!lines) {
        m_model->reload(m_totals);
        rebuild();
        QPointer<PurchaseInvoiceList> self = this;
        NetworkDialogOptions options;
        options.retryEnabled = !m_isLoading;
        noConnectivity(
            this,
            [self, purchaseId] {
                if (self)
                    self->_invoiceListById(purchaseId);
            },
            options);
        co_return;
    }
    data.globalPurchaseInvoice = std::move(*lines);
    m_totals = PurchaseInvoiceTotals::of(data.globalPurchaseInvoice);
    m_entry.setLines(PurchaseInvoiceRules::returnable(data.globalPurchaseInvoice, data.globalTaxSystem));
    if (m_returnedLoaded)
        m_entry.setReturned(PurchaseInvoiceRules::returnedByProduct(data.globalReturnPurchaseInvoice));
    syncReturnList();
    m_model->reload(m_totals);
    rebuild();
}

QCoro::Task<> PurchaseInvoiceList::_loadReturned()
{
    const Mounted mounted(this);
    m_returnedLoaded = false;
    std::optional<QList<ReturnPurchaseInvoiceModel>> returned = co_await fetchRecords<ReturnPurchaseInvoiceModel>(
        PurchaseInvoiceRules::returnedLinesBody(m_purchaseId, m_purchaseDate, DateRangeFilter::today()),
        QStringLiteral("nv-get-return-purchase-id"));
    if (!mounted)
        co_return;
    if (!returned) {
        rebuild();
        QPointer<PurchaseInvoiceList> self = this;
        noConnectivity(this, [self] {
            if (self)
                self->_loadReturned();
        });
        co_return;
    }
    appData().globalReturnPurchaseInvoice = std::move(*returned);
    m_returnedLoaded = true;
    m_entry.setReturned(PurchaseInvoiceRules::returnedByProduct(appData().globalReturnPurchaseInvoice));
    m_model->reload(m_totals);
    rebuild();
}

void PurchaseInvoiceList::syncReturnList()
{
    const AppData& d = appData();
    appData().globalPurchaseReturnList = PurchaseInvoiceRules::returnLines(
        d.globalPurchaseInvoice, m_entry.picks(), m_refundOnAccount, d.globalAuth, d.globalTaxSystem);
}

void PurchaseInvoiceList::toggleReturnMode()
{
    if (!m_returnedLoaded || appData().globalPurchaseInvoice.isEmpty())
        return;
    m_entry.toggleReturnMode();
    m_model->reload(m_totals);
    rebuild();
}

QCoro::Task<> PurchaseInvoiceList::tapRow(int row)
{
    if (m_posting || !m_model->tickBoxes)
        co_return;
    const ItemReturnEntry::Tap tap = m_entry.tapRow(row, screenClock().now());
    if (tap == ItemReturnEntry::Tap::AskQuantity) {
        const Mounted mounted(this);
        const std::optional<double> qty = co_await returnQuantityDialog(this, m_entry, row);
        if (!mounted || !qty)
            co_return;
        m_entry.updateRtnQty(row, *qty, screenClock().now());
    } else if (tap == ItemReturnEntry::Tap::Nothing) {
        if (row >= 0 && row < m_entry.lines().size() && !m_entry.isPicked(row) && m_entry.remaining(row) <= 0)
            ShowToast::warning(this, pick("This item has been returned in full", "تم إرجاع هذا العنصر بالكامل"));
        co_return;
    }
    syncReturnList();
    m_model->reload(m_totals);
    rebuild();
}

void PurchaseInvoiceList::tapSelectAll()
{
    if (!m_model->tickBoxes || m_posting)
        return;
    m_entry.toggleSelectAll(screenClock().now());
    syncReturnList();
    m_model->reload(m_totals);
    rebuild();
}

void PurchaseInvoiceList::clearReturn()
{
    m_entry.clear();
    syncReturnList();
    m_model->reload(m_totals);
    rebuild();
}

QCoro::Task<> PurchaseInvoiceList::returnPressed()
{
    const QList<PurchaseReturnListModel>& lines = appData().globalPurchaseReturnList;
    if (lines.isEmpty() || m_posting)
        co_return;
    if (purchase_checkout::isCashSupplier(lines.first().vendorId))
        co_await _returnDialog();
    else
        co_await _refundDialog();
}

QCoro::Task<> PurchaseInvoiceList::_returnDialog()
{
    const Mounted mounted(this);
    const QStringList buttons{pick("CANCEL", "إلغاء"), pick("YES", "نعم"), pick("NO", "لا")};
    const std::optional<int> answer = co_await choiceDialog(
        this,
        pick("RETURN ITEM", "إرجاع العنصر"),
        pick("Are you sure you want to return the item(s)?", "هل أنت متأكد أنك تريد إرجاع العنصر(العناصر)؟"),
        buttons,
        QStringLiteral("ReturnDialog"),
        1);
    if (!mounted || answer != 1 || appData().globalPurchaseReturnList.isEmpty() || m_isLoading)
        co_return;
    m_refundOnAccount = QStringLiteral("no");
    syncReturnList();
    co_await _postItemReturn();
}

QCoro::Task<> PurchaseInvoiceList::_refundDialog()
{
    const Mounted mounted(this);
    const QString amount = NumberFormat::money(PurchaseInvoiceRules::refundTotal(appData().globalPurchaseReturnList));
    const QStringList buttons{pick("CANCEL", "إلغاء"), pick("YES", "نعم"), pick("NO", "لا")};
    const std::optional<int> answer = co_await choiceDialog(
        this,
        pick("REFUND ON SUPPLIER A/C?", "استرداد على حساب المورد؟"),
        L10n::pick(
            QStringLiteral("Do you want to refund amount %1 on the supplier account?"),
            QStringLiteral("هل ترغب في استرداد المبلغ %1 على حساب المورد؟"))
            .arg(amount),
        buttons,
        QStringLiteral("RefundDialog"),
        1);
    if (!mounted || !answer || *answer == 0 || appData().globalPurchaseReturnList.isEmpty() || m_isLoading)
        co_return;
    m_refundOnAccount = *answer == 1 ? QStringLiteral("yes") : QStringLiteral("no");
    syncReturnList();
    co_await _postItemReturn();
}

QCoro::Task<> PurchaseInvoiceList::_postItemReturn()
{
    if (m_posting || appData().globalPurchaseReturnList.isEmpty())
        co_return;
    const Mounted mounted(this);
    m_posting = true;
    m_loading.setLoading({&m_isTableLoading});
    // The same lines on every Retry, refund_on_account and return_date included.
    const ActionResult result = co_await postAction(
        PurchaseReturnListModel::encodeToJson(appData().globalPurchaseReturnList),
        QStringLiteral("nv-purchase-item-return"));
    if (!mounted)
        co_return;
    m_posting = false;
    _setLoadingFalse();
    if (result.succeeded()) {
        finishChange();
        co_return;
    }
    if (result.outcome == ActionResult::Outcome::Refused) {
        co_await globalAlertDialog(this, result.answer.response, result.answer.message);
        co_return;
    }
    QPointer<PurchaseInvoiceList> self = this;
    globalNoConnectivity(this, [self] {
        if (self)
            self->_postItemReturn();
    });
}

QCoro::Task<> PurchaseInvoiceList::_deleteDialog()
{
    if (m_posting)
        co_return;
    const Mounted mounted(this);
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("DeleteDialog"));
    panel->setTitle(pick("Delete invoice", "حذف الفاتورة"));
    panel->titleLabel()->setStyleSheet(QStringLiteral("color: #E53935;"));
    panel->setMessage(pick("Are you sure you want to delete the invoice?", "هل أنت متأكد أنك تريد حذف الفاتورة؟"));
    QPushButton* yes = panel->addButton(pick("YES", "نعم"), DialogPanel::ButtonStyle::Filled);
    yes->setStyleSheet(
        QStringLiteral("QPushButton { background: #E53935; color: white; border: none; border-radius: 6px;"
                       " padding: 8px 18px; font-weight: bold; } QPushButton:disabled { background: #CFD8DC; }"
                       " QPushButton:focus { border: 2px solid #263238; }"));
    yes->setEnabled(!m_isLoading);
    QPushButton* no = panel->addButton(pick("NO", "لا"), DialogPanel::ButtonStyle::Outlined);
    connect(yes, &QPushButton::clicked, panel, [panel] { panel->done(true); });
    connect(no, &QPushButton::clicked, panel, [panel] { panel->done(false); });
    const DialogResult answer = co_await showDialog(this, panel, {false, true});
    if (!mounted || !answer || !answer->toBool() || m_isLoading)
        co_return;
    AppData& d = appData();
    if (d.globalPurchaseInvoice.isEmpty())
        co_return;
    for (PurchaseInvoiceListModel& line : d.globalPurchaseInvoice)
        line.auth = d.globalAuth;
    co_await _postInvoiceDelete();
}

QCoro::Task<> PurchaseInvoiceList::_postInvoiceDelete()
{
    if (m_posting || appData().globalPurchaseInvoice.isEmpty())
        co_return;
    const Mounted mounted(this);
    m_posting = true;
    m_loading.setLoading({&m_isTableLoading});
    const ActionResult result = co_await postAction(
        PurchaseInvoiceListModel::encodeToJson(appData().globalPurchaseInvoice),
        QStringLiteral("nv-purchase-invoice-delete"));
    if (!mounted)
        co_return;
    m_posting = false;
    _setLoadingFalse();
    if (result.succeeded()) {
        finishChange();
        co_return;
    }
    // Every failure, a refusal too, offers to send the same lines again.
    QPointer<PurchaseInvoiceList> self = this;
    globalNoConnectivity(this, [self] {
        if (self)
            self->_postInvoiceDelete();
    });
}

void PurchaseInvoiceList::finishChange()
{
    if (m_refresh)
        m_refresh();
    if (Navigator* nav = Navigator::of(this); nav && Navigator::isMounted(this))
        nav->pop();
}

}  // namespace nv
