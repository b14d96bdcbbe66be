// Starts the built program Norvado with a settings store and a norvado.conf of its own,
// pointed at the local service, and reads what it shows through its state report
// (NORVADO_STATE_REPORT: one JSON line per change of what a user sees).
#include "support/local_service.h"

#include "platform/json/json_writer.h"
#include "platform/sqlite/sqlite_db.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

#include <signal.h>

using nv::json::Json;

namespace {

// Generous: a start under a loaded machine with sanitizers can take seconds.
constexpr int kWaitMs = 30000;

// The screen the program is given: larger than the window's minimum, so a maximised window
// is told from one that merely keeps its minimum size.
constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

// One start of the program in a folder of its own (home, runtime folder, settings, store).
class ProgramRun {
public:
    // With a service, norvado.conf points at it.
    explicit ProgramRun(const nv::test::LocalService* service = nullptr)
        : m_folder(m_dir.path())
    {
        for (const char* sub : {"home", "run", "data"})
            QDir(m_folder).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile screen(path("screen.json"));
        if (screen.open(QIODevice::WriteOnly))
            screen.write(QByteArray::fromStdString(nv::json::dump(Json{
                {"synchronousWindowSystemEvents", false},
                {"windowFrameMargins", false},
                {"screens",
                 Json::array({Json{
                     {"name", "test"},
                     {"x", 0},
                     {"y", 0},
                     {"width", kScreenWidth},
                     {"height", kScreenHeight},
                     {"logicalDpi", 96},
                     {"logicalBaseDpi", 96},
                     {"dpr", 1}}})}})));
        if (service)
            writeConfig(service->baseUrl(), service->caFile());
    }

    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }
    QString storePath() const { return path("data/settings.sqlite"); }

    void writeConfig(const QString& baseUrl, const QString& caFile)
    {
        QFile conf(path("norvado.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write(QStringLiteral("[service]\nbase_url = %1\nca_file = %2\n\n[storage]\ndata_dir = %3\n")
                       .arg(baseUrl, caFile, path("data"))
                       .toUtf8());
    }

    void start(QProcess& process, const QStringList& arguments = {}, const QString& platform = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", platform.isEmpty() ? "offscreen:configfile=" + path("screen.json") : platform);
        env.insert("HOME", path("home"));
        env.insert("XDG_DATA_HOME", path("home/.local/share"));
        env.insert("XDG_CONFIG_HOME", path("home/.config"));
        env.insert("XDG_RUNTIME_DIR", path("run"));
        env.insert("NORVADO_CONFIG", path("norvado.conf"));
        env.insert("NORVADO_STATE_REPORT", path("report.jsonl"));
        env.insert("LANG", "C.UTF-8");
        env.insert("LC_ALL", "C.UTF-8");
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(NV_NORVADO_PROGRAM), arguments);
    }

    std::vector<Json> lines() const
    {
        std::vector<Json> out;
        QFile file(path("report.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                out.push_back(Json::parse(line.toStdString()));
        }
        return out;
    }

    // The first line of the report that fits, waiting for it while the program runs.
    std::optional<Json> waitForLine(const QProcess& process, const std::function<bool(const Json&)>& fits) const
    {
        QDeadlineTimer deadline(kWaitMs);
        for (;;) {
            for (const Json& line : lines()) {
                if (fits(line))
                    return line;
            }
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return std::nullopt;
            QTest::qWait(50);
        }
    }

    std::optional<Json> waitForEvent(const QProcess& process, const std::string& event) const
    {
        return waitForLine(process, [&](const Json& line) { return line.value("event", "") == event; });
    }

    // Starts the program and waits for the event's line.
    std::optional<Json> startUntil(QProcess& process, const std::string& event, const QStringList& arguments = {}) const
    {
        start(process, arguments);
        if (!process.waitForStarted(kWaitMs))
            return std::nullopt;
        return waitForEvent(process, event);
    }

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

bool endsWithSigterm(QProcess& process)
{
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    return process.waitForFinished(kWaitMs);
}

// Takes what the program wrote on stderr, so only on the way to a failure.
QString describe(QProcess& process)
{
    return QStringLiteral("exit %1 (%2, %3); stderr: %4")
        .arg(process.exitCode())
        .arg(process.exitStatus() == QProcess::NormalExit ? "normal" : "crashed", process.errorString())
        .arg(QString::fromUtf8(process.readAllStandardError()));
}

// A start killed once its window is up, which leaves its lock behind; why it did not get there.
QString killedOnceShown(const ProgramRun& run)
{
    QProcess killed;
    if (!run.startUntil(killed, "shown"))
        return describe(killed);
    killed.kill();
    return killed.waitForFinished(kWaitMs) ? QString() : QStringLiteral("the killed program did not end");
}

}  // namespace

class TestHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // No request outlives its test function.
    void cleanup() { QVERIFY(m_service->settle()); }
    void initTestCase()
    {
        QVERIFY2(QFile::exists(NV_NORVADO_PROGRAM), NV_NORVADO_PROGRAM);
        m_service = nv::test::startLocalService({false});
    }

