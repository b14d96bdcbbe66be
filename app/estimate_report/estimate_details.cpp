/*
 * Shows one stored estimate and lets the user strike lines from it, export it or load it into the
 * basket. The constructor builds the widgets and asks for the customer, whose arrival starts the
 * request for the lines. These land in AppData.globalEstimateDetails, which the table, the totals,
 * the export and the conversion read. Picks live in m_entry and are mirrored to
 * AppData.globalEstimateReturns, the list that is posted when the deletion is confirmed. Questions
 * to the user are coroutine waits, after which the screen may be gone and is tested before use.
 */
#include "estimate_report/estimate_details.h"

#include "documents/core/invoice_document_input.h"
#include "estimate_report/core/estimate_to_sale.h"
#include "pos/core/basket.h"
#include "sales_report/core/screen_clock.h"
#include "sales_report/return_dialogs.h"
#include "sales_report/sales_invoice_details.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/home_icons.h"
#include "platform/decimal/number_format.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

// Builds the widgets first and calls rebuild last, since showParts uses the labels and buttons
// without testing them for null.
EstimateDetails::EstimateDetails(EstimateListModel estimateListModel, std::function<void()> refreshCallback,
                                 std::function<void()> backCallback, QWidget* parent)
    : DetailsScreen(QStringLiteral("EstimateDetails"), std::move(refreshCallback), parent)
    , m_header(std::move(estimateListModel))
    , m_back(std::move(backCallback))
{
    // Every line can be struck from the start; no right is needed.
    m_entry.returnMode = true;
    m_pickCorner = L10n::pick("DEL", "حذف");

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 8, 16, 8);
    auto* titleBox = new QVBoxLayout;
    QLabel* title = titleLabel(L10n::pick("Estimate Details", "تفاصيل التقدير"));
    m_numberLine = new QLabel(this);
    m_numberLine->setObjectName(QStringLiteral("numberLine"));
    auto* dateLine =
        new QLabel(L10n::pick("Date: ", "التاريخ: ") + QLatin1Char(' ') + leftToRight(m_header.estimateDate), this);
    for (QLabel* l : {title, m_numberLine, dateLine})
        titleBox->addWidget(l);
    titleRow->addLayout(titleBox, 1);
    m_basket = new QToolButton(this);
    m_basket->setObjectName(QStringLiteral("addToBasketButton"));
    m_basket->setIcon(QIcon(homeIcon(QStringLiteral("basket"), 26, Qt::white)));
    m_basket->setIconSize(QSize(26, 26));
    m_basket->setToolTip(L10n::pick("Add all items to the basket", "إضافة جميع العناصر إلى السلة"));
    m_basket->setStyleSheet(QStringLiteral("QToolButton { background: #FB8C00; border-radius: 24px; min-width: 48px;"
                                           " min-height: 48px; } QToolButton:disabled { background: #B0BEC5; }"));
    connect(m_basket, &QToolButton::clicked, this, [this] { addToBasket(); });
    titleRow->addWidget(m_basket);
    column()->addLayout(titleRow);

    // The model is given a pointer to the AppData member and not the lines themselves, so reload()
    // has to follow whenever that list is replaced or cleared.
    m_lines = new EstimateLinesModel(m_entry, &AppData::globalEstimateDetails, this);
    addLinesTable(m_lines, QStringLiteral("linesTable"), true);
    addPickBlock(QStringLiteral("deleteBlock"), QStringLiteral("deleteText"), L10n::pick("Clear", "مسح"), false);

    QHBoxLayout* foot = addFoot();
    foot->addWidget(totalsText(), 1);
    m_export = footButton(QStringLiteral("receipt"), L10n::pick("Export", "التصدير"), QStringLiteral("exportButton"),
                          QStringLiteral("#465866"), QStringLiteral(" QPushButton:disabled { background: #B0BEC5; }"));
    connect(m_export, &QPushButton::clicked, this, &EstimateDetails::exportEstimate);
    foot->addWidget(m_export);
    m_delete = footButton(QStringLiteral("delete"), L10n::pick("DELETE", "حذف"), QStringLiteral("deleteButton"),
                          QStringLiteral("#E53935"));
    connect(m_delete, &QPushButton::clicked, this, [this] { _returnDialog(); });
    foot->addWidget(m_delete);

    // Lines and returns left in AppData by an earlier estimate are dropped before loading, or they
    // would show under this header.
    AppData& data = appData();
    data.globalEstimateDetails.clear();
    data.globalEstimateReturns.clear();
    _getCustomerById();
    // showParts keeps the basket button off while this flag is set, so opening the page clears it.
    data.globalEstimateInBasket = false;
    rebuild();
}

