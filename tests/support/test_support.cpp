// The shared test pieces themselves: the golden-file runner and the coroutine wait.
#include "support/golden_files.h"
#include "support/held_answer.h"
#include "support/wait_for.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoroTask>

using nv::test::GoldenFiles;

namespace {

// Creates the parent folders first, so a case can be written straight into a subfolder. A failed
// QVERIFY here leaves only this helper, and the calling test goes on, marked as failed. The file
// is flushed and closed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The coroutine keeps a reference and a pointer to the caller's objects while it is suspended, so
// both must outlive it. The counter rises only after the wait, which shows whether the task was
// resumed.
QCoro::Task<int> answerOf(const nv::test::HeldAnswer<int>& answer, int* resumed)
{
    const int value = co_await answer.wait();
    ++*resumed;
    co_return value;
}

// The throw comes after the wait, so the error is stored in the task and has to be passed on by
// whoever waits for it.
QCoro::Task<> failAfter(const nv::test::HeldAnswer<int>& answer)
{
    co_await answer.wait();
    throw std::invalid_argument("refused");
}

// Sets or clears the update switch for one scope.
struct UpdateSwitch {
    explicit UpdateSwitch(bool on)
    {
        if (on)
            qputenv("NORVADO_UPDATE_GOLDEN", "1");
        else
            qunsetenv("NORVADO_UPDATE_GOLDEN");
    }
    // Clears the variable whatever it held before, so an earlier value is not restored when the
    // scope ends.
    ~UpdateSwitch() { qunsetenv("NORVADO_UPDATE_GOLDEN"); }
};

}  // namespace

