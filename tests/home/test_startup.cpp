#include "shell/global/program_settings.h"
#include "home/splash_screen.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "shell/message_log.h"
#include "home/my_app.h"
#include "shell/single_instance.h"
#include "shell/utils/my_navigator.h"
#include "shell/utils/window_manager.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace nv;

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        loadLanguage(QLocale(QLocale::English));
        MyApp::loadToolkitTexts();
    }

    void opensOnSplashRoute()
    {
        MyApp app;
        QCOMPARE(app.navigator()->depth(), 1);
        QCOMPARE(app.navigator()->currentRouteName(), QStringLiteral("/"));
        QVERIFY(qobject_cast<SplashScreen*>(app.navigator()->currentPage()));
    }

    void routeTable()
    {
        QStringList names;
        for (const auto& [name, builder] : MyApp::routes())
            names << name;
        QCOMPARE(names, (QStringList{"/splash", "/home", "/shops", "/pos", "/add_shops", "/password_reset"}));
    }

    void windowHasMinimumSize()
    {
        MyApp app;
        auto& wm = WindowManager::instance();
        wm.attach(&app);
        wm.setOptions({QSize(1024, 740), QSize(1024, 740), true, MyApp::title()});
        QCOMPARE(app.size(), QSize(1024, 740));
        app.show();
        app.resize(600, 400);
        QVERIFY(app.width() >= 1024);
        QVERIFY(app.height() >= 740);
        QCOMPARE(app.minimumSize(), QSize(1024, 740));
        wm.attach(nullptr);
    }

    void title_data()
    {
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "Norvado";
        QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::SaudiArabia) << "نورفادو";
        QTest::newRow("Arabic of Egypt") << QLocale(QLocale::Arabic, QLocale::Egypt) << "نورفادو";
        QTest::newRow("French falls back") << QLocale(QLocale::French, QLocale::France) << "Norvado";
    }
    void title()
    {
        QFETCH(QLocale, system);
        QFETCH(QString, title);
        loadLanguage(system);
        MyApp app;
        QCOMPARE(app.windowTitle(), title);
    }

    void goToHomeLeavesNoWayBack()
    {
        MyApp app;
        MyNavigator::goToHomeScreen(app.navigator()->currentPage());
        QCOMPARE(app.navigator()->currentRouteName(), QStringLiteral("/home"));
        QCOMPARE(app.navigator()->depth(), 1);
        QVERIFY(!app.navigator()->maybePop());
        QCOMPARE(app.navigator()->currentRouteName(), QStringLiteral("/home"));
    }

    // Qt's own texts follow the message set: a standard button and a line edit's menu.
    void toolkitTexts_data()
    {
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("selectAll");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "Cancel"
                                 << "Select All";
        QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt) << "ألغِ"
                                << "حدّد الكلّ";
        QTest::newRow("French falls back") << QLocale(QLocale::French, QLocale::France) << "Cancel"
                                           << "Select All";
    }
    void toolkitTexts()
    {
        QFETCH(QLocale, system);
        QFETCH(QString, cancel);
        QFETCH(QString, selectAll);
        loadLanguage(system);
        QVERIFY(MyApp::loadToolkitTexts());

        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), cancel);

        QLineEdit edit;
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(texts.contains(selectAll), qPrintable(texts.join(QLatin1String(" | "))));
    }

    void baseUrlCheck_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("usable");
        QTest::newRow("service root") << "https://127.0.0.1:9443/" << true;
        QTest::newRow("with a path") << "https://service.example/api/v2/" << true;
        QTest::newRow("host name and port") << "https://localhost:8443/" << true;
        QTest::newRow("not set") << "" << false;
        QTest::newRow("no final slash") << "https://service.example/api" << false;
        QTest::newRow("plain http") << "http://service.example/" << false;
        QTest::newRow("other scheme") << "ftp://service.example/" << false;
        QTest::newRow("relative") << "/api/" << false;
        QTest::newRow("no host") << "https:///api/" << false;
        QTest::newRow("scheme only") << "https:/" << false;
        QTest::newRow("a query") << "https://service.example/?a=/" << false;
        QTest::newRow("a fragment") << "https://service.example/#/" << false;
        QTest::newRow("a space") << "https://service example/" << false;
        QTest::newRow("a password") << "https://user:secret@service.example/" << false;
        QTest::newRow("upper-case scheme") << "HTTPS://service.example/" << true;
    }
    void baseUrlCheck()
    {
        QFETCH(QString, url);
        QFETCH(bool, usable);
        const QString problem = ProgramSettings::baseUrlProblem(url, QStringLiteral("/etc/norvado.conf"));
        QCOMPARE(problem.isEmpty(), usable);
        if (!usable) {
            QVERIFY2(
                problem.contains(QStringLiteral("\"[service] base_url\" in /etc/norvado.conf")), qPrintable(problem));
            QVERIFY2(!problem.contains(QStringLiteral("secret")), qPrintable(problem));
        }
    }

    // What a later start asks of the running window: back from minimised, in the state it
    // had, on top and active.
    void bringToFront_data()
    {
        QTest::addColumn<Qt::WindowStates>("before");
        QTest::addColumn<Qt::WindowStates>("after");
        QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState) << Qt::WindowStates(Qt::WindowNoState);
        QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized) << Qt::WindowStates(Qt::WindowMaximized);
        QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized) << Qt::WindowStates(Qt::WindowNoState);
        QTest::newRow("minimised from maximised")
            << (Qt::WindowMinimized | Qt::WindowMaximized) << Qt::WindowStates(Qt::WindowMaximized);
    }
    void bringToFront()
    {
        QFETCH(Qt::WindowStates, before);
        QFETCH(Qt::WindowStates, after);
        MyApp app;
        QWidget other;
        auto& wm = WindowManager::instance();
        wm.attach(&app);
        wm.setOptions({QSize(1024, 740), QSize(1024, 740), true, MyApp::title()});
        app.setWindowState(before);
        app.show();
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        wm.bringToFront();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        QCOMPARE(app.windowState() & ~Qt::WindowActive, after);
        QVERIFY(app.isVisible());
        wm.attach(nullptr);
    }

    // The rule holds per store: another store runs beside it, and the lock goes with its holder.
    void oneProgramPerStore()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("a/settings.sqlite"));
        auto first = std::make_unique<SingleInstance>(store);
        QCOMPARE(first->claim(), SingleInstance::Claim::First);
        QVERIFY(QFile::exists(first->lockPath()));

        SingleInstance other(dir.filePath(QStringLiteral("b/settings.sqlite")));
        QCOMPARE(other.claim(), SingleInstance::Claim::First);
        QVERIFY(other.serverName() != first->serverName());

        first.reset();
        QVERIFY(!QFile::exists(store + QStringLiteral(".lock")));
        SingleInstance again(store);
        QCOMPARE(again.claim(), SingleInstance::Claim::First);
    }

    // A lock that cannot be taken over or read is never taken for a running program: the start
    // goes on, and says why, naming the lock, in both languages.
    void lockThatCannotBeTakenOver_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<int>("claim");
        QTest::addColumn<QString>("told");
        QTest::newRow("left by a program that has ended, not to be removed")
            << "stale" << int(SingleInstance::Claim::StaleKept) << "cannot be removed";
        QTest::newRow("not to be read") << "unreadable" << int(SingleInstance::Claim::Unchecked) << "cannot be read";
    }
    void lockThatCannotBeTakenOver()
    {
        QFETCH(QString, lock);
        QFETCH(int, claim);
        QFETCH(QString, told);
        QTemporaryDir dir;
        SingleInstance instance(dir.filePath(QStringLiteral("settings.sqlite")));
        if (lock == QLatin1String("stale")) {
            // The number of a process that has ended, in the lock's own form.
            QProcess ended;
            ended.start(QStringLiteral("true"), QStringList());
            QVERIFY(ended.waitForStarted());
            const qint64 pid = ended.processId();
            QVERIFY(ended.waitForFinished());
            QFile file(instance.lockPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("%1\n%2\n%3\n")
                           .arg(pid)
                           .arg(QCoreApplication::applicationName(), QSysInfo::machineHostName())
                           .toUtf8());
            file.close();
            // What stands in for a folder that cannot be written: the lock's own lock is in the way.
            QVERIFY(QDir().mkpath(instance.lockPath() + QStringLiteral(".rmlock")));
        } else {
            QVERIFY(QDir().mkpath(instance.lockPath()));
        }
        const SingleInstance::Claim got = instance.claim();
        QCOMPARE(int(got), claim);
        const QString text = instance.problemText(got);
        QVERIFY2(text.contains(told) && text.contains(instance.lockPath()), qPrintable(text));
        loadLanguage(QLocale(QLocale::Arabic));
        QVERIFY(instance.problemText(got).contains(QStringLiteral("نورفادو")));
        QVERIFY(instance.problemText(SingleInstance::Claim::First).isEmpty());
    }

    // Debug lines are dropped, warnings kept until the folder is known, and the log starts
    // again once it is full, the previous one kept beside it.
    void messageLogIsBounded()
    {
        QTemporaryDir dir;
        const QtMessageHandler previous = qInstallMessageHandler(nullptr);
        messageLog::install();
        qDebug("a debug line");
        qWarning("said before the folder was known");
        const bool opened = messageLog::openIn(dir.path());
        const QByteArray filler(1000, 'x');
        for (int i = 0; i < 300; ++i)
            qWarning("%s", filler.constData());
        qWarning("the last warning");
        messageLog::close();
        qInstallMessageHandler(previous);

        QVERIFY(opened);
        QFile current(dir.filePath(QStringLiteral("norvado.log")));
        QFile older(dir.filePath(QStringLiteral("norvado.log.1")));
        QVERIFY(current.open(QIODevice::ReadOnly) && older.open(QIODevice::ReadOnly));
        const QByteArray now = current.readAll();
        const QByteArray before = older.readAll();
        QVERIFY(before.startsWith(QDateTime::currentDateTime().toString(QStringLiteral("yyyy")).toUtf8()));
        QVERIFY(before.contains("warning: said before the folder was known\n"));
        QVERIFY(now.endsWith("warning: the last warning\n"));
        QVERIFY(!(before + now).contains("a debug line"));
        QVERIFY(current.size() <= messageLog::kMaxBytes && older.size() <= messageLog::kMaxBytes + 2000);
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
