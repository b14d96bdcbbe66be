#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;

// What the program does at start with a store file it cannot use.
class TestStoreRecovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        SharedPreferencesHelper::close();
        ProgramSettings::instance().reset();
    }

    void damagedFileIsKeptAsideAndAFreshStoreOpens()
    {
        QTemporaryDir dir;
        ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), dir.path());
        const QString path = SharedPreferencesHelper::defaultFilePath();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray garbage = QByteArray("this is not a settings store\n").repeated(200);
        f.write(garbage);
        f.close();

        QVERIFY(SharedPreferencesHelper::initialize());
        QVERIFY(localStorage().isOpen());
        QVERIFY(localStorage().setString(QStringLiteral("auth"), QStringLiteral("x")));

        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("settings.sqlite.unreadable-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile old(dir.filePath(kept.first()));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), garbage);
        QVERIFY(SharedPreferencesHelper::problem().contains(kept.first()));
    }

    void unusableFolderIsReportedWithoutCrashing()
    {
        QTemporaryDir dir;
        // The store's folder is a plain file: nothing can be created there, nothing is moved.
        const QString blocker = dir.filePath(QStringLiteral("blocked"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), blocker);

        QVERIFY(!SharedPreferencesHelper::initialize());
        QVERIFY(!localStorage().isOpen());
        QVERIFY(!SharedPreferencesHelper::problem().isEmpty());
        QVERIFY(!localStorage().getString(QStringLiteral("auth")).has_value());
        QVERIFY(!localStorage().setString(QStringLiteral("auth"), QStringLiteral("x")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }

    void healthyStoreReportsNothing()
    {
        QTemporaryDir dir;
        ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), dir.path());
        QVERIFY(SharedPreferencesHelper::initialize());
        QVERIFY(SharedPreferencesHelper::problem().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStoreRecovery)
#include "test_store_recovery.moc"
