/*
 * Shows one purchase invoice with its totals, sends lines back to the supplier and deletes the
 * invoice. The work runs through shared AppData lists: the load fills globalPurchaseInvoice, and
 * syncReturnList derives globalPurchaseReturnList from those lines, the picks and the refund
 * choice. That derived list is what the refund figure, the checks and the return request read, so
 * it must be rebuilt before any of them is used after a change. The dialogs ask first, check the
 * screen's state again once answered, and then start the posting; DetailsScreen supplies the
 * common loading, picking and posting.
 */
#include "purchases/purchase_invoice_list.h"

#include "models/purchase_invoice_list_model.h"
#include "models/purchase_return_list_model.h"
#include "models/return_purchase_invoice_model.h"
#include "platform/decimal/number_format.h"
#include "purchases/core/purchase_checkout.h"
#include "sales_report/core/list_request.h"
#include "shell/lists/date_range_filter.h"
#include "sales_report/return_dialogs.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/modal_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace nv {

PurchaseInvoiceList::PurchaseInvoiceList(
    QString purchaseId, QString purchaseDate, std::function<void()> refreshCallback, QWidget* parent)
    : DetailsScreen(QStringLiteral("PurchaseInvoiceList"), std::move(refreshCallback), parent),
      m_purchaseId(std::move(purchaseId)),
      m_purchaseDate(std::move(purchaseDate))
{
    const AppData& data = appData();
    // The right to delete sales invoices is the one that deletes purchase invoices too.
    addRightsMenu(data.globalUserReturnPurchaseInvoices, data.globalUserDeleteSalesInvoice);

    // The id and the date keep their own order in Arabic.
    auto* idLine =
        new QLabel(L10n::pick("Purchase#", "رقم الشراء#") + QStringLiteral(" \u2066%1\u2069").arg(m_purchaseId), this);
    idLine->setObjectName(QStringLiteral("purchaseLine"));
    addTitleBlock(
        titleLabel(L10n::pick("Purchase Invoice Details", "تفاصيل فاتورة الشراء"), QFont::DemiBold),
        {idLine,
         new QLabel(L10n::pick("Date", "تاريخ") + QStringLiteral(": \u2066%1\u2069").arg(m_purchaseDate), this)});

    // The columns are worked out by a function that reads the shared lines, m_totals and the tax
    // system when it is called, not fixed here, so a reload after the load can show another set of
    // columns.
    m_lines = new PurchaseLinesModel(
        m_entry,
        &AppData::globalPurchaseInvoice,
        PurchaseLineColumn::Item,
        {true, true, false, true},
        {[this] {
             return PurchaseInvoiceRules::lineColumns(
                 appData().globalPurchaseInvoice, m_totals, appData().globalTaxSystem);
         },
         [](const PurchaseInvoiceListModel& line, int, PurchaseLineColumn column) {
             return PurchaseInvoiceRules::lineCell(line, column);
         },
         [](PurchaseLineColumn column) { return PurchaseInvoiceRules::lineHeader(column); }},
        this);
    addLinesTable(m_lines, QStringLiteral("linesTable"), true);
    addPickBlock(
        QStringLiteral("returnBlock"),
        QStringLiteral("returnText"),
        L10n::pick("Clear", "مسح") + QStringLiteral("   "),
        true);

    QHBoxLayout* foot = addFoot();
    foot->addWidget(addReturnButton(L10n::pick("RETURN", "إرجاع")));
    foot->addWidget(totalsText(), 1);

    AppData& shared = appData();
    // Lines left by an invoice shown earlier must go before this screen draws from the shared
    // lists. The two loads are started but not awaited: the constructor carries on and the lines
    // are filled in when the answer arrives.
    shared.globalPurchaseInvoice.clear();
    _invoiceListById(m_purchaseId);
    shared.globalPurchaseReturnList.clear();
    _loadReturned();
    m_lines->reload();
    rebuild();
}

QList<SummaryCell> PurchaseInvoiceList::totalsCells() const
{
    return PurchaseInvoiceRules::totalsRow(appData().globalPurchaseInvoice, m_totals, appData().globalTaxSystem);
}

// The counts come from the picks, but the refund is summed from the lines that would be posted, so
// the figure shown is the one the request carries.
QList<SummaryCell> PurchaseInvoiceList::pickCells() const
{
    return {
        {L10n::pick("Return items", "إرجاع العناصر"), NumberFormat::quantity(m_entry.returnLineCount())},
        {L10n::pick("QTY", "كمية"), NumberFormat::quantity(m_entry.returnQty())},
        {L10n::pick("REFUND", "استرداد"), NumberFormat::money(bookedRefund())}};
}

