/*
 * Shows one sale line by line and carries out what can be done with it: returning items, deleting
 * it, starting an e-way bill and exporting its document. The constructor empties the shared lists
 * and starts three loads that do not wait for each other: lines, customer and earlier returns. The
 * lines live in AppData::globalSalesInvoice, from which the table, the totals and the returnable
 * quantities are taken. syncReturnList() turns the picks into globalSalesReturnList, which
 * supplies both the refund shown and the lines posted. The dialogs are coroutines that check the
 * screen still exists before acting on an answer.
 */
#include "sales_report/sales_invoice_details.h"

#include "documents/core/invoice_document_input.h"
#include "documents/pdf_report_export.h"
#include "eway_bill/generate_sms_eway_bill.h"
#include "sales_report/core/list_request.h"
#include "shell/lists/date_range_filter.h"
#include "sales_report/return_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/home_icons.h"
#include "platform/decimal/number_format.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace nv {

InvoiceList::InvoiceList(SalesListModel salesListModel, std::function<void()> refreshCallback, QWidget* parent)
    : DetailsScreen(QStringLiteral("InvoiceList"), std::move(refreshCallback), parent)
    , m_header(std::move(salesListModel))
{
    const AppData& data = appData();
    // The e-way entry is added only when that feature is active, so m_ewayAction, and with it
    // ewayAction(), can stay null.
    addRightsMenu(data.globalUserReturnSalesInvoices, data.globalUserDeleteSalesInvoice, [this](QMenu* menu) {
        if (!appData().globalActiveSmsEwayBill)
            return;
        m_ewayAction = menu->addAction(L10n::pick("Generate E-Way Bill", "إنشاء فاتورة الطريق"));
        connect(m_ewayAction, &QAction::triggered, this, [this] { _eWayBillConfirmDialog(); });
    });

    m_invoiceLine = new QLabel(this);
    m_invoiceLine->setObjectName(QStringLiteral("invoiceLine"));
    // Left to right in Arabic too.
    addTitleBlock(titleLabel(L10n::pick("Invoice Details", "تفاصيل الفاتورة")),
                  {m_invoiceLine, new QLabel(L10n::pick("Date", "تاريخ") + QStringLiteral(": ")
                                                 + leftToRight(m_header.salesDate), this)});

    // The model is given a pointer to the AppData member, not a list of its own, so reload() has
    // to follow each change of globalSalesInvoice.
    m_lines = new InvoiceLinesModel(m_entry, &AppData::globalSalesInvoice, this);
    addLinesTable(m_lines, QStringLiteral("linesTable"), true);
    addPickBlock(QStringLiteral("returnBlock"), QStringLiteral("returnText"),
                 L10n::pick("Clear", "مسح") + QStringLiteral("   "), false);

    QHBoxLayout* foot = addFoot();
    foot->addWidget(totalsText(), 1);
    m_export = footButton(QStringLiteral("receipt"), L10n::pick("Export", "التصدير"), QStringLiteral("exportButton"),
                          QStringLiteral("#465866"), QStringLiteral(" QPushButton:disabled { background: #B0BEC5; }"));
    connect(m_export, &QPushButton::clicked, this, &InvoiceList::exportInvoice);
    foot->addWidget(m_export);
    foot->addWidget(addReturnButton(L10n::pick("RETURN", "إرجاع")));

    // The document may never show another sale's customer.
    AppData& shared = appData();
    shared.globalCustomerById.clear();
    // hasReturnLines() and bookedRefund() read this list, so lines left from another sale would
    // count as picked here.
    shared.globalSalesReturnList.clear();
    // None of the three loads is awaited; rebuild() shows the screen while they run, and the
    // export button is enabled only once lines and customer are in.
    _invoiceListById(m_header.salesId);
    _getCustomerById();
    _loadReturned();
    rebuild();
}

// The lines are held by the app data and would outlive the screen if they were not cleared here.
InvoiceList::~InvoiceList()
{
    appData().globalSalesInvoice.clear();
}

