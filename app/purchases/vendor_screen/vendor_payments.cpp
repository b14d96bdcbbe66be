#include "purchases/vendor_screen/vendor_payments.h"

#include "customers_screen/payments_table_model.h"
#include "customers_screen/screen_parts.h"
#include "documents/pdf_report_export.h"
#include "models/vendor_payments_model.h"
#include "platform/decimal/number_format.h"
#include "purchases/core/supplier_documents.h"
#include "purchases/core/vendor_rules.h"
#include "sales_report/core/sales_list_rules.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

namespace {

QString t(const char* en, const char* ar)
{
    return L10n::pick(QString::fromUtf8(en), QString::fromUtf8(ar));
}

}  // namespace

VendorPayments::VendorPayments(QMap<QString, QString> supplier, QWidget* parent)
    : Page(parent),
      m_supplier(std::move(supplier))
{
    setObjectName(QStringLiteral("VendorPayments"));
    QVBoxLayout* layout = pageColumn(this);
    layout->addWidget(pageAppBar(this, appData().globalAppName));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);

    auto* title = new QLabel(t("Supplier Payments", "دفعات الموردين"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; padding-top: 8px;"));
    layout->addWidget(title);
    const QString name = m_supplier.value(QStringLiteral("name"));
    if (!name.isEmpty()) {
        m_supplierLine = new QLabel(name, this);
        m_supplierLine->setObjectName(QStringLiteral("supplierName"));
        m_supplierLine->setTextFormat(Qt::PlainText);
        m_supplierLine->setAlignment(Qt::AlignCenter);
        m_supplierLine->setStyleSheet(QStringLiteral("font-size: 13px; color: #546E7A;"));
        layout->addWidget(m_supplierLine);
    }

    QPointer<VendorPayments> self = this;
    m_dates = new DateRangeFilter(
        {receipt_rules::firstDate(oneSupplier()),
         [self] {
             if (self)
                 self->_paymentList();
         },
         nullptr},
        this);
    layout->addWidget(m_dates);

    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_model = new PaymentsTableModel<VendorPaymentsModel>(
        &AppData::globalVendorPayments,
        &vendor_rules::paymentCell,
        {{"NAME", "الاسم"}, {"DATE", "تاريخ"}, {"PAID-BY", "تدفع بواسطة"}, {"DEBIT", "مدين"}, {"CREDIT", "ائتمان"}},
        this);
    m_table = new DataTable(this);
    m_table->setObjectName(QStringLiteral("paymentsTable"));
    m_table->setCornerText(t("SL#", "رقم متسلسل"));
    m_table->setDefaultColumnWidth(100);
    m_table->setRowHeight(40);
    m_table->setHeaderHeight(40);
    m_table->setRowHeaderWidth(80);
    m_table->setModel(m_model);
    m_table->setColumnWidths({130, 120, 110, 100, 100});
    layout->addWidget(m_table, 1);

    layout->addWidget(customer_screen::bottomStrip(this, &m_export, &m_summary));
    m_export->setText(t("Export", "التصدير"));
    connect(m_export, &QPushButton::clicked, this, [this] {
        if (oneSupplier())
            _exportPdfVendorReceipts();
        else
            _exportPdfVendorReceiptsForAll();
    });

    setDate();
    rebuild();
    _paymentList();
}

VendorPayments::~VendorPayments()
{
    appData().globalVendorPayments.clear();
}

bool VendorPayments::onBackPressed()
{
    return !appData().globalIsLoading;
}

bool VendorPayments::oneSupplier() const
{
    return !m_supplier.value(QStringLiteral("vendor_id")).isEmpty();
}

void VendorPayments::setDate()
{
    m_dates->setDate();
    m_shownRange = m_dates->range();
}

void VendorPayments::_setLoadingFalse()
{
    m_firstLoad = false;
    m_loading.setLoadingFalse({&m_busy});
}

QCoro::Task<> VendorPayments::_paymentList()
{
    const Mounted mounted(this);
    const int ticket = m_loads.begin();
    m_loading.setLoading({&m_busy});
    const DateRange range = m_dates->range();
    const nv::json::Json body =
        vendor_rules::paymentsBody(appData(), range, m_supplier.value(QStringLiteral("vendor_id")));
    std::optional<QList<VendorPaymentsModel>> list =
        co_await fetchRecords<VendorPaymentsModel>(body, QStringLiteral("nv-get-vendor-payments"));
    // What a load brings after the screen has gone is dropped: the list stays empty.
    if (!mounted)
        co_return;
    const bool newest = m_loads.end(ticket);
    if (!m_loads.running())
        _setLoadingFalse();
    if (!newest)
        co_return;
    if (!list) {
        QPointer<VendorPayments> self = this;
        globalNoConnectivity(this, [self] {
            if (self)
                self->_paymentList();
        });
        co_return;
    }
    m_totals = receipt_rules::totals(*list);
    appData().globalVendorPayments = std::move(*list);
    m_shownRange = range;
    m_model->reload();
    rebuild();
}

void VendorPayments::_exportPdfVendorReceiptsForAll()
{
    exportStatement(false);
}

void VendorPayments::_exportPdfVendorReceipts()
{
    exportStatement(true);
}

void VendorPayments::exportStatement(bool one)
{
    if (m_busy || appData().globalVendorPayments.isEmpty())
        return;
    // What the statement shows is taken now: the payments on show and their range.
    const QList<VendorPaymentsModel> payments = appData().globalVendorPayments;
    const DateRange range = m_shownRange;
    const receipt_rules::Totals totals = m_totals;
    std::optional<customer_documents::StatementParty> who;
    if (one)
        who = customer_documents::StatementParty{
            m_supplier.value(QStringLiteral("name")),
            m_supplier.value(QStringLiteral("address")),
            m_supplier.value(QStringLiteral("contact_no"))};
    const QString footer = PdfReportExport::standardFooter();
    const ReportHost host = customer_screen::busyHost(this, &m_loading, &m_busy);
    PdfReportExport::start(host, [payments, range, totals, who, footer] {
        return supplier_documents::statement(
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

void VendorPayments::rebuild()
{
    const QList<VendorPaymentsModel>& list = appData().globalVendorPayments;
    m_progress->setVisible(m_firstLoad || m_busy);
    m_spinner->setVisible(m_firstLoad);
    m_table->setVisible(!m_firstLoad);
    m_export->setEnabled(!m_busy && !list.isEmpty());
    m_summary->setText(summaryHtml(summaryCells()));
}

QList<SummaryCell> VendorPayments::summaryCells() const
{
    return {
        {t("NOS", "الكمية"), QString::number(appData().globalVendorPayments.size())},
        {t("PAID", "تم الدفع"), NumberFormat::money(m_totals.debit)},
        {t("RTND", "تم الإرجاع"), receipt_rules::unsigned2(m_totals.credit)}};
}

}  // namespace nv
