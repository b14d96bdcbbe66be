/*
 * Checks the application-wide record behind appData() and how it clears the preference store. The
 * tests cover which keys survive a clear, the default values, the table of user rights, and what
 * reset() puts back. init() resets the record ahead of each test. The tests that need a store open
 * one under a name of their own in a shared temporary folder. Because the store behind
 * localStorage() is shared by the whole process, openStore() closes it before pointing the
 * settings at another folder, and opening the same name twice reads the file back.
 */
#include "models/basket_list_model.h"
#include "models/offline_sales_model.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using nv::AppData;
using nv::appData;
using nv::localStorage;

namespace {

// The printer keys with the values the printer screen would write.
void writePrinterKeys()
{
    auto& store = localStorage();
    QVERIFY(store.setString(QStringLiteral("printer_name"), QStringLiteral("TM-T82")));
    QVERIFY(store.setString(QStringLiteral("printer_address"), QStringLiteral("192.0.2.7")));
    QVERIFY(store.setString(QStringLiteral("printer_product_id"), QStringLiteral("0202")));
    QVERIFY(store.setString(QStringLiteral("printer_vendor_id"), QStringLiteral("04b8")));
    QVERIFY(store.setString(QStringLiteral("printer_printer_type"), QStringLiteral("network")));
    QVERIFY(store.setString(QStringLiteral("bt_printer_paper_size"), QStringLiteral("80")));
}

QHash<QString, QString> textsOf(const QStringList& keys)
{
    QHash<QString, QString> out;
    for (const QString& key : keys)
        out.insert(key, localStorage().getString(key).value_or(QStringLiteral("<none>")));
    return out;
}

}  // namespace

class TestAppData : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    void openStore(const QString& name)
    {
        // Closing comes first because initialize() leaves an open store as it is, whatever folder
        // is set by then.
        nv::SharedPreferencesHelper::close();
        // The folder has to be set before initialize(), which derives the path of the store from
        // it.
        nv::ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), m_dir.filePath(name));
        QVERIFY(nv::SharedPreferencesHelper::initialize());
    }

