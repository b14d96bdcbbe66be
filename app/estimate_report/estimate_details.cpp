#include "estimate_report/estimate_details.h"

#include "documents/core/invoice_document_input.h"
#include "estimate_report/core/estimate_to_sale.h"
#include "models/customer_list_model.h"
#include "pos/core/basket.h"
#include "sales_report/core/list_request.h"
#include "sales_report/core/screen_clock.h"
#include "sales_report/return_dialogs.h"
#include "sales_report/sales_invoice_details.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"
#include "platform/decimal/number_format.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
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

void EstimateDetails::setClock(std::function<QDateTime()> clock)
{
    screenClock().fixed = std::move(clock);
}

EstimateDetails::EstimateDetails(EstimateListModel estimateListModel, std::function<void()> refreshCallback,
                                 std::function<void()> backCallback, QWidget* parent)
    : Page(parent)
    , m_header(std::move(estimateListModel))
    , m_refresh(std::move(refreshCallback))
    , m_back(std::move(backCallback))
{
    setObjectName(QStringLiteral("EstimateDetails"));
    // Every line can be struck from the start; no right is needed.
    m_entry.returnMode = true;
    QVBoxLayout* layout = pageColumn(this);
    layout->addWidget(pageAppBar(this, appData().globalAppName));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 8, 16, 8);
    auto* titleBox = new QVBoxLayout;
    auto* title = new QLabel(pick("Estimate Details", "تفاصيل التقدير"), this);
    QFont heading = title->font();
    heading.setPixelSize(18);
    heading.setBold(true);
    title->setFont(heading);
    m_numberLine = new QLabel(this);
    m_numberLine->setObjectName(QStringLiteral("numberLine"));
    auto* dateLine =
        new QLabel(pick("Date: ", "التاريخ: ") + QLatin1Char(' ') + leftToRight(m_header.estimateDate), this);
    for (QLabel* l : {title, m_numberLine, dateLine})
        titleBox->addWidget(l);
    titleRow->addLayout(titleBox, 1);
    m_basket = new QToolButton(this);
    m_basket->setObjectName(QStringLiteral("addToBasketButton"));
    m_basket->setIcon(QIcon(homeIcon(QStringLiteral("basket"), 26, Qt::white)));
    m_basket->setIconSize(QSize(26, 26));
    m_basket->setToolTip(pick("Add all items to the basket", "إضافة جميع العناصر إلى السلة"));
    m_basket->setStyleSheet(QStringLiteral("QToolButton { background: #FB8C00; border-radius: 24px; min-width: 48px;"
                                           " min-height: 48px; } QToolButton:disabled { background: #B0BEC5; }"));
    connect(m_basket, &QToolButton::clicked, this, [this] { addToBasket(); });
    titleRow->addWidget(m_basket);
    layout->addLayout(titleRow);

    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_model = new EstimateLinesModel(m_entry, &AppData::globalEstimateDetails, this);
    m_table = new DataTable(this);
    m_table->setObjectName(QStringLiteral("linesTable"));
    m_table->setCornerText(pick("DEL", "حذف"));
    m_table->setDefaultColumnWidth(100);
    m_table->setRowHeaderWidth(64);
    m_table->setModel(m_model);
    m_table->setKeyboardTaps(true);
    m_table->setColumnWidths({135});
    layout->addWidget(m_table, 1);
    connect(m_table, &DataTable::rowHeaderTapped, this, [this](int row) { tapRow(row); });
    connect(m_table, &DataTable::cellTapped, this, [this](int row, int column) {
        if (column >= 0 && column < m_model->columns().size()
            && m_model->columns().at(column) == LineColumn::Item) {
            m_model->showFullItemNames = true;
            m_table->setColumnWidths({260});
            m_model->reload();
            return;
        }
        tapRow(row);
    });
    onTap(m_table->corner(), [this] { tapSelectAll(); });
    connect(m_table, &DataTable::cornerKeyed, this, [this] { tapSelectAll(); });

    m_deleteBlock = new QFrame(this);
    m_deleteBlock->setObjectName(QStringLiteral("deleteBlock"));
    auto* deleteRow = new QHBoxLayout(m_deleteBlock);
    deleteRow->setContentsMargins(16, 4, 16, 4);
    m_deleteText = new QLabel(m_deleteBlock);
    m_deleteText->setObjectName(QStringLiteral("deleteText"));
    m_deleteText->setTextFormat(Qt::RichText);
    deleteRow->addWidget(m_deleteText, 1);
    m_clear = new QPushButton(QIcon(homeIcon(QStringLiteral("clear"), 18, home_colors::primary)), pick("Clear", "صافي"),
                              m_deleteBlock);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    connect(m_clear, &QPushButton::clicked, this, &EstimateDetails::clearPicks);
    deleteRow->addWidget(m_clear);
    layout->addWidget(m_deleteBlock);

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
    connect(m_export, &QPushButton::clicked, this, &EstimateDetails::exportEstimate);
    footRow->addWidget(m_export);
    m_delete = new QPushButton(QIcon(homeIcon(QStringLiteral("delete"), 18, Qt::white)), pick("DELETE", "حذف"), foot);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setStyleSheet(QStringLiteral("QPushButton { background: #E53935; color: white; padding: 6px 14px;"
                                           " border-radius: 4px; }"));
    connect(m_delete, &QPushButton::clicked, this, [this] { _returnDialog(); });
    footRow->addWidget(m_delete);
    layout->addWidget(foot);

    AppData& data = appData();
    data.globalEstimateDetails.clear();
    data.globalEstimateReturns.clear();
    _getCustomerById();
    data.globalEstimateInBasket = false;
    rebuild();
}

