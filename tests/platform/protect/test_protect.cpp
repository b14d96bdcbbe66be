/*
 * Seals texts through the data protection calls, opens them again and checks what must be refused,
 * also when the key file is unusable or several processes first need it at once. The key file path
 * is state shared by the whole process, so init() resets it before each test and a test may switch
 * it freely. The program is also its own helper: main() looks for the child argument before Qt
 * Test reads the command line, and the concurrency test starts eight such children and opens their
 * hex output under the shared key.
 */
#include "platform/protect/data_protection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace protect = nv::protect;

namespace {

// Child mode: protect one text under the given key file and print it in hex.
int runChild(const QString& keyFile, const QByteArray& text)
{
    // Set before sealing, so the child works with the key file its parent will open the text with.
    protect::setKeyFilePath(keyFile);
    const auto sealed = protect::protect(text);
    // The parent expects exit code 0, so a failed seal shows up as a failed child and not as empty
    // output.
    if (!sealed)
        return 2;
    // Hex keeps zero bytes out of the text, where fputs() would stop at the first one.
    std::fputs(sealed->toHex().constData(), stdout);
    return 0;
}

}  // namespace

class TestProtect : public QObject {
    Q_OBJECT
private:
    // One folder serves all the tests, so files outlive the test that made them. Tests that need
    // another key use a path of their own in it.
    QTemporaryDir m_dir;
    QString keyFile() const { return m_dir.filePath(QStringLiteral("user/protect.key")); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Runs before every data row too, so no row inherits a key from the one before.
        QFile::remove(keyFile());
        protect::setKeyFilePath(keyFile());
    }
    void cleanupTestCase() { protect::setKeyFilePath({}); }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("password") << QByteArrayLiteral("s3cret-Passw0rd");
        QTest::newRow("arabic") << QStringLiteral("كلمة السر").toUtf8();
        // The length is given because the text starts with a zero byte; without it the array would
        // be empty.
        QTest::newRow("binary with zeros") << QByteArray("\x00\x01\xff\x00zz", 6);
        QTest::newRow("one megabyte") << QByteArray(1 << 20, 'x');
    }
    void roundTrip()
    {
        QFETCH(QByteArray, plain);
        const auto sealed = protect::protect(plain);
        QVERIFY(sealed);
        QVERIFY(protect::isProtected(*sealed));
        // Every array contains the empty one, and a very short text could turn up in sealed bytes
        // by chance.
        if (plain.size() > 4)
            QVERIFY(!sealed->contains(plain));
        // Comparing optionals tells an empty text that was opened from a failure to open.
        QCOMPARE(protect::unprotect(*sealed), std::optional<QByteArray>(plain));
    }

    void sameTextSealsDifferentlyEachTime()
    {
        const auto a = protect::protect("same");
        const auto b = protect::protect("same");
        QVERIFY(a && b);
        QVERIFY(*a != *b);
    }

    void rejectsWhatItDidNotSeal_data()
    {
        QTest::addColumn<int>("change");  // byte to flip, -1: none, -2: clear text, -3: cut short
        QTest::newRow("clear legacy text") << -2;
        QTest::newRow("cut short") << -3;
        // The offsets follow the sealed layout: mark first, then nonce, cipher text and tag. If
        // the layout changes, a row may still pass while flipping another part than its name says.
        QTest::newRow("flipped nonce") << 5;
        QTest::newRow("flipped cipher text") << 20;
        QTest::newRow("flipped tag") << 1000;  // clamped to the last byte
        QTest::newRow("flipped mark") << 0;
    }
    void rejectsWhatItDidNotSeal()
    {
        QFETCH(int, change);
        auto sealed = *protect::protect("a secret of some length");
        if (change == -2)
            sealed = "a secret of some length";
        else if (change == -3)
            sealed.truncate(10);
        else {
            // For 1000 this gives the last index, while 0, 5 and 20 stay as they are.
            const int at = qMin<int>(change, sealed.size() - 1);
            sealed[at] = static_cast<char>(sealed[at] ^ 0x01);
        }
        QVERIFY(!protect::unprotect(sealed));
    }

    void keyFileIsPrivateAndKept()
    {
#ifdef _WIN32
        QSKIP("the system keeps the key on Windows");
#endif
        const auto sealed = protect::protect("kept");
        QVERIFY(sealed);
        const QFileInfo info(keyFile());
        QVERIFY(info.isFile());
        QCOMPARE(info.size(), 32);
        // Qt reports the owner's rights and the current user's apart. The test owns the file, so
        // both sets appear, and group and others must have none.
        QCOMPARE(info.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // Read back from the file, not from memory.
        protect::setKeyFilePath(keyFile());
        QCOMPARE(protect::unprotect(*sealed), std::optional<QByteArray>("kept"));
        // Another user's key cannot open it.
        protect::setKeyFilePath(m_dir.filePath(QStringLiteral("other/protect.key")));
        // Sealing first creates the second key, so the refusal below comes from a different key
        // and not from a missing one.
        QVERIFY(protect::protect("make the other key"));
        QVERIFY(!protect::unprotect(*sealed));
    }

    void unusableKeyFileFailsWithoutReplacingIt_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("too short") << QByteArray("short");
        QTest::newRow("too long") << QByteArray(33, 'k');
        QTest::newRow("empty") << QByteArray();
    }
    void unusableKeyFileFailsWithoutReplacingIt()
    {
#ifdef _WIN32
        QSKIP("the system keeps the key on Windows");
#endif
        QFETCH(QByteArray, content);
        QDir().mkpath(QFileInfo(keyFile()).absolutePath());
        QFile f(keyFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QVERIFY(!protect::protect("x"));
        // Made by hand, since protect() yields nothing to open with such a key file.
        QVERIFY(!protect::unprotect(QByteArray("NVP1") + QByteArray(40, 'a')));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A replaced key would make everything sealed under the old one unreadable, so the bytes
        // must stay.
        QCOMPARE(f.readAll(), content);
    }

    void keyFolderThatCannotExistFails()
    {
#ifdef _WIN32
        QSKIP("the system keeps the key on Windows");
#endif
        // A plain file takes the folder's name, which blocks the folder even for a user whom
        // permissions would not stop.
        QFile blocker(m_dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        protect::setKeyFilePath(m_dir.filePath(QStringLiteral("not-a-folder/protect.key")));
        QVERIFY(!protect::protect("x"));
    }

    // Processes that start at once agree on one key.
    void concurrentFirstUseMakesOneKey()
    {
#ifdef _WIN32
        QSKIP("the system keeps the key on Windows");
#endif
        const QString shared = m_dir.filePath(QStringLiteral("race/protect.key"));
        QList<QProcess*> children;
        for (int i = 0; i < 8; ++i) {
            auto* p = new QProcess(this);
            p->setProgram(QCoreApplication::applicationFilePath());
            p->setArguments({QStringLiteral("--protect-child"), shared, QStringLiteral("text %1").arg(i)});
            children << p;
        }
        // All are started before any is waited for; otherwise the first would finish the key
        // before the next began.
        for (auto* p : children)
            p->start();
        QList<QByteArray> sealed;
        for (auto* p : children) {
            QVERIFY(p->waitForFinished(30000));
            QCOMPARE(p->exitCode(), 0);
            sealed << QByteArray::fromHex(p->readAllStandardOutput());
        }
        protect::setKeyFilePath(shared);
        for (int i = 0; i < sealed.size(); ++i)
            QCOMPARE(protect::unprotect(sealed[i]), std::optional<QByteArray>(QStringLiteral("text %1").arg(i).toUtf8()));
        const QStringList left = QDir(QFileInfo(shared).absolutePath()).entryList(QDir::Files);
        // Nothing but the key may remain, so a process that lost the race must leave no temporary
        // file.
        QCOMPARE(left, QStringList{QStringLiteral("protect.key")});
    }
};

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--protect-child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]));
    QCoreApplication app(argc, argv);
    TestProtect test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_protect.moc"
