#include "purchases/return_purchase_invoice_details.h"

#include "models/return_purchase_invoice_model.h"
#include "sales_report/core/list_request.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/mounted.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace nv {

namespace {

QString pick(const char* english, const char* arabic)
{
    return L10n::pick(QString::fromUtf8(english), QString::fromUtf8(arabic));
}

}  // namespace

void ReturnedPurchaseLinesModel::reload(const ReturnedPurchaseTotals& totals)
{
    beginResetModel();
    m_columns = ReturnedPurchaseRules::columns(totals, appData().globalTaxSystem);
    endResetModel();
}

int ReturnedPurchaseLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(appData().globalReturnPurchaseInvoice.size());
}

int ReturnedPurchaseLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReturnedPurchaseLinesModel::data(const QModelIndex& index, int role) const
{
    const QList<ReturnPurchaseInvoiceModel>& lines = appData().globalReturnPurchaseInvoice;
    if (!index.isValid() || index.row() >= lines.size() || index.column() >= m_columns.size())
        return {};
    const ReturnedPurchaseColumn column = m_columns.at(index.column());
    if (role == Qt::DisplayRole) {
        QString text = ReturnedPurchaseRules::cell(lines.at(index.row()), column);
        if (column == ReturnedPurchaseColumn::Item && !showFullItemName && text.size() > 16)
            text = text.left(15) + QChar(0x2026);
        return text;
    }
    if (role == Qt::TextAlignmentRole && column != ReturnedPurchaseColumn::Item)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && column == ReturnedPurchaseColumn::Item)
        return lines.at(index.row()).item;
    return {};
}

QVariant ReturnedPurchaseLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    return section < m_columns.size() ? ReturnedPurchaseRules::header(m_columns.at(section)) : QVariant();
}

ReturnPurchaseInvoiceDetails::ReturnPurchaseInvoiceDetails(
    QString purchaseId, QString returnDate, QString startDate, QString endDate, QWidget* parent)
    : Page(parent),
      m_purchaseId(std::move(purchaseId)),
      m_returnDate(std::move(returnDate)),
      m_startDate(std::move(startDate)),
      m_endDate(std::move(endDate))
{
    setObjectName(QStringLiteral("ReturnPurchaseInvoiceDetails"));
    QVBoxLayout* layout = pageColumn(this);
    layout->addWidget(pageAppBar(this, appData().globalAppName));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);
    auto* title = new QLabel(pick("Purchase Return Invoice", "فاتورة مرتجع الشراء"), this);
    QFont heading = title->font();
    heading.setPixelSize(18);
    heading.setBold(true);
    title->setFont(heading);
    // The id and the date keep their own order in Arabic.
    auto* id = new QLabel(pick("Purchase#", "رقم الشراء#") + QStringLiteral(" \u2066%1\u2069").arg(m_purchaseId), this);
    auto* date = new QLabel(pick("Date", "تاريخ") + QStringLiteral(": \u2066%1\u2069").arg(m_returnDate), this);
    for (QLabel* l : {title, id, date}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_model = new ReturnedPurchaseLinesModel(this);
    m_table = new DataTable(this);
    m_table->setObjectName(QStringLiteral("returnedLinesTable"));
    m_table->setCornerText(pick("SL#", "رقم متسلسل"));
    m_table->setDefaultColumnWidth(100);
    m_table->setModel(m_model);
    m_table->setKeyboardTaps(true);
    m_table->setColumnWidths({135});
    layout->addWidget(m_table, 1);
    connect(m_table, &DataTable::cellTapped, this, [this](int, int column) {
        if (column == 0 && !m_model->showFullItemName) {
            m_model->showFullItemName = true;
            m_table->setColumnWidths({260});
            m_model->reload(m_totals);
        }
    });
    auto* foot = new QFrame(this);
    foot->setObjectName(QStringLiteral("totalsRow"));
    foot->setStyleSheet(QStringLiteral("#totalsRow { background: white; border-top: 1px solid #D5DBDF; }"));
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 8, 16, 8);
    footRow->addStretch();
    m_totalsText = new QLabel(foot);
    m_totalsText->setObjectName(QStringLiteral("totalsText"));
    m_totalsText->setTextFormat(Qt::RichText);
    footRow->addWidget(m_totalsText);
    layout->addWidget(foot);

    _invoiceListById(m_purchaseId);
    appData().globalPurchaseReturnList.clear();
    rebuild();
}

bool ReturnPurchaseInvoiceDetails::onBackPressed()
{
    return !appData().globalIsLoading;
}

QList<SummaryCell> ReturnPurchaseInvoiceDetails::totalsCells() const
{
    return ReturnedPurchaseRules::totalsRow(appData().globalReturnPurchaseInvoice, m_totals, appData().globalTaxSystem);
}

void ReturnPurchaseInvoiceDetails::rebuild()
{
    m_progress->setVisible(m_isFirstLoad || m_isLoading);
    m_spinner->setVisible(m_isFirstLoad);
    m_table->setVisible(!m_isFirstLoad);
    m_totalsText->setText(summaryHtml(totalsCells()));
}

void ReturnPurchaseInvoiceDetails::_setLoadingFalse()
{
    m_isFirstLoad = false;
    m_loading.setLoadingFalse({&m_isLoading});
}

QCoro::Task<> ReturnPurchaseInvoiceDetails::_invoiceListById(QString purchaseId)
{
    const Mounted mounted(this);
    appData().globalReturnPurchaseInvoice.clear();
    m_totals = {};
    m_model->reload(m_totals);
    m_loading.setLoading({&m_isLoading});
    std::optional<QList<ReturnPurchaseInvoiceModel>> lines = co_await fetchRecords<ReturnPurchaseInvoiceModel>(
        ReturnedPurchaseRules::linesBody(purchaseId, m_startDate, m_endDate),
        QStringLiteral("nv-get-return-purchase-id"));
    if (!mounted)
        co_return;
    _setLoadingFalse();
    if (!lines) {
        QPointer<ReturnPurchaseInvoiceDetails> self = this;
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
    appData().globalReturnPurchaseInvoice = std::move(*lines);
    m_totals = ReturnedPurchaseTotals::of(appData().globalReturnPurchaseInvoice);
    m_model->reload(m_totals);
    rebuild();
}

}  // namespace nv