EstimateDetails::~EstimateDetails()
{
    // Picks do not outlive the screen.
    if (m_entry.anyPicked())
        appData().globalEstimateReturns.clear();
}

void EstimateDetails::rebuild()
{
    const QList<EstimateDetailsListModel>& lines = appData().globalEstimateDetails;
    m_progress->setVisible(m_isTableLoading || m_isLoading);
    m_spinner->setVisible(m_isTableLoading);
    m_table->setVisible(!m_isTableLoading);
    m_numberLine->setText(EstimateDetailsRules::numberLine(m_header.estimateID, lines));
    const bool inclusive = !lines.isEmpty() && lines.first().taxInclusive == QLatin1String("true");
    m_numberLine->setStyleSheet(inclusive ? QStringLiteral("color: #FB8C00;") : QString());
    m_basket->setEnabled(!appData().globalEstimateInBasket && !lines.isEmpty() && !m_isTableLoading);

    const bool picked = m_entry.anyPicked();
    m_deleteBlock->setVisible(picked);
    m_deleteText->setText(summaryHtml({{pick("DEL-ITEMS", "حذف العناصر"), NumberFormat::quantity(m_entry.returnLineCount())},
                                     {pick("QTY", "كمية"), NumberFormat::quantity(m_entry.returnQty())},
                                     {pick("LESS", "أقل"), NumberFormat::money(m_entry.refundTotal())}}));
    m_clear->setEnabled(picked);
    m_totalsText->setText(summaryHtml(totalsCells()));
    m_export->setVisible(appData().globalEstimateReturns.isEmpty() && !m_entry.selectAll());
    m_export->setEnabled(!m_isLoading && !lines.isEmpty());
    m_delete->setVisible(picked);
    m_model->headerDataChanged(Qt::Vertical, 0, std::max(0, int(lines.size()) - 1));
    if (m_table->viewport())
        m_table->viewport()->update();
}

QList<SummaryCell> EstimateDetails::totalsCells() const
{
    return InvoiceDetailsRules::totalsRow(appData().globalEstimateDetails, m_totals, appData().globalUserRole,
                                           appData().globalTaxSystem);
}

void EstimateDetails::_setLoadingFalse()
{
    m_loading.setLoadingFalse({&m_isTableLoading, &m_isLoading});
}