// Brings the heading and the export button in line with the lines, picks and load flags.
void InvoiceList::showParts()
{
    const QList<SalesInvoiceListModel>& lines = appData().globalSalesInvoice;
    QString invoice = L10n::pick("Invoice#", "رقم الفاتورة#") + QLatin1Char(' ') + leftToRight(m_header.invoiceNo);
    // The flag is text, not a bool, and the first line's value stands for the whole invoice; with
    // no lines yet the invoice counts as not inclusive.
    const bool inclusive = !lines.isEmpty() && lines.first().taxInclusive == QLatin1String("true");
    if (inclusive)
        invoice += L10n::pick(QStringLiteral("  (Tax inclusive)"), QStringLiteral(" (شامل الضريبة)"));
    m_invoiceLine->setText(invoice);
    m_invoiceLine->setStyleSheet(inclusive ? QStringLiteral("color: #FB8C00;") : QString());
    // Export gives way while anything is picked for return. The conditions for enabling it are the
    // ones exportInvoice() tests again.
    m_export->setVisible(!m_entry.anyPicked());
    m_export->setEnabled(!m_isLoading && !lines.isEmpty() && m_customerLoaded);
}

// m_totals dates from the last load of the lines, so whatever changes the lines has to work it out
// anew.
QList<SummaryCell> InvoiceList::totalsCells() const
{
    return InvoiceDetailsRules::totalsRow(appData().globalSalesInvoice, m_totals, appData().globalUserRole,
                                          appData().globalTaxSystem);
}

// Item count and quantity come from the entry, but the refund comes from the built return list, so
// syncReturnList() must have run since the last pick for the three to agree.
QList<SummaryCell> InvoiceList::pickCells() const
{
    return {{L10n::pick("RTN-ITEMS", "العناصر المرتجعة"), NumberFormat::quantity(m_entry.returnLineCount())},
            {L10n::pick("QTY", "كمية"), NumberFormat::quantity(m_entry.returnQty())},
            {L10n::pick("REFUND", "استرداد"), NumberFormat::money(bookedRefund())}};
}

// Empties the list and the table first, so no old lines stand there while the new ones load. It is
// not a coroutine itself: it does this at once and returns the task of loadRecords().
QCoro::Task<> InvoiceList::_invoiceListById(QString salesId)
{
    appData().globalSalesInvoice.clear();
    m_lines->reload();
    Load load{SalesListRules::salesByIdBody(salesId), QStringLiteral("nv-get-sales-id"),
              L10n::pick("invoice lines", "بنود الفاتورة"), ListWait::Report};
    return loadRecords<SalesInvoiceListModel>(
        std::move(load),
        [this](QList<SalesInvoiceListModel>&& lines) {
            AppData& data = appData();
            // The steps below read the stored list, because `lines` has been moved from. The
            // returnable quantities are set before the return list is built, and the table is
            // reloaded last.
            data.globalSalesInvoice = std::move(lines);
            m_totals = InvoiceTotals::of(data.globalSalesInvoice, data.globalTaxSystem);
            setReturnable(InvoiceDetailsRules::returnable(data.globalSalesInvoice, data.globalTaxSystem));
            syncReturnList();
            // A retry starts from the top with the same id, clearing the list again.
            m_lines->reload();
        },
        [this, salesId] { _invoiceListById(salesId); });
}

QCoro::Task<> InvoiceList::_getCustomerById()
{
    // Export stays closed while the customer is being fetched; only the callback below sets the
    // flag again.
    m_customerLoaded = false;
    return loadCustomer(m_header.customerId, Busy::None, L10n::pick("CUSTOMER DATA", "بيانات العميل"),
                       [this] { m_customerLoaded = true; });
}

// The request carries the sale's own date and today's, and the answer goes to
// globalReturnSalesInvoice, apart from the lines being returned now.
QCoro::Task<> InvoiceList::_loadReturned()
{
    return loadReturned<ReturnSalesInvoiceModel>(
        InvoiceDetailsRules::returnedLinesBody(m_header.salesId, m_header.salesDate, DateRangeFilter::today()),
        QStringLiteral("nv-get-return-sales-id"), &AppData::globalReturnSalesInvoice);
}

