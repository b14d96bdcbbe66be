#pragma once

#include "documents/core/document_failure.h"
#include "documents/core/pdf_report_layout.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace nv {

// The list screen a report is started from.
struct ReportHost {
    QPointer<QWidget> screen;
    // Sets or clears the screen's report-busy flag together with AppData.globalIsLoading and
    // rebuilds the screen; called only while it is shown.
    std::function<void(bool busy)> setBusy;
};

// A document an export has made: the file name and the layout, or why there is none.
struct MadeDocument {
    QString fileName;
    std::optional<pdf::Document> document;
    DocumentFailure failure;
};

// The export of an A4 list report: the host's busy flags on, 250 ms, the report made by
// `make` from the data as they are then, laid out, written and handed to the share sheet, the
// flags off. A host closed in between does not stop it: the report is still made and shared
// (`make` must then not reach into the host), only the host is left alone. A failure ends
// the busy state and says why while the host is shown. Nothing stops a second start.
class PdfReportExport {
public:
    // Returns at once; the export goes on on the UI thread.
    static void start(ReportHost host, std::function<PdfReport()> make);
    static QCoro::Task<bool> run(ReportHost host, std::function<PdfReport()> make);
    // The same for any document: `make` gives its layout or the reason it has none. Without
    // `pause` it is made at once, with no wait before it.
    static QCoro::Task<bool> runDocument(ReportHost host, std::function<MadeDocument()> make, bool pause = true);

    // The business block's values from AppData.
    static ReportBusiness businessFromAppData();
    // The footer text of the standard footer: "Powered by " + the program's name in English.
    static QString standardFooter();
};

}  // namespace nv
