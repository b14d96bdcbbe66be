/*
 * Takes the sale stored under "last_print" and carries it on to a printed receipt, a share and
 * print dialog, a payment QR code or an e-way bill prompt. Each path starts by reading the stored
 * text into AppData.globalLastPrint, the list that all of them share and that the next read
 * replaces. Printing and dialogs are coroutines that can outlive the LastPrint object, so they
 * take copies of its members, hold the counter in a QPointer and test it after each wait. Where a
 * step must follow, they make a new LastPrint on the same counter.
 */
#include "pos/last_print.h"

#include "platform/decimal/number_format.h"
#include "pos/share_80mm_invoice.h"
#include "pos/upi_qr_dialog.h"
#include "printing/core/global_printers.h"
#include "printing/core/global_thermal_print_service.h"
#include "printing/core/payment_link.h"
#include "printing/core/receipt_layout.h"
#include "eway_bill/generate_sms_eway_bill.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/stored_value.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/dialog_keys.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"
#include "shell/utils/navigator.h"

#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace nv {

namespace {

QString connectPrinterText()
{
    return L10n::pick("Please connect the printer", "الرجاء توصيل الطابعة");
}

// What a save says: that the sale (with its invoice number, once it has one from the service)
// or the estimate was saved, then what was printed: the receipt, or nothing, and where a
// printer is chosen when none is.
enum class Printed { Yes, Failed, Offered, Nothing, NothingChosen };

QString savedText(const ReceiptPrintModel* first, Printed printed)
{
    // Without a readable last print the number is empty, and the text falls back to the plain
    // "Sale saved."
    const QString number = first ? first->invoiceNo : QString();
    const bool estimate = number == QLatin1String("0000000");
    // An offline sale is numbered when it goes up.
    const bool numbered = !estimate && !number.isEmpty() && number != QLatin1String("0000-0000000");
    // The number "0000000" gives the estimate text and "0000-0000000" the plain sale text; a
    // number such as "17-0000042" is named in the message, kept left to right inside Arabic text.
    QString text = estimate ? L10n::pick("Estimate saved.", "تم حفظ عرض السعر.")
        : numbered ? L10n::pick(QStringLiteral("Sale saved, invoice %1."), QStringLiteral("تم حفظ البيع، الفاتورة %1."))
                         .arg(leftToRight(number))
                   : L10n::pick("Sale saved.", "تم حفظ البيع.");
    switch (printed) {
    case Printed::Yes:
        return text + L10n::pick(" The receipt was printed.", " تمت طباعة الإيصال.");
    case Printed::Failed:
        return text + L10n::pick(" The receipt was not printed.", " لم تتم طباعة الإيصال.");
    case Printed::Offered:
        // The dialog is still open at this point, so nothing can be said yet about printing.
        return text;
    case Printed::Nothing:
        return text + L10n::pick(" Nothing was printed.", " لم تتم طباعة شيء.");
    case Printed::NothingChosen:
        // Leaves the switch for the return below it, which adds where a printer is chosen.
        break;
    }
    return text
           + L10n::pick(" Nothing was printed: no printer is chosen. Choose one under Settings, Printer.",
                        " لم تتم طباعة شيء: لم يتم اختيار طابعة. اخترها من الإعدادات، الطابعة.");
}

void sayItWasSaved(QWidget* counter, Printed printed)
{
    // Reads the storage again, as the shared list may have changed during a print. The pointer to
    // its first line is used just for this one call, before another read can clear the list.
    const bool read = LastPrint::readLastPrint();
    ShowToast::info(counter, savedText(read ? &appData().globalLastPrint.first() : nullptr, printed));
}

// The dialog's answers: a button that closes it gives which one it was.
const QString kPrint = QStringLiteral("print");
const QString kOrderSlip = QStringLiteral("order_slip");

// Shared by automatic printing, the dialog's PRINT and doReceiptPrint. The parameters are taken by
// value because a coroutine must own what it uses after a wait. The result is true when the print
// service reports the job as sent.
QCoro::Task<bool> printLastPrint(QPointer<QWidget> counter, QString paymentMode)
{
    if (!LastPrint::readLastPrint())
        co_return false;
    const AppData& d = appData();
    // The first line's tax preference decides for the whole receipt, together with the tax system
    // and country of the business.
    const std::optional<ReceiptLayout> layout =
        receiptLayoutFor(d.globalLastPrint.first().taxPreference, d.globalTaxSystem, d.globalBusinessCountryCode);
    const std::optional<escpos::Paper> paper = receiptPaperFor(globalPrinters().globalBtPrinterPaperSize);
    // An unknown layout or paper size ends here with false and without a notice; the caller
    // decides what to tell the user.
    if (!layout || !paper)
        co_return false;
    // A copy, since another read of "last_print" can clear the shared list while the print is
    // awaited.
    const QList<ReceiptPrintModel> lines = d.globalLastPrint;
    GlobalThermalPrintService& service = globalThermalPrint();
    // The printer named now: the one the job went to.
    const std::optional<ReceiptPrinter> printer = service.sink() ? service.sink()->selectedPrinter() : std::nullopt;
    bool sent = false;
    switch (*layout) {
    case ReceiptLayout::Vat:
        sent = co_await service.prepVatReceipt(lines, *paper, paymentMode);
        break;
    case ReceiptLayout::OverseasGst:
        sent = co_await service.prepGlobalGstReceipt(lines, *paper, paymentMode);
        break;
    case ReceiptLayout::IndiaGst:
        sent = co_await service.prepIndiaGstReceipt(lines, *paper, paymentMode);
        break;
    case ReceiptLayout::NonTax:
        sent = co_await service.prepNonTaxReceipt(lines, *paper, paymentMode);
        break;
    }
    // The notice needs a printer name and a counter to stand over. Without either, the failure
    // shows just in the returned false.
    if (!sent && printer && Mounted(counter))
        ShowToast::warning(counter, GlobalPrinters::failureNotice(printer->deviceName));
    co_return sent;
}

}  // namespace