bool PurchaseInvoiceList::ticksShown() const
{
    return m_entry.returnMode && appData().globalUserReturnPurchaseInvoices;
}

QCoro::Task<> PurchaseInvoiceList::_invoiceListById(QString purchaseId)
{
    // The table is emptied before asking, so old lines do not stand under a load in progress. The
    // last callback below starts this same load again with its own copy of the id, and so passes
    // through here as well.
    appData().globalPurchaseInvoice.clear();
    m_lines->reload();
    Load load{
        PurchaseInvoiceRules::byIdBody(purchaseId),
        QStringLiteral("nv-get-purchase-id"),
        L10n::pick("purchase lines", "بنود الشراء")};
    return loadRecords<PurchaseInvoiceListModel>(
        std::move(load),
        [this](QList<PurchaseInvoiceListModel>&& lines) {
            AppData& data = appData();
            // The order matters: the totals and the returnable quantities are taken from the
            // stored lines, the return list is rebuilt from them, and the table is reloaded last
            // because its columns depend on m_totals.
            data.globalPurchaseInvoice = std::move(lines);
            m_totals = PurchaseInvoiceTotals::of(data.globalPurchaseInvoice);
            setReturnable(PurchaseInvoiceRules::returnable(data.globalPurchaseInvoice, data.globalTaxSystem));
            syncReturnList();
            m_lines->reload();
        },
        [this, purchaseId] { _invoiceListById(purchaseId); });
}

QCoro::Task<> PurchaseInvoiceList::_loadReturned()
{
    // The request carries the purchase date and today's date beside the id; the answer goes to
    // globalReturnPurchaseInvoice, apart from the lines being returned now.
    return loadReturned<ReturnPurchaseInvoiceModel>(
        PurchaseInvoiceRules::returnedLinesBody(m_purchaseId, m_purchaseDate, DateRangeFilter::today()),
        QStringLiteral("nv-get-return-purchase-id"),
        &AppData::globalReturnPurchaseInvoice);
}

void PurchaseInvoiceList::syncReturnList()
{
    const AppData& d = appData();
    // The list is made anew each time, not patched, so an unticked line cannot linger. Run it
    // after a change to the invoice lines, the picks or m_refundOnAccount; otherwise the old
    // choice would be posted.
    appData().globalPurchaseReturnList = PurchaseInvoiceRules::returnLines(
        d.globalPurchaseInvoice, m_entry.picks(), m_refundOnAccount, d.globalAuth, d.globalTaxSystem);
}

Decimal PurchaseInvoiceList::bookedRefund() const
{
    return ItemReturnEntry::bookedRefund(appData().globalPurchaseReturnList);
}

bool PurchaseInvoiceList::returnsToCashParty() const
{
    // The first line speaks for the whole list, since the lines come from one invoice. The list
    // must not be empty here: first() needs an element, so hasReturnLines() has to hold.
    return purchase_checkout::isCashSupplier(appData().globalPurchaseReturnList.first().vendorId);
}

QCoro::Task<> PurchaseInvoiceList::_returnDialog()
{
    // Taken before the wait, as the screen can be closed while the question is open and its
    // members may then no longer be touched.
    const Mounted mounted(this);
    const QStringList buttons{L10n::pick("CANCEL", "إلغاء"), L10n::pick("YES", "نعم"), L10n::pick("NO", "لا")};
    const std::optional<int> answer = co_await choiceDialog(
        this,
        L10n::pick("RETURN ITEM", "إرجاع العنصر"),
        L10n::pick("Are you sure you want to return the item(s)?", "هل أنت متأكد أنك تريد إرجاع العنصر(العناصر)؟"),
        buttons,
        QStringLiteral("ReturnDialog"),
        1);
    // The mounted test stands first because the later ones read members. The answer is the
    // button's index: YES is 1, so CANCEL (0), NO (2) and a dialog closed without an answer all
    // stop here. Lines and loading are checked now, as they may have changed during the wait.
    if (!mounted || answer != 1 || !hasReturnLines() || m_isLoading)
        co_return;
    // This path books the refund off the supplier's account. The choice is written into the lines
    // by syncReturnList, so it must be set before the sync and the sync must come before the post.
    m_refundOnAccount = QStringLiteral("no");
    syncReturnList();
    co_await _postItemReturn();
}

