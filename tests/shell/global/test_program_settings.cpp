/*
 * Checks the program settings: their defaults, how a configuration file named by an environment
 * variable is parsed, and that a missing file changes nothing. The settings are one shared
 * instance, so cleanup() resets it after each test.
 */
#include "shell/global/program_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using nv::ProgramSettings;

class TestProgramSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ProgramSettings::instance().reset(); }

    void defaults()
    {
        auto& s = ProgramSettings::instance();
        s.reset();
        QCOMPARE(s.caFile(), QStringLiteral(":/assets/ca/lets-encrypt-r3.pem"));
        QCOMPARE(s.baseUrl(), QString());
        QVERIFY(s.ewayBillPortal().endsWith(QStringLiteral("login.aspx")));
        QCOMPARE(s.downloadPage(), QString());
    }

    void readsFileNamedByEnvironment()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("custom.conf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The sample mixes spaced and unspaced equals signs, a quoted value, a comment and a line
        // without an equals sign, which must not stop the parsing.
        f.write("# comment\n"
                "[service]\n"
                "base_url = https://127.0.0.1:9443\n"
                "ca_file=/tmp/ca.pem\n"
                "[auth]\n"
                "key = \"abcdefghijklmnopqrstuvwxyz012345\"\n"
                "iv=0123456789abcdef\n"
                "[links]\n"
                "website=https://shop.example/\n"
                "broken line without equals\n");
        f.close();
        // Has to be set before loadDefault(), which takes the path of the file from it.
        qputenv("NORVADO_CONFIG", path.toUtf8());
        auto& s = ProgramSettings::instance();
        s.loadDefault();
        QCOMPARE(s.configPath(), path);
        // The file gives the address without a final slash; baseUrl() returns it with one.
        QCOMPARE(s.baseUrl(), QStringLiteral("https://127.0.0.1:9443/"));
        QCOMPARE(s.caFile(), QStringLiteral("/tmp/ca.pem"));
        QCOMPARE(s.authKey(), QStringLiteral("abcdefghijklmnopqrstuvwxyz012345"));
        QCOMPARE(s.authIv(), QStringLiteral("0123456789abcdef"));
        QCOMPARE(s.downloadPage(), QStringLiteral("https://shop.example/download.html"));
        // The variable belongs to the process, so it would otherwise reach later calls of
        // loadDefault().
        qunsetenv("NORVADO_CONFIG");
    }

    void missingFileKeepsDefaults()
    {
        auto& s = ProgramSettings::instance();
        QVERIFY(!s.loadFile(QStringLiteral("/nonexistent/norvado.conf")));
        QCOMPARE(s.caFile(), QStringLiteral(":/assets/ca/lets-encrypt-r3.pem"));
    }
};

QTEST_GUILESS_MAIN(TestProgramSettings)
#include "test_program_settings.moc"
