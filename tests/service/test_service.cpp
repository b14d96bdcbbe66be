#include "service/lib/routes/routes.h"
#include "service/lib/service.h"
#include "support/local_service.h"

#include "platform/cipher/aes_cbc.h"
#include "platform/cipher/base64.h"

#include <httplib.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace nv;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<httplib::SSLClient> clientOf(service::Service& service)
{
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", service.port());
    client->set_ca_cert_path(service.caFile().c_str());
    client->enable_server_certificate_verification(true);
    client->set_read_timeout(10, 0);
    return client;
}

int modeOf(const std::filesystem::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

QStringList readLinesUntilReady(QProcess& process)
{
    QStringList lines;
    while (!lines.contains("ready") && process.waitForReadyRead(20000)) {
        while (process.canReadLine())
            lines << QString::fromUtf8(process.readLine()).trimmed();
    }
    return lines;
}

}  // namespace

class TestService : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_local;

    service::Service& service() { return m_local->service(); }

private Q_SLOTS:
    void initTestCase() { m_local = test::startLocalService({.trustedByClient = false}); }
    void cleanup()
    {
        service().clearFaults();
        service().log().clear();
    }

    void authRouteDeciphersToTheConfiguration()
    {
        auto result = clientOf(service())->Get("/nv-get-user-auth/com.norvado.app");
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        const auto answer = json::Json::parse(result->body);
        QCOMPARE(answer.size(), size_t(1));
        const auto config = service().config();
        const auto sealed = cipher::fromBase64(QByteArray::fromStdString(answer.at("key").get<std::string>()));
        QVERIFY(sealed);
        const auto plain = cipher::decryptAes256Cbc(QByteArray::fromStdString(config.cipherKey),
                                                    QByteArray::fromStdString(config.cipherIv), *sealed);
        QVERIFY(plain);
        const auto configuration = json::Json::parse(plain->toStdString());
        QStringList keys;
        for (const auto& [key, value] : configuration.items()) {
            keys << QString::fromStdString(key);
            QVERIFY2(value.is_string(), key.c_str());
        }
        QCOMPARE(keys, (QStringList{"id", "caption", "norvado_windows_version", "smtp_username", "smtp_password",
                                    "sms_gateway_api_link", "sms_gateway_userid", "sms_gateway_dltid",
                                    "sms_gateway_tempid", "sms_gateway_senderid", "sms_gateway_sender_name"}));
        QCOMPARE(configuration["id"].get<std::string>(), config.accessString);
        QCOMPARE(configuration["norvado_windows_version"].get<std::string>(), std::string("1.8.1"));
        QVERIFY(configuration == service::authConfiguration(config, service().baseUrl()));

        // The gateway link leads back here, so the texts sent show in the request log.
        const std::string link = configuration["sms_gateway_api_link"].get<std::string>();
        QVERIFY(link.starts_with(service().baseUrl()));
        const std::string sms = link.substr(service().baseUrl().size() - 1) + "norvado&senderid=NRVDO&to=9000000001"
            "&msg=OTP%3A1234&port=TA&dltid=1&tempid=2";
        QCOMPARE(clientOf(service())->Get(sms)->status, 200);
        QCOMPARE(service().log().last("nv-sms-gateway")->target, sms);

        QCOMPARE(clientOf(service())->Get("/nv-get-user-auth/com.other.app")->status, 404);
    }

    void faultInjection_data()
    {
        QTest::addColumn<int>("kind");   // 0 status, 1 raw body, 2 delay, 3 drop
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("another status") << 0 << 503 << "{\"response\":\"success\",\"message\":\"pong\"}";
        QTest::newRow("raw body") << 1 << 200 << "{\"response\":";
        QTest::newRow("delay") << 2 << 200 << "{\"response\":\"success\",\"message\":\"pong\"}";
        QTest::newRow("dropped connection") << 3 << 0 << "";
    }
    void faultInjection()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, body);
        const std::vector<service::Fault> faults{service::Fault::answering(503), service::Fault::rawBody("{\"response\":"),
                                                 service::Fault::delayed(300ms), service::Fault::dropped()};
        service::Fault fault = faults[size_t(kind)];
        fault.times = 1;
        service().faults().set("nv-echo", fault);
        QElapsedTimer clock;
        clock.start();
        auto result = clientOf(service())->Get("/nv-echo");
        if (kind == 3) {
            QVERIFY(!result);
        } else {
            QVERIFY(result);
            QCOMPARE(result->status, status);
            QCOMPARE(QString::fromStdString(result->body), body);
        }
        if (kind == 2)
            QVERIFY(clock.elapsed() >= 295);
        QCOMPARE(service().log().count("nv-echo"), size_t(1));
        // Set for one request only: the next one is answered as usual.
        QCOMPARE(clientOf(service())->Get("/nv-echo")->status, 200);
    }

    void clearingFaultsReleasesHeldRequests()
    {
        service().faults().set("nv-echo", service::Fault::delayed(20s));
        QElapsedTimer clock;
        clock.start();
        std::thread release([this] {
            service().log().waitForCount("nv-echo", 1, 5s);
            service().clearFaults();
        });
        auto result = clientOf(service())->Get("/nv-echo");
        release.join();
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        QVERIFY(clock.elapsed() < 10000);
    }

    void adminRouteNeedsTheToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::newRow("none") << QString() << 403;
        QTest::newRow("wrong") << QString(40, 'x') << 403;
        QTest::newRow("right") << QString::fromStdString(m_local->service().config().adminToken) << 200;
    }
    void adminRouteNeedsTheToken()
    {
        QFETCH(QString, token);
        QFETCH(int, status);
        httplib::Headers headers;
        if (!token.isEmpty())
            headers.emplace(service::kAdminTokenHeader, token.toStdString());
        auto client = clientOf(service());
        auto result = client->Post("/nv-admin/fault", headers, "{\"route\":\"nv-echo\",\"status\":502,\"times\":1}",
                                   "application/json");
        QVERIFY(result);
        QCOMPARE(result->status, status);
        QCOMPARE(client->Get("/nv-echo")->status, status == 200 ? 502 : 200);
        QCOMPARE(client->Get("/nv-admin/requests", headers)->status, status);
        if (!token.isEmpty())
            QCOMPARE(service().log().last("nv-admin/fault")->header(service::kAdminTokenHeader), std::string("<hidden>"));
    }

    void demoAccountKeepsOnlyAHash()
    {
        const auto config = service().config();
        QVERIFY(service().db().checkPassword(config.demoMobile, config.demoPassword));
        QVERIFY(!service().db().checkPassword(config.demoMobile, config.demoPassword + "x"));
        QVERIFY(!service().db().checkPassword("' OR '1'='1", "' OR '1'='1"));
        QFile db(m_local->dataDir() + "/service/state.sqlite");
        QFile wal(m_local->dataDir() + "/service/state.sqlite-wal");
        QVERIFY(db.open(QIODevice::ReadOnly));
        QByteArray bytes = db.readAll();
        if (wal.open(QIODevice::ReadOnly))
            bytes += wal.readAll();
        QVERIFY(!bytes.contains(QByteArray::fromStdString(config.demoPassword)));
        QVERIFY(bytes.contains("pbkdf2-sha256$"));
        QCOMPARE(modeOf(service().dataDir() / "service.conf"), 0600);
        QCOMPARE(modeOf(service().dataDir() / "ca-key.pem"), 0600);
        QCOMPARE(modeOf(service().dataDir() / "server-key.pem"), 0600);
    }

    void restartKeepsItsAuthorityAndSettings()
    {
        QTemporaryDir dir;
        std::string pem;
        service::ServiceConfig first;
        {
            service::Service once({dir.filePath("data").toStdString(), 0});
            once.start();
            pem = once.caPem();
            first = once.config();
        }
        service::Service again({dir.filePath("data").toStdString(), 0});
        again.start();
        QCOMPARE(again.caPem(), pem);
        QCOMPARE(again.config().cipherKey, first.cipherKey);
        QCOMPARE(again.config().demoPassword, first.demoPassword);
        QVERIFY(again.db().checkPassword(first.demoMobile, first.demoPassword));
    }

    void programPrintsItsLinesAndWritesTheClientConfig()
    {
        QTemporaryDir dir;
        QProcess program;
        program.start(NV_SERVICE_PROGRAM, {"--data-dir", dir.filePath("service"), "--port", "0", "--write-client-config",
                                           dir.filePath("norvado.conf"), "--client-data-dir", dir.filePath("client")});
        const QStringList lines = readLinesUntilReady(program);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith("service https://127.0.0.1:"));
        QVERIFY(lines[1].startsWith("demo mobile: "));
        QVERIFY(lines[2].startsWith("demo password: "));
        QCOMPARE(lines[3], QStringLiteral("ready"));
        const QString baseUrl = lines[0].mid(QStringLiteral("service ").size());
        const QString port = baseUrl.section(':', 2).chopped(1);

        QFile config(dir.filePath("norvado.conf"));
        QVERIFY(config.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(config.readAll());
        QVERIFY(text.contains("[service]\nbase_url = " + baseUrl + "\nca_file = " + dir.filePath("service/ca.pem")));
        QVERIFY(text.contains(QRegularExpression("\\[auth\\]\nkey = [A-Za-z0-9]{32}\niv = [A-Za-z0-9]{16}\n")));
        QVERIFY(text.contains("[storage]\ndata_dir = " + dir.filePath("client")));
        QCOMPARE(modeOf(dir.filePath("norvado.conf").toStdString()), 0600);
        QVERIFY(QFileInfo(dir.filePath("client")).isDir());

        // A second one on the same port says so and gives up.
        QProcess second;
        second.start(NV_SERVICE_PROGRAM, {"--data-dir", dir.filePath("service"), "--port", port});
        QVERIFY(second.waitForFinished(20000));
        QVERIFY(second.exitCode() != 0);
        QVERIFY(QString::fromUtf8(second.readAllStandardError()).contains("already in use"));

        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestService)
#include "test_service.moc"
