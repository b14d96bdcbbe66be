#include "customers_screen/customer_receipts.h"

#include "customers_screen/core/customer_documents.h"
#include "customers_screen/customer_list.h"
#include "customers_screen/payments_table_model.h"
#include "customers_screen/screen_parts.h"
#include "documents/pdf_report_export.h"
#include "models/customer_payments_model.h"
#include "models/record_table.h"
#include "platform/decimal/number_format.h"
#include "shell/api/call_api.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/date_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace nv {

namespace {

QString t(const char* en, const char* ar)
{
    return L10n::pick(QString::fromUtf8(en), QString::fromUtf8(ar));
}

}  // namespace

CustomerReceipts::CustomerReceipts(QMap<QString, QString> customer, QWidget* parent)
    : Page(parent),
      m_customer(std::move(customer))
{
    setObjectName(QStringLiteral("CustomerReceipts"));
    QVBoxLayout* layout = pageColumn(this);
    layout->addWidget(pageAppBar(this, appData().globalAppName));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 8, 16, 8);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(t("Payments Received", "المدفوعات المستلمة"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    titles->addWidget(title);
    const QString name = m_customer.value(QStringLiteral("name"));
    if (!name.isEmpty()) {
        auto* sub = new QLabel(name, this);
        sub->setObjectName(QStringLiteral("customerName"));
        sub->setTextFormat(Qt::PlainText);
        titles->addWidget(sub);
    }
    const bool admin = appData().globalUserRole == QLatin1String("Admin");
    if (admin) {
        titleRow->addLayout(titles);
        titleRow->addStretch();
        m_addReceipt = new QPushButton(QStringLiteral("ADD NEW RECEIPT"), this);
        m_addReceipt->setObjectName(QStringLiteral("addReceipt"));
        connect(m_addReceipt, &QPushButton::clicked, this, [this] {
            if (Navigator* nav = Navigator::of(this))
                nav->push(EnterExitRoute(new CustomerList));
        });
        titleRow->addWidget(m_addReceipt);
    } else {
        titleRow->addStretch();
        titleRow->addLayout(titles);
        titleRow->addStretch();
    }
    layout->addLayout(titleRow);

    const bool oneCustomer = !m_customer.value(QStringLiteral("customer_id")).isEmpty();
    m_dates = new DateRangeFilter({receipt_rules::firstDate(oneCustomer), [this] { _receiptList(); }, nullptr}, this);
    layout->addWidget(m_dates);

    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_model = new CustomerPaymentsTableModel(
        &AppData::globalCustomerPayments,
        &receipt_rules::cell,
        {{"NAME", "الاسم"},
         {"PHONE", "الهاتف"},
         {"DATE", "التاريخ"},
         {"RCVD-BY", "المستلم"},
         {"DEBIT", "مدين"},
         {"CREDIT", "دائن"}},
        this);
    m_table = new DataTable(this);
    m_table->setCornerText(t("SL#", "رقم"));
    m_table->setDefaultColumnWidth(100);
    m_table->setRowHeight(40);
    m_table->setHeaderHeight(40);
    m_table->setRowHeaderWidth(80);
    m_table->setModel(m_model);
    m_table->setColumnWidths({130, 120, 110});
    layout->addWidget(m_table, 1);

    layout->addWidget(customer_screen::bottomStrip(this, &m_export, &m_summary));
    connect(m_export, &QPushButton::clicked, this, [this] {
        if (m_customer.value(QStringLiteral("customer_id")).isEmpty())
            _exportPdfCustomerReceiptsForAll();
        else
            _exportPdfCustomerPayments();
    });

    setDate();
    rebuild();
    _receiptList();
}

CustomerReceipts::~CustomerReceipts()
{
    appData().globalCustomerPayments.clear();
}

bool CustomerReceipts::onBackPressed()
{
    return !appData().globalIsLoading;
}

void CustomerReceipts::setDate()
{
    m_dates->setDate();
    m_shownRange = m_dates->range();
}

void CustomerReceipts::_setLoadingFalse()
{
    m_firstLoad = false;
    m_loading.setLoadingFalse({&m_busy});
}

QCoro::Task<> CustomerReceipts::_receiptList()
{
    Mounted mounted(this);
    m_loading.setLoading({&m_busy});
    const DateRange range = m_dates->range();
    const nv::json::Json body = receipt_rules::body(appData(), range, m_customer.value(QStringLiteral("customer_id")));
    ListAnswer<CustomerPaymentsModel> list =
        co_await fetchRecords<CustomerPaymentsModel>(body, QStringLiteral("nv-get-customer-payments"));
    // What a load brings after the screen has gone is dropped: the list stays empty.
    if (!mounted)
        co_return;
    _setLoadingFalse();
    if (!list) {
        QPointer<CustomerReceipts> self = this;
        tellListStatus(
            this, list, L10n::pick(QStringLiteral("list of payments"), QStringLiteral("قائمة المدفوعات")), [self] {
                if (self)
                    self->_receiptList();
            });
        co_return;
    }
    m_totals = receipt_rules::totals(list.records);
    appData().globalCustomerPayments = std::move(list.records);
    m_shownRange = range;
    m_model->reload();
    rebuild();
}

void CustomerReceipts::_exportPdfCustomerPayments()
{
    exportStatement(true);
}

void CustomerReceipts::_exportPdfCustomerReceiptsForAll()
{
    exportStatement(false);
}

void CustomerReceipts::exportStatement(bool oneCustomer)
{
    if (m_busy || appData().globalCustomerPayments.isEmpty())
        return;
    const QList<CustomerPaymentsModel> payments = appData().globalCustomerPayments;
    const DateRange range = m_shownRange;
    const receipt_rules::Totals totals = m_totals;
    std::optional<customer_documents::StatementCustomer> who;
    if (oneCustomer)
        who = customer_documents::StatementCustomer{
            m_customer.value(QStringLiteral("name")),
            m_customer.value(QStringLiteral("address")),
            m_customer.value(QStringLiteral("contact_no"))};
    const QString footer = PdfReportExport::standardFooter();
    const ReportHost host = customer_screen::busyHost(this, &m_loading, &m_busy);
    PdfReportExport::start(host, [payments, range, totals, who, footer] {
        return customer_documents::statement(
            payments,
            range.ctrTxtStartDate,
            range.ctrTxtEndDate,
            totals.debit,
            totals.credit,
            who,
            QDateTime::currentDateTime(),
            footer);
    });
}

void CustomerReceipts::rebuild()
{
    const AppData& d = appData();
    m_progress->setVisible(m_firstLoad || m_busy);
    m_spinner->setVisible(m_firstLoad);
    m_table->setVisible(!m_firstLoad);
    m_export->setEnabled(!m_busy && !d.globalCustomerPayments.isEmpty());
    if (m_addReceipt)
        m_addReceipt->setEnabled(!m_busy);
    const auto cell = [](const QString& head, const QString& value) {
        return customer_screen::summaryCell(head, value);
    };
    m_summary->setText(
        QStringLiteral("<table><tr>") + cell(t("NOS", "العدد"), QString::number(d.globalCustomerPayments.size()))
        + cell(t("PAID", "المدفوع"), NumberFormat::money(m_totals.debit))
        + cell(t("RTND", "المرتجع"), receipt_rules::unsigned2(m_totals.credit)) + QStringLiteral("</tr></table>"));
}

}  // namespace nv