    void startSurvives_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("alert");
        QTest::addColumn<bool>("answered");
        QTest::newRow("none") << "" << false << true;
        QTest::newRow("unreadable store") << "unreadable store" << true << true;
        QTest::newRow("service down") << "service down" << false << false;
        QTest::newRow("authority not the service's") << "other authority" << false << false;
    }
    // Opens maximised on the splash screen whatever the fault, trusts the service's
    // authority, and ends cleanly on SIGTERM with the store intact.
    void startSurvives()
    {
        QFETCH(QString, fault);
        QFETCH(bool, alert);
        QFETCH(bool, answered);
        ProgramRun run;
        QString baseUrl = m_service->baseUrl();
        QString caFile = m_service->caFile();
        const QByteArray garbage("not a settings store, only some bytes\n");
        if (fault == "unreadable store") {
            QFile store(run.storePath());
            QVERIFY(store.open(QIODevice::WriteOnly));
            store.write(garbage.repeated(200));
        } else if (fault == "service down") {
            baseUrl = closedPortUrl();
        } else if (fault == "other authority") {
            nv::test::LocalService other({false});
            caFile = run.path("other-ca.pem");
            QVERIFY(QFile::copy(other.caFile(), caFile));
        }
        run.writeConfig(baseUrl, caFile);

        QProcess program;
        const std::optional<Json> seen = run.startUntil(program, "service");
        if (!seen)
            QFAIL(qPrintable(describe(program)));
        const Json& window = (*seen)["window"];
        QVERIFY(window["visible"].get<bool>());
        QVERIFY(window["maximized"].get<bool>());
        QCOMPARE(window["width"].get<int>(), kScreenWidth);
        QCOMPARE(window["height"].get<int>(), kScreenHeight);
        QCOMPARE(window["minimumWidth"].get<int>(), 1024);
        QCOMPARE(window["minimumHeight"].get<int>(), 740);
        QCOMPARE(window["title"].get<std::string>(), "Norvado");
        QCOMPARE((*seen)["route"].get<std::string>(), "/");
        QCOMPARE((*seen)["page"].get<std::string>(), "SplashScreen");
        const Json& dialogs = (*seen)["dialogs"];
        QCOMPARE(std::find(dialogs.begin(), dialogs.end(), "AlertDialog") != dialogs.end(), alert);
        const Json& service = (*seen)["service"];
        QCOMPARE(service["answered"].get<bool>(), answered);
        if (answered)
            QCOMPARE(service["status"].get<int>(), 200);

        QVERIFY(endsWithSigterm(program));
        QVERIFY2(
            program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, qPrintable(describe(program)));
        QVERIFY2(!QFile::exists(run.storePath() + ".lock"), "the lock goes with the program");
        nv::sql::Database store(run.storePath().toStdString(), nv::sql::Database::Mode::ReadOnly);
        const std::optional<nv::sql::Value> check = store.scalar("PRAGMA quick_check");
        QVERIFY(check && std::holds_alternative<std::string>(*check));
        QCOMPARE(std::get<std::string>(*check), "ok");
        if (fault == "unreadable store")
            QVERIFY2(!setAside(run, garbage.repeated(200)).isEmpty(), "the unreadable file is kept aside");
    }

    // A base address the program cannot use stops it before anything else, with the
    // setting named on stderr and in a window.
    void badBaseUrlStops()
    {
        ProgramRun run;
        run.writeConfig("http" + m_service->baseUrl().mid(5), m_service->caFile());
        QProcess program;
        if (!run.startUntil(program, "settings-error"))
            QFAIL(qPrintable(describe(program)));
        QVERIFY(endsWithSigterm(program));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(err.contains("\"[service] base_url\" in " + run.path("norvado.conf")), qPrintable(err));
        QVERIFY2(!QFile::exists(run.storePath()), "the store is not touched");
    }

    // The arguments are read by nobody: the toolkit's own options change nothing.
    void argumentsAreNotRead()
    {
        ProgramRun run(m_service.get());
        QProcess program;
        if (!run.startUntil(program, "service", {"-platform", "nosuch", "-reverse", "-style", "nosuch"}))
            QFAIL(qPrintable(describe(program)));
        QVERIFY(endsWithSigterm(program));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    // A display that cannot be opened is said on stderr, and the start ends with an exit code
    // rather than an abort.
    void noDisplaySaysSo()
    {
        ProgramRun run(m_service.get());
        QProcess program;
        run.start(program, {}, "nosuch");
        QVERIFY(program.waitForFinished(kWaitMs));
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 3);
        QVERIFY2(err.contains("Norvado cannot start: ") && err.contains("platform plugin"), qPrintable(err));
    }

    // Warnings, also those of the start before the data folder was known, go to the log there,
    // which is its user's alone.
    void warningsGoToTheLog()
    {
        ProgramRun run;
        run.writeConfig(m_service->baseUrl(), run.path("no-such-ca.pem"));
        QProcess program;
        if (!run.startUntil(program, "shown"))
            QFAIL(qPrintable(describe(program)));
        QVERIFY(endsWithSigterm(program));
        QFile log(run.path("data/norvado.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY2(
            text.contains("warning: certificate authority file not read: " + run.path("no-such-ca.pem").toUtf8()),
            text.constData());
        QCOMPARE(
            log.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
    }

    // A second start on the same store ends with 1 and brings the first to the front.
    void secondStartRaisesFirst()
    {
        ProgramRun run(m_service.get());
        QProcess first;
        if (!run.startUntil(first, "service"))
            QFAIL(qPrintable(describe(first)));

        QProcess second;
        run.start(second);
        QVERIFY(second.waitForFinished(kWaitMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(QString::fromUtf8(second.readAllStandardError()).contains("already running"));

        const std::optional<Json> raised = run.waitForEvent(first, "raised");
        if (!raised)
            QFAIL(qPrintable(describe(first)));
        QCOMPARE((*raised)["raised"].get<int>(), 1);
        QVERIFY((*raised)["window"]["visible"].get<bool>());
        QVERIFY((*raised)["window"]["maximized"].get<bool>());
        QCOMPARE(first.state(), QProcess::Running);

        QVERIFY(endsWithSigterm(first));
        QCOMPARE(first.exitCode(), 0);
    }

    // A lock left by a killed program does not keep the next start out.
    void staleLockDoesNotBlock()
    {
        ProgramRun run(m_service.get());
        if (const QString why = killedOnceShown(run); !why.isEmpty())
            QFAIL(qPrintable(why));
        QVERIFY(QFile::exists(run.storePath() + ".lock"));
        QFile::remove(run.path("report.jsonl"));

        QProcess next;
        if (!run.startUntil(next, "service"))
            QFAIL(qPrintable(describe(next)));
        QVERIFY(endsWithSigterm(next));
        QCOMPARE(next.exitCode(), 0);
    }

    // A lock left by a killed program that cannot be removed (its folder cannot be written) is
    // not another copy: the program starts, and a window says why.
    void staleLockThatStaysIsSaid()
    {
        ProgramRun run(m_service.get());
        if (const QString why = killedOnceShown(run); !why.isEmpty())
            QFAIL(qPrintable(why));
        QFile::remove(run.path("report.jsonl"));
        // Stands in for a read-only folder or a full disk, which a test cannot make: the lock's
        // own lock, which its removal needs first, is in the way.
        QVERIFY(QDir().mkpath(run.storePath() + ".lock.rmlock"));

        QProcess next;
        const std::optional<Json> seen = run.startUntil(next, "shown");
        if (!seen)
            QFAIL(qPrintable(describe(next)));
        const Json& dialogs = (*seen)["dialogs"];
        QVERIFY(std::find(dialogs.begin(), dialogs.end(), "AlertDialog") != dialogs.end());
        QVERIFY(endsWithSigterm(next));
        QCOMPARE(next.exitCode(), 0);
    }

    // Ended while a request is on its way, the program ends the request and its network
    // thread before its libraries are finalised, and exits as usual.
    void endsWithARequestOnItsWay()
    {
        using namespace std::chrono_literals;
        ProgramRun run(m_service.get());
        const size_t before = m_service->service().log().count("nv-echo");
        m_service->service().faults().set("nv-echo", nv::service::Fault::delayed(60s));
        QProcess program;
        run.start(program);
        QVERIFY(program.waitForStarted(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(
            m_service->service().log().count("nv-echo") > before || program.state() == QProcess::NotRunning, kWaitMs);
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(endsWithSigterm(program));
        m_service->service().clearFaults();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, qPrintable(describe(program)));
    }

private:
    // An https address on which nothing listens.
    static QString closedPortUrl()
    {
        nv::test::LocalService gone({false});
        const QString url = gone.baseUrl();
        gone->stop();
        return url;
    }

    static QString setAside(const ProgramRun& run, const QByteArray& bytes)
    {
        const QDir data(run.path("data"));
        for (const QString& name : data.entryList(QDir::Files)) {
            if (name == "settings.sqlite")
                continue;
            QFile file(data.filePath(name));
            if (file.open(QIODevice::ReadOnly) && file.readAll() == bytes)
                return name;
        }
        return {};
    }

    std::unique_ptr<nv::test::LocalService> m_service;
};

QTEST_MAIN(TestHost)
#include "test_host.moc"