EstimateDetails::~EstimateDetails()
{
    // Picks do not outlive the screen.
    if (m_entry.anyPicked())
        appData().globalEstimateReturns.clear();
}

// Derives the look of the page from the current state, so it can run at any time, also before the
// lines have come; that is why the list is tested before first().
void EstimateDetails::showParts()
{
    const QList<EstimateDetailsListModel>& lines = appData().globalEstimateDetails;
    m_numberLine->setText(EstimateDetailsRules::numberLine(m_header.estimateID, lines));
    // The same test as in numberLine, so the orange colour and the tax-inclusive mark appear
    // together.
    const bool inclusive = !lines.isEmpty() && lines.first().taxInclusive == QLatin1String("true");
    m_numberLine->setStyleSheet(inclusive ? QStringLiteral("color: #FB8C00;") : QString());
    // Off while the table loads, as the conversion needs the complete lines, and off once an
    // estimate is in the basket.
    m_basket->setEnabled(!appData().globalEstimateInBasket && !lines.isEmpty() && !m_isTableLoading);
    const bool picked = m_entry.anyPicked();
    clearButton()->setEnabled(picked);
    // Export gives way as soon as something is marked for deletion, while the delete button
    // appears with the first pick.
    m_export->setVisible(appData().globalEstimateReturns.isEmpty() && !m_entry.selectAll());
    m_export->setEnabled(!m_isLoading && !lines.isEmpty());
    m_delete->setVisible(picked);
}

// m_totals is computed when the lines arrive; until then the row is made from its initial value
// and an empty list.
QList<SummaryCell> EstimateDetails::totalsCells() const
{
    return InvoiceDetailsRules::totalsRow(appData().globalEstimateDetails, m_totals, appData().globalUserRole,
                                          appData().globalTaxSystem);
}

// Worked out afresh from m_entry, so the figures follow the picks without a stored copy.
QList<SummaryCell> EstimateDetails::pickCells() const
{
    return {{L10n::pick("DEL-ITEMS", "حذف العناصر"), NumberFormat::quantity(m_entry.returnLineCount())},
            {L10n::pick("QTY", "كمية"), NumberFormat::quantity(m_entry.returnQty())},
            {L10n::pick("LESS", "أقل"), NumberFormat::money(m_entry.refundTotal())}};
}

QCoro::Task<> EstimateDetails::_getCustomerById()
{
    // The lines are asked for once the customer has come.
    return loadCustomer(m_header.customerId, Busy::Table, QStringLiteral("CUSTOMER DATA"),
                       [this] { _estimateListById(m_header.estimateID); });
}

// Clears and reloads first, so old lines are not on view during the request. The id is taken by
// value because the last callback keeps it to start the same request again.
QCoro::Task<> EstimateDetails::_estimateListById(QString estimateId)
{
    appData().globalEstimateDetails.clear();
    m_lines->reload();
    Load load{EstimateListRules::linesBody(estimateId), QStringLiteral("nv-get-estimate-id"),
              L10n::pick("estimate lines", "بنود التقدير"), ListWait::Post, Busy::Table};
    return loadRecords<EstimateDetailsListModel>(
        std::move(load),
        [this](QList<EstimateDetailsListModel>&& lines) {
            // The order matters: the lines move into AppData first, because the totals, the
            // returnable amounts and the return list are all computed from there. The table is
            // reloaded last.
            AppData& data = appData();
            data.globalEstimateDetails = std::move(lines);
            m_totals = InvoiceTotals::of(data.globalEstimateDetails, data.globalTaxSystem);
            setReturnable(InvoiceDetailsRules::returnable(data.globalEstimateDetails, data.globalTaxSystem));
            syncReturnList();
            m_lines->reload();
        },
        [this, estimateId] { _estimateListById(estimateId); });
}

// Builds the whole list anew from the picks, so a line no longer picked drops out. _postItemReturn
// sends this list and not m_entry, so it must be in step before posting.
void EstimateDetails::syncReturnList()
{
    appData().globalEstimateReturns =
        EstimateDetailsRules::returnLines(appData().globalEstimateDetails, m_entry.picks(), appData().globalAuth);
}

// The %1 in the question is left unfilled here; the dialog receives it as a pattern.
QCoro::Task<std::optional<double>> EstimateDetails::askQuantity(int row)
{
    return returnQuantityDialog(
        this, m_entry, row,
        QuantityDialogTexts{L10n::pick("DELETE QTY", "حذف الكمية"),
         L10n::pick(QStringLiteral("How many quantities out of %1 need to be deleted?"),
                    QStringLiteral("كم من الكميات من بين %1 تحتاج إلى حذفها؟")),
         L10n::pick("All quantities", "كل الكميات"), QStringLiteral("Enter qty to retun")});
}

