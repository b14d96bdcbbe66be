/*
 * Renders the last sale as an 80 mm invoice and hands the bytes to sharing, returning whether that
 * succeeded. Each failure leaves its reason in one place, shown as a toast at the end.
 */
#include "pos/share_80mm_invoice.h"

#include "documents/document_share.h"
#include "platform/decimal/number_format.h"
#include "platform/timing/time_scale.h"
#include "documents/core/invoice_80mm.h"
#include "pos/last_print.h"
#include "printing/core/payment_link.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/mounted.h"

#include <QCoroTimer>

namespace nv {

using namespace std::chrono_literals;

QCoro::Task<bool> share80mmInvoice(QPointer<QWidget> counter, std::function<void(bool)> setBusy,
                                   QString selectedPaymentMethod)
{
    // The counter may be destroyed during the wait below, so the busy callback and the toast are
    // skipped once it is gone.
    const Mounted mounted(counter);
    auto busy = [&](bool on) {
        if (mounted && setBusy)
            setBusy(on);
    };
    busy(true);
    DocumentFailure why;
    bool shared = false;
    if (!LastPrint::readLastPrint()) {
        why = {QStringLiteral("there is no last sale"), QStringLiteral("لا توجد عملية بيع أخيرة")};
    } else {
        // A copy, so a sale made during the wait cannot change the lines being rendered.
        const QList<ReceiptPrintModel> lines = appData().globalLastPrint;
        Invoice80mmSettings settings = Invoice80mmSettings::fromAppData(selectedPaymentMethod);
        const Invoice80mmFigures figures = Invoice80mmFigures::of(lines, settings);
        // Suspending lets the event loop run, so the busy state can appear before the rendering
        // occupies the thread.
        auto wait = QCoro::sleepFor(scaled(250ms));
        co_await wait;
        // The link of the amount the invoice asks for, kept for the receipts and "SCAN TO PAY".
        AppData& d = appData();
        d.globalUpiPayload = paymentLink(figures.netAmount(), lines.first().invoiceNo);
        // Must be set before the document is built, since that reads the settings.
        settings.upiPayload = d.globalUpiPayload;
        const std::optional<pdf::Document> document = Invoice80mm::document(lines, figures, settings, &why);
        if (document) {
            const pdf::RenderResult result = pdf::render(*document);
            if (result.ok())
                shared = shareDocument(mounted ? counter.data() : nullptr, Invoice80mm::fileName(lines.first().invoiceNo),
                                       result.bytes, &why);
            else
                why = DocumentFailure::of(result);
        }
    }
    busy(false);
    if (!shared && mounted)
        ShowToast::error(counter, pdfFailureText(why));
    co_return shared;
}

}  // namespace nv
