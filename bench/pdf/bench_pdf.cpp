// PDF documents from data in memory to bytes:
// - a 100-page A4 table report (seven columns, the header row on every page, the business
//   block, "Page n of N"), against the same report made by TCPDF (tcpdf_report.php beside this
//   file, run with Debian's php-cli and php-tcpdf). Targets: at least 2x faster, at most 1.5x
//   the size of TCPDF's file.
// - the same report made by a process of its own, from its start to its end: pdf_report_once
//   (the report layout and the PDF layer), ReportLab (reportlab_report.py beside this file,
//   Debian's python3-reportlab) and TCPDF, run in turns, the median of each; beside them this
//   program (--render-once=report), whose start loads the documents library and all it links.
//   Target: at least 5x faster than every peer installed.
// - the counter's 80 mm invoice of 100 lines. Target: under 20 ms.
// - the sales report of 10 000 invoices (landscape, GST with cess), from the sales list's rows
//   to bytes, against TCPDF making the same report from the same rows (tcpdf_report.php --spec,
//   from a file this program writes). Both warm in one process each, the rows built before
//   the timing, the median of the runs. Targets: under 300 ms and at least 5x faster.
// - the user-based collection slip of 50 users on 80 mm pages. Target: under 50 ms.
// Peak memory (the largest resident size) beside each, each measured in a process of its own
// that makes the document once.

#include "documents/core/collection_slip_pdf.h"
#include "documents/core/invoice_80mm.h"
#include "documents/core/pdf_report_layout.h"
#include "documents/core/sales_reports.h"
#include "bench/pdf/hundred_page_report.h"
#include "platform/decimal/number_format.h"
#include "platform/pdf/pdf_render.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace nv;
using nv::bench::business;
using nv::bench::kRows;
using nv::bench::report;

// What runProcess brings back. exitCode stays -1 when the program could not be forked or was ended
// by a signal, so callers need only compare with 0.
struct Process {
    int exitCode = -1;
    std::string out;
    double peakMb = 0;
};

// Runs a program to its end with its standard output read, and its own peak resident size.
Process runProcess(const std::vector<std::string>& args)
{
    Process p;
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return p;
    const pid_t pid = fork();
    if (pid == 0) {
        // The child's standard output becomes the pipe. Both first descriptors are then closed, so
        // that the copy on descriptor 1 alone holds the pipe open and ends with the program.
        dup2(pipefd[1], STDOUT_FILENO);
        close(pipefd[0]);
        close(pipefd[1]);
        // execvp wants a null-terminated array of char pointers. They point into `args`, which the
        // child has in its own copy of the memory.
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Looks a bare name such as "php" up on PATH and takes a name with a slash as it is. It
        // returns only on failure.
        execvp(argv[0], argv.data());
        // _exit, not exit: the child must not flush the output buffers it copied from the parent,
        // nor run the parent's exit handlers. The parent sees 127, as a shell reports a command it
        // cannot find.
        _exit(127);
    }
    // As long as the parent held this end open, the read below would never see the end of the
    // output.
    close(pipefd[1]);
    char buf[4096];
    ssize_t n;
    // All output is read before the wait. The other way round, a child that filled the pipe would
    // block on its write while the parent waited for it to end.
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0)
        p.out.append(buf, static_cast<std::size_t>(n));
    close(pipefd[0]);
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child; RUSAGE_CHILDREN would give the largest of all the
    // children waited for so far.
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        p.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    return p;
}

// Finds "key=" in a script's output and reads the number after it: "ms=812.5" gives 812.5 for
// "ms", and a missing key gives -1. The search is for plain text, so a key must not be the tail of
// another one printed before it.
double field(const std::string& out, const char* key)
{
    const std::size_t at = out.find(std::string(key) + "=");
    return at == std::string::npos ? -1 : std::atof(out.c_str() + at + std::strlen(key) + 1);
}

// This program made to make one document and end, for its peak memory.
double peakOfOneRun(const char* what)
{
    // The kernel's link to the running program works from any working directory. readlink writes
    // no closing zero, so one byte is kept back for it.
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return -1;
    self[n] = 0;
    // The new process goes through main to renderOnce. Asking this process instead would give the
    // largest document made so far, because a peak never falls.
    const Process p = runProcess({self, std::string("--render-once=") + what});
    return p.exitCode == 0 ? p.peakMb : -1;
}