// Does nothing while a post is running or with no picks. The answer is the button's position: 0
// CANCEL drops the picks, 1 NO keeps them for further editing, 2 YES posts them. Reordering the
// buttons means changing the tests below.
QCoro::Task<> EstimateDetails::_returnDialog()
{
    if (m_posting || !m_entry.anyPicked())
        co_return;
    const Mounted mounted(this);
    const QStringList buttons{L10n::pick("CANCEL", "إلغاء"), L10n::pick("NO", "لا"), L10n::pick("YES", "نعم")};
    const std::optional<int> answer = co_await choiceDialog(
        this, L10n::pick("DELETE ITEM(S)", "حذف العناصر"),
        L10n::pick("Are you sure you want to delete the item(s)?", "هل أنت متأكد أنك تريد حذف العناصر؟"), buttons,
        QStringLiteral("DeleteItemsDialog"));
    // mounted comes first: if the screen was closed during the question, no member may be touched
    // any more.
    if (!mounted || !answer)
        co_return;
    if (*answer == 0)
        clearPicks();
    else if (*answer == 2 && hasReturnLines())
        _postItemReturn();
}

QCoro::Task<> EstimateDetails::_postItemReturn()
{
    // Only the table waits: the back key stays free. A refusal shows the service's words.
    const QString saved =
        L10n::pick(QStringLiteral("Items deleted from estimate %1."), QStringLiteral("تم حذف العناصر من التقدير %1."))
            .arg(leftToRight(EstimateListRules::shortId(m_header.estimateID)));
    // The list is encoded before the wait begins, so later changes to the picks do not alter what
    // is sent.
    co_await postChange(
        EstimateReturnListModel::encodeToJson(appData().globalEstimateReturns),
        QStringLiteral("nv-estimate-item-return"),
        {true, false},
        saved);
}

// Checks, asks about a filled basket, checks again, clears and converts. The first check comes
// before the question, so the user is not asked to give up a basket for an estimate that cannot be
// loaded.
QCoro::Task<> EstimateDetails::addToBasket()
{
    AppData& data = appData();
    if (data.globalEstimateInBasket || m_converting || data.globalEstimateDetails.isEmpty())
        co_return;
    // Blocks a second click while the question is open. Each early return below has to reset it,
    // except the one where the screen itself is gone.
    m_converting = true;
    const Mounted mounted(this);
    EstimateToSale conversion(data, m_header.customerId, m_header.customerName);
    EstimateToSale::Result checked = conversion.check(data.globalEstimateDetails);
    if (!checked.converted()) {
        m_converting = false;
        // An estimate without lines is refused with an empty notice, which would make a blank
        // toast.
        if (!checked.notice().isEmpty())
            ShowToast::warning(this, checked.notice());
        co_return;
    }
    if (!data.globalBasket.isEmpty()) {
        ConfirmDialogOptions options;
        options.title = L10n::pick("Estimate", "عرض السعر");
        options.message = EstimateToSale::basketHasItemsText();
        const std::optional<ConfirmAction> answer = co_await confirmDialog(this, options);
        if (!mounted)
            co_return;
        // A dialog closed without an answer gives no value, which also differs from YES and so
        // counts as a refusal.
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
        // Must come before convert, which overwrites the basket: clearing gives the stock back.
        // With 10 in stock and 4 in the basket the cache says 6; it returns to 10, and an estimate
        // for 3 leaves 7.
        Basket(appData()).clear();
    }
    conversion.convert(appData().globalEstimateDetails, now());
    m_converting = false;
    // The list closes this page and shows the Basket tab; then the list itself closes.
    QPointer<Navigator> nav = Navigator::of(this);
    // The callback closes this page, so nav was fetched beforehand and no member is used
    // afterwards.
    if (m_back)
        m_back();
    // The QPointer turns null if the navigator was destroyed along the way.
    if (nav)
        nav->pop();
}

// Repeats the condition that enables the button, so a call from elsewhere cannot export an empty
// or loading estimate.
void EstimateDetails::exportEstimate()
{
    if (m_isLoading || appData().globalEstimateDetails.isEmpty())
        return;
    // Taken now: the screen may close before the document is made.
    shareInvoiceDocument(this, documentBusy(), InvoiceDocumentSource::estimate(m_header, appData().globalEstimateDetails));
}

}  // namespace nv

#include "moc_estimate_details.cpp"
