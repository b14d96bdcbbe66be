// The item list of a large shop comes from the local service within the program's time-out.
#include "models/inventory_list_model.h"
#include "service/lib/routes/routes.h"
#include "shell/global/app_data.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/signed_in_store.h"
#include "home/main_screen_sync.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace nv;

class TestLargeItemList : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    test::FreshStore m_store;

private Q_SLOTS:
    void initTestCase()
    {
        m_service = test::startLocalService({.seedItems = 100000});
        QVERIFY(m_store.open());
    }
    void cleanup() { QVERIFY(m_service->settle()); }

    void hundredThousandItems()
    {
        const auto config = m_service->service().config();
        const QString mobile = QString::fromStdString(config.demoMobile);
        const QString business = QString::fromLatin1(service::kDemoBusinessId);
        QVERIFY(test::storeSignIn(mobile, QString::fromStdString(config.demoPassword)));
        QVERIFY(test::storeBusiness(business));
        AppData& data = appData();
        data.globalAuth = QString::fromStdString(config.accessString);
        data.globalUserId = data.globalClientId = mobile;
        data.globalBusinessId = business;

        test::ScreenFixture<Page> f;
        auto* sync = new MainScreenSync(f.screen);
        QSignalSpy reloaded(sync, &MainScreenSync::productsReloaded);
        QElapsedTimer clock;
        clock.start();
        sync->getInventoryCount();   // a good count leads through the background sign-in to the list
        QVERIFY(reloaded.wait(40000));
        QCOMPARE(data.globalProducts.inventoryList().size(), qsizetype(100000));
        qInfo("100 000 items loaded in %lld ms", clock.elapsed());
        // The service sent the list it was asked for, no more: positions 0 up to 100 000.
        const auto asked = json::Json::parse(m_service->service().log().last("get-inventory")->body);
        QCOMPARE(asked.value("end_count", 0), 100000);
    }
};

QTEST_MAIN(TestLargeItemList)
#include "test_large_item_list.moc"