class TestSupport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goldenCasesArePairedByName()
    {
        QTemporaryDir dir;
        // The files are written out of order, one case lacks its expected file and notes.txt has
        // neither suffix. The result must still be three cases sorted by name, each named by its
        // path below the folder without the suffix.
        writeFile(dir.filePath("B/two.in.txt"), "2");
        writeFile(dir.filePath("B/two.out.txt"), "2\n");
        writeFile(dir.filePath("A/one.in.txt"), "1");
        writeFile(dir.filePath("A/notes.txt"), "not a case");
        writeFile(dir.filePath("top.in.txt"), "0");
        const QList<GoldenFiles::Case> cases = GoldenFiles(dir.path(), ".in.txt", ".out.txt").cases();
        QCOMPARE(cases.size(), 3);
        QCOMPARE(cases[0].name, QStringLiteral("A/one"));
        QCOMPARE(cases[0].inputPath, dir.filePath("A/one.in.txt"));
        QCOMPARE(cases[0].expectedPath, dir.filePath("A/one.out.txt"));
        QCOMPARE(cases[1].name, QStringLiteral("B/two"));
        QCOMPARE(cases[2].name, QStringLiteral("top"));

        // If the switch were set for the whole run, check() would write the files and report
        // nothing, and the messages expected below would never come.
        UpdateSwitch off(false);
        QCOMPARE(GoldenFiles::check(cases[1].expectedPath, "2"), QString());  // its final line break aside
        // Only the stored file's final line break is set aside. One in the actual text counts as
        // an extra character after the "2".
        QVERIFY(GoldenFiles::check(cases[1].expectedPath, "2\n").contains("line 1, column 2"));
        QVERIFY(GoldenFiles::check(cases[0].expectedPath, "1").contains("is missing"));
    }

    void firstDifference_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("shownActual");
        QTest::addColumn<QString>("shownExpected");
        QTest::newRow("same") << "a\nb" << "a\nb" << QString() << QString() << QString();
        QTest::newRow("second line") << "{\n\"qty\":2.0}" << "{\n\"qty\":2.5}" << "line 2, column 9 (character 10)"
                                     << "\"qty\":2.0}" << "\"qty\":2.5}";
        QTest::newRow("shorter") << "abc" << "abcd" << "line 1, column 4 (character 3)" << "abc" << "abcd";
        // The line break itself is the first difference, so both shown lines read "abc" although
        // the texts differ.
        QTest::newRow("longer") << "abc\nx" << "abc" << "line 1, column 4 (character 3)" << "abc" << "abc";
        // A long line is cut to 80 characters, 40 before the difference and 40 from it on, with
        // dots at each cut end.
        QTest::newRow("long line") << QString(100, 'x') + "A" + QString(100, 'y') << QString(100, 'x') + "B" + QString(100, 'y')
                                   << "line 1, column 101 (character 100)" << "..." + QString(40, 'x') + "A" + QString(39, 'y') + "..."
                                   << "..." + QString(40, 'x') + "B" + QString(39, 'y') + "...";
    }
    void firstDifference()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QFETCH(QString, where);
        QFETCH(QString, shownActual);
        QFETCH(QString, shownExpected);
        const QString message = GoldenFiles::firstDifference(actual, expected);
        if (where.isEmpty()) {
            QCOMPARE(message, QString());
            return;
        }
        const QStringList lines = message.split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], "at " + where + ":");
        QCOMPARE(lines[1], "   actual: " + shownActual);
        QCOMPARE(lines[2], " expected: " + shownExpected);
        // The caret stands under the first differing character.
        const qsizetype labels = 11;
        // The search starts behind the labels, which are both 11 characters wide but differ in
        // wording. When the shown lines are equal or one ends early, it stops at the end, so the
        // caret for "abc" stands at position 14.
        qsizetype differs = labels;
        while (differs < lines[1].size() && differs < lines[2].size() && lines[1][differs] == lines[2][differs])
            ++differs;
        QCOMPARE(lines[3], QString(differs, ' ') + '^');
    }

    void updateSwitchRewritesTheExpectedFiles()
    {
        QTemporaryDir dir;
        const QString changed = dir.filePath("changed.out");
        const QString missing = dir.filePath("new.out");
        writeFile(changed, "old\n");
        {
            UpdateSwitch on(true);
            QVERIFY(GoldenFiles::updating());
            // While updating, a differing file is no failure: it is rewritten, and a missing one
            // is created.
            QCOMPARE(GoldenFiles::check(changed, "new\ntext"), QString());
            QCOMPARE(GoldenFiles::check(missing, "made"), QString());
        }
        // A final line break is added on writing, and the comparison at the end passes because it
        // sets that break aside again.
        QCOMPARE(GoldenFiles::read(changed), QByteArray("new\ntext\n"));
        QCOMPARE(GoldenFiles::read(missing), QByteArray("made\n"));
        QVERIFY(!GoldenFiles::updating());
        QCOMPARE(GoldenFiles::check(changed, "new\ntext"), QString());
    }

    void waitForGivesTheResultOrTheError()
    {
        nv::test::HeldAnswer<int> answer;
        int resumed = 0;
        // The answer is queued for the event loop, so it comes when the task is already suspended
        // and waitFor is running the loop.
        QTimer::singleShot(0, [&] { answer.give(42); });
        QCOMPARE(nv::test::waitFor(answerOf(answer, &resumed)), 42);

        // The same held answer serves a second wait. Its value is ignored, since the task throws
        // as soon as it resumes.
        QTimer::singleShot(0, [&] { answer.give(0); });
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, nv::test::waitFor(failAfter(answer)));
    }

    void aTaskThatEndsAfterTheWaitGaveUpIsHarmless()
    {
        nv::test::HeldAnswer<int> answer;
        int resumed = 0;
        // Nothing gives an answer, so the wait ends after 1 ms with its own error while the
        // coroutine stays suspended, as the count of one waiter shows.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, nv::test::waitFor(answerOf(answer, &resumed), std::chrono::milliseconds(1)));
        QCOMPARE(answer.waiting(), 1);
        // The task ends now, long after waitFor's frame has gone: it writes only into state it shares.
        answer.give(7);
        // No event loop runs between the two lines, so give() must resume the task directly. It
        // does so while answer and resumed still exist.
        QCOMPARE(resumed, 1);
    }
};

// The timers and waits need an event loop, so a core application is created, but no GUI.
QTEST_GUILESS_MAIN(TestSupport)
#include "test_support.moc"
