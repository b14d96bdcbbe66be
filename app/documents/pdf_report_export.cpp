/*
 * Runs an export from a screen: marks it busy, builds the document, renders it, shares the file
 * and reports a failure as a toast. start and run wrap a report for runDocument, which does the
 * work and yields whether the file was shared.
 */
#include "documents/pdf_report_export.h"

#include "documents/document_share.h"
#include "platform/timing/time_scale.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/mounted.h"

#include <QCoroTimer>

namespace nv {

using namespace std::chrono_literals;

ReportBusiness PdfReportExport::businessFromAppData()
{
    const AppData& d = appData();
    // Filled by position, so the order must match the fields of ReportBusiness.
    return ReportBusiness{
        d.globalBusinessName,
        d.globalBusinessDescription,
        d.globalBusinessAddress,
        d.globalTaxSystem,
        d.globalTaxId,
        d.globalBusinessCountryCode,
        d.globalContactNumber,
        d.globalBusinessEmail,
        d.globalBusinessWebsite};
}

QString PdfReportExport::standardFooter()
{
    // The reports speak English under either language: the program's English name, not the
    // Arabic one that AppData.globalAppName holds on an Arabic screen.
    return PdfReportLayout::poweredBy(QStringLiteral("Norvado"));
}

void PdfReportExport::start(ReportHost host, std::function<PdfReport()> make)
{
    // The task is dropped on purpose of not waiting: a QCoro task starts at once and carries on
    // without its handle, so the result is lost but the toast still appears.
    run(std::move(host), std::move(make));
}

QCoro::Task<bool> PdfReportExport::run(ReportHost host, std::function<PdfReport()> make)
{
    return runDocument(std::move(host), [make = std::move(make)] {
        // Called after the pause, so the report and the business profile are read at that moment,
        // not when the export was requested.
        const PdfReport report = make();
        return MadeDocument{report.fileName, PdfReportLayout::document(report, businessFromAppData()), {}};
    });
}

QCoro::Task<bool> PdfReportExport::runDocument(ReportHost host, std::function<MadeDocument()> make, bool pause)
{
    const Mounted mounted(host.screen);
    if (mounted && host.setBusy)
        host.setBusy(true);
    if (pause) {
        // Waiting returns control to the event loop, which lets the busy state be painted before
        // the rendering below occupies the thread.
        auto wait = QCoro::sleepFor(scaled(250ms));
        co_await wait;
    }

    const MadeDocument made = make();
    // Stands as the reason when no document was made; a failed render or write replaces it.
    DocumentFailure why = made.failure;
    bool shared = false;
    if (made.document) {
        const pdf::RenderResult result = pdf::render(*made.document);
        if (result.ok())
            shared = shareDocument(mounted ? host.screen.data() : nullptr, made.fileName, result.bytes, &why);
        else
            why = DocumentFailure::of(result);
    }
    // Checked again because the screen may have closed during the wait; then no toast is shown and
    // the result alone tells of the failure.
    if (mounted) {
        if (host.setBusy)
            host.setBusy(false);
        if (!shared)
            ShowToast::error(host.screen, pdfFailureText(why));
    }
    co_return shared;
}

}  // namespace nv
