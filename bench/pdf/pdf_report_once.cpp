// The 100-page report made once by a process that holds the report layout and the PDF layer and
// nothing else of the program, as ReportLab's and TCPDF's processes hold their libraries only:
// bench_pdf times it from its start to its end. With NV_PDF_OUT set the file is written there.

#include "bench/pdf/hundred_page_report.h"
#include "platform/pdf/pdf_render.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const nv::pdf::RenderResult r =
        nv::pdf::render(nv::PdfReportLayout::document(nv::bench::report(nv::bench::kRows), nv::bench::business()));
    const QString out = qEnvironmentVariable("NV_PDF_OUT");
    if (r.ok() && !out.isEmpty()) {
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly) || f.write(r.bytes) != r.bytes.size())
            return 1;
    }
    std::printf("pages=%d bytes=%lld\n", r.pageCount, static_cast<long long>(r.bytes.size()));
    return r.ok() && r.pageCount == 100 ? 0 : 1;
}
