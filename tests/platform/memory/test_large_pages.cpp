/*
 * Checks that a process restarts itself with the large-page tunable set and loses nothing on the
 * way. The test binary plays both parts: the test method starts it again with --child, and main()
 * then calls restartWithLargePages() and prints the tunables and arguments it ended up with. The
 * parent compares that single line with what it passed in.
 */
#include "platform/memory/large_pages.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The kernel lists its modes in one line and brackets the active one, as in "always [madvise]
// never". A file that cannot be opened counts as no.
bool kernelGivesOnRequest()
{
    QFile f(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return f.open(QIODevice::ReadOnly) && f.readAll().contains("[madvise]");
}

}  // namespace

// The program restarts itself once, its arguments and other tunables kept.
class TestLargePages : public QObject {
    Q_OBJECT
private slots:
    void restartsOnceKeepingArguments_data()
    {
        QTest::addColumn<QString>("tunablesBefore");
        QTest::addColumn<QString>("tunablesAfter");
        QTest::newRow("none set") << QString() << "glibc.malloc.hugetlb=1";
        QTest::newRow("another set") << "glibc.malloc.arena_max=2" << "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1";
        QTest::newRow("already asked") << "glibc.malloc.hugetlb=1" << "glibc.malloc.hugetlb=1";
    }
    void restartsOnceKeepingArguments()
    {
        QFETCH(QString, tunablesBefore);
        QFETCH(QString, tunablesAfter);
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's allocator takes no glibc tunable");
#endif
        // The row whose tunables already hold the request expects no change, so it runs on any
        // kernel.
        if (!kernelGivesOnRequest() && tunablesBefore != tunablesAfter)
            QSKIP("this kernel gives large pages always or never, not on request");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A value inherited from the caller's shell would otherwise reach the child, even in the
        // row that wants none set.
        env.remove(QStringLiteral("GLIBC_TUNABLES"));
        if (!tunablesBefore.isEmpty())
            env.insert(QStringLiteral("GLIBC_TUNABLES"), tunablesBefore);
        child.setProcessEnvironment(env);
        // The blank inside one argument and the empty last one show up any restart that joins,
        // splits or drops arguments.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("two words"), QString()});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        // The closing newline leaves an empty second piece, so one printed line counts as two.
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        // One line per start: the first start prints nothing when it restarts.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(QString::fromUtf8(lines[0]), QStringLiteral("%1|two words||").arg(tunablesAfter));
    }
};

int main(int argc, char** argv)
{
    // Handled before QTest sees the arguments and before a QCoreApplication exists, so the child
    // runs no tests. The restart call comes ahead of the printing, which then shows the final
    // environment.
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        nv::memory::restartWithLargePages(argv);
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        std::printf("%s|", tunables ? tunables : "");
        for (int i = 2; i < argc; ++i)
            std::printf("%s|", argv[i]);
        std::printf("\n");
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestLargePages test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_large_pages.moc"
