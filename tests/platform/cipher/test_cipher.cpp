/*
 * Checks AES-256 in CBC mode and the base64 reading and writing around it, both against fixed
 * results and against the openssl command-line tool. Text is encrypted to whole blocks and written
 * as base64; the way back decodes the base64 first and then decrypts. Both steps back return an
 * optional that is empty on bad input, whereas encryption throws CipherError when the key or
 * vector has the wrong size. The tests share one key and vector, so their results repeat from run
 * to run.
 */
#include "platform/cipher/aes_cbc.h"
#include "platform/cipher/base64.h"

#include <QProcess>
#include <QTest>

using namespace nv::cipher;

namespace {
// 32 bytes, the key size of AES-256; the vector below has 16, one block. The fixed base64 texts in
// this file depend on both.
const QByteArray kKey("abcdefghijklmnopqrstuvwxyz012345");
const QByteArray kIv("0123456789abcdef");
}  // namespace

class TestCipher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Same bytes as `openssl enc -aes-256-cbc` with this key and vector.
    void matchesOpenSslTool_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("base64");
        // The JSON is 10 bytes, padded to one block of 16, which base64 writes as 24 symbols.
        // Fixed texts catch a mistake that encryption and decryption share and a round trip would
        // hide.
        QTest::newRow("short JSON") << QByteArray("{\"id\":\"x\"}") << QByteArray("yCcnxTeaHkpk2q76oQiN2g==");
        QTest::newRow("empty: one block of padding") << QByteArray() << QByteArray("V4Wt5eYtd55G8YQ8RaiAHw==");
    }
    void matchesOpenSslTool()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, base64);
        QCOMPARE(toBase64(encryptAes256Cbc(kKey, kIv, plain)), base64);
        const auto back = decryptAes256Cbc(kKey, kIv, *fromBase64(base64));
        QVERIFY(back);
        QCOMPARE(*back, plain);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("15 bytes") << QByteArray(15, 'a');
        QTest::newRow("16 bytes: a whole extra block") << QByteArray(16, 'b');
        QTest::newRow("17 bytes") << QByteArray(17, 'c');
        QTest::newRow("Arabic JSON") << QStringLiteral("{\"caption\":\"نورفادو للفواتير\"}").toUtf8();
        // The length is given because the first byte is NUL, where a plain C string would end.
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\x10", 4);
    }
    void roundTrip()
    {
        QFETCH(QByteArray, plain);
        const QByteArray sealed = encryptAes256Cbc(kKey, kIv, plain);
        // Padding adds 1 to 16 bytes, so the size goes up to the next whole block: 15 bytes give
        // 16, while 16 and 17 both give 32.
        QCOMPARE(sealed.size(), (plain.size() / 16 + 1) * 16);
        QCOMPARE(decryptAes256Cbc(kKey, kIv, sealed).value_or("<failed>"), plain);
    }

    void failsCleanly_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("iv");
        QTest::addColumn<QByteArray>("cipherText");
        const QByteArray good = encryptAes256Cbc(kKey, kIv, "{\"id\":\"x\"}");
        QByteArray badPad = good;
        // Changing the last byte of the single block scrambles the whole block on decryption, and
        // with it the padding. About one scrambled block in 256 still ends in valid padding by
        // chance, so a new key, vector or text here means checking this row and "wrong key" again.
        badPad[badPad.size() - 1] = char(badPad.at(badPad.size() - 1) ^ 0x5a);
        QTest::newRow("wrong key") << QByteArray("Bbcdefghijklmnopqrstuvwxyz012345") << kIv << good;
        QTest::newRow("wrong padding") << kKey << kIv << badPad;
        QTest::newRow("not whole blocks") << kKey << kIv << good.left(good.size() - 1);
        // Even an empty text is sealed into 16 bytes, so no bytes at all is not a message.
        QTest::newRow("empty") << kKey << kIv << QByteArray();
        QTest::newRow("short key") << kKey.left(31) << kIv << good;
        QTest::newRow("long vector") << kKey << (kIv + "x") << good;
    }
    void failsCleanly()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, iv);
        QFETCH(QByteArray, cipherText);
        QVERIFY(!decryptAes256Cbc(key, iv, cipherText));
    }

    void encryptRefusesWrongSizes()
    {
        // 16 bytes would do for AES-128, but this function takes 32 and nothing else.
        QVERIFY_THROWS_EXCEPTION(CipherError, encryptAes256Cbc(kKey.left(16), kIv, "x"));
        QVERIFY_THROWS_EXCEPTION(CipherError, encryptAes256Cbc(kKey, kIv.left(8), "x"));
    }

    // What the command-line tool writes: lines of 64 symbols and a final line break.
    void readsOpenSslToolOutput_data()
    {
        QTest::addColumn<QByteArray>("lineBreak");
        QTest::newRow("LF as OpenSSL writes it") << QByteArray("\n");
        QTest::newRow("CRLF as MIME writes it") << QByteArray("\r\n");
    }
    void readsOpenSslToolOutput()
    {
        QFETCH(QByteArray, lineBreak);
        const QByteArray plain = QStringLiteral("{\"id\":\"access-string\",\"caption\":\"نورفادو للفواتير\","
                                                "\"sms_gateway_api_link\":\"https://sms.example/send\","
                                                "\"sms_gateway_userid\":\"norvado\"}").toUtf8();
        QProcess tool;
        // -K and -iv take hex digits, so the raw bytes are converted. The test needs an openssl
        // program that can be found by name.
        tool.start(QStringLiteral("openssl"), {QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"),
                                               QStringLiteral("-base64"), QStringLiteral("-K"),
                                               QString::fromLatin1(kKey.toHex()), QStringLiteral("-iv"),
                                               QString::fromLatin1(kIv.toHex())});
        QVERIFY2(tool.waitForStarted(), qPrintable(tool.errorString()));
        tool.write(plain);
        // Tells the tool that its input has ended; otherwise it would go on waiting for more and
        // not finish.
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 0);
        QByteArray written = tool.readAllStandardOutput();
        const auto lines = written.split('\n');
        // The final line break leaves an empty last part, so more than 3 parts means at least
        // three lines. That makes sure there are breaks inside the text to read over.
        QVERIFY2(lines.size() > 3, written.constData());
        QCOMPARE(lines.first().size(), 64);
        QVERIFY(written.endsWith('\n'));
        // The tool's LF stays as it is in the first row and becomes CRLF in the second.
        written.replace("\n", lineBreak);

        const auto sealed = fromBase64(written);
        QVERIFY(sealed);
        QCOMPARE(decryptAes256Cbc(kKey, kIv, *sealed).value_or("<failed>"), plain);
    }

    void base64RefusesOtherText_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Since empty stands for refused, a text that decodes to no bytes can't be given in this
        // table.
        QTest::addColumn<QByteArray>("decoded");   // empty: refused
        QTest::newRow("padded") << QByteArray("Zm9vYg==") << QByteArray("foob");
        QTest::newRow("one padding") << QByteArray("Zm9vYmE=") << QByteArray("fooba");
        // "Zm9v" is "foo" and "YmFy" is "bar"; the breaks are skipped.
        QTest::newRow("lines with LF") << QByteArray("Zm9v\nYmFy\n") << QByteArray("foobar");
        QTest::newRow("lines with CRLF") << QByteArray("Zm9v\r\nYmFy\r\n") << QByteArray("foobar");
        QTest::newRow("no final break") << QByteArray("Zm9v\nYg==") << QByteArray("foob");
        QTest::newRow("space inside") << QByteArray("Zm9v Yg==") << QByteArray();
        QTest::newRow("tab inside") << QByteArray("Zm9v\tYg==") << QByteArray();
        QTest::newRow("space at the end of a line") << QByteArray("Zm9v \nYg==\n") << QByteArray();
        QTest::newRow("CR alone") << QByteArray("Zm9v\rYg==") << QByteArray();
        QTest::newRow("CR at the end") << QByteArray("Zm9vYg==\r") << QByteArray();
        QTest::newRow("url alphabet") << QByteArray("Zm9-Yg__") << QByteArray();
        QTest::newRow("stray character") << QByteArray("Zm9v*g==") << QByteArray();
        // "Zm8=" alone is "fo", but padding may stand only at the very end, also when a line break
        // follows it as in the next row.
        QTest::newRow("= in the middle") << QByteArray("Zm8=Zm9v") << QByteArray();
        QTest::newRow("= in the middle across lines") << QByteArray("Zm8=\nZm9v\n") << QByteArray();
        QTest::newRow("three =") << QByteArray("Zm9v====") << QByteArray();
        QTest::newRow("padding missing") << QByteArray("Zm9vYg") << QByteArray();
        QTest::newRow("one of two = missing") << QByteArray("Zm9vYg=") << QByteArray();
        // With the length of 9 the NUL and what follows are kept. Without it the text would end at
        // "Zm9v", which is valid.
        QTest::newRow("NUL byte") << QByteArray("Zm9v\0Yg==", 9) << QByteArray();
    }
    void base64RefusesOtherText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, decoded);
        const auto result = fromBase64(text);
        if (decoded.isEmpty())
            QVERIFY2(!result, result ? result->toHex().constData() : "");
        else
            QCOMPARE(result.value_or("<refused>"), decoded);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCipher)
#include "test_cipher.moc"
