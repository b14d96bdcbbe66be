#include "returned_sales/return_sales_invoice.h"

#include "sales_report/core/list_request.h"
#include "models/sales_return_list_model.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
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

void ReturnedLinesModel::reload(const ReturnedSaleTotals& totals)
{
    beginResetModel();
    m_columns = ReturnedSaleRules::columns(appData().globalReturnSalesInvoice, totals, appData().globalUserRole,
                                           appData().globalTaxSystem);
    endResetModel();
}

int ReturnedLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(appData().globalReturnSalesInvoice.size());
}

int ReturnedLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReturnedLinesModel::data(const QModelIndex& index, int role) const
{
    const QList<ReturnSalesInvoiceModel>& lines = appData().globalReturnSalesInvoice;
    if (!index.isValid() || index.row() >= lines.size() || index.column() >= m_columns.size())
        return {};
    const ReturnColumn column = m_columns.at(index.column());
    if (role == Qt::DisplayRole) {
        QString text = ReturnedSaleRules::cell(lines.at(index.row()), column, ReturnedSaleRules::interState(lines));
        if (column == ReturnColumn::Item && !showFullItemName && text.size() > 16)
            text = text.left(15) + QChar(0x2026);
        return text;
    }
    return {};
}

QVariant ReturnedLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    return section < m_columns.size()
               ? ReturnedSaleRules::header(m_columns.at(section), ReturnedSaleRules::interState(appData().globalReturnSalesInvoice))
               : QVariant();
}

ReturnSalesInvoiceDetails::ReturnSalesInvoiceDetails(QString salesId, QString invoiceNo, QString returnDate,
                                                     QString startDate, QString endDate, QWidget* parent)
    : Page(parent)
    , m_salesId(std::move(salesId))
    , m_invoiceNo(std::move(invoiceNo))
    , m_returnDate(std::move(returnDate))
    , m_startDate(std::move(startDate))
    , m_endDate(std::move(endDate))
{
    setObjectName(QStringLiteral("ReturnSalesInvoiceDetails"));
    QVBoxLayout* layout = pageColumn(this);
    layout->addWidget(pageAppBar(this, appData().globalAppName));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);
    auto* title = new QLabel(pick("Sales Return Invoice", "فاتورة مرتجع البيع"), this);
    QFont heading = title->font();
    heading.setPixelSize(18);
    heading.setBold(true);
    title->setFont(heading);
    // The number and the date keep their own order in Arabic.
    auto* invoice = new QLabel(pick("Invoice#", "رقم الفاتورة#") + QLatin1Char(' ') + leftToRight(m_invoiceNo), this);
    auto* date = new QLabel(pick("Date", "تاريخ") + QStringLiteral(": ") + leftToRight(m_returnDate), this);
    for (QLabel* l : {title, invoice, date}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_model = new ReturnedLinesModel(this);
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
    m_totalsText = new QLabel(foot);
    m_totalsText->setObjectName(QStringLiteral("totalsText"));
    m_totalsText->setTextFormat(Qt::RichText);
    footRow->addWidget(m_totalsText, 1);
    layout->addWidget(foot);

    _invoiceListById(m_salesId);
    appData().globalSalesReturnList.clear();
    rebuild();
}

bool ReturnSalesInvoiceDetails::onBackPressed()
{
    return !appData().globalIsLoading;
}

QList<SummaryCell> ReturnSalesInvoiceDetails::totalsCells() const
{
    return ReturnedSaleRules::totalsRow(appData().globalReturnSalesInvoice, m_totals, appData().globalUserRole,
                                        appData().globalTaxSystem);
}

void ReturnSalesInvoiceDetails::rebuild()
{
    m_progress->setVisible(m_isInitialLoad || m_isLoading);
    m_spinner->setVisible(m_isInitialLoad);
    m_table->setVisible(!m_isInitialLoad);
    m_totalsText->setText(summaryHtml(totalsCells()));
}

void ReturnSalesInvoiceDetails::_setLoadingFalse()
{
    m_isInitialLoad = false;
    m_loading.setLoadingFalse({&m_isLoading});
}

QCoro::Task<> ReturnSalesInvoiceDetails::_invoiceListById(QString salesId)
{
    const Mounted mounted(this);
    appData().globalReturnSalesInvoice.clear();
    m_model->reload(m_totals);
    m_loading.setLoading({&m_isLoading});
    std::optional<QList<ReturnSalesInvoiceModel>> lines = co_await fetchRecords<ReturnSalesInvoiceModel>(
        ReturnedSaleRules::linesBody(salesId, m_startDate, m_endDate), QStringLiteral("nv-get-return-sales-id"));
    if (!mounted)
        co_return;
    _setLoadingFalse();
    if (!lines) {
        QPointer<ReturnSalesInvoiceDetails> self = this;
        NetworkDialogOptions options;
        options.retryEnabled = !m_isLoading;
        noConnectivity(this, [self, salesId] {
            if (self)
                self->_invoiceListById(salesId);
        }, options);
        co_return;
    }
    appData().globalReturnSalesInvoice = std::move(*lines);
    m_totals = ReturnedSaleTotals::of(appData().globalReturnSalesInvoice);
    m_model->reload(m_totals);
    rebuild();
}

}  // namespace nv
