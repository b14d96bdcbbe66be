/*
 * Drives the configuration fetch, the start-up step built on it and the version check against one
 * local service shared by the whole class. Before each test function the program record is reset,
 * the service's faults are cleared and the store is opened; the function then lets the service
 * answer normally or sets a Fault on the configuration route. Results are read from the returned
 * outcome, from the fields of appData() and from the keys in localStorage(). Two helpers build
 * encrypted bodies, one with the program's own cipher and one with the openssl program, so that a
 * mistake the program makes alike in both directions still shows.
 */
#include "home/auth_configuration.h"

#include "shell/global/app_data.h"
#include "support/fresh_store.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "platform/cipher/aes_cbc.h"
#include "platform/cipher/base64.h"
#include "support/local_service.h"
#include "support/service_waits.h"
#include "support/wait_for.h"

#include "service/lib/routes/routes.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;
using namespace std::chrono_literals;
using nv::service::Fault;
// An optional stands in a data column of versionCheckAgainstTheService, and QTest::addColumn takes
// only types declared to the meta-type system.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Taken from the program itself, so that faults and log lookups use the very string the fetch
// requests.
const QString kRoute = AuthConfiguration::route();

// What the service would send for this configuration.
std::string sealed(const service::ServiceConfig& config, const QByteArray& plain)
{
    // The configured key and IV go in as the raw bytes of their strings, neither hex nor Base64.
    const QByteArray bytes = cipher::encryptAes256Cbc(QByteArray::fromStdString(config.cipherKey),
                                                      QByteArray::fromStdString(config.cipherIv), plain);
    // The member named "key" carries the encrypted configuration in Base64, not the cipher key.
    return json::dump(json::Json{{"key", cipher::toBase64(bytes).toStdString()}});
}

// The same, made by the openssl program.
std::string sealedByOpenssl(const service::ServiceConfig& config, const QByteArray& plain)
{
    // An independent second implementation: encrypting and decrypting with the same code could
    // agree with itself and still be wrong.
    QProcess openssl;
    // openssl expects -K and -iv in hex, hence toHex() on the same raw bytes that sealed() passes
    // directly. -A keeps the Base64 on a single line; without it openssl breaks long output into
    // several lines.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                   QString::fromLatin1(QByteArray::fromStdString(config.cipherKey).toHex()), QStringLiteral("-iv"),
                   QString::fromLatin1(QByteArray::fromStdString(config.cipherIv).toHex()), QStringLiteral("-base64"),
                   QStringLiteral("-A")});
    // An empty text when openssl cannot be started; the caller's size check turns that into a test
    // failure.
    if (!openssl.waitForStarted())
        return {};
    openssl.write(plain);
    // openssl reads until the end of its input, so without this it would not finish and the next
    // wait would run into its time-out.
    openssl.closeWriteChannel();
    openssl.waitForFinished();
    return json::dump(json::Json{{"key", openssl.readAllStandardOutput().trimmed().toStdString()}});
}

// Starts from the service's own configuration, so the text has the members the service would send.
// A name in without drops that one member; null keeps them all.
QByteArray configurationText(const service::ServiceConfig& config, const std::string& baseUrl,
                             const char* without = nullptr)
{
    json::Json plain = service::authConfiguration(config, baseUrl);
    if (without)
        plain.erase(without);
    return QByteArray::fromStdString(json::dump(plain));
}

}  // namespace

class TestAuthConfiguration : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    // Opened again by init(). The tests count on finding no keys from an earlier function:
    // failuresOfTheStep, for one, asserts that "auth" is absent.
    test::FreshStore m_store;

    // Returns a copy made at the call, so a later updateConfig() does not reach a copy already
    // taken.
    service::ServiceConfig config() { return m_service->service().config(); }
    std::string baseUrl() { return m_service->service().baseUrl(); }
    // The fault has to last for more than one request, because failuresOfTheStep sends the version
    // check and then the start-up step against it.
    void fail(Fault fault) { m_service->service().faults().set(kRoute.toStdString(), std::move(fault)); }