void LastPrint::setSelectedPaymentMethod(const QString& label)
{
    QString method = label;
    // Removes the spaces inside the label as well as around it: "Bank Transfer" becomes
    // "BankTransfer".
    method.remove(QLatin1Char(' '));
    m_selectedPaymentMethod = method;
}

bool LastPrint::checkLastPrint()
{
    const std::optional<QString> stored = storedText(localStorage(), QStringLiteral("last_print"));
    // Tests just that some text is stored, not that it can be read, so readLastPrint may still
    // return false after this returned true. The flag is set here but not reset when nothing is
    // stored.
    if (!stored || stored->isEmpty())
        return false;
    appData().globalHasLastPrint = true;
    return true;
}

bool LastPrint::readLastPrint()
{
    AppData& d = appData();
    // Cleared before the storage is looked at, so a missing key cannot leave the previous sale's
    // lines behind. References into the list from before this call are no longer valid.
    d.globalLastPrint.clear();
    const std::optional<QString> stored = storedText(localStorage(), QStringLiteral("last_print"));
    if (!stored)
        return false;
    // A text that does not read leaves no lines: nothing is printed and nothing is said.
    if (!models::tryReadList(*stored, d.globalLastPrint))
        d.globalLastPrint.clear();
    // A stored list that reads well but has no lines counts as no last print, so callers may use
    // first() after a true result.
    return !d.globalLastPrint.isEmpty();
}

QCoro::Task<bool> LastPrint::doReceiptPrint()
{
    return printLastPrint(m_counter, m_selectedPaymentMethod);
}

QCoro::Task<> LastPrint::handOff(double billAmount)
{
    checkLastPrint();
    // Copied before the first wait: this object may be gone when the print completes, and its
    // members must not be touched after that.
    const QPointer<QWidget> counter = m_counter;
    const QString paymentMode = m_selectedPaymentMethod;
    const bool autoPrint = appData().globalAutoPrint;
    if (globalPrinters().globalPrinterConnected) {
        if (!autoPrint) {
            // The e-way bill test is not run on this path; the dialog runs it after PRINT, so the
            // prompt does not cover the print choice.
            printReceiptDialog(billAmount);
            sayItWasSaved(counter, Printed::Offered);
            co_return;
        }
        const bool sent = co_await printLastPrint(counter, paymentMode);
        if (!Mounted(counter))
            co_return;
        // The test below runs whether or not the receipt was printed, as the e-way bill depends on
        // the amount alone.
        sayItWasSaved(counter, sent ? Printed::Yes : Printed::Failed);
        // The e-way bill test needs only the counter: this object may have gone with it.
        LastPrint(counter).eWayBillTest(billAmount);
        co_return;
    }
    // With no printer there is nothing to wait for, so the prompt opens first and the notices
    // follow.
    eWayBillTest(billAmount);
    if (!Mounted(counter))
        co_return;
    // A printer removed on the printer list leaves its name empty: none is chosen then.
    const std::optional<QString> printerName = storedText(localStorage(), QStringLiteral("printer_name"));
    const bool chosen = printerName && !printerName->isEmpty();
    sayItWasSaved(counter, chosen ? Printed::Nothing : Printed::NothingChosen);
    // With a printer chosen but not connected, this warning comes in addition to the notice that
    // nothing was printed.
    if (chosen)
        ShowToast::warning(counter, connectPrinterText());
}