// Builds the whole list anew from the lines, the picks and the refund choice instead of editing
// it, so it must run again after a change to any of them.
void InvoiceList::syncReturnList()
{
    const AppData& data = appData();
    appData().globalSalesReturnList = InvoiceDetailsRules::returnLines(
        data.globalSalesInvoice, m_entry.picks(), m_refundOnAccount, data.globalAuth, data.globalTaxSystem);
}

// Worked out from the very lines that _postItemReturn() sends, so the amount shown and the amount
// posted have one source.
Decimal InvoiceList::bookedRefund() const
{
    return ItemReturnEntry::bookedRefund(appData().globalSalesReturnList);
}

// first() requires a list that is not empty, so hasReturnLines() must hold before this is called.
// One line is enough to look at, since all lines come from the same sale.
bool InvoiceList::returnsToCashParty() const
{
    return appData().globalSalesReturnList.first().customerId == QLatin1String("1001");
}

// The answer is the button's index: 0 drops the picks and leaves return mode, 1 closes the
// question and keeps the picks, 2 posts the return.
QCoro::Task<> InvoiceList::_returnDialog()
{
    const Mounted mounted(this);
    const QStringList buttons{L10n::pick("CANCEL", "إلغاء"), L10n::pick("NO", "لا"), L10n::pick("YES", "نعم")};
    const std::optional<int> answer = co_await choiceDialog(
        this, L10n::pick("RETURN ITEM", "إرجاع العنصر"),
        L10n::pick("Are you sure you want to return the item(s)?", "هل أنت متأكد أنك تريد إرجاع العنصر(العناصر)؟"),
        buttons, QStringLiteral("ReturnDialog"));
    if (!mounted || !answer)
        co_return;
    // returnMode is reset before picksChanged(), so what that call updates already sees the mode
    // as ended.
    if (*answer == 0) {
        m_entry.clear();
        m_entry.returnMode = false;
        picksChanged();
    } else if (*answer == 2 && hasReturnLines()) {
        co_await _postItemReturn();
    }
}

QCoro::Task<> InvoiceList::_refundDialog()
{
    co_await refundQuestion(L10n::pick("REFUND ON CUSTOMER A/C?", "استرداد على حساب العميل؟"),
                            L10n::pick(QStringLiteral("Do you want to refund %1 on the customer's account?"),
                                       QStringLiteral("هل تريد استرداد %1 على حساب العميل؟")),
                            false);
}

// The message is put together before the wait, so it names the refund as it was sent, even if the
// return list changes meanwhile. Both values go into one arg() call, so a percent sign in the
// invoice number is not taken for a placeholder.
QCoro::Task<> InvoiceList::_postItemReturn()
{
    // The same lines on every Retry, refund_on_account and return_date included; a refusal
    // is shown as a lost connection.
    const QString saved = L10n::pick(
                              QStringLiteral("Return saved on invoice %1: refund %2."),
                              QStringLiteral("تم حفظ الإرجاع على الفاتورة %1: الاسترداد %2."))
                              .arg(leftToRight(m_header.invoiceNo), leftToRight(NumberFormat::money(bookedRefund())));
    co_await postChange(
        SalesReturnListModel::encodeToJson(appData().globalSalesReturnList),
        QStringLiteral("nv-sales-item-return"),
        {false, true},
        saved);
}