private Q_SLOTS:
    void initTestCase() { m_service = test::startLocalService(); }
    void cleanupTestCase()
    {
        // QtTest calls cleanup() after the last function and before this one, so settle() still
        // has a service to ask.
        m_service.reset();
    }
    // No request outlives its test function.
    void cleanup() { QVERIFY(m_service->settle()); }
    // QtTest runs this before each data row too, not just once per function, so no row inherits
    // the record or the fault of the row before.
    void init()
    {
        appData().reset();
        m_service->service().clearFaults();
        QVERIFY(m_store.open());
    }

    void opensWhatOpensslSealed()
    {
        const QByteArray plain = configurationText(config(), baseUrl());
        const std::string body = sealedByOpenssl(config(), plain);
        // Catches a missing or failing openssl early: no output at all would still make a short
        // JSON object around an empty "key", which stays under this limit.
        QVERIFY(body.size() > 20);
        const AuthConfiguration opened = AuthConfiguration::open(QByteArray::fromStdString(body));
        QCOMPARE(opened.text(QStringLiteral("id")), QString::fromStdString(config().accessString));
        QCOMPARE(opened.text(QStringLiteral("caption")), QString::fromStdString(config().caption));
        QCOMPARE(opened.text(QStringLiteral("norvado_windows_version")), QStringLiteral("1.8.1"));
        // Opening alone leaves the record untouched; the gateway fields below are filled by
        // applyTo().
        opened.applyTo(appData());
        QCOMPARE(appData().globalSmsGatewaySenderId, QStringLiteral("NRVDO"));
        QCOMPARE(appData().globalSmsGatewayApiLink, QString::fromStdString(baseUrl()) + "nv-sms-gateway?userid=");
    }

    // Each failure of the fetch or of the configuration: with nothing stored the step ends at
    // the no-connection dialog, or at the could-not-be-read one for an answer that came and does
    // not open; it stores nothing and never starts the sign-in restore; the version check goes on.
    void failuresOfTheStep_data()
    {
        // Either a keyword that the test function branches on or, when no branch matches, the
        // literal body the service is to send.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("no answer") << "drop" << false;
        QTest::newRow("time-out") << "delay" << false;
        QTest::newRow("wrong status") << "status" << false;
        // From here to the "key not Base64" row the kind is the body itself; the rows after that
        // are keywords again.
        QTest::newRow("body not JSON") << "<html>busy</html>" << true;
        QTest::newRow("body a JSON list") << "[\"key\"]" << true;
        QTest::newRow("key missing") << "{\"value\":\"AAAA\"}" << true;
        QTest::newRow("key not a text") << "{\"key\":42}" << true;
        QTest::newRow("key not Base64") << "{\"key\":\"not*base64!\"}" << true;
        QTest::newRow("wrong padding") << "padding" << true;
        QTest::newRow("configuration not JSON") << "plain" << true;
        QTest::newRow("no smtp_password") << "smtp_password" << true;
        QTest::newRow("no id") << "id" << true;
        QTest::newRow("sender name not a text") << "sender" << true;
    }
    void failuresOfTheStep()
    {
        QFETCH(QString, kind);
        QFETCH(bool, unreadable);
        const auto cfg = config();
        // Declared outside the branches so that the shortened waits, once set, last through both
        // requests of this function.
        std::optional<test::ShortServiceWaits> shortWaits;
        if (kind == "drop") {
            fail(Fault::dropped());
        } else if (kind == "delay") {
            shortWaits.emplace();
            // The delay must be longer than the shortened waits, so that the program gives up
            // before the answer comes.
            fail(Fault::delayed(5s));
        } else if (kind == "status") {
            fail(Fault::answering(503));
        } else if (kind == "padding") {
            // Without its last block the text ends in JSON characters, not in a padding.
            const QByteArray bytes = cipher::encryptAes256Cbc(QByteArray::fromStdString(cfg.cipherKey),
                                                              QByteArray::fromStdString(cfg.cipherIv),
                                                              configurationText(cfg, baseUrl()));
            // AES blocks are 16 bytes, and in CBC the remaining blocks still decrypt correctly, so
            // only the padding is wrong. A padding byte lies between 1 and 16, while a printable
            // JSON character is at least 32.
            fail(Fault::rawBody(json::dump(json::Json{{"key", cipher::toBase64(bytes.chopped(16)).toStdString()}})));
        } else if (kind == "plain") {
            // Decrypts without error, so the failure arises only when the plain text is parsed as
            // JSON.
            fail(Fault::rawBody(sealed(cfg, "id=access;caption=x")));
        } else if (kind == "smtp_password" || kind == "id") {
            // Here the kind is also the name of the member to leave out. The temporary from
            // toLatin1() lives until the end of the full expression, so the pointer stays valid
            // during the call.
            fail(Fault::rawBody(sealed(cfg, configurationText(cfg, baseUrl(), kind.toLatin1().constData()))));
        } else if (kind == "sender") {
            json::Json plain = service::authConfiguration(cfg, baseUrl());
            // The member is present but null, which tests the type check rather than the check for
            // a missing member.
            plain["sms_gateway_sender_name"] = nullptr;
            fail(Fault::rawBody(sealed(cfg, QByteArray::fromStdString(json::dump(plain)))));
        } else {
            fail(Fault::rawBody(kind.toStdString()));
        }

        // An empty optional means no update to offer: a failed fetch must not look like a new
        // version.
        QCOMPARE(test::waitFor(versionCheck()), std::optional<QString>());
        int restores = 0;
        StatusAnswer status;
        // An answer of another status came: it is said as such, not as a lost connection.
        QCOMPARE(
            test::waitFor(getSecureAuth([&] { ++restores; }, &status)),
            unreadable             ? SecureAuthOutcome::Unreadable
                : kind == "status" ? SecureAuthOutcome::OtherStatus
                                   : SecureAuthOutcome::NoConnection);
        // Only the OtherStatus outcome reports a number. For an unreadable body the status stays
        // 0, although an answer did arrive.
        QCOMPARE(status.status, kind == "status" ? 503 : 0);
        QCOMPARE(restores, 0);
        QVERIFY(!localStorage().containsKey(QStringLiteral("auth")));
        QVERIFY(!localStorage().containsKey(QStringLiteral("caption")));
        QCOMPARE(appData().globalSmsGatewaySenderName, QString());
        if (kind == "smtp_password") {
            // Taken before the failing member, but not stored.
            QCOMPARE(appData().globalAuth, QString::fromStdString(cfg.accessString));
            QCOMPARE(appData().globalCaption, QString::fromStdString(cfg.caption));
            // The link comes after smtp_password in the order of taking, so it is still empty when
            // that member fails.
            QCOMPARE(appData().globalSmsGatewayApiLink, QString());
        }
    }

    void freshConfigurationFillsTheRecordAndTheStore()
    {
        // Stored beforehand so that the step has a setting to read back. The smart checkout and
        // rounding settings are not stored, and are expected to come out true.
        QVERIFY(localStorage().setBool(QStringLiteral("auto_print"), false));
        // A marker that tells a callback that never ran from one that ran while the access string
        // was still empty.
        QString authAtRestore = QStringLiteral("<not started>");
        const auto outcome = test::waitFor(getSecureAuth([&] { authAtRestore = appData().globalAuth; }));
        QCOMPARE(outcome, SecureAuthOutcome::Fresh);
        const QString access = QString::fromStdString(config().accessString);
        // Without a stored configuration the restore waits for the fresh one.
        QCOMPARE(authAtRestore, access);
        QCOMPARE(localStorage().getString(QStringLiteral("auth")), access);
        QCOMPARE(localStorage().getString(QStringLiteral("caption")), QString::fromStdString(config().caption));
        QCOMPARE(appData().globalCaption, QString::fromStdString(config().caption));
        QCOMPARE(appData().globalSmsGatewayUserId, QStringLiteral("norvado"));
        QCOMPARE(appData().globalSmsGatewayDltId, QStringLiteral("1107160000000000001"));
        QCOMPARE(appData().globalSmsGatewayTempId, QStringLiteral("1107160000000000002"));
        QCOMPARE(appData().globalSmsGatewaySenderName, QStringLiteral("Norvado"));
        QCOMPARE(appData().globalAutoPrint, false);
        QCOMPARE(appData().globalSmartCheckout, true);
        QCOMPARE(appData().globalEnableRoundingOff, true);
    }

    void storedConfigurationServesWhenTheFetchFails()
    {
        QVERIFY(localStorage().setString(QStringLiteral("auth"), QStringLiteral("stored-access")));
        QVERIFY(localStorage().setString(QStringLiteral("caption"), QStringLiteral("Stored caption")));
        // The store is filled and the fetch then fails, so whatever the record holds afterwards
        // can only have come from the store.
        fail(Fault::dropped());
        QString authAtRestore;
        int restores = 0;
        const auto outcome = test::waitFor(getSecureAuth([&] {
            ++restores;
            authAtRestore = appData().globalAuth;
        }));
        QCOMPARE(outcome, SecureAuthOutcome::GoingOnWithStored);
        QCOMPARE(restores, 1);
        QCOMPARE(authAtRestore, QStringLiteral("stored-access"));
        QCOMPARE(appData().globalAuth, QStringLiteral("stored-access"));
        QCOMPARE(appData().globalCaption, QStringLiteral("Stored caption"));
        // Only the access string and the caption were stored, so the gateway fields have no source
        // and stay empty.
        QCOMPARE(appData().globalSmsGatewayApiLink, QString());
        QCOMPARE(localStorage().getString(QStringLiteral("auth")), QStringLiteral("stored-access"));
    }

    void storedConfigurationStartsTheRestoreBeforeTheFreshOneReplacesIt()
    {
        QVERIFY(localStorage().setString(QStringLiteral("auth"), QStringLiteral("stored-access")));
        QVERIFY(localStorage().setString(QStringLiteral("caption"), QStringLiteral("Stored caption")));
        // Makes the fresh caption differ from both the stored and the default one, so that the
        // final checks show which of them won.
        m_service->service().updateConfig([](service::ServiceConfig& c) { c.caption = "New caption"; });
        QString authAtRestore;
        int restores = 0;
        const auto outcome = test::waitFor(getSecureAuth([&] {
            ++restores;
            authAtRestore = appData().globalAuth;
        }));
        // Put back before the first comparison, because a failing QCOMPARE leaves the function at
        // once and the shared service would keep the changed caption for later tests.
        m_service->service().updateConfig([](service::ServiceConfig& c) { c.caption = service::ServiceConfig().caption; });
        QCOMPARE(outcome, SecureAuthOutcome::Fresh);
        // The fresh configuration arrives after the restore has begun and must not start it a
        // second time.
        QCOMPARE(restores, 1);
        // Together with the next check this proves the order: the restore saw the stored access
        // string, and the fresh one took its place afterwards.
        QCOMPARE(authAtRestore, QStringLiteral("stored-access"));
        QCOMPARE(appData().globalAuth, QString::fromStdString(config().accessString));
        QCOMPARE(appData().globalCaption, QStringLiteral("New caption"));
        QCOMPARE(localStorage().getString(QStringLiteral("caption")), QStringLiteral("New caption"));
    }

    // Each candidate is measured against 1.8.1. Malformed candidates must give false, so that a
    // garbled answer never offers an update.
    void newerVersion_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same") << "1.8.1" << false;
        QTest::newRow("next patch") << "1.8.2" << true;
        QTest::newRow("next minor") << "1.9" << true;
        QTest::newRow("next major") << "2.0" << true;
        // Parts compare as numbers: 10 is greater than 8, whereas a text comparison would put
        // "1.10.0" before "1.8.1".
        QTest::newRow("two-digit minor") << "1.10.0" << true;
        QTest::newRow("older patch") << "1.8.0" << false;
        QTest::newRow("older minor") << "1.7.9" << false;
        QTest::newRow("older major, long") << "0.99.99" << false;
        QTest::newRow("shorter, equal") << "1.8.1.0" << false;
        QTest::newRow("shorter, older") << "1.8" << false;
        QTest::newRow("longer, newer") << "1.8.1.1" << true;
        QTest::newRow("leading zeros") << "01.08.02" << true;
        // Thirty digits do not fit a 64-bit integer, so the comparison may not depend on
        // converting a part to one.
        QTest::newRow("beyond 64 bits") << "123456789012345678901234567890" << true;
        QTest::newRow("blanks around") << " 1.8.2 " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("a letter") << "v1.9" << false;
        QTest::newRow("a suffix") << "1.9-beta" << false;
        QTest::newRow("empty part") << "1..9" << false;
        QTest::newRow("trailing dot") << "1.9." << false;
        QTest::newRow("a sign") << "+2.0" << false;
        // These are the Arabic-Indic digits for 2.0, which would be newer if accepted.
        // QChar::isDigit() is true for them, so a test for digits has to be limited to 0 to 9.
        QTest::newRow("Arabic digits") << QStringLiteral("\u0662.\u0660") << false;
    }
    void newerVersion()
    {
        QFETCH(QString, candidate);
        QFETCH(bool, newer);
        QCOMPARE(isNewerVersion(candidate, QStringLiteral("1.8.1")), newer);
    }

    void newerThanItsOwnTwoPartVersion()
    {
        QVERIFY(isNewerVersion(QStringLiteral("1.10"), QStringLiteral("1.9")));
        QVERIFY(!isNewerVersion(QStringLiteral("1.9"), QStringLiteral("1.10")));
        // With an unreadable version on the program's side there is nothing to compare with, so
        // even a valid candidate is not called newer.
        QVERIFY(!isNewerVersion(QStringLiteral("2.0"), QStringLiteral("garbled")));
    }

    void versionCheckAgainstTheService_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<std::optional<QString>>("update");
        QTest::newRow("newer") << "1.8.2" << std::optional<QString>(QStringLiteral("1.8.2"));
        QTest::newRow("newer minor") << "1.9" << std::optional<QString>(QStringLiteral("1.9"));
        QTest::newRow("the program's own") << "1.8.1" << std::optional<QString>();
        QTest::newRow("older") << "1.7" << std::optional<QString>();
        QTest::newRow("not a version") << "latest" << std::optional<QString>();
        // A marker, not a served value: the test function removes the member from the
        // configuration for this row.
        QTest::newRow("missing") << "<missing>" << std::optional<QString>();
    }
    void versionCheckAgainstTheService()
    {
        QFETCH(QString, served);
        QFETCH(std::optional<QString>, update);
        const auto cfg = config();
        if (served == "<missing>") {
            // The configuration opens but lacks its version, which has to count as no update.
            fail(Fault::rawBody(sealed(cfg, configurationText(cfg, baseUrl(), "norvado_windows_version"))));
        } else {
            json::Json plain = service::authConfiguration(cfg, baseUrl());
            plain["norvado_windows_version"] = served.toStdString();
            fail(Fault::rawBody(sealed(cfg, QByteArray::fromStdString(json::dump(plain)))));
        }
        QCOMPARE(test::waitFor(versionCheck()), update);
    }

    void fetchIsOneGetOfTheRoute()
    {
        // The service is shared and logs the requests of earlier functions too, so the count below
        // needs an empty log.
        m_service->service().log().clear();
        test::waitFor(AuthConfiguration::fetch());
        QCOMPARE(m_service->service().log().count(kRoute.toStdString()), size_t(1));
        // last() is dereferenced without a check; the count of 1 just above guarantees an entry,
        // since a failed QCOMPARE returns first.
        QCOMPARE(m_service->service().log().last(kRoute.toStdString())->method, std::string("GET"));
    }
};


// The Q_OBJECT class is defined in a .cpp file, so the moc output must be included after it for
// the test to link.
QTEST_MAIN(TestAuthConfiguration)
#include "test_auth_configuration.moc"
