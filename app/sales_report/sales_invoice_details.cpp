#include "sales_report/sales_invoice_details.h"

#include "documents/core/invoice_document_input.h"
#include "documents/pdf_report_export.h"
#include "models/customer_list_model.h"
#include "sales_report/core/date_range.h"
#include "sales_report/core/list_request.h"
#include "sales_report/core/screen_clock.h"
#include "sales_report/date_range_filter.h"
#include "eway_bill/generate_sms_eway_bill.h"
#include "sales_report/return_dialogs.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"
#include "platform/decimal/number_format.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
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

QDateTime now()
{
    return screenClock().now();
}

QString pick(const char* english, const char* arabic)
{
    return L10n::pick(QString::fromUtf8(english), QString::fromUtf8(arabic));
}

}  // namespace

void InvoiceList::setClock(std::function<QDateTime()> clock)
{
    screenClock().fixed = std::move(clock);
}

InvoiceList::InvoiceList(SalesListModel salesListModel, std::function<void()> refreshCallback, QWidget* parent)
    : Page(parent)
    , m_header(std::move(salesListModel))
    , m_refresh(std::move(refreshCallback))
{
    setObjectName(QStringLiteral("InvoiceList"));
    const AppData& data = appData();
    QVBoxLayout* layout = pageColumn(this);
    QHBoxLayout* barRow = nullptr;
    layout->addWidget(pageAppBar(this, data.globalAppName, &barRow));
    if (data.globalUserReturnSalesInvoices || data.globalUserDeleteSalesInvoice) {
        QMenu* menu = nullptr;
        m_menu = barMenuButton(this, QStringLiteral("detailsMenu"), &menu);
        if (data.globalActiveSmsEwayBill) {
            m_ewayAction = menu->addAction(pick("Generate E-Way Bill", "إنشاء فاتورة الطريق"));
            connect(m_ewayAction, &QAction::triggered, this, [this] { _eWayBillConfirmDialog(); });
        }
        if (data.globalUserReturnSalesInvoices) {
            m_returnAction = menu->addAction(pick("Return items", "إرجاع العناصر"));
            connect(m_returnAction, &QAction::triggered, this, &InvoiceList::toggleReturnMode);
        }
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
    auto* title = new QLabel(pick("Invoice Details", "تفاصيل الفاتورة"), this);
    QFont heading = title->font();
    heading.setPixelSize(18);
    heading.setBold(true);
    title->setFont(heading);
    m_invoiceLine = new QLabel(this);
    m_invoiceLine->setObjectName(QStringLiteral("invoiceLine"));
    // Left to right in Arabic too.
    auto* dateLine = new QLabel(pick("Date", "تاريخ") + QStringLiteral(": ") + leftToRight(m_header.salesDate), this);
    for (QLabel* l : {title, m_invoiceLine, dateLine}) {
        l->setAlignment(Qt::AlignCenter);
        titleBox->addWidget(l);
    }
    layout->addLayout(titleBox);

    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_model = new InvoiceLinesModel(m_entry, &AppData::globalSalesInvoice, this);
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
        if (column >= 0 && column < m_model->columns().size() && m_model->columns().at(column) == LineColumn::Item) {
            m_model->showFullItemNames = true;
            m_table->setColumnWidths({260});
            m_model->reload();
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
    m_returnText = new QLabel(m_returnBlock);
    m_returnText->setObjectName(QStringLiteral("returnText"));
    m_returnText->setTextFormat(Qt::RichText);
    returnRow->addWidget(m_returnText, 1);
    m_clear = new QPushButton(QIcon(homeIcon(QStringLiteral("clear"), 18, home_colors::primary)),
                              pick("Clear", "صافي") + QStringLiteral("   "), m_returnBlock);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    connect(m_clear, &QPushButton::clicked, this, &InvoiceList::clearReturn);
    returnRow->addWidget(m_clear);
    layout->addWidget(m_returnBlock);

    auto* foot = new QFrame(this);
    foot->setObjectName(QStringLiteral("totalsRow"));
    foot->setStyleSheet(QStringLiteral("#totalsRow { background: white; border-top: 1px solid #D5DBDF; }"));
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 8, 16, 8);
    m_totalsText = new QLabel(foot);
    m_totalsText->setObjectName(QStringLiteral("totalsText"));
    m_totalsText->setTextFormat(Qt::RichText);
    footRow->addWidget(m_totalsText, 1);
    m_export = new QPushButton(QIcon(homeIcon(QStringLiteral("receipt"), 18, Qt::white)), pick("Export", "التصدير"), foot);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setStyleSheet(QStringLiteral("QPushButton { background: #465866; color: white; padding: 6px 14px;"
                                           " border-radius: 4px; } QPushButton:disabled { background: #B0BEC5; }"));
    connect(m_export, &QPushButton::clicked, this, &InvoiceList::exportInvoice);
    footRow->addWidget(m_export);
    m_return = new QPushButton(QIcon(homeIcon(QStringLiteral("replay"), 18, Qt::white)), pick("RETURN", "العائد"), foot);
    m_return->setObjectName(QStringLiteral("returnButton"));
    m_return->setStyleSheet(QStringLiteral("QPushButton { background: #FB8C00; color: white; padding: 6px 14px;"
                                           " border-radius: 4px; }"));
    connect(m_return, &QPushButton::clicked, this, [this] { returnPressed(); });
    footRow->addWidget(m_return);
    layout->addWidget(foot);

    // The document may never show another sale's customer.
    AppData& shared = appData();
    shared.globalCustomerById.clear();
    shared.globalSalesReturnList.clear();
    _invoiceListById(m_header.salesId);
    _getCustomerById();
    _loadReturned();
    rebuild();
}

InvoiceList::~InvoiceList()
{
    appData().globalSalesInvoice.clear();
}

bool InvoiceList::onBackPressed()
{
    return !appData().globalIsLoading && !m_isLoading && !m_posting && m_lineLoads == 0;
}

void InvoiceList::rebuild()
{
    const QList<SalesInvoiceListModel>& lines = appData().globalSalesInvoice;
    const bool busy = m_isTableLoading || m_isLoading;
    m_progress->setVisible(busy);
    m_spinner->setVisible(m_isTableLoading);
    m_table->setVisible(!m_isTableLoading);
    QString invoice = pick("Invoice#", "رقم الفاتورة#") + QLatin1Char(' ') + leftToRight(m_header.invoiceNo);
    const bool inclusive = !lines.isEmpty() && lines.first().taxInclusive == QLatin1String("true");
    if (inclusive)
        invoice += L10n::pick(QStringLiteral("  (Tax inclusive)"), QStringLiteral(" (شامل الضريبة)"));
    m_invoiceLine->setText(invoice);
    m_invoiceLine->setStyleSheet(inclusive ? QStringLiteral("color: #FB8C00;") : QString());
    m_table->setCornerText(m_entry.returnMode ? pick("ALL", "الكل") : pick("SL#", "رقم متسلسل"));

    const bool picked = m_entry.anyPicked();
    m_returnBlock->setVisible(picked);
    m_returnText->setText(summaryHtml({{pick("RTN-ITEMS", "العناصر المرتجعة"), NumberFormat::quantity(m_entry.returnLineCount())},
                                     {pick("QTY", "كمية"), NumberFormat::quantity(m_entry.returnQty())},
                                     {pick("REFUND", "استرداد"), NumberFormat::money(m_entry.refundTotal())}}));
    m_totalsText->setText(summaryHtml(totalsCells()));
    m_export->setVisible(!picked);
    m_export->setEnabled(!m_isLoading && !lines.isEmpty() && m_customerLoaded);
    m_return->setVisible(picked);
    m_return->setEnabled(!m_posting);
    if (m_returnAction)
        m_returnAction->setEnabled(m_returnedLoaded && !lines.isEmpty());
    m_model->headerDataChanged(Qt::Vertical, 0, std::max(0, int(lines.size()) - 1));
    if (m_table->viewport())
        m_table->viewport()->update();
}

QList<SummaryCell> InvoiceList::totalsCells() const
{
    return InvoiceDetailsRules::totalsRow(appData().globalSalesInvoice, m_totals, appData().globalUserRole,
                                          appData().globalTaxSystem);
}

void InvoiceList::_setLoadingFalse()
{
    m_loading.setLoadingFalse({&m_isTableLoading, &m_isLoading});
}

QCoro::Task<> InvoiceList::_invoiceListById(QString salesId)
{
    const Mounted mounted(this);
    AppData& data = appData();
    data.globalSalesInvoice.clear();
    ++m_lineLoads;
    m_loading.setLoading({&m_isLoading});
    std::optional<QList<SalesInvoiceListModel>> lines = co_await fetchRecords<SalesInvoiceListModel>(
        SalesListRules::salesByIdBody(salesId), QStringLiteral("nv-get-sales-id"), ListWait::Report);
    if (!mounted)
        co_return;
    --m_lineLoads;
    _setLoadingFalse();
    if (!lines) {
        m_model->reload();
        rebuild();
        QPointer<InvoiceList> self = this;
        NetworkDialogOptions options;
        options.retryEnabled = !m_isLoading;
        noConnectivity(this, [self, salesId] {
            if (self)
                self->_invoiceListById(salesId);
        }, options);
        co_return;
    }
    data.globalSalesInvoice = std::move(*lines);
    m_totals = InvoiceTotals::of(data.globalSalesInvoice, data.globalTaxSystem);
    m_entry.setLines(InvoiceDetailsRules::returnable(data.globalSalesInvoice));
    if (m_returnedLoaded)
        m_entry.setReturned(InvoiceDetailsRules::returnedByProduct(data.globalReturnSalesInvoice));
    syncReturnList();
    m_model->reload();
    rebuild();
}

QCoro::Task<> InvoiceList::_getCustomerById()
{
    const Mounted mounted(this);
    m_customerLoaded = false;
    std::optional<QList<CustomerListModel>> customers = co_await fetchRecords<CustomerListModel>(
        InvoiceDetailsRules::customerBody(m_header.customerId), QStringLiteral("nv-get-customer-id"));
    if (!mounted)
        co_return;
    if (!customers) {
        if (m_lineLoads == 0 && !m_posting)
            _setLoadingFalse();
        QPointer<InvoiceList> self = this;
        globalConnectivityIssue(this, pick("CUSTOMER DATA", "بيانات العميل"),
                                pick("Unable to fetch customer data due to a network issue. Please retry.",
                                     "غير قادر على جلب بيانات العميل بسبب مشكلة في الشبكة، يرجى إعادة المحاولة"),
                                [self] {
                                    if (self)
                                        self->_getCustomerById();
                                });
        co_return;
    }
    appData().globalCustomerById = std::move(*customers);
    m_customerLoaded = true;
    rebuild();
}

QCoro::Task<> InvoiceList::_loadReturned()
{
    const Mounted mounted(this);
    m_returnedLoaded = false;
    std::optional<QList<ReturnSalesInvoiceModel>> returned = co_await fetchRecords<ReturnSalesInvoiceModel>(
        InvoiceDetailsRules::returnedLinesBody(m_header.salesId, m_header.salesDate, DateRangeFilter::today()),
        QStringLiteral("nv-get-return-sales-id"));
    if (!mounted)
        co_return;
    if (!returned) {
        rebuild();
        QPointer<InvoiceList> self = this;
        noConnectivity(this, [self] {
            if (self)
                self->_loadReturned();
        });
        co_return;
    }
    appData().globalReturnSalesInvoice = std::move(*returned);
    m_returnedLoaded = true;
    m_entry.setReturned(InvoiceDetailsRules::returnedByProduct(appData().globalReturnSalesInvoice));
    rebuild();
}

void InvoiceList::syncReturnList()
{
    appData().globalSalesReturnList = InvoiceDetailsRules::returnLines(
        appData().globalSalesInvoice, m_entry.picks(), m_refundOnAccount, appData().globalAuth, appData().globalTaxSystem);
}

void InvoiceList::toggleReturnMode()
{
    if (!m_returnedLoaded || appData().globalSalesInvoice.isEmpty())
        return;
    m_entry.toggleReturnMode();
    m_model->reload();
    rebuild();
}

QCoro::Task<> InvoiceList::tapRow(int row)
{
    if (m_posting)
        co_return;
    const ItemReturnEntry::Tap tap = m_entry.tapRow(row, now());
    if (tap == ItemReturnEntry::Tap::AskQuantity) {
        const Mounted mounted(this);
        const std::optional<double> qty = co_await returnQuantityDialog(this, m_entry, row);
        if (!mounted || !qty)
            co_return;
        m_entry.updateRtnQty(row, *qty, now());
    } else if (tap == ItemReturnEntry::Tap::Nothing) {
        if (m_entry.returnMode && row >= 0 && row < m_entry.lines().size() && !m_entry.isPicked(row)
            && m_entry.remaining(row) <= 0)
            ShowToast::warning(this, pick("This item has been returned in full", "تم إرجاع هذا العنصر بالكامل"));
        co_return;
    }
    syncReturnList();
    m_model->reload();
    rebuild();
}

void InvoiceList::tapSelectAll()
{
    if (!m_entry.returnMode || m_posting)
        return;
    m_entry.toggleSelectAll(now());
    syncReturnList();
    m_model->reload();
    rebuild();
}

void InvoiceList::clearReturn()
{
    m_entry.clear();
    syncReturnList();
    m_model->reload();
    rebuild();
}

QCoro::Task<> InvoiceList::returnPressed()
{
    const QList<SalesReturnListModel>& lines = appData().globalSalesReturnList;
    if (lines.isEmpty() || m_posting)
        co_return;
    if (lines.first().customerId == QLatin1String("1001"))
        co_await _returnDialog();
    else
        co_await _refundDialog();
}

QCoro::Task<> InvoiceList::_returnDialog()
{
    const Mounted mounted(this);
    const QStringList buttons{pick("CANCEL", "إلغاء"), pick("NO", "لا"), pick("YES", "نعم")};
    const std::optional<int> answer = co_await choiceDialog(
        this, pick("RETURN ITEM", "إرجاع العنصر"),
        pick("Are you sure you want to return the item(s)?", "هل أنت متأكد أنك تريد إرجاع العنصر(العناصر)؟"), buttons, QStringLiteral("ReturnDialog"));
    if (!mounted || !answer)
        co_return;
    if (*answer == 0) {
        m_entry.clear();
        m_entry.returnMode = false;
        syncReturnList();
        m_model->reload();
        rebuild();
    } else if (*answer == 2 && !appData().globalSalesReturnList.isEmpty()) {
        co_await _postItemReturn();
    }
}

QCoro::Task<> InvoiceList::_refundDialog()
{
    const Mounted mounted(this);
    const QString amount = NumberFormat::money(m_entry.refundTotal());
    const QStringList buttons{pick("CANCEL", "إلغاء"), pick("NO", "لا"), pick("YES", "نعم")};
    const std::optional<int> answer = co_await choiceDialog(
        this, pick("REFUND ON CUSTOMER A/C?", "استرداد على حساب العميل؟"),
        L10n::pick(QStringLiteral("Do you want to refund %1 on the customer's account?"),
                   QStringLiteral("هل تريد استرداد %1 على حساب العميل؟"))
            .arg(amount), buttons, QStringLiteral("RefundDialog"));
    if (!mounted || !answer || *answer == 0 || appData().globalSalesReturnList.isEmpty())
        co_return;
    m_refundOnAccount = *answer == 2 ? QStringLiteral("yes") : QStringLiteral("no");
    syncReturnList();
    co_await _postItemReturn();
}

QCoro::Task<> InvoiceList::_postItemReturn()
{
    // The same lines on every Retry, refund_on_account and return_date included.
    co_await postChange(SalesReturnListModel::encodeToJson(appData().globalSalesReturnList),
                        QStringLiteral("nv-sales-item-return"));
}

QCoro::Task<> InvoiceList::postChange(json::Json body, QString route)
{
    if (m_posting)
        co_return;
    const Mounted mounted(this);
    m_posting = true;
    m_loading.setLoading({&m_isTableLoading});
    const ActionResult result = co_await postAction(body, route);
    if (!mounted)
        co_return;
    m_posting = false;
    _setLoadingFalse();
    if (result.succeeded()) {
        finishChange();
        co_return;
    }
    // A refusal is shown as a lost connection; Retry posts the same body.
    QPointer<InvoiceList> self = this;
    globalNoConnectivity(this, [self, body, route] {
        if (self)
            self->postChange(body, route);
    });
}

QCoro::Task<> InvoiceList::_deleteDialog()
{
    if (m_posting)
        co_return;
    const Mounted mounted(this);
    const QStringList buttons{pick("NO", "لا"), pick("YES", "نعم")};
    const std::optional<int> answer = co_await choiceDialog(
        this, pick("DELETE INVOICE", "حذف الفاتورة"),
        pick("Are you sure you want to delete the invoice?", "هل أنت متأكد أنك تريد حذف الفاتورة؟"), buttons, QStringLiteral("DeleteDialog"));
    if (!mounted || answer != 1 || appData().globalSalesInvoice.isEmpty() || m_isLoading)
        co_return;
    for (SalesInvoiceListModel& line : appData().globalSalesInvoice)
        line.auth = appData().globalAuth;
    co_await _postInvoiceDelete();
}

QCoro::Task<> InvoiceList::_postInvoiceDelete()
{
    co_await postChange(SalesInvoiceListModel::encodeToJson(appData().globalSalesInvoice),
                        QStringLiteral("nv-sales-invoice-delete"));
}

void InvoiceList::finishChange()
{
    if (m_refresh)
        m_refresh();
    if (Navigator* nav = Navigator::of(this); nav && Navigator::isMounted(this))
        nav->pop();
}

QCoro::Task<> InvoiceList::_eWayBillConfirmDialog()
{
    const Mounted mounted(this);
    const QStringList buttons{QStringLiteral("  ") + pick("NO", "لا") + QStringLiteral("  "),
                              QStringLiteral("  ") + pick("YES", "نعم") + QStringLiteral("  ")};
    const std::optional<int> answer = co_await choiceDialog(
        this, pick("Generate E-Way Bill", "إنشاء فاتورة الطريق"),
        pick("Would you like to generate an E-Way Bill for this invoice?", "هل ترغب في إصدار إيصال إلكتروني لهذه الفاتورة؟"),
        buttons, QStringLiteral("EwayBillDialog"));
    const QList<SalesInvoiceListModel>& lines = appData().globalSalesInvoice;
    if (!mounted || answer != 1 || lines.isEmpty())
        co_return;
    const SalesInvoiceListModel& first = lines.first();
    EwayBillEntries entries{{QStringLiteral("customer_id"), first.customerId},
                            {QStringLiteral("invoice_no"), first.invoiceNo},
                            {QStringLiteral("date"), first.salesDate},
                            {QStringLiteral("bill_amt"), first.billAmt},
                            {QStringLiteral("hsn_code"), first.hsnCode}};
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new GenerateSmsEwayBill(entries)));
}

void shareInvoiceDocument(QWidget* page, std::function<void(bool)> busy, InvoiceDocumentInput input)
{
    PdfReportExport::runDocument(ReportHost{page, std::move(busy)}, [input = std::move(input)] {
        MadeDocument made;
        made.fileName = PdfInvoiceDocument::fileName(input.kind);
        made.document = PdfInvoiceDocument::document(input, &made.failure);
        return made;
    });
}

void InvoiceList::exportInvoice()
{
    if (m_isLoading || appData().globalSalesInvoice.isEmpty() || !m_customerLoaded)
        return;
    // Taken now: the screen may close before the document is made.
    InvoiceDocumentInput input = InvoiceDocumentSource::saleInvoice(
        m_header, appData().globalSalesInvoice);
    QPointer<InvoiceList> self = this;
    shareInvoiceDocument(this, [self](bool busy) {
        if (!self)
            return;
        if (busy)
            self->m_loading.setLoading({&self->m_isLoading});
        else
            self->_setLoadingFalse();
    }, std::move(input));
}

}  // namespace nv