DialogPanel* LastPrint::printReceiptDialog(double billAmount)
{
    if (!m_counter)
        return nullptr;
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("printReceiptDialog"));
    panel->setTitle(L10n::pick("SHARE / PRINT INVOICE", "مشاركة / طباعة الفاتورة"));
    QToolButton* close = panel->addCloseIcon();
    QObject::connect(close, &QToolButton::clicked, panel, [panel] { panel->dismiss(); });
    // The buttons take 350 between the panel's margins.
    panel->setPanelWidth(350 + 48);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(10);
    const QString css =
        QStringLiteral("QPushButton { padding: 10px; border-radius: 6px; font-weight: bold; color: white;"
                       " background: %1; }");
    // Makes a button whose object name is the given role and adds it below the earlier ones, so
    // the order of the calls is the order on the screen. It captures locals by reference and must
    // not be kept beyond this function.
    auto add = [&](const char* role, const QString& text, const char* colour) {
        auto* b = new QPushButton(text, body);
        b->setObjectName(QString::fromLatin1(role));
        b->setStyleSheet(css.arg(QString::fromLatin1(colour)));
        b->setCursor(Qt::PointingHandCursor);
        column->addWidget(b);
        return b;
    };
    QPushButton* share = add("shareInvoice", L10n::pick("SHARE", "مشاركة"), "#3FC6F3");
    QPushButton* print = add("printInvoice", L10n::pick("PRINT", "طباعة"), "#465866");
    // PRINT takes the first focus, though SHARE stands above it.
    setInitialFocus(print);
    if (globalPrinters().globalKotPrinterSelected) {
        QPushButton* slip = add("printOrderSlip", L10n::pick("PRINT ORDER SLIP", "طباعة إيصال الطلب"), "#546E7A");
        QObject::connect(slip, &QPushButton::clicked, panel, [panel] { panel->done(kOrderSlip); });
    }
    panel->addBody(body);

    // The last sale as the 80 mm PDF invoice; the dialog stays open beneath the share sheet.
    QObject::connect(
        share,
        &QPushButton::clicked,
        panel,
        [share, counter = m_counter, setBusy = m_setBusy, paymentMode = m_selectedPaymentMethod] {
            // Stays off until the export has finished, so a second click cannot start another one
            // meanwhile.
            share->setEnabled(false);
            // The coroutine gets its state as parameters and not as captures: parameters are
            // copied into its frame, while captures would die with the lambda object at the end of
            // this statement.
            [](QPointer<QPushButton> button,
               QPointer<QWidget>
                   counter,
               std::function<void(bool)>
                   setBusy,
               QString paymentMode) -> QCoro::Task<> {
                co_await share80mmInvoice(counter, std::move(setBusy), std::move(paymentMode));
                // The dialog may have been closed during the export, taking the button with it.
                if (button)
                    button->setEnabled(true);
            }(share, counter, setBusy, paymentMode);
        });
    QObject::connect(print, &QPushButton::clicked, panel, [panel] { panel->done(kPrint); });

    DialogOptions options;
    options.barrierDismissible = false;
    ModalOverlay* overlay = ModalOverlay::open(m_counter, panel, options);
    // Waits for the dialog's answer while the function goes on and returns the panel. As in the
    // share handler, what the coroutine needs is passed as parameters.
    [](ModalOverlay* overlay, QPointer<QWidget> counter, QString paymentMode, double billAmount) -> QCoro::Task<> {
        DialogAwaiter awaiter = overlay->result();
        const DialogResult result = co_await awaiter;
        // A result that is empty or other than kPrint ends here, as does a counter that has gone.
        if (!result || result->toString() != kPrint || !Mounted(counter))
            co_return;
        // Tested when the answer comes, since the printer can be lost while the dialog is open and
        // the dialog can also be opened without one.
        if (!globalPrinters().globalPrinterConnected) {
            ShowToast::warning(counter, connectPrinterText());
            co_return;
        }
        // The result is not used: a failed print has its own notice, and the e-way bill test
        // follows in both cases.
        co_await printLastPrint(counter, paymentMode);
        if (Mounted(counter))
            LastPrint(counter).eWayBillTest(billAmount);
    }(overlay, m_counter, m_selectedPaymentMethod, billAmount);
    return panel;
}

