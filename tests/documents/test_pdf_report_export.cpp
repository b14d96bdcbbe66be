// The export of a list report from its host screen: the busy flags over the whole export, the
// file under its exact name in the share sheet, a host closed meanwhile, and a failure that
// says why and leaves no busy state; the footer in the report's English under either language.
#include "documents/pdf_report_export.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "support/pdf_tools.h"
#include "support/screen_fixture.h"
#include "support/window_texts.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

using namespace nv;

namespace {

PdfReport smallReport(const QString& fileName)
{
    PdfReport r;
    r.fileName = fileName;
    r.title = QStringLiteral("ESTIMATE REPORT");
    r.headerTitle = r.title;
    r.startDate = QStringLiteral("2024/05/01");
    r.endDate = QStringLiteral("2024/05/31");
    r.footerText = PdfReportExport::standardFooter();
    ReportTable t;
    t.header = {QStringLiteral("SL#"), QStringLiteral("BILL")};
    t.rows.append({QStringLiteral("1"), QStringLiteral("10.00")});
    r.tables.push_back(t);
    return r;
}

// The host's report-busy flag as a screen keeps it: with the shared flag, rebuilt each time.
struct Host {
    bool busy = false;
    QList<bool> calls;
    ReportHost of(QWidget* screen)
    {
        return ReportHost{screen, [this](bool b) {
                              busy = b;
                              appData().globalIsLoading = b;
                              calls << b;
                          }};
    }
};

QString documentPath(const QString& name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name);
}

}  // namespace

class TestPdfReportExport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        appData().reset();
        appData().globalBusinessName = QStringLiteral("Tea Stall");
        L10n::load(QLocale(QLocale::English));
        QFile::remove(documentPath(QStringLiteral("Sales-Report.pdf")));
    }

    void busyUntilShared()
    {
        test::ScreenFixture<Page> f;
        Host host;
        bool made = false;
        PdfReportExport::start(host.of(f.screen), [&] {
            made = true;
            return smallReport(QStringLiteral("Sales-Report.pdf"));
        });
        // Set at once; the report is made only after the wait.
        QVERIFY(host.busy);
        QVERIFY(appData().globalIsLoading);
        QVERIFY(!made);
        QTRY_COMPARE(test::sharedFileName(f.screen), QStringLiteral("Sales-Report.pdf"));
        QTRY_COMPARE(host.calls, (QList<bool>{true, false}));
        QVERIFY(!appData().globalIsLoading);
        QFile file(documentPath(QStringLiteral("Sales-Report.pdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF-1.7"));
        QVERIFY(test::notices(f.screen).isEmpty());
    }

    // The reports are in English whatever the screen shows, their footer too: the program's name
    // as the splash screen sets it for Arabic does not go into "Powered by ".
    void footerInOneLanguage_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("English") << false;
        QTest::newRow("Arabic") << true;
    }
    void footerInOneLanguage()
    {
        QFETCH(bool, arabic);
        L10n::load(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        appData().globalAppName = L10n::pick(QStringLiteral("Norvado"), QStringLiteral("نورفادو"));
        test::ScreenFixture<Page> f;
        Host host;
        PdfReportExport::start(host.of(f.screen), [] { return smallReport(QStringLiteral("Sales-Report.pdf")); });
        QTRY_COMPARE(test::sharedFileName(f.screen), QStringLiteral("Sales-Report.pdf"));
        L10n::load(QLocale(QLocale::English));
        QFile file(documentPath(QStringLiteral("Sales-Report.pdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = test::pdf::text(file.readAll()).simplified();
        QVERIFY2(text.contains(QStringLiteral("Powered by Norvado Page 1 of 1")), qPrintable(text));
    }

    // A host closed before the wait ends: the report is still made and shared, the host left alone.
    void hostClosedMeanwhile_data() { test::addLeaveRows(); }
    void hostClosedMeanwhile()
    {
        QFETCH(test::Leave, leave);
        test::ScreenFixture<Page> f;
        Host host;
        PdfReportExport::start(host.of(f.screen), [] { return smallReport(QStringLiteral("Sales-Report.pdf")); });
        f.leave(leave);
        QTRY_VERIFY(QFile::exists(documentPath(QStringLiteral("Sales-Report.pdf"))));
        QTRY_COMPARE(test::sharedFileName(&f.root), QStringLiteral("Sales-Report.pdf"));
        QCOMPARE(host.calls, QList<bool>{true});
    }

    void failureSaysWhy_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QString>("notice");
        QTest::newRow("English") << false << "The PDF could not be made: the file could not be written";
        QTest::newRow("Arabic") << true << QString::fromUtf8("تعذر إنشاء ملف PDF: تعذرت كتابة الملف");
    }
    void failureSaysWhy()
    {
        QFETCH(bool, arabic);
        QFETCH(QString, notice);
        L10n::load(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        test::ScreenFixture<Page> f;
        Host host;
        test::NoticeLog shown;
        PdfReportExport::start(host.of(f.screen), [] { return smallReport(QStringLiteral("../Sales-Report.pdf")); });
        QTRY_VERIFY(shown.contains(notice));
        QCOMPARE(host.calls, (QList<bool>{true, false}));
        QVERIFY(!appData().globalIsLoading);
        QVERIFY(test::sharedFileName(f.screen).isEmpty());
        QVERIFY(!QFile::exists(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("../Sales-Report.pdf"))));
        L10n::load(QLocale(QLocale::English));
    }
};

QTEST_MAIN(TestPdfReportExport)
#include "test_pdf_report_export.moc"