QCoro::Task<> InvoiceList::_deleteDialog()
{
    // A posting already under way must not be joined by a deletion of the same invoice.
    if (m_posting)
        co_return;
    const Mounted mounted(this);
    const QStringList buttons{L10n::pick("NO", "لا"), L10n::pick("YES", "نعم")};
    const std::optional<int> answer = co_await choiceDialog(
        this, L10n::pick("DELETE INVOICE", "حذف الفاتورة"),
        L10n::pick("Are you sure you want to delete the invoice?", "هل أنت متأكد أنك تريد حذف الفاتورة؟"), buttons,
        QStringLiteral("DeleteDialog"));
    // The lines are tested after the answer, because a reload may have started or emptied them
    // while the question was open. An absent answer also differs from 1, so closing without a
    // choice counts as NO.
    if (!mounted || answer != 1 || appData().globalSalesInvoice.isEmpty() || m_isLoading)
        co_return;
    // The lines themselves are the body of the deletion request, so the current authorisation is
    // written into each of them just before they are encoded.
    for (SalesInvoiceListModel& line : appData().globalSalesInvoice)
        line.auth = appData().globalAuth;
    co_await _postInvoiceDelete();
}

// Sends the lines as they stand; _deleteDialog() fills in their `auth` beforehand, and another
// caller would have to do the same.
QCoro::Task<> InvoiceList::_postInvoiceDelete()
{
    const QString saved = L10n::pick(QStringLiteral("Invoice %1 deleted."), QStringLiteral("تم حذف الفاتورة %1."))
                              .arg(leftToRight(m_header.invoiceNo));
    co_await postChange(
        SalesInvoiceListModel::encodeToJson(appData().globalSalesInvoice),
        QStringLiteral("nv-sales-invoice-delete"),
        {false, true},
        saved);
}

QCoro::Task<> InvoiceList::_eWayBillConfirmDialog()
{
    const Mounted mounted(this);
    const QStringList buttons{QStringLiteral("  ") + L10n::pick("NO", "لا") + QStringLiteral("  "),
                              QStringLiteral("  ") + L10n::pick("YES", "نعم") + QStringLiteral("  ")};
    const std::optional<int> answer = co_await choiceDialog(
        this, L10n::pick("Generate E-Way Bill", "إنشاء فاتورة الطريق"),
        L10n::pick("Would you like to generate an E-Way Bill for this invoice?",
                   "هل ترغب في إصدار إيصال إلكتروني لهذه الفاتورة؟"),
        buttons, QStringLiteral("EwayBillDialog"));
    // Read after the wait, so it sees the lines as they are now; the test for an empty list must
    // come before first() below.
    const QList<SalesInvoiceListModel>& lines = appData().globalSalesInvoice;
    if (!mounted || answer != 1 || lines.isEmpty())
        co_return;
    const SalesInvoiceListModel& first = lines.first();
    // The bill is described by the first line alone: customer, number, date, amount and HSN code
    // are not gathered from the other lines.
    EwayBillEntries entries{{QStringLiteral("customer_id"), first.customerId},
                            {QStringLiteral("invoice_no"), first.invoiceNo},
                            {QStringLiteral("date"), first.salesDate},
                            {QStringLiteral("bill_amt"), first.billAmt},
                            {QStringLiteral("hsn_code"), first.hsnCode}};
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new GenerateSmsEwayBill(entries)));
}

// The closure owns its input and captures neither `page` nor `busy`, so making the document does
// not need the screen to be still there.
void shareInvoiceDocument(QWidget* page, std::function<void(bool)> busy, InvoiceDocumentInput input)
{
    PdfReportExport::runDocument(ReportHost{page, std::move(busy)}, [input = std::move(input)] {
        MadeDocument made;
        made.fileName = PdfInvoiceDocument::fileName(input.kind);
        // document() receives the address of made.failure, so the document and any failure text
        // travel back in one value.
        made.document = PdfInvoiceDocument::document(input, &made.failure);
        return made;
    });
}

// Repeats the button's conditions, so a call by another way than the button does nothing while
// data is still missing.
void InvoiceList::exportInvoice()
{
    if (m_isLoading || appData().globalSalesInvoice.isEmpty() || !m_customerLoaded)
        return;
    // Taken now: the screen may close before the document is made.
    shareInvoiceDocument(this, documentBusy(), InvoiceDocumentSource::saleInvoice(m_header, appData().globalSalesInvoice));
}

}  // namespace nv

#include "moc_sales_invoice_details.cpp"
