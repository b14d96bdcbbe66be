#include "platform/cipher/aes_cbc.h"
#include "platform/cipher/base64.h"

#include <QTest>

using namespace nv::cipher;

namespace {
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
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\x10", 4);
    }
    void roundTrip()
    {
        QFETCH(QByteArray, plain);
        const QByteArray sealed = encryptAes256Cbc(kKey, kIv, plain);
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
        badPad[badPad.size() - 1] = char(badPad.at(badPad.size() - 1) ^ 0x5a);
        QTest::newRow("wrong key") << QByteArray("Bbcdefghijklmnopqrstuvwxyz012345") << kIv << good;
        QTest::newRow("wrong padding") << kKey << kIv << badPad;
        QTest::newRow("not whole blocks") << kKey << kIv << good.left(good.size() - 1);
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
        QVERIFY_THROWS_EXCEPTION(CipherError, encryptAes256Cbc(kKey.left(16), kIv, "x"));
        QVERIFY_THROWS_EXCEPTION(CipherError, encryptAes256Cbc(kKey, kIv.left(8), "x"));
    }

    void base64RefusesOtherText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("padded") << QByteArray("Zm9vYg==") << true;
        QTest::newRow("space inside") << QByteArray("Zm9v Yg==") << false;
        QTest::newRow("url alphabet") << QByteArray("Zm9-Yg__") << false;
        QTest::newRow("stray character") << QByteArray("Zm9v*g==") << false;
    }
    void base64RefusesOtherText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QCOMPARE(fromBase64(text).has_value(), valid);
    }
};

QTEST_GUILESS_MAIN(TestCipher)
#include "test_cipher.moc"