// Takes a copy because it sorts. An even count gives the mean of the middle two: {3, 1, 2, 10}
// gives 2.5. No values give 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One maker's results, kept for summary(). `measured` stays false when the benchmark was filtered
// out, skipped or failed, and summary() then leaves its lines out.
struct Figures {
    double ms = 0;
    double kb = 0;
    int pages = 0;
    double peakMb = 0;
    bool measured = false;
};
// Written by the benchmarks and read by summary() after they have all run. Both are about the
// hundred-page report.
Figures g_ours;
Figures g_tcpdf;

void BM_ReportHundredPages(benchmark::State& state)
{
    const PdfReport r = report(kRows);
    const ReportBusiness b = business();
    pdf::RenderResult result;
    double total = 0;
    for (auto _ : state) {
        // Timed by hand beside the library's own timing, because summary() needs the mean as a
        // plain number.
        const auto start = std::chrono::steady_clock::now();
        result = pdf::render(PdfReportLayout::document(r, b));
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(result.bytes.constData());
    }
    if (!result.ok()) {
        state.SkipWithError(qPrintable(result.message));
        return;
    }
    // Filled in the order of the fields of Figures. The extra process for the peak starts here,
    // after the loop, so it is not in the time.
    g_ours = {
        total / static_cast<double>(state.iterations()),
        result.bytes.size() / 1024.0,
        result.pageCount,
        peakOfOneRun("report"),
        true};
    state.counters["pages"] = result.pageCount;
    state.counters["KB"] = g_ours.kb;
    state.counters["peak_rss_MB"] = g_ours.peakMb;
}
BENCHMARK(BM_ReportHundredPages)->Unit(benchmark::kMillisecond);

// The TCPDF script beside the benchmark, or nothing (the benchmark skipped) where php or
// TCPDF is not installed.
std::optional<QString> tcpdfScript(benchmark::State& state)
{
    // Looked for beside the built program, not in the source tree.
    const QString script = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tcpdf_report.php"));
    if (QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty()
        || !QFileInfo::exists(QStringLiteral("/usr/share/php/tcpdf/tcpdf.php")) || !QFileInfo::exists(script)) {
        state.SkipWithError(
            "TCPDF comparison skipped: php (php-cli) or /usr/share/php/tcpdf (php-tcpdf) is not installed");
        return std::nullopt;
    }
    return script;
}

// Sums the times over the runs for a mean, keeps the largest peak, and keeps the last run's output
// for its size and page count.
struct PeerRuns {
    Process last;
    double totalMs = 0;
    double peakMb = 0;
};

// One run of the script per iteration, timed by the time the script reports; nothing (the
// benchmark skipped) when a run fails.
std::optional<PeerRuns> timedPeer(benchmark::State& state, const std::vector<std::string>& args)
{
    PeerRuns runs;
    for (auto _ : state) {
        runs.last = runProcess(args);
        // The script times itself, so the start of its interpreter is not counted. A missing
        // figure reads as -1 and fails the run.
        const double ms = field(runs.last.out, "ms");
        if (runs.last.exitCode != 0 || ms < 0) {
            // Names the program and its first argument, so `args` must hold at least two entries.
            state.SkipWithError((args.front() + " " + args.at(1) + " failed: " + runs.last.out).c_str());
            return std::nullopt;
        }
        // The library wants seconds here, and uses the value only for benchmarks registered with
        // UseManualTime.
        state.SetIterationTime(ms / 1000.0);
        runs.totalMs += ms;
        runs.peakMb = std::max(runs.peakMb, runs.last.peakMb);
    }
    return runs;
}