private Q_SLOTS:
    void init() { appData().reset(); }
    // Runs after the last test, while m_dir still exists, so the store is closed before its folder
    // is deleted.
    void cleanupTestCase() { nv::SharedPreferencesHelper::close(); }

    void clearKeepsExactlyThePrinterKeys()
    {
        openStore(QStringLiteral("clear"));
        writePrinterKeys();
        auto& store = localStorage();
        QVERIFY(store.setString(QStringLiteral("auth"), QStringLiteral("token")));
        QVERIFY(store.setString(QStringLiteral("password"), QStringLiteral("pw")));
        QVERIFY(store.setString(QStringLiteral("business_id"), QStringLiteral("b1")));
        QVERIFY(store.setString(QStringLiteral("last_offline_sales"), QStringLiteral("[]")));
        QVERIFY(store.setBool(QStringLiteral("user_add_product"), true));
        QVERIFY(store.setInt(QStringLiteral("token_number"), 9));
        // This key starts like printer_name but is not in printerKeys(), so a clear that matched
        // by prefix would wrongly keep it.
        QVERIFY(store.setString(QStringLiteral("printer_name_old"), QStringLiteral("near miss")));
        appData().globalAuth = QStringLiteral("token");

        QVERIFY(appData().clearSharedPreference());

        QStringList printers = AppData::printerKeys();
        // getKeys() returns its keys sorted, so the expected list has to be sorted as well.
        printers.sort();
        QCOMPARE(store.getKeys(), printers);
        QVERIFY(!store.getString(QStringLiteral("auth")));
        QVERIFY(!store.getString(QStringLiteral("business_id")));
        QVERIFY(!store.getString(QStringLiteral("last_offline_sales")));
        QCOMPARE(store.getString(QStringLiteral("printer_name")), std::optional<QString>("TM-T82"));
        QCOMPARE(appData().globalAuth, QStringLiteral("token"));  // the record is the callers' to reset
        // And so on disk.
        openStore(QStringLiteral("clear"));
        QCOMPARE(localStorage().getKeys(), printers);
    }

    void clearLeavesAStoreOfOnlyPrinterKeysAsItIs()
    {
        openStore(QStringLiteral("printers-only"));
        writePrinterKeys();
        // The values are compared along with the keys, so a clear that emptied or rewrote a
        // printer setting would show up here.
        const auto before = textsOf(AppData::printerKeys());
        QVERIFY(appData().clearSharedPreference());
        QCOMPARE(textsOf(localStorage().getKeys()), before);
        openStore(QStringLiteral("printers-only"));
        QCOMPARE(textsOf(localStorage().getKeys()), before);
    }

    void clearWithoutAStoreReportsIt()
    {
        // init() resets only the record, so a store left open by an earlier test has to be closed
        // here.
        nv::SharedPreferencesHelper::close();
        QVERIFY(!appData().clearSharedPreference());
    }

    void freshRightsAreThoseOfNobodySignedIn()
    {
        QStringList on;
        int off = 0;
        for (const auto& right : AppData::userRights()) {
            // Each row of the table holds a pointer to a member of the record, so this reads the
            // flag the row stands for. Keys that are on are gathered in table order, which the
            // comparison below relies on.
            if (appData().*right.member)
                on << QString::fromLatin1(right.key);
            else
                ++off;
        }
        const QStringList expected{"user_change_product_name_basket", "user_report_sales_invoices",
                                   "user_report_return_sales_invoices", "user_add_customer",
                                   "user_edit_customer"};
        QCOMPARE(on, expected);
        // Five rights on and 16 off make 21 rows, the number of distinct keys
        // rightsTableHasEachMemberOnce() expects.
        QCOMPARE(off, 16);
    }

    void rightsTableHasEachMemberOnce()
    {
        QSet<QString> keys;
        for (const auto& right : AppData::userRights()) {
            keys.insert(QString::fromLatin1(right.key));
            // Each row is compared with the whole table, itself included, so the right count is 1.
            // Two keys bound to the same member would give 2.
            int sameMember = 0;
            for (const auto& other : AppData::userRights())
                sameMember += other.member == right.member;
            QCOMPARE(sameMember, 1);
        }
        // A set drops duplicates, so a key used twice among 21 rows would leave only 20 here.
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
        // The rates are texts, so "0" or "0.0" would not match even though the number is the same.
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
        // The addresses are noted before the reset, so that the checks below can tell a cleared
        // object from a replaced one.
        auto* customer = d.globalCustomerController.get();
        auto* vendor = d.globalVendorController.get();

        d.globalAuth = QStringLiteral("secret");
        d.globalUserAddProduct = true;
        // This right is on by default. Switching it off shows that reset() restores defaults and
        // does not simply turn rights off.
        d.globalUserAddCustomer = false;
        d.globalSelectedGstState = QStringLiteral("Kerala");
        d.globalSalesNetAmount = nv::Decimal::scaled(125, 1);
        d.globalTokenNumber = 7;
        d.globalApiTimeout = std::chrono::milliseconds(1);
        d.globalPaymentMethodIndex = 2;
        d.globalIsLoading = true;
        d.globalBasket.append(nv::BasketListModel{});
        d.globalOfflineSales.append(nv::OfflineSalesModel{});
        customer->setText(QStringLiteral("CASH CUSTOMER"));
        vendor->setText(QStringLiteral("CASH SUPPLIER"));
        // Created after setText(), so the spy counts only the signals that reset() causes.
        QSignalSpy customerChanged(customer, &nv::TextController::textChanged);

        d.reset();

        QVERIFY(d.globalAuth.isEmpty());
        QVERIFY(!d.globalUserAddProduct);
        QVERIFY(d.globalUserAddCustomer);
        QVERIFY(!d.globalSelectedGstState);
        QVERIFY(d.globalSalesNetAmount.isZero());
        QCOMPARE(d.globalTokenNumber, 0);
        QCOMPARE(d.globalApiTimeout, std::chrono::milliseconds(14000));
        QCOMPARE(d.globalPaymentMethodIndex, -1);
        QVERIFY(!d.globalIsLoading);
        QVERIFY(d.globalBasket.isEmpty());
        QVERIFY(d.globalOfflineSales.isEmpty());
        // Code that holds the pointer or is connected to the controller stays valid only if
        // reset() keeps the same object.
        QCOMPARE(d.globalCustomerController.get(), customer);
        QCOMPARE(d.globalVendorController.get(), vendor);
        QVERIFY(customer->text().isEmpty());
        QVERIFY(vendor->text().isEmpty());
        // Emptying "CASH CUSTOMER" has to be announced once, so that connected listeners notice
        // the change.
        QCOMPARE(customerChanged.count(), 1);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(TestAppData)
#include "test_app_data.moc"
