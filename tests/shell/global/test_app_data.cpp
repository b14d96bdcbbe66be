#include "shell/global/app_data.h"

#include <QSignalSpy>
#include <QTest>

using nv::AppData;
using nv::appData;

class TestAppData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { appData().reset(); }

    void freshRightsAreThoseOfNobodySignedIn()
    {
        QStringList on;
        int off = 0;
        for (const auto& right : AppData::userRights()) {
            if (appData().*right.member)
                on << QString::fromLatin1(right.key);
            else
                ++off;
        }
        const QStringList expected{"user_change_product_name_basket", "user_report_sales_invoices",
                                   "user_report_return_sales_invoices", "user_add_customer",
                                   "user_edit_customer"};
        QCOMPARE(on, expected);
        QCOMPARE(off, 16);
    }

    void rightsTableHasEachMemberOnce()
    {
        QSet<QString> keys;
        for (const auto& right : AppData::userRights()) {
            keys.insert(QString::fromLatin1(right.key));
            int sameMember = 0;
            for (const auto& other : AppData::userRights())
                sameMember += other.member == right.member;
            QCOMPARE(sameMember, 1);
        }
        QCOMPARE(keys.size(), 21);
        QCOMPARE(QString::fromLatin1(AppData::userRights().front().key), QStringLiteral("user_add_product"));
        QCOMPARE(QString::fromLatin1(AppData::userRights().back().key), QStringLiteral("user_record_supplier_payments"));
    }

    void defaultsOfOtherKinds()
    {
        const auto& d = appData();
        QCOMPARE(d.globalAppName, QStringLiteral("Norvado"));
        QCOMPARE(d.globalAppVersion, QStringLiteral("1.8.1"));
        QCOMPARE(d.globalApiTimeout, std::chrono::milliseconds(14000));
        QCOMPARE(d.globalInventoryTimeout, std::chrono::milliseconds(25000));
        QCOMPARE(d.globalVatRate, QStringLiteral("0.00"));
        QCOMPARE(d.globalUtgstRate, QStringLiteral("0.00"));
        QVERIFY(!d.globalSelectedGstState.has_value());
        QVERIFY(!d.globalSelectedGstScheme.has_value());
        QCOMPARE(d.globalCustomerType, QStringLiteral("retail"));
        QCOMPARE(d.globalCustomerWholesaleCategory, QStringLiteral("na"));
        QCOMPARE(d.globalCurrency, QStringLiteral("INR"));
        QCOMPARE(d.globalCaption, QStringLiteral("SYNCING DATA FROM THE CLOUD"));
        QCOMPARE(d.globalFooterText1, QStringLiteral("We Value Your Business Again!"));
        QCOMPARE(d.globalFooterText2, QStringLiteral("POWERED BY NORVADO CLOUD"));
        QCOMPARE(d.globalPaymentMethodIndex, -1);
        QVERIFY(d.globalSmartCheckout && d.globalAutoPrint && d.globalEnableRoundingOff);
        QVERIFY(d.globalPrintBusinessName && d.globalPrintBusinessDescription);
        QVERIFY(d.globalLastProductImage.isEmpty());
        QVERIFY(d.globalCustomerController->text().isEmpty());
    }

    void resetRestoresDefaultsAndKeepsSharedObjects()
    {
        auto& d = appData();
        auto* customer = d.globalCustomerController.get();
        auto* vendor = d.globalVendorController.get();
        QWidget tabBar;
        d.globalBottomBarKey = &tabBar;

        d.globalAuth = QStringLiteral("secret");
        d.globalUserAddProduct = true;
        d.globalUserAddCustomer = false;
        d.globalSelectedGstState = QStringLiteral("Kerala");
        d.globalSalesNetAmount = 12.5;
        d.globalTokenNumber = 7;
        d.globalApiTimeout = std::chrono::milliseconds(1);
        d.globalPaymentMethodIndex = 2;
        d.globalIsLoading = true;
        customer->setText(QStringLiteral("CASH CUSTOMER"));
        vendor->setText(QStringLiteral("CASH SUPPLIER"));
        QSignalSpy customerChanged(customer, &nv::TextController::textChanged);

        d.reset();

        QVERIFY(d.globalAuth.isEmpty());
        QVERIFY(!d.globalUserAddProduct);
        QVERIFY(d.globalUserAddCustomer);
        QVERIFY(!d.globalSelectedGstState);
        QCOMPARE(d.globalSalesNetAmount, 0.0);
        QCOMPARE(d.globalTokenNumber, 0);
        QCOMPARE(d.globalApiTimeout, std::chrono::milliseconds(14000));
        QCOMPARE(d.globalPaymentMethodIndex, -1);
        QVERIFY(!d.globalIsLoading);
        QCOMPARE(d.globalCustomerController.get(), customer);
        QCOMPARE(d.globalVendorController.get(), vendor);
        QVERIFY(customer->text().isEmpty());
        QVERIFY(vendor->text().isEmpty());
        QCOMPARE(customerChanged.count(), 1);
        QCOMPARE(d.globalBottomBarKey.data(), &tabBar);
    }
};

QTEST_MAIN(TestAppData)
#include "test_app_data.moc"