QCoro::Task<> PurchaseInvoiceList::_refundDialog()
{
    // Only the wording is chosen here; asking and acting on the answer are left to refundQuestion.
    co_await refundQuestion(
        L10n::pick("REFUND ON SUPPLIER A/C?", "استرداد على حساب المورد؟"),
        L10n::pick(
            QStringLiteral("Do you want to refund amount %1 on the supplier account?"),
            QStringLiteral("هل ترغب في استرداد المبلغ %1 على حساب المورد؟")),
        true);
}

QCoro::Task<> PurchaseInvoiceList::_postItemReturn()
{
    // Stops a second post while one is under way, which could book the same return twice.
    if (m_posting || !hasReturnLines())
        co_return;
    // The same lines on every Retry, refund_on_account and return_date included; a refusal
    // shows the service's words.
    const QString saved = L10n::pick(
                              QStringLiteral("Return saved on purchase %1: refund %2."),
                              QStringLiteral("تم حفظ الإرجاع على الشراء %1: الاسترداد %2."))
                              .arg(leftToRight(m_purchaseId), leftToRight(NumberFormat::money(bookedRefund())));
    // The success text was put together before this wait, so its refund is that of the lines being
    // sent, whatever happens to the shared list meanwhile.
    co_await postChange(
        PurchaseReturnListModel::encodeToJson(appData().globalPurchaseReturnList),
        QStringLiteral("nv-purchase-item-return"),
        {true, true},
        saved);
}

QCoro::Task<> PurchaseInvoiceList::_deleteDialog()
{
    if (m_posting)
        co_return;
    const Mounted mounted(this);
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("DeleteDialog"));
    panel->setTitle(L10n::pick("Delete invoice", "حذف الفاتورة"));
    panel->titleLabel()->setStyleSheet(QStringLiteral("color: #E53935;"));
    panel->setMessage(
        L10n::pick("Are you sure you want to delete the invoice?", "هل أنت متأكد أنك تريد حذف الفاتورة؟"));
    QPushButton* yes = panel->addButton(L10n::pick("YES", "نعم"), DialogPanel::ButtonStyle::Filled);
    yes->setStyleSheet(
        QStringLiteral("QPushButton { background: #E53935; color: white; border: none; border-radius: 6px;"
                       " padding: 8px 18px; font-weight: bold; } QPushButton:disabled { background: #CFD8DC; }"));
    // The button's state is set once, on opening, and does not follow a load that starts later;
    // that is why m_isLoading is tested again after the answer.
    yes->setEnabled(!m_isLoading);
    QPushButton* no = panel->addButton(L10n::pick("NO", "لا"), DialogPanel::ButtonStyle::Outlined);
    connect(yes, &QPushButton::clicked, panel, [panel] { panel->done(true); });
    connect(no, &QPushButton::clicked, panel, [panel] { panel->done(false); });
    const DialogResult answer = co_await showDialog(this, panel, {false, true});
    // A dialog closed without a button gives no value and NO gives false; both end here. As in the
    // return dialog, mounted is tested before any member is read.
    if (!mounted || !answer || !answer->toBool() || m_isLoading)
        co_return;
    AppData& d = appData();
    if (d.globalPurchaseInvoice.isEmpty())
        co_return;
    // The delete request is made from the invoice lines themselves, so each must carry the current
    // auth: an invoice of three lines sends it three times. This has to be done before the post
    // encodes them.
    for (PurchaseInvoiceListModel& line : d.globalPurchaseInvoice)
        line.auth = d.globalAuth;
    co_await _postInvoiceDelete();
}

QCoro::Task<> PurchaseInvoiceList::_postInvoiceDelete()
{
    // Repeated here because this method is public and can be called without the dialog. Such a
    // caller must set auth on the lines first, as _deleteDialog does.
    if (m_posting || appData().globalPurchaseInvoice.isEmpty())
        co_return;
    // Every failure, a refusal too, offers to send the same lines again.
    const QString saved = L10n::pick(QStringLiteral("Purchase %1 deleted."), QStringLiteral("تم حذف الشراء %1."))
                              .arg(leftToRight(m_purchaseId));
    co_await postChange(
        PurchaseInvoiceListModel::encodeToJson(appData().globalPurchaseInvoice),
        QStringLiteral("nv-purchase-invoice-delete"),
        {false, true},
        saved);
}

}  // namespace nv

#include "moc_purchase_invoice_list.cpp"
