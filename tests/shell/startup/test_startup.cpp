/*
 * Checks the application window as it stands right after construction: its first route, route
 * table, minimum size and localized title, and that going home leaves nothing to go back to. Tests
 * that need a window build their own MyApp, but the loaded language and the WindowManager instance
 * are shared between them, so whatever a test changes there has to be put back.
 */
#include "shell/home_screens/splash_screen.h"
#include "shell/l10n/app_localizations.h"
#include "shell/my_app.h"
#include "shell/utils/my_navigator.h"
#include "shell/utils/window_manager.h"

#include <QApplication>
#include <QTest>

using namespace nv;

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test and each data row, so an Arabic row of title() cannot leave its
    // language to the next test.
    void cleanup() { L10n::load(QLocale(QLocale::English)); }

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
        // Comparing lists checks the order as well as the names, so moving a route in the table
        // fails here too.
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
        // A widget's resize() is held to its minimum size, so asking for 600 x 400 must still
        // leave at least 1024 x 740.
        app.resize(600, 400);
        QVERIFY(app.width() >= 1024);
        QVERIFY(app.height() >= 740);
        QCOMPARE(app.minimumSize(), QSize(1024, 740));
        // The manager outlives this window, so it has to let go of it before app is destroyed at
        // the end of the scope.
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
        // The language has to be loaded before MyApp is built, because the title is read straight
        // after construction.
        L10n::load(system);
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
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