bool LastPrint::eWayBillDue(double billAmount)
{
    const AppData& d = appData();
    // The threshold itself counts: with a limit of 1000, a bill of 1000 is due and one of 999.99
    // is not. An infinite or NaN amount is not due.
    return d.globalActiveSmsEwayBill && std::isfinite(billAmount) && billAmount >= d.globalEwayBillThresholdLimit;
}

DialogPanel* LastPrint::eWayBillTest(double billAmount)
{
    if (!eWayBillDue(billAmount))
        return nullptr;
    return eWayBillConfirmDialog();
}

// Opens the question whatever the amount is; the threshold is tested in eWayBillTest. The answer
// is awaited apart from this function, and YES opens the SMS screen.
DialogPanel* LastPrint::eWayBillConfirmDialog()
{
    if (!Mounted(m_counter))
        return nullptr;
    ConfirmDialogOptions options;
    options.title = L10n::pick("Generate E-Way Bill", "إنشاء فاتورة الطريق");
    options.message = L10n::pick(
        "Would you like to generate an E-Way Bill for this invoice?", "هل ترغب في إصدار إيصال إلكتروني لهذه الفاتورة؟");
    const QString pad = QStringLiteral("  ");
    options.yesText = pad + L10n::pick("YES", "نعم") + pad;
    options.noText = pad + L10n::pick("NO", "لا") + pad;
    [](QPointer<QWidget> counter, ConfirmDialogOptions options) -> QCoro::Task<> {
        const std::optional<ConfirmAction> answer = co_await confirmDialog(counter, options);
        if (answer == ConfirmAction::YES && Mounted(counter))
            LastPrint(counter).goToSmsEwayBill();
    }(m_counter, options);
    // A QCoro task runs at once up to its first wait, so the prompt is expected to be the topmost
    // overlay by now. If the top overlay holds something other than a DialogPanel, the cast gives
    // null.
    ModalOverlay* top = ModalOverlay::top(m_counter);
    return top ? qobject_cast<DialogPanel*>(top->panel()) : nullptr;
}

void LastPrint::goToSmsEwayBill()
{
    // The storage is read again because the prompt may have stood open for some time. Nothing
    // opens when no line can be read or the counter has gone.
    if (!readLastPrint() || !Mounted(m_counter))
        return;
    const ReceiptPrintModel& first = appData().globalLastPrint.first();
    // The values are copied into the entries, so the screen does not depend on the shared list.
    // The HSN code is that of the first line, also when the sale has several.
    EwayBillEntries entries{
        {QStringLiteral("customer_id"), first.customerId},
        {QStringLiteral("invoice_no"), first.invoiceNo},
        {QStringLiteral("date"), first.salesDate},
        {QStringLiteral("bill_amt"), first.billAmt},
        {QStringLiteral("hsn_code"), first.hsnCode},
    };
    // A counter outside any navigator gives null, and then no screen is made.
    if (Navigator* nav = Navigator::of(m_counter))
        nav->push(EnterExitRoute(new GenerateSmsEwayBill(std::move(entries))));
}

DialogPanel* LastPrint::showUpiQrCodeDialog()
{
    if (!m_counter || !readLastPrint())
        return nullptr;
    AppData& d = appData();
    const ReceiptPrintModel& first = d.globalLastPrint.first();
    UpiQrContent content;
    content.businessName = d.globalBusinessName;
    content.upiId = d.globalBusinessUpiId;
    content.invoiceNo = first.invoiceNo;
    // With rounding on, the amount is shown without decimals: 99.60 appears as 100.
    content.amount = d.globalEnableRoundingOff ? NumberFormat::round(first.billAmt, 0) : first.billAmt;
    content.link = paymentLink(first.billAmt, first.invoiceNo);
    // The link is also kept in AppData, where it stays after the dialog has closed until the next
    // call replaces it.
    d.globalUpiPayload = content.link;
    return UpiQrDialog::open(m_counter, content);
}

}  // namespace nv