QCoro::Task<> EstimateDetails::_getCustomerById()
{
    const Mounted mounted(this);
    m_loading.setLoading({&m_isTableLoading});
    std::optional<QList<CustomerListModel>> customers = co_await fetchRecords<CustomerListModel>(
        EstimateListRules::customerBody(m_header.customerId), QStringLiteral("nv-get-customer-id"));
    if (!mounted)
        co_return;
    if (!customers) {
        _setLoadingFalse();
        QPointer<EstimateDetails> self = this;
        globalConnectivityIssue(this, QStringLiteral("CUSTOMER DATA"),
                                pick("Unable to fetch customer data due to a network issue. Please retry.",
                                     "غير قادر على جلب بيانات العميل بسبب مشكلة في الشبكة، يرجى إعادة المحاولة"),
                                [self] {
                                    if (self)
                                        self->_getCustomerById();
                                });
        co_return;
    }
    appData().globalCustomerById = std::move(*customers);
    _estimateListById(m_header.estimateID);
}

QCoro::Task<> EstimateDetails::_estimateListById(QString estimateId)
{
    const Mounted mounted(this);
    AppData& data = appData();
    data.globalEstimateDetails.clear();
    m_loading.setLoading({&m_isTableLoading});
    std::optional<QList<EstimateDetailsListModel>> lines = co_await fetchRecords<EstimateDetailsListModel>(
        EstimateListRules::linesBody(estimateId), QStringLiteral("nv-get-estimate-id"));
    if (!mounted)
        co_return;
    _setLoadingFalse();
    if (!lines) {
        m_model->reload();
        rebuild();
        QPointer<EstimateDetails> self = this;
        noConnectivity(this, [self, estimateId] {
            if (self)
                self->_estimateListById(estimateId);
        });
        co_return;
    }
    data.globalEstimateDetails = std::move(*lines);
    m_totals = InvoiceTotals::of(data.globalEstimateDetails, data.globalTaxSystem);
    m_entry.setLines(InvoiceDetailsRules::returnable(data.globalEstimateDetails));
    syncReturnList();
    m_model->reload();
    rebuild();
}

void EstimateDetails::syncReturnList()
{
    appData().globalEstimateReturns =
        EstimateDetailsRules::returnLines(appData().globalEstimateDetails, m_entry.picks(), appData().globalAuth);
}

QCoro::Task<> EstimateDetails::tapRow(int row)
{
    if (m_posting || m_isTableLoading)
        co_return;
    const ItemReturnEntry::Tap tap = m_entry.tapRow(row, now());
    if (tap == ItemReturnEntry::Tap::AskQuantity) {
        const Mounted mounted(this);
        const double left = m_entry.remaining(row);
        QuantityDialogTexts texts{
            pick("DELETE QTY", "حذف الكمية"),
            L10n::pick(QStringLiteral("How many quantities out of %1 need to be deleted?"),
                       QStringLiteral("كم من الكميات من بين %1 تحتاج إلى حذفها؟"))
                .arg(NumberFormat::quantity(left)),
            pick("All quantities", "كل الكميات"), QStringLiteral("Enter qty to retun")};
        const ItemReturnEntry* entry = &m_entry;
        const std::optional<double> qty =
            co_await quantityDialog(this, texts, left, [entry, row](double value) -> std::optional<QString> {
                switch (entry->checkQuantity(row, value)) {
                case ItemReturnEntry::QtyCheck::Ok: return std::nullopt;
                case ItemReturnEntry::QtyCheck::Invalid: return QStringLiteral("Please enter a valid qty");
                case ItemReturnEntry::QtyCheck::Excess: return QStringLiteral("Excess qty not allowed!");
                }
                return std::nullopt;
            });
        if (!mounted || !qty)
            co_return;
        m_entry.updateRtnQty(row, *qty, now());
    } else if (tap == ItemReturnEntry::Tap::Nothing) {
        co_return;
    }
    syncReturnList();
    m_model->reload();
    rebuild();
}

void EstimateDetails::tapSelectAll()
{
    if (m_posting || m_isTableLoading)
        return;
    m_entry.toggleSelectAll(now());
    syncReturnList();
    m_model->reload();
    rebuild();
}

