// norvado-printer: a receipt printer on 127.0.0.1 that keeps each job it is sent.
//   norvado-printer --dir DIR [--port N] [--mode accept|refuse|slow|drop] [--code-page latin1|437]
#include "service/printer/stand_in_printer.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Names the problem with the command line on stderr and ends the process with code 2; a port that
// cannot be opened ends it with 1 instead.
[[noreturn]] void usage(const char* problem)
{
    std::fprintf(
        stderr,
        "norvado-printer: %s\nusage: norvado-printer --dir DIR [--port N (default 9100)] "
        "[--mode accept|refuse|slow|drop] [--code-page latin1|437 (default latin1)]\n",
        problem);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    // Pictures are drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before any text is drawn, and reads the platform variable as it is built, so the
    // variable is set above.
    QGuiApplication app(argc, argv);
    QString dir;
    int port = 9100;
    auto mode = nv::service::StandInPrinter::Mode::Accept;
    auto codePage = nv::escpos::CodePage::Latin1;
    // Taken from the application rather than argv, as Qt has already removed the options it
    // handles itself, such as -platform.
    const QStringList args = app.arguments();
    // Each turn takes a pair: after the increment below, args[i - 1] is the option and args[i] its
    // value.
    for (int i = 1; i < args.size(); ++i) {
        if (i + 1 >= args.size())
            usage("every option takes a value");
        const QString value = args[++i];
        if (args[i - 1] == QLatin1String("--dir")) {
            dir = value;
        } else if (args[i - 1] == QLatin1String("--port")) {
            bool ok = false;
            port = value.toInt(&ok);
            if (!ok || port < 0 || port > 65535)
                usage("--port takes a number from 0 to 65535");
        } else if (args[i - 1] == QLatin1String("--mode")) {
            using Mode = nv::service::StandInPrinter::Mode;
            if (value == QLatin1String("accept"))
                mode = Mode::Accept;
            else if (value == QLatin1String("refuse"))
                mode = Mode::Refuse;
            else if (value == QLatin1String("slow"))
                mode = Mode::SlowAccept;
            else if (value == QLatin1String("drop"))
                mode = Mode::DropMidJob;
            else
                usage("--mode is accept, refuse, slow or drop");
        } else if (args[i - 1] == QLatin1String("--code-page")) {
            if (value == QLatin1String("437"))
                codePage = nv::escpos::CodePage::Cp437;
            else if (value == QLatin1String("latin1"))
                codePage = nv::escpos::CodePage::Latin1;
            else
                usage("--code-page is latin1 or 437");
        } else {
            usage("unknown option");
        }
    }
    if (dir.isEmpty())
        usage("--dir is required");
    nv::service::StandInPrinter printer(dir);
    // Comes before setMode(): refusing closes a listening server and slowness fills its queue, so
    // either mode set earlier would find no server to act on.
    if (!printer.listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "norvado-printer: port %d: %s\n", port, qPrintable(printer.errorString()));
        return 1;
    }
    printer.setMode(mode);
    printer.setCodePage(codePage);
    // The index counts this run's jobs from 0, while the file's number goes on from those in the
    // folder: with job-0007.bin already there, the first line reads "job 1" and names
    // job-0008.txt.
    QObject::connect(&printer, &nv::service::StandInPrinter::jobReceived, [&printer](int index) {
        std::printf("job %d: %s.txt\n", index + 1, qPrintable(printer.lastJobPath()));
        std::fflush(stdout);
    });
    std::printf("ready 127.0.0.1:%d %s\n", printer.port(), qPrintable(dir));
    std::fflush(stdout);
    return app.exec();
}