// The faces of the report, as files TCPDF can convert.
std::optional<QString> faceFiles(QTemporaryDir& dir)
{
    // The faces lie in the program's resources, which another process cannot open. QFile::copy
    // does not overwrite, so each call needs a fresh directory.
    for (const char* name : {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf"})
        if (!QFile::copy(QStringLiteral(":/nv/pdf/fonts/") + QLatin1String(name), dir.filePath(QLatin1String(name))))
            return std::nullopt;
    return dir.path();
}

void BM_TcpdfHundredPages(benchmark::State& state)
{
    const std::optional<QString> script = tcpdfScript(state);
    if (!script)
        return;
    // Holds the faces and the fonts converted from them, and is deleted with this object, so it
    // must outlive the runs.
    QTemporaryDir dir;
    const std::optional<QString> faces = faceFiles(dir);
    if (!faces) {
        state.SkipWithError("the faces could not be copied for TCPDF");
        return;
    }
    const std::vector<std::string> args{
        "php",
        script->toStdString(),
        std::to_string(kRows),
        dir.filePath(QStringLiteral("tcpdf-fonts")).toStdString(),
        dir.filePath(QStringLiteral("NotoSans-Regular.ttf")).toStdString(),
        dir.filePath(QStringLiteral("NotoSans-Bold.ttf")).toStdString()};
    // The first run converts the faces into TCPDF's form; it is not timed.
    runProcess(args);
    // The fonts are converted by now, so the timed runs find them ready.
    const std::optional<PeerRuns> runs = timedPeer(state, args);
    if (!runs)
        return;
    const Process& p = runs->last;
    g_tcpdf = {
        runs->totalMs / static_cast<double>(state.iterations()),
        field(p.out, "bytes") / 1024.0,
        static_cast<int>(field(p.out, "pages")),
        runs->peakMb,
        true};
    state.counters["pages"] = g_tcpdf.pages;
    state.counters["KB"] = g_tcpdf.kb;
    state.counters["peak_rss_MB"] = runs->peakMb;
    // PHP's own count of its memory, beside the resident size the kernel reports for the process.
    state.counters["php_peak_MB"] = field(p.out, "peak_kb") / 1024.0;
}
BENCHMARK(BM_TcpdfHundredPages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The Python that has ReportLab (Debian's, which a Python of one's own may shadow on PATH) and
// the script beside the benchmark, or nothing.
std::optional<std::pair<std::string, QString>> reportlabScript()
{
    const QString script = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("reportlab_report.py"));
    if (!QFileInfo::exists(script))
        return std::nullopt;
    // The first Python that can import ReportLab is taken. One that does not exist comes back from
    // runProcess with a code other than 0, so the loop simply goes on to the next.
    for (const char* python : {"/usr/bin/python3", "python3"})
        if (runProcess({python, "-c", "import reportlab"}).exitCode == 0)
            return std::pair{std::string(python), script};
    return std::nullopt;
}

void BM_ReportLabHundredPages(benchmark::State& state)
{
    const auto script = reportlabScript();
    QTemporaryDir dir;
    // The faces are copied only when there is a script to use them.
    const std::optional<QString> faces = script ? faceFiles(dir) : std::nullopt;
    if (!script || !faces) {
        state.SkipWithError("ReportLab comparison skipped: python3-reportlab is not installed");
        return;
    }
    const std::vector<std::string> args{
        script->first,
        script->second.toStdString(),
        std::to_string(kRows),
        dir.filePath(QStringLiteral("NotoSans-Regular.ttf")).toStdString(),
        dir.filePath(QStringLiteral("NotoSans-Bold.ttf")).toStdString()};
    // Unlike TCPDF, this script gets no directory for converted fonts, so no untimed run comes
    // first.
    const std::optional<PeerRuns> runs = timedPeer(state, args);
    if (!runs)
        return;
    state.counters["pages"] = field(runs->last.out, "pages");
    state.counters["KB"] = field(runs->last.out, "bytes") / 1024.0;
    state.counters["peak_rss_MB"] = runs->peakMb;
    state.SetLabel("in its process, after its start and imports");
}
BENCHMARK(BM_ReportLabHundredPages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// One maker of the report: the name printed for it, its command line, and one time per turn.
struct WholeProcess {
    std::string name;
    std::vector<std::string> args;
    std::vector<double> ms;
};
// The order matters to summary(): entry 0 is the lean program, entry 1 this program with the
// documents library, and the peers follow from entry 2.
std::vector<WholeProcess> g_whole;

// Each maker of the report started and waited for, in turns, so that a change of the machine's
// load falls on all of them alike.
void BM_ReportHundredPagesWholeProcess(benchmark::State& state)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        state.SkipWithError("this program cannot be found");
        return;
    }
    self[n] = 0;
    // The library may call this function again, for repetitions for instance; times of an earlier
    // call must not mix with the new ones.
    g_whole.clear();
    const QString lean = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pdf_report_once"));
    g_whole.push_back({"Norvado", {lean.toStdString()}, {}});
    g_whole.push_back({"Norvado_documents_library", {self, "--render-once=report"}, {}});
    QTemporaryDir dir;
    const std::optional<QString> faces = faceFiles(dir);
    const auto face = [&dir](const char* name) { return dir.filePath(QLatin1String(name)).toStdString(); };
    // A peer that is not installed is left out of the turns, and the others are still measured.
    if (const auto reportlab = reportlabScript(); reportlab && faces)
        g_whole.push_back(
            {"ReportLab",
             {reportlab->first,
              reportlab->second.toStdString(),
              std::to_string(kRows),
              face("NotoSans-Regular.ttf"),
              face("NotoSans-Bold.ttf")},
             {}});
    // The same conditions as in tcpdfScript, which is not called here because it would mark the
    // whole benchmark as skipped.
    const QString tcpdf = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tcpdf_report.php"));
    if (faces && !QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty()
        && QFileInfo::exists(QStringLiteral("/usr/share/php/tcpdf/tcpdf.php")) && QFileInfo::exists(tcpdf)) {
        g_whole.push_back(
            {"TCPDF",
             {"php",
              tcpdf.toStdString(),
              std::to_string(kRows),
              face("tcpdf-fonts"),
              face("NotoSans-Regular.ttf"),
              face("NotoSans-Bold.ttf")},
             {}});
        runProcess(g_whole.back().args);  // converts the faces once, untimed
    }
    for (auto _ : state) {
        for (WholeProcess& maker : g_whole) {
            // The clock runs around the whole of runProcess: the start, the reading of the output
            // and the wait for the end.
            const auto start = std::chrono::steady_clock::now();
            const Process p = runProcess(maker.args);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (p.exitCode != 0) {
                state.SkipWithError((maker.name + " failed: " + p.out).c_str());
                // Cleared so that summary() draws nothing from makers with unequal numbers of
                // runs.
                g_whole.clear();
                return;
            }
            maker.ms.push_back(ms);
        }
        // One iteration starts all the makers, but the time handed to the library is the lean
        // program's alone; the others appear as counters.
        state.SetIterationTime(g_whole.front().ms.back() / 1000.0);
    }
    for (const WholeProcess& maker : g_whole)
        state.counters[maker.name + "_median_ms"] = median(maker.ms);
    state.SetLabel("Norvado's time; each process from its start to its end");
}
// Seven turns: with an odd number the median is the time of a real run.
BENCHMARK(BM_ReportHundredPagesWholeProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// One document made and, with NV_PDF_OUT set, written there to be looked at.
// A sale of 100 lines, one name in ten in Arabic, GST on top of the prices, some lines with a
// discount and additional cess.
QList<ReceiptPrintModel> invoiceLines()
{
    QList<ReceiptPrintModel> lines;
    // One object serves all the lines: the fields of the sale are set once here and repeated in
    // each copy, and the loop changes only the item's own.
    ReceiptPrintModel l;
    l.salesId = QStringLiteral("0190A1B2C3D4E5F6A1B2C3D4E5F60001");
    l.invoiceNo = QStringLiteral("00123/ON//2024-25");
    l.customerId = QStringLiteral("C7");
    l.salesDate = QStringLiteral("2024/05/01 02:03:09 PM");
    l.taxPreference = QStringLiteral("taxable");
    l.taxInclusive = QStringLiteral("false");
    l.paymentMethod = QStringLiteral("UPI");
    l.tokenNumber = 12;
    l.loyaltyPoints = 0.5;
    l.paidAmount = 30000;
    l.billAmt = 25000;
    l.balanceAmount = 5000;
    for (int i = 0; i < 100; ++i) {
        l.item = i % 10 == 3 ? QStringLiteral("حليب طازج 1 لتر #%1").arg(i)
                             : QStringLiteral("Grocery item %1, family pack").arg(i);
        l.itemQty = 1 + i % 4;
        l.unitPrice = 12.5 + i * 2.75;
        l.priceDiscount = i % 4 == 0 ? 5 : 0;
        l.gstRate = i % 2 ? 12 : 5;
        // State and central tax take half each: a line at 12% carries 6 and 6.
        l.cgstRate = l.gstRate / 2;
        l.sgstRate = l.gstRate / 2;
        // Every ninth line from the first carries it, 12 of the 100.
        l.addlCessRate = i % 9 == 0 ? 12 : 0;
        lines.append(l);
    }
    return lines;
}

// Takes the shop from business(), as the reports do, and adds what the 80 mm invoice alone needs.
// The one customer has the id "C7" that invoiceLines() writes on its lines.
Invoice80mmSettings invoiceSettings()
{
    Invoice80mmSettings s;
    const ReportBusiness b = business();
    s.taxSystem = b.taxSystem;
    s.countryCode = b.countryCode;
    s.stateGst = QStringLiteral("SGST");
    s.cessRate = 1.5;
    s.businessName = b.name;
    s.businessDescription = b.description;
    s.businessAddress = b.address;
    s.contactNumber = b.contactNumber;
    s.taxId = b.taxId;
    s.email = b.email;
    s.website = b.website;
    s.printQrCode = true;
    // A fixed text, not derived from the lines: its amount and invoice number repeat those of
    // invoiceLines() and must be changed together with them.
    s.upiPayload = QStringLiteral(
        "upi://pay?pa=lakshmi@okbank&pn=Sri%20Lakshmi%20Traders&am=25000.00&tn=Invoice No. 00123/ON//2024-25&cu=INR");
    s.selectedPaymentMethod = QStringLiteral("UPI");
    s.tokenNumber = 12;
    s.footerText1 = QStringLiteral("Thank you, visit again");
    s.footerText2 = QStringLiteral("POWERED BY NORVADO CLOUD");
    CustomerListModel c;
    c.customerId = QStringLiteral("C7");
    c.name = QStringLiteral("Ramesh Kumar");
    c.contactNo = QStringLiteral("9988776655");
    s.customers = {c};
    return s;
}

// From the last print's lines to bytes: the figures, the layout and the file.
pdf::RenderResult renderInvoice(const QList<ReceiptPrintModel>& lines, const Invoice80mmSettings& settings)
{
    const Invoice80mmFigures figures = Invoice80mmFigures::of(lines, settings);
    std::optional<pdf::Document> document = Invoice80mm::document(lines, figures, settings, nullptr);
    return document ? pdf::render(*document) : pdf::RenderResult{};
}

void BM_Invoice80mmHundredLines(benchmark::State& state)
{
    const QList<ReceiptPrintModel> lines = invoiceLines();
    const Invoice80mmSettings settings = invoiceSettings();
    pdf::RenderResult result;
    for (auto _ : state) {
        result = renderInvoice(lines, settings);
        benchmark::DoNotOptimize(result.bytes.constData());
    }
    if (!result.ok()) {
        state.SkipWithError(qPrintable(result.message));
        return;
    }
    state.counters["KB"] = result.bytes.size() / 1024.0;
    state.counters["peak_rss_MB"] = peakOfOneRun("invoice");
}
BENCHMARK(BM_Invoice80mmHundredLines)->Unit(benchmark::kMillisecond);

// Shared by the benchmark, the TCPDF comparison and the run for the peak, so that all three make
// the same report.
constexpr int kInvoices = 10000;

// The sales list of a year: GST with cess, one sale in seven inter-state, some discounted and
// rounded, every bill its price less discount plus its taxes and rounding.
SalesReportInput salesInput(int count)
{
    SalesReportInput in;
    in.taxSystem = QStringLiteral("GST");
    in.cessRate = 1.5;
    in.startDate = QStringLiteral("2024/04/01");
    in.endDate = QStringLiteral("2025/03/31");
    in.footerText = PdfReportLayout::poweredBy(QStringLiteral("Norvado"));
    in.sales.reserve(count);
    char buf[64];
    for (int i = 1; i <= count; ++i) {
        SalesListModel s;
        std::snprintf(buf, sizeof buf, "%05d/INV/B2C/2024-25", i);
        s.invoiceNo = QString::fromLatin1(buf);
        s.customerName = i % 5 ? QStringLiteral("Customer %1").arg(i % 97) : QStringLiteral("CASH CUSTOMER");
        // The day stays at or below 28 and so exists in each month. Sale 1 is dated 2024/02/02
        // 02:01:00 AM.
        std::snprintf(
            buf,
            sizeof buf,
            "2024/%02d/%02d %02d:%02d:00 %s",
            1 + i % 12,
            1 + i % 28,
            1 + i % 12,
            i % 60,
            i % 2 ? "AM" : "PM");
        s.salesDate = QString::fromLatin1(buf);
        s.totalPrice = NumberFormat::round(40 + (i % 300) * 3.35, 2);
        s.totalDiscount = i % 9 == 0 ? NumberFormat::round(s.totalPrice * 0.05, 2) : 0.0;
        // The taxes are taken from the price after discount. The next line chooses the field it
        // writes to: one sale in seven gets IGST, the others GST, and no sale gets both.
        const double net = s.totalPrice - s.totalDiscount;
        (i % 7 == 0 ? s.totaliGst : s.totalGst) = NumberFormat::round(net * 0.18, 2);
        s.totalCess = NumberFormat::round(net * 0.015, 2);
        s.totalAddlCess = i % 11 == 0 ? NumberFormat::round(net * 0.01, 2) : 0.0;
        // Sums the parts after each was rounded to two places, so the bill agrees with the printed
        // columns. Sale 1: 43.35 + 7.80 GST + 0.65 cess is 51.80, the rounding is 0.20 and the
        // bill 52.00.
        const double exact = net + s.totalGst + s.totaliGst + s.totalCess + s.totalAddlCess;
        s.roundingOff = NumberFormat::round(std::round(exact) - exact, 2);
        s.billAmt = NumberFormat::round(exact + s.roundingOff, 2);
        in.sales.append(s);
    }
    // Taken once all sales are in the list, since the totals cover the rows present at the call.
    in.totals = SalesListTotals::of(in.sales);
    return in;
}

pdf::RenderResult renderSalesReport(const SalesReportInput& in)
{
    return pdf::render(PdfReportLayout::document(sales_reports::salesReport(in), business()));
}

// 50 users of whom 40 sold: 20 sales each in the modes of the counter.
struct SlipInput {
    QList<UserSlip> users;
    SlipPeriod period;
};

SlipInput slipInput()
{
    static const char* const kModes[] = {"cash", "upi", "card", "netbank", "cheque", "dd", "credit", "cash upi"};
    QList<SalesListModel> sales;
    QList<UserListModel> users;
    for (int u = 0; u < 50; ++u) {
        UserListModel user;
        // Padded to five digits, so user 7 has 9000000007. The sales below carry the same text as
        // their biller's id, which is what ties them to the user.
        user.mobile = QStringLiteral("90000%1").arg(u, 5, 10, QLatin1Char('0'));
        user.displayName = QStringLiteral("Cashier %1").arg(u + 1);
        // Added before the skip below, so a user without sales is still handed to the slip rules.
        users << user;
        if (u % 5 == 4)
            continue;
        for (int n = 0; n < 20; ++n) {
            SalesListModel s;
            s.billerId = user.mobile;
            // Each user starts one mode further on: user 0 with cash, user 3 with netbank. Twenty
            // sales go through all eight modes at least twice.
            s.paymentMethod = QString::fromLatin1(kModes[(u + n) % 8]);
            s.billAmt = 10 + n * 7.5 + u;
            s.salesDate = QStringLiteral("2024/05/10 %1:15:00 AM").arg(1 + n % 12, 2, 10, QLatin1Char('0'));
            sales << s;
        }
    }
    return {CollectionSlipRules::userSlips(sales, users), SlipPeriod::of(sales)};
}

pdf::RenderResult renderSlip(const SlipInput& in)
{
    return pdf::render(collection_slip_pdf::userBased(in.users, in.period, QStringLiteral("POWERED BY NORVADO CLOUD")));
}

Figures g_sales;
Figures g_tcpdfSales;
Figures g_slip;

// Runs `render` once per iteration, each timed; the median, size, pages and the peak of a
// process that makes the document once (`what`) go into `out` and the counters.
void timedRenders(
    benchmark::State& state, const std::function<pdf::RenderResult()>& render, const char* what, Figures& out)
{
    pdf::RenderResult result;
    std::vector<double> times;
    for (auto _ : state) {
        // Each run's time is kept by hand because the median needs them all; one slow run moves it
        // less than it would a mean.
        const auto start = std::chrono::steady_clock::now();
        result = render();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(result.bytes.constData());
    }
    if (!result.ok()) {
        state.SkipWithError(qPrintable(result.message));
        return;
    }
    // `what` must be a name that renderOnce knows: for another the new process ends with 2 and the
    // peak becomes -1.
    out = {median(times), result.bytes.size() / 1024.0, result.pageCount, peakOfOneRun(what), true};
    state.counters["median_ms"] = out.ms;
    state.counters["pages"] = result.pageCount;
    state.counters["KB"] = out.kb;
    state.counters["peak_rss_MB"] = out.peakMb;
}

void BM_SalesReportTenThousand(benchmark::State& state)
{
    // The rows are made before the timing; building the report from them is inside it.
    const SalesReportInput in = salesInput(kInvoices);
    timedRenders(
        state, [&in] { return renderSalesReport(in); }, "sales", g_sales);
}
BENCHMARK(BM_SalesReportTenThousand)->Unit(benchmark::kMillisecond)->Iterations(7);

// What tcpdf_report.php --spec makes: the texts of the report as the program lays them out.
nlohmann::json salesSpec(const SalesReportInput& in)
{
    // Built by the same function as the timed report, so TCPDF gets the same cells, widths and
    // totals and differs only in how it draws them.
    const PdfReport r = sales_reports::salesReport(in);
    const ReportBusiness b = business();
    const auto text = [](const QString& t) { return t.toStdString(); };
    nlohmann::json spec;
    spec["landscape"] = r.landscape;
    spec["title"] = text(r.title);
    spec["range"] = text(PdfReportLayout::range(r.startDate, r.endDate));
    spec["footer"] = text(r.footerText);
    spec["declaration"] = text(r.declaration);
    spec["business"] = {
        {"name", text(b.name)},
        {"description", text(b.description)},
        {"address", text(PdfReportLayout::singleBlanks(b.address))},
        {"tax_line", text(PdfReportLayout::taxLine(b))},
        {"contact", text(b.contactNumber)},
        {"email", text(b.email)},
        {"website", text(b.website)}};
    // Only the first table goes into the spec, so the report must have one; the totals below must
    // be there too, as they are read without a test.
    const ReportTable& t = r.tables.front();
    spec["header"] = nlohmann::json::array();
    spec["align"] = nlohmann::json::array();
    for (int c = 0; c < t.header.size(); ++c) {
        spec["header"].push_back(text(t.header[c]));
        // A column with no alignment of its own goes to the left. `align` is read by the header's
        // index and so needs an entry for each column.
        const pdf::Align a = t.align[std::size_t(c)].value_or(pdf::Align::Left);
        spec["align"].push_back(a == pdf::Align::Center ? "C" : a == pdf::Align::Right ? "R" : "L");
    }
    spec["widths"] = t.widths;
    spec["rows"] = nlohmann::json::array();
    for (const QStringList& row : t.rows) {
        nlohmann::json cells = nlohmann::json::array();
        for (const QString& cell : row)
            cells.push_back(text(cell));
        spec["rows"].push_back(std::move(cells));
    }
    spec["totals_header"] = nlohmann::json::array();
    for (const QString& h : r.totals->header)
        spec["totals_header"].push_back(text(h));
    spec["totals"] = nlohmann::json::array();
    // Only the first row of the totals is passed on.
    for (const QString& v : r.totals->rows.front())
        spec["totals"].push_back(text(v));
    return spec;
}

void BM_TcpdfSalesReport(benchmark::State& state)
{
    const std::optional<QString> script = tcpdfScript(state);
    if (!script)
        return;
    QTemporaryDir dir;
    const std::optional<QString> faces = faceFiles(dir);
    QFile specFile(dir.filePath(QStringLiteral("sales-report.json")));
    // The checks run in order: the rows are built and written only when the faces are in place and
    // the file is open.
    if (!faces || !specFile.open(QIODevice::WriteOnly)
        || specFile.write(QByteArray::fromStdString(salesSpec(salesInput(kInvoices)).dump())) < 0) {
        state.SkipWithError("the spec or the faces could not be written for TCPDF");
        return;
    }
    // Closing writes out what is still buffered; the script, a process of its own, could otherwise
    // read a cut-off file.
    specFile.close();
    const std::vector<std::string> args{
        "php",
        script->toStdString(),
        "--spec",
        specFile.fileName().toStdString(),
        dir.filePath(QStringLiteral("tcpdf-fonts")).toStdString(),
        dir.filePath(QStringLiteral("NotoSans-Regular.ttf")).toStdString(),
        dir.filePath(QStringLiteral("NotoSans-Bold.ttf")).toStdString(),
        "5"};
    const std::optional<PeerRuns> runs = timedPeer(state, args);
    if (!runs)
        return;
    const Process& p = runs->last;
    // The script runs once here, and the time it reports goes in unchanged as the median.
    g_tcpdfSales = {
        field(p.out, "ms"), field(p.out, "bytes") / 1024.0, static_cast<int>(field(p.out, "pages")), p.peakMb, true};
    state.counters["median_ms"] = g_tcpdfSales.ms;
    state.counters["pages"] = g_tcpdfSales.pages;
    state.counters["KB"] = g_tcpdfSales.kb;
    state.counters["peak_rss_MB"] = p.peakMb;
}
BENCHMARK(BM_TcpdfSalesReport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_UserBasedSlipFiftyUsers(benchmark::State& state)
{
    const SlipInput in = slipInput();
    timedRenders(
        state, [&in] { return renderSlip(in); }, "slip", g_slip);
}
BENCHMARK(BM_UserBasedSlipFiftyUsers)->Unit(benchmark::kMillisecond);

// Makes one document from the same input functions as the benchmarks, so that the peak belongs to
// the same document. Returns 0 when it was made, 1 when the making or writing failed and 2 for an
// unknown name.
int renderOnce(const QString& what)
{
    pdf::RenderResult r;
    if (what == QLatin1String("report"))
        r = pdf::render(PdfReportLayout::document(report(kRows), business()));
    else if (what == QLatin1String("invoice"))
        r = renderInvoice(invoiceLines(), invoiceSettings());
    else if (what == QLatin1String("sales"))
        r = renderSalesReport(salesInput(kInvoices));
    else if (what == QLatin1String("slip"))
        r = renderSlip(slipInput());
    else
        return 2;
    // The processes started for a peak inherit the environment, so with this variable set they
    // write their document there too, each over the one before.
    const QString out = qEnvironmentVariable("NV_PDF_OUT");
    if (r.ok() && !out.isEmpty()) {
        QFile f(out);
        // A write that stores fewer bytes than the document has counts as a failure too.
        if (!f.open(QIODevice::WriteOnly) || f.write(r.bytes) != r.bytes.size())
            return 1;
    }
    return r.ok() ? 0 : 1;
}

// Prints the parts whose benchmarks ran to their end, with a verdict on each target.
void summary()
{
    if (g_sales.measured) {
        std::printf(
            "\nsales report, %d invoices, %d pages: median %.1f ms and %.0f KB (peak %.1f MB); target under 300 ms: %s\n",
            kInvoices,
            g_sales.pages,
            g_sales.ms,
            g_sales.kb,
            g_sales.peakMb,
            g_sales.ms < 300 ? "met" : "NOT met");
        if (g_tcpdfSales.measured) {
            // Above 1 means that TCPDF took longer: 1500 ms against 250 ms is 6.0 and meets the
            // target of 5.
            const double speed = g_tcpdfSales.ms / g_sales.ms;
            std::printf(
                "  TCPDF, %d pages: median %.1f ms and %.0f KB (peak %.1f MB); %.1fx faster (target at least 5x: %s)\n",
                g_tcpdfSales.pages,
                g_tcpdfSales.ms,
                g_tcpdfSales.kb,
                g_tcpdfSales.peakMb,
                speed,
                speed >= 5 ? "met" : "NOT met");
        }
    }
    if (g_slip.measured)
        std::printf(
            "user-based slip, 50 users, %d pages: median %.2f ms and %.0f KB (peak %.1f MB); target under 50 ms: %s\n",
            g_slip.pages,
            g_slip.ms,
            g_slip.kb,
            g_slip.peakMb,
            g_slip.ms < 50 ? "met" : "NOT met");
    // Empty when the benchmark was filtered out or a maker failed.
    if (!g_whole.empty() && !g_whole.front().ms.empty()) {
        const double ours = median(g_whole.front().ms);
        std::printf("\nreport, 100 pages, each by a process of its own: Norvado %.0f ms", ours);
        std::printf(
            " (this program, which loads the documents library and what it links: %.0f ms)", median(g_whole[1].ms));
        double worst = 0;
        // Starts at 2 because the first two entries are this project's own programs and not peers.
        for (std::size_t i = 2; i < g_whole.size(); ++i) {
            const double ratio = median(g_whole[i].ms) / ours;
            // Keeps the smallest ratio, that of the fastest peer, as the target must hold against
            // each of them: 7.2 and 5.5 give 5.5, which meets it.
            worst = i == 2 ? ratio : std::min(worst, ratio);
            std::printf(", %s %.0f ms (%.1fx)", g_whole[i].name.c_str(), median(g_whole[i].ms), ratio);
        }
        // Without an installed peer there is nothing to compare with, so no verdict is printed.
        if (g_whole.size() > 2)
            std::printf("; target at least 5x every peer: %s", worst >= 5 ? "met" : "NOT met");
        std::printf("\n");
    }
    // The comparison divides by both makers' figures and so needs both.
    if (!g_ours.measured || !g_tcpdf.measured)
        return;
    // The two ratios are turned opposite ways: speed is better when large, size when small. 300 KB
    // against 250 KB is 1.20x the size.
    const double speed = g_tcpdf.ms / g_ours.ms;
    const double size = g_ours.kb / g_tcpdf.kb;
    std::printf(
        "\nreport, %d pages: %.1f ms and %.0f KB (peak %.1f MB); TCPDF, %d pages: %.1f ms and %.0f KB (peak %.1f MB)\n",
        g_ours.pages,
        g_ours.ms,
        g_ours.kb,
        g_ours.peakMb,
        g_tcpdf.pages,
        g_tcpdf.ms,
        g_tcpdf.kb,
        g_tcpdf.peakMb);
    std::printf(
        "  %.1fx faster (target at least 2x: %s), %.2fx the size (target at most 1.5x: %s)\n",
        speed,
        speed >= 2 ? "met" : "NOT met",
        size,
        size <= 1.5 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes first because applicationDirPath, which finds the scripts, needs the application
    // object.
    QCoreApplication app(argc, argv);
    // Tested before the library sees the arguments, since it would report this flag as unknown. 14
    // is the length of "--render-once=", and what follows is the document's name.
    if (argc > 1 && std::strncmp(argv[1], "--render-once=", 14) == 0)
        return renderOnce(QString::fromLatin1(argv[1] + 14));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Comes last, when the benchmarks have filled the figures it reads.
    summary();
    return 0;
}