void EstimateDetails::clearPicks()
{
    m_entry.clear();
    syncReturnList();
    m_model->reload();
    rebuild();
}

QCoro::Task<> EstimateDetails::_returnDialog()
{
    if (m_posting || !m_entry.anyPicked())
        co_return;
    const Mounted mounted(this);
    const QStringList buttons{pick("CANCEL", "إلغاء"), pick("NO", "لا"), pick("YES", "نعم")};
    const std::optional<int> answer = co_await choiceDialog(
        this, pick("DELETE ITEM(S)", "حذف العناصر"),
        pick("Are you sure you want to delete the item(s)?", "هل أنت متأكد أنك تريد حذف العناصر؟"), buttons,
        QStringLiteral("DeleteItemsDialog"));
    if (!mounted || !answer)
        co_return;
    if (*answer == 0)
        clearPicks();
    else if (*answer == 2 && !appData().globalEstimateReturns.isEmpty())
        _postItemReturn();
}

QCoro::Task<> EstimateDetails::_postItemReturn()
{
    co_await postEntries(EstimateReturnListModel::encodeToJson(appData().globalEstimateReturns));
}

QCoro::Task<> EstimateDetails::postEntries(json::Json body)
{
    if (m_posting)
        co_return;
    const Mounted mounted(this);
    m_posting = true;
    // Only the table waits: the back key stays free.
    m_loading.setLoading({&m_isTableLoading}, false);
    const ActionResult result = co_await postAction(body, QStringLiteral("nv-estimate-item-return"));
    if (!mounted)
        co_return;
    m_posting = false;
    _setLoadingFalse();
    if (result.succeeded()) {
        if (m_refresh)
            m_refresh();
        if (Navigator* nav = Navigator::of(this); nav && Navigator::isMounted(this))
            nav->pop();
        co_return;
    }
    if (result.outcome == ActionResult::Outcome::Refused) {
        globalAlertDialog(this, result.answer.response, result.answer.message);
        co_return;
    }
    QPointer<EstimateDetails> self = this;
    noConnectivity(this, [self, body] {
        if (self)
            self->postEntries(body);
    });
}

QCoro::Task<> EstimateDetails::addToBasket()
{
    AppData& data = appData();
    if (data.globalEstimateInBasket || m_converting || data.globalEstimateDetails.isEmpty())
        co_return;
    m_converting = true;
    const Mounted mounted(this);
    EstimateToSale conversion(data, m_header.customerId, m_header.customerName);
    EstimateToSale::Result checked = conversion.check(data.globalEstimateDetails);
    if (!checked.converted()) {
        m_converting = false;
        if (!checked.notice().isEmpty())
            ShowToast::warning(this, checked.notice());
        co_return;
    }
    if (!data.globalBasket.isEmpty()) {
        ConfirmDialogOptions options;
        options.title = pick("Estimate", "عرض السعر");
        options.message = EstimateToSale::basketHasItemsText();
        const std::optional<ConfirmAction> answer = co_await confirmDialog(this, options);
        if (!mounted)
            co_return;
        if (answer != ConfirmAction::YES || appData().globalEstimateInBasket) {
            m_converting = false;
            co_return;
        }
        // The caches may have changed while the question was open.
        checked = conversion.check(appData().globalEstimateDetails);
        if (!checked.converted()) {
            m_converting = false;
            ShowToast::warning(this, checked.notice());
            co_return;
        }
        Basket(appData()).clear();
    }
    conversion.convert(appData().globalEstimateDetails, now());
    m_converting = false;
    // The list closes this page and shows the Basket tab; then the list itself closes.
    QPointer<Navigator> nav = Navigator::of(this);
    if (m_back)
        m_back();
    if (nav)
        nav->pop();
}

void EstimateDetails::exportEstimate()
{
    if (m_isLoading || appData().globalEstimateDetails.isEmpty())
        return;
    // Taken now: the screen may close before the document is made.
    InvoiceDocumentInput input = InvoiceDocumentSource::estimate(
        m_header, appData().globalEstimateDetails);
    QPointer<EstimateDetails> self = this;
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
