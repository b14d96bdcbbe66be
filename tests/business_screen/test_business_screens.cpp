/*
 * Drives the business screens against a local service and compares the screen, the app data with
 * the stored settings, and what the service received or kept. initTestCase() starts the service
 * once; init() then gives every test function the same two businesses, a signed-in account and a
 * newly opened store, with no business selected. Tests select one through selectBusiness() or by
 * tapping a row, and a fault set on a route makes the service fail, delay or lose an answer. App
 * data, printers and service are shared by the whole run, so a test that changes more than init()
 * resets has to undo it itself.
 */
#include "business_screen/add_first_shop.h"
#include "business_screen/core/business_profile.h"
#include "business_screen/cess_screen/cess_form.h"
#include "business_screen/cess_screen/cess_list.h"
#include "business_screen/core/cess_rules.h"
#include "business_screen/edit_shop.h"
#include "business_screen/core/select_business.h"
#include "business_screen/country_picker.h"
#include "business_screen/shop_list.h"
#include "business_screen/tax_screen/sales_tax_screen.h"
#include "models/offline_new_inventory_list.h"
#include "models/record_table.h"
#include "models/saved_estimate_model.h"
#include "printing/core/global_printers.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/shared_preferences_helper.h"
#include "home/splash_screen.h"
#include "shell/utils/modal_overlay.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/wait_for.h"
#include "sync/core/offline_sync.h"
#include "sample_shop.h"

#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QTest>

using namespace nv;
using nv::service::Fault;

namespace {

const char* const kAccount = "9000000088";

json::Json shop(const std::string& id, const std::string& name)
{
    return test::sampleShop(kAccount, id, name);
}

ModalOverlay* topDialog(QWidget* w)
{
    return ModalOverlay::top(w);
}

// Returns the panel of the topmost dialog if it is a T, and null both when no dialog is open and
// when another kind is on top. Tests poll it with QTRY_VERIFY, so a dialog that comes up later is
// waited for.
template <class T>
T* topPanel(QWidget* w)
{
    ModalOverlay* o = ModalOverlay::top(w);
    return o ? qobject_cast<T*>(o->panel()) : nullptr;
}

}  // namespace

class TestBusinessScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    test::FreshStore m_store;

    service::Service& svc() { return m_service->service(); }
    std::string access() { return svc().config().accessString; }

    // Counts the businesses the service holds for the account, 2 after init(). The value is read
    // as stored text and then turned into a number.
    size_t businessCount()
    {
        const auto n =
            svc().db().scalar("SELECT COUNT(*) FROM businesses WHERE client_id = ?", {std::string(kAccount)});
        return std::stoul(service::storedText(*n));
    }
    // Reads the record straight from the database, past the routes, so it shows what was saved
    // rather than what was answered. The business must exist, since the result is used as it
    // comes.
    json::Json storedShop(const std::string& id)
    {
        const auto r = svc().db().scalar("SELECT record FROM businesses WHERE business_id = ?", {id});
        return json::Json::parse(service::storedText(*r));
    }

    // A window with one screen and the two routes the business screens leave for. /home is a bare
    // page here, so tests that end there check the route name and need nothing of the main frame.
    template <class Screen>
    struct Window : test::ScreenFixture<Screen> {
        explicit Window(Screen* s)
            : test::ScreenFixture<Screen>(s)
        {
            this->nav->setRoutes(
                {{QStringLiteral("/splash"), [] { return new SplashScreen; }},
                 {QStringLiteral("/home"), [] { return new Page; }}});
        }
    };

    // The queues of the current business: two offline sales (three lines), an estimate, a product.
    void queueOfflineRecords(const QString& businessId)
    {
        auto& d = appData();
        QList<OfflineSalesModel> sales(3);
        // Lines with the same salesId form one sale, so two lines go to SALE1 and one to SALE2.
        // The invoice number "0" gives way to a real one when the sales are uploaded.
        for (int i = 0; i < 3; ++i) {
            sales[i].auth = d.globalAuth;
            sales[i].clientId = d.globalClientId;
            sales[i].businessId = businessId;
            sales[i].salesId = i < 2 ? "SALE1" : "SALE2";
            sales[i].productId = QStringLiteral("p%1").arg(i);
            sales[i].invoiceNo = "0";
            sales[i].salesDate = "2025/01/02 10:11:12 AM";
            sales[i].itemQty = 1.5;
        }
        QList<SavedEstimateModel> estimates(1);
        estimates[0].auth = d.globalAuth;
        estimates[0].clientId = d.globalClientId;
        estimates[0].businessId = businessId;
        estimates[0].salesId = "EST1";
        estimates[0].productId = "p9";
        estimates[0].invoiceNo = "0000000";
        estimates[0].salesDate = "2025/01/02 10:11:12 AM";
        estimates[0].itemQty = 1;
        QList<OfflineNewInventoryList> products(1);
        products[0].auth = d.globalAuth;
        products[0].clientId = d.globalClientId;
        products[0].businessId = businessId;
        products[0].productId = "newp";
        // The three keys hold the queues as JSON text, the form in which the upload reads them. A
        // failed QVERIFY leaves just this helper, and the calling test goes on.
        auto& store = localStorage();
        QVERIFY(store.setString(
            "last_offline_sales", QString::fromStdString(json::dump(OfflineSalesModel::encodeToJson(sales)))));
        QVERIFY(store.setString(
            "last_estimate", QString::fromStdString(json::dump(SavedEstimateModel::encodeToJson(estimates)))));
        QVERIFY(store.setString(
            "new_offline_inventory",
            QString::fromStdString(json::dump(OfflineNewInventoryList::encodeToJson(products)))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = test::startLocalService();
        svc().db().putAccount(kAccount, "Asha", "secret-88");
    }
    void cleanupTestCase() { m_service.reset(); }
    // No request outlives its test function.
    void cleanup() { QVERIFY(m_service->settle()); }
    // Clears the faults first, so that none from the previous test can hit the next one's
    // requests. Only the businesses are deleted from the database: sales, estimates and cess
    // records stay, so the order of the tests can matter. b-one comes first and b-two second, the
    // order in which the tests address the rows of the shop list.
    void init()
    {
        svc().clearFaults();
        svc().db().execute("DELETE FROM businesses WHERE client_id = ?", {std::string(kAccount)});
        service::putBusiness(svc().db(), shop("b-one", "First Shop"));
        service::putBusiness(svc().db(), shop("b-two", "Second Shop"));
        appData().reset();
        appData().globalAuth = QString::fromStdString(access());
        appData().globalClientId = kAccount;
        appData().globalUserRole = "Admin";
        QVERIFY(m_store.open());
    }

    // Walks through a full change from b-one to b-two: the queued records are uploaded under the
    // old business, the settings are cleared except for the printer keys, the new profile is
    // written and the program restarts at the splash screen.
    void changeOfBusinessUploadsClearsAndRestarts()
    {
        QCOMPARE(test::waitFor(selectBusiness("b-one")).outcome, SelectBusinessOutcome::Selected);
        auto& store = localStorage();
        // Marks each printer key with a value of its own, so that the end of the test can tell a
        // kept value from a rewritten one.
        for (const QString& key : AppData::printerKeys())
            QVERIFY(store.setString(key, "kept-" + key));
        QVERIFY(store.setString("auth", appData().globalAuth));
        QVERIFY(store.setBool("smart_checkout", false));
        QVERIFY(store.setString("cesses", "[]"));
        queueOfflineRecords("b-one");

        Window<ShopList> w(new ShopList);
        QTRY_COMPARE(w.screen->rows().size(), 2);
        w.screen->onTap(1);
        QTRY_VERIFY(topPanel<DialogPanel>(&w.root));
        DialogPanel* confirm = topPanel<DialogPanel>(&w.root);
        QCOMPARE(confirm->titleLabel()->text(), QStringLiteral("CHANGE SHOP"));
        confirm->buttons().last()->click();  // YES
        QTRY_COMPARE(w.nav->currentRouteName(), QStringLiteral("/splash"));
        // A depth of 1 means the old pages are gone from the stack and nothing of the previous
        // business can be gone back to.
        QCOMPARE(w.nav->depth(), 1);

        auto& records = svc().db().records();
        QCOMPARE(records.count(kAccount, "b-one", "sales"), size_t(3));
        QCOMPARE(records.count(kAccount, "b-one", "estimates"), size_t(1));
        QCOMPARE(records.count(kAccount, "b-one", "inventory"), size_t(1));
        // The key is the sale's id and the line's index within that sale. With no sales stored
        // before, SALE1 takes 00001 and SALE2 00002.
        const auto line = json::Json::parse(*records.get({kAccount, "b-one", "sales", "SALE2/0"}));
        QCOMPARE(line["invoice_no"].get<std::string>().substr(0, 9), std::string("00002/ON/"));

        // Only the printer keys outlive the change; the new business's profile is written after it.
        QStringList profileKeys;
        // Besides the printer keys the store may hold only what the profile of the new business
        // writes, so any other key found below is a leftover of the old one.
        for (const auto& entry : BusinessProfile::of(appData()).storeEntries())
            profileKeys << entry.first;
        for (const QString& key : store.getKeys())
            QVERIFY2(AppData::printerKeys().contains(key) || profileKeys.contains(key), qPrintable(key));
        for (const QString& key : AppData::printerKeys())
            QCOMPARE(store.getString(key), std::optional<QString>("kept-" + key));
        QCOMPARE(store.getString("business_id"), std::optional<QString>("b-two"));
        QCOMPARE(appData().globalBusinessId, QStringLiteral("b-two"));
        QVERIFY(appData().globalCessList.isEmpty());
    }

    // Anything that cannot be uploaded keeps the business as it is.
    void changeRefusedWhileUploadsFail_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("title");  // of the dialog that says why; empty: the network issue
        const QString fault = QStringLiteral("THE SERVICE HAD A FAULT");
        // A status of 0 stands for a dropped connection and shows the network issue; an HTTP
        // status is turned into its own title, with 403 told apart from 5xx. `kept` is the queue
        // whose upload the fault stops.
        QTest::newRow("sales lost") << "nv-post-sales" << 0 << "last_offline_sales"
                                    << "";
        QTest::newRow("sales fault") << "nv-post-sales" << 500 << "last_offline_sales" << fault;
        QTest::newRow("sales refused") << "nv-post-sales" << 403 << "last_offline_sales"
                                       << QStringLiteral("REFUSED BY THE SERVICE");
        // The sales are numbered from the service's last invoice number, so they wait in the queue
        // as well when that request fails.
        QTest::newRow("last number fault") << "get-last-sales-invoice-no" << 502 << "last_offline_sales" << fault;
        QTest::newRow("estimates fault") << "nv-post-estimate" << 500 << "last_estimate" << fault;
        QTest::newRow("products fault") << "nv-add-offline-inventory" << 500 << "new_offline_inventory" << fault;
    }
    void changeRefusedWhileUploadsFail()
    {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QString, kept);
        QFETCH(QString, title);
        QCOMPARE(test::waitFor(selectBusiness("b-one")).outcome, SelectBusinessOutcome::Selected);
        queueOfflineRecords("b-one");
        // Counts the lines left in the queue under test. A missing key counts as an empty queue,
        // and parsing is told not to throw on text that is no JSON.
        const auto lines = [&] {
            return json::Json::parse(localStorage().getString(kept).value_or("[]").toStdString(), nullptr, false)
                .size();
        };
        const size_t before = lines();
        svc().faults().set(route.toStdString(), status ? Fault::answering(status) : Fault::dropped());
        Window<ShopList> w(new ShopList);
        QTRY_COMPARE(w.screen->rows().size(), 2);
        w.screen->onTap(1);
        QTRY_VERIFY(topPanel<DialogPanel>(&w.root));
        // The uploads run right after the tap, before the question about the change, so the first
        // dialog already gives the reason.
        QCOMPARE(
            topPanel<DialogPanel>(&w.root)->titleLabel()->text(),
            title.isEmpty() ? appData().globalNetworkIssueTitle : title);
        QCOMPARE(lines(), before);  // still queued (the sales renumbered)
        QCOMPARE(appData().globalBusinessId, QStringLiteral("b-one"));
        QCOMPARE(localStorage().getString("business_id"), std::optional<QString>("b-one"));
        QVERIFY(w.nav->currentRouteName() != QStringLiteral("/splash"));
        QVERIFY(!appData().globalIsLoading);
    }

    // With no business selected yet there is nothing to upload or clear, so the tap asks no
    // question and opens /home instead of restarting at /splash.
    void firstSelectionOpensTheMainFrame()
    {
        Window<ShopList> w(new ShopList);
        QTRY_COMPARE(w.screen->rows().size(), 2);
        w.screen->onTap(0);
        QTRY_COMPARE(w.nav->currentRouteName(), QStringLiteral("/home"));
        QCOMPARE(appData().globalBusinessName, QStringLiteral("First Shop"));
    }

    // A selection that gets no answer shows the no-connection dialog and stays on the list;
    // its Retry asks again for the same business and goes on once it is selected.
    void lostSelectionOffersRetry_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("first selection") << false;
        QTest::newRow("change of business") << true;
    }
    void lostSelectionOffersRetry()
    {
        QFETCH(bool, change);
        if (change)
            QCOMPARE(test::waitFor(selectBusiness("b-one")).outcome, SelectBusinessOutcome::Selected);
        Window<ShopList> w(new ShopList);
        QTRY_COMPARE(w.screen->rows().size(), 2);
        // The fault is used up by one request, so the tap fails and the retry gets the real
        // answer. The log is cleared after the earlier selection, which keeps that one out of the
        // counts below.
        Fault lost = Fault::answering(500);
        lost.times = 1;
        svc().faults().set("select-business", lost);
        svc().log().clear();
        w.screen->onTap(1);
        // Only a change of business asks first; a first selection goes straight to the request.
        if (change) {
            QTRY_VERIFY(topPanel<DialogPanel>(&w.root));
            topPanel<DialogPanel>(&w.root)->buttons().last()->click();  // YES
        }
        QTRY_VERIFY(topPanel<NetworkDialog>(&w.root));
        QCOMPARE(svc().log().count("select-business"), size_t(1));
        QCOMPARE(w.nav->currentPage(), static_cast<QWidget*>(w.screen.data()));
        QCOMPARE(ModalOverlay::openDialogs(&w.root).size(), 1);
        QVERIFY(!appData().globalIsLoading);
        if (!change)
            QVERIFY(appData().globalBusinessId.isEmpty());
        // The retry remembers both the business and the kind of selection: a change still ends at
        // the splash screen, a first one at /home.
        topPanel<NetworkDialog>(&w.root)->actionButton()->click();
        QTRY_COMPARE(w.nav->currentRouteName(), change ? QStringLiteral("/splash") : QStringLiteral("/home"));
        QCOMPARE(svc().log().count("select-business"), size_t(2));
        QCOMPARE(appData().globalBusinessId, QStringLiteral("b-two"));
        QCOMPARE(localStorage().getString("business_id"), std::optional<QString>("b-two"));
    }

    // "Auto-Print Bill" can be changed only with a printer found and a printer address.
    void autoPrintNeedsAFoundPrinter_data()
    {
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("found, with an address") << true << "192.168.1.50" << true;
        QTest::newRow("found, empty address") << true << "" << false;
        QTest::newRow("none found, address stored") << false << "192.168.1.50" << false;
    }
    void autoPrintNeedsAFoundPrinter()
    {
        QFETCH(bool, found);
        QFETCH(QString, address);
        QFETCH(bool, enabled);
        QCOMPARE(test::waitFor(selectBusiness("b-one")).outcome, SelectBusinessOutcome::Selected);
        // The stored address is the same in every row; what varies is the list of found printers
        // and the address held in memory, so the last row shows that an address alone does not
        // enable the box.
        QVERIFY(localStorage().setString("printer_address", "192.168.1.50"));
        GlobalPrinters& printers = globalPrinters();
        // The printers are shared by the whole program and a failed check returns early, so the
        // reset hangs on the scope.
        const auto restore = qScopeGuard([&] { printers.reset(); });
        if (found)
            printers.globalPrinterDevices = {
                BluetoothPrinter{"Counter printer", address, {}, {}, false, PrinterType::Network}};
        printers.globalPrinterAddress = address;
        Window<EditShop> w(new EditShop(appData().globalShops.value(0), [] {}));
        QCOMPARE(w.screen->autoPrintCheck()->isEnabled(), enabled);
    }

    // The country is chosen from the keyboard too: Enter in the search takes the first country
    // found; Tab to the list, arrows and Enter take the marked one.
    void countryChosenByKeyboard_data()
    {
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<QString>("country");
        QTest::newRow("Enter in the search") << false << "INDIA";
        QTest::newRow("Enter on the list") << true << "INDONESIA";
    }
    void countryChosenByKeyboard()
    {
        QFETCH(bool, fromList);
        QFETCH(QString, country);
        auto* form = new AddNewShop([] {});
        Window<BusinessForm> w(form);
        QTest::mouseClick(form->countryButton(), Qt::LeftButton);
        QTRY_VERIFY(topPanel<CountryPickerSheet>(&w.root));
        CountryPickerSheet* sheet = topPanel<CountryPickerSheet>(&w.root);
        QTest::keyClicks(sheet->searchField(), "Ind");
        QCOMPARE(sheet->shown().size(), qsizetype(2));  // India, Indonesia
        // Down moves from row 0, India, to Indonesia, so the list case cannot pass by taking the
        // first match as the search field does.
        if (fromList) {
            sheet->list()->setFocus();
            sheet->list()->setCurrentRow(0);
            QTest::keyClick(sheet->list(), Qt::Key_Down);
            QTest::keyClick(sheet->list(), Qt::Key_Return);
        } else {
            QTest::keyClick(sheet->searchField(), Qt::Key_Return);
        }
        QTRY_VERIFY(form->details()->isVisible());
        QVERIFY(ModalOverlay::openDialogs(&w.root).isEmpty());
        QVERIFY(form->countryButton()->text().endsWith(" " + country));
    }

    // An answer lost after the service made the business: the retry sends the same id.
    void retryKeepsTheId_data()
    {
        QTest::addColumn<bool>("first");
        QTest::newRow("first form") << true;
        QTest::newRow("further form") << false;
    }
    void retryKeepsTheId()
    {
        QFETCH(bool, first);
        const std::string route = first ? "nv-add-first-business" : "nv-add-business";
        BusinessForm* form =
            first ? static_cast<BusinessForm*>(new AddFirstShop) : static_cast<BusinessForm*>(new AddNewShop([] {}));
        Window<BusinessForm> w(form);
        QVERIFY(!form->details()->isVisible());
        form->chooseCountry(*countryByIso("IN"));
        QVERIFY(form->details()->isVisible());
        QCOMPARE(form->fiscalStart()->text().size(), 10);
        form->nameField()->setText("Third Shop");
        form->typeField()->setText("Bakery");
        form->addressField()->setText("Beach Road");
        form->contactField()->setText("9000000099");
        // The service carries out the request and then answers 500, once. The form sees a failure
        // although the business exists, which is the case where a retry with a new id would make a
        // second one.
        Fault lost = Fault::answering(500);
        lost.times = 1;
        lost.afterHandling = true;
        svc().faults().set(route, lost);
        svc().log().clear();
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(topPanel<NetworkDialog>(&w.root));
        QCOMPARE(businessCount(), size_t(3));  // made, though the answer was lost
        const QString madeId = form->businessId();
        QVERIFY(!madeId.isEmpty());
        topPanel<NetworkDialog>(&w.root)->actionButton()->click();
        QTRY_COMPARE(svc().log().count(route), size_t(2));
        // A finished form may be deleted already, so the guarded pointer is asked first; `form`
        // itself is compared as an address and not used again.
        QTRY_VERIFY(!w.screen || w.nav->currentPage() != form);
        QCOMPARE(businessCount(), size_t(3));
        const auto a = json::Json::parse(svc().log().last(route)->body);
        QCOMPARE(QString::fromStdString(a["business_id"].get<std::string>()), madeId);
        QCOMPARE(a["campaign_name"].get<std::string>(), std::string("customer support service"));
        // The first form also selects the business it made, so its values are in the store and
        // /home opens.
        if (first) {
            QCOMPARE(w.nav->currentRouteName(), QStringLiteral("/home"));
            QCOMPARE(
                localStorage().getString("business_id"),
                std::optional<QString>(QString::fromStdString(a["business_id"])));
            QCOMPARE(localStorage().getBool("business_qr_code_thermal_print"), std::optional<bool>(false));
            QCOMPARE(localStorage().getString("business_upi_id"), std::optional<QString>(QString()));
        }
    }

    // The profile is opened for a business that may not be the selected one. The service's record
    // must change in both cases, while the app data and the stored name change only if the edited
    // business is selected.
    void profileWritesUnderTheBusinessItEdits_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::newRow("the selected one") << "b-one";
        QTest::newRow("another one") << "b-two";
    }
    void profileWritesUnderTheBusinessItEdits()
    {
        QFETCH(QString, edited);
        QCOMPARE(test::waitFor(selectBusiness("b-one")).outcome, SelectBusinessOutcome::Selected);
        Window<ShopList> list(new ShopList);
        QTRY_COMPARE(list.screen->rows().size(), 2);
        const ShopListModel record = appData().globalShops[edited == "b-one" ? 0 : 1];
        auto* form = new EditShop(record, [] {});
        list.nav->push(EnterExitRoute(form));
        list.nav->finishTransition();
        form->field("business_name")->setText("RENAMED");
        // Typed key by key as a user would; entering a UPI id ticks both QR boxes, which the next
        // check relies on.
        QTest::keyClicks(form->field("business_upi_id")->edit(), "shop@upi");
        QVERIFY(form->thermalQrCheck()->isChecked() && form->invoiceQrCheck()->isChecked());
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(list.nav->currentPage() != form);
        const json::Json saved = storedShop(edited.toStdString());
        QCOMPARE(saved["business_name"].get<std::string>(), std::string("RENAMED"));
        QCOMPARE(saved["business_qr_code_thermal_print"].get<std::string>(), std::string("yes"));
        const bool selected = edited == "b-one";
        QCOMPARE(appData().globalBusinessName, selected ? QStringLiteral("RENAMED") : QStringLiteral("First Shop"));
        QCOMPARE(
            localStorage().getString("business_name"),
            std::optional<QString>(selected ? QStringLiteral("RENAMED") : QStringLiteral("First Shop")));
        QCOMPARE(storedShop("b-one")["business_name"].get<std::string>(), selected ? "RENAMED" : "First Shop");
    }

    // Goes through the tax form for Delhi, a union territory, and then checks that the choice
    // comes back from the service and cannot be made a second time.
    void salesTaxForAUnionTerritory()
    {
        QCOMPARE(test::waitFor(selectBusiness("b-two")).outcome, SelectBusinessOutcome::Selected);
        Window<SalesTaxScreen> w(new SalesTaxScreen);
        SalesTaxScreen* s = w.screen;
        QVERIFY(!s->submitButton()->isEnabled());
        // Entry 0 is GST. The system alone is not enough: the button stays disabled until a state
        // is chosen, which also fixes UTGST or SGST.
        s->_taxSystemChanged(0);
        QVERIFY(!s->submitButton()->isEnabled());
        s->stateChosen("Delhi");
        QCOMPARE(s->stateGst, QStringLiteral("UTGST"));
        QVERIFY(s->submitButton()->isEnabled());
        QTest::keyClicks(s->ctrTxtTaxRegId->edit(), "07abcde1234f1z5");
        QCOMPARE(s->ctrTxtTaxRegId->text(), QStringLiteral("07ABCDE1234F1Z5"));
        QTest::mouseClick(s->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!w.screen || w.nav->currentPage() != w.screen.data());
        QCOMPARE(localStorage().getString("state_gst"), std::optional<QString>("UTGST"));
        QCOMPARE(localStorage().getString("tax_system"), std::optional<QString>("GST"));
        QCOMPARE(localStorage().getString("selected_gst_scheme"), std::optional<QString>("Regular"));
        const json::Json saved = storedShop("b-two");
        QCOMPARE(saved["tax_system"].get<std::string>(), std::string("GST"));
        QCOMPARE(saved["cgst_rate"].get<std::string>(), std::string("0.00"));
        QCOMPARE(saved["selected_gst_state"].get<std::string>(), std::string("Delhi"));
        // The business shows them when it is selected again.
        appData().globalTaxSystem.clear();
        // Selecting the business again has to fill the app data from the service's record, now
        // that the tax system has been cleared from memory.
        QCOMPARE(test::waitFor(selectBusiness("b-two")).outcome, SelectBusinessOutcome::Selected);
        QCOMPARE(appData().globalStateGst, QStringLiteral("UTGST"));
        QCOMPARE(appData().globalTaxId, QStringLiteral("07ABCDE1234F1Z5"));
        // Chosen once: the radios refuse now.
        Window<SalesTaxScreen> again(new SalesTaxScreen);
        again.screen->_taxSystemChanged(1);
        QCOMPARE(again.screen->taxSystem, QStringLiteral("GST"));
    }

    // Adds, edits and deletes cesses and follows the business rate, which is their sum: 2.5, then
    // 2.5 + 1.25 = 3.75, then 5 + 1.25 = 6.25 after the edit and 5.0 after the delete.
    void cessChangesTheBusinessRate()
    {
        QCOMPARE(test::waitFor(selectBusiness("b-two")).outcome, SelectBusinessOutcome::Selected);
        Window<CessList> w(new CessList);
        QTRY_VERIFY(!w.screen->isLoading);
        QCOMPARE(w.screen->rows().size(), 0);
        // Fills in the add form and waits until the list is back on top. A failed check inside the
        // lambda returns from the lambda only, not from the test.
        auto add = [&](const char* name, const char* rate) {
            w.screen->addButton()->click();
            w.nav->finishTransition();
            auto* form = qobject_cast<AddCess*>(w.nav->currentPage());
            QVERIFY(form);
            QTest::keyClicks(form->nameField()->edit(), name);
            QTest::keyClicks(form->rateField()->edit(), rate);
            QTest::mouseClick(form->submitButton(), Qt::LeftButton);
            QTRY_COMPARE(w.nav->currentPage(), w.screen.data());
            w.nav->finishTransition();
        };
        add("krishi", "2.5");
        QTRY_COMPARE(appData().globalCessRate, 2.5);
        QCOMPARE(
            svc().log().last("add-cess")->body.find("\"cess_name\":\"KRISHI\",\"cess_rate\":2.5}") != std::string::npos,
            true);
        add("swachh", "1.25");
        QTRY_COMPARE(appData().globalCessRate, 3.75);
        QTRY_COMPARE(w.screen->rows().size(), 2);
        QCOMPARE(CessRules::format(appData().globalCessRate), QStringLiteral("3.75"));
        QCOMPARE(
            localStorage().getString("cesses"),
            std::optional<QString>(QString::fromStdString(svc().db().records().listJson(kAccount, "b-two", "cess"))));

        // Edit the first to 5: the form shows 2.50, a tap empties it.
        auto* edit = new EditCess(appData().globalCessList[0], [list = w.screen] {
            // The list is held by a guarded pointer, as the edit form may finish after the list
            // screen is gone.
            if (list)
                list->refresh();
        });
        w.nav->push(EnterExitRoute(edit));
        w.nav->finishTransition();
        QCOMPARE(edit->rateField()->text(), QStringLiteral("2.50"));
        QTest::mouseClick(edit->rateField()->edit(), Qt::LeftButton);
        // The field may be emptied a moment after the click, so the test waits for that before
        // typing; otherwise the 5 would join the old 2.50.
        QTRY_COMPARE(edit->rateField()->text(), QString());
        QTest::keyClicks(edit->rateField()->edit(), "5");
        QTest::mouseClick(edit->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(appData().globalCessRate, 6.25);

        // Delete the second.
        w.nav->finishTransition();
        QTRY_COMPARE(w.nav->currentPage(), w.screen.data());
        w.screen->_initRemove(1, appData().globalCessList[1].cessName);
        QTRY_VERIFY(topPanel<DialogPanel>(&w.root));
        topPanel<DialogPanel>(&w.root)->buttons().last()->click();  // YES
        QTRY_COMPARE(appData().globalCessRate, 5.0);
        QTRY_COMPARE(w.screen->rows().size(), 1);
        QCOMPARE(CessRules::format(appData().globalCessRate), QStringLiteral("5.00"));
    }

    // An empty name is handled on both sides: a record that already has one is shown with "?" as
    // its badge, while the add form refuses to send one.
    void emptyCessNameIsRefusedAndShown()
    {
        QCOMPARE(test::waitFor(selectBusiness("b-one")).outcome, SelectBusinessOutcome::Selected);
        json::Json nameless = json::Json::array();
        nameless.push_back(
            {{"cess_id", "c0"},
             {"client_id", kAccount},
             {"business_id", "b-one"},
             {"cess_name", ""},
             {"cess_rate", "1.00"}});
        // The nameless cess is put into the service's records directly, since the form would not
        // let it through.
        svc().db().records().seed(kAccount, "b-one", "cess", {"cess_id"}, nameless);
        Window<CessList> w(new CessList);
        QTRY_COMPARE(w.screen->rows().size(), 1);
        QCOMPARE(w.screen->rows()[0]->findChild<QLabel*>("badge")->text(), QStringLiteral("?"));
        auto* form = new AddCess([] {});
        w.nav->push(EnterExitRoute(form));
        w.nav->finishTransition();
        QTest::keyClicks(form->rateField()->edit(), "3");
        svc().log().clear();
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(form->nameField()->errorLabel()->isVisibleTo(form));
        QCOMPARE(form->nameField()->errorLabel()->text(), QStringLiteral("Please enter the Cess name"));
        // Gives a wrongly sent request time to arrive before the log is checked for none.
        QTest::qWait(50);
        QCOMPARE(svc().log().count("add-cess"), size_t(0));
        // init() clears businesses but not cess records, so this one is removed by hand.
        svc().db().records().remove({kAccount, "b-one", "cess", "c0"});
    }

    // Each screen is taken away while its request waits: nothing of the answer is applied.
    void screensStopOnceGone_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char* s : {"shops", "cess", "add cess", "new business", "profile", "tax"})
            QTest::newRow(s) << s;
    }
    void screensStopOnceGone()
    {
        QFETCH(QString, screen);
        // The business is set by hand instead of through selectBusiness(), which leaves the shop
        // and cess lists empty; the checks at the end rely on that.
        appData().globalBusinessId = "b-two";
        appData().globalBusinessCountryCode = "966";
        const QMap<QString, std::string> routes{
            {"shops", "get-shops"},
            {"cess", "get-cess"},
            {"add cess", "add-cess"},
            {"new business", "nv-add-business"},
            {"profile", "nv-edit-shop"},
            {"tax", "update-tax-system"}};
        // The delay has to be in place before the page is made, because the two list screens ask
        // for their data without being told to.
        svc().faults().set(routes[screen], Fault::delayed(std::chrono::milliseconds(150)));
        svc().log().clear();
        Page* page = nullptr;
        if (screen == "shops")
            page = new ShopList;
        else if (screen == "cess")
            page = new CessList;
        else if (screen == "add cess")
            page = new AddCess([] { QFAIL("refreshed after it went"); });
        else if (screen == "new business")
            page = new AddNewShop([] { QFAIL("called after it went"); });
        else if (screen == "profile")
            page = new EditShop(appData().globalShops.value(0), [] { QFAIL("called after it went"); });
        else
            page = new SalesTaxScreen;
        Window<Page> w(page);
        // The form screens send nothing until asked, so each is given what its request needs and
        // is submitted; the lists need no branch.
        if (auto* f = qobject_cast<AddCess*>(page)) {
            f->nameField()->setText("x");
            f->rateField()->setText("1");
            f->submit();
        } else if (auto* f = qobject_cast<AddNewShop*>(page)) {
            f->chooseCountry(*countryByIso("SA"));
            f->_postAddress();
        } else if (auto* f = qobject_cast<EditShop*>(page)) {
            f->_updateBusiness();
        } else if (auto* f = qobject_cast<SalesTaxScreen*>(page)) {
            f->_updateTaxInfo();
        }
        QVERIFY(appData().globalIsLoading);
        w.leave(test::Leave::Delete);
        // The flag must fall as soon as the page is deleted, not when the answer comes, or the
        // program would stay marked as loading.
        QVERIFY(!appData().globalIsLoading);
        QTRY_COMPARE(svc().log().count(routes[screen]), size_t(1));
        QTest::qWait(100);
        QVERIFY(appData().globalShops.isEmpty());
        QVERIFY(appData().globalCessList.isEmpty());
        QVERIFY(!appData().globalIsLoading);
        QVERIFY(!topDialog(&w.root));
        QVERIFY(!localStorage().containsKey("cesses"));
    }

    // Sales the service already holds ("exist") leave the queue, so they are not sent again.
    // Last: the sales it stores move the last invoice number the other cases expect.
    void salesTheServiceHoldsLeaveTheQueue()
    {
        appData().globalBusinessId = "b-one";
        queueOfflineRecords("b-one");
        // The answer is replaced by one that says "exist", which the upload must treat like
        // success.
        svc().faults().set(
            "nv-post-sales", Fault::rawBody(R"({"response":"exist","message":"These sales are stored already"})"));
        const OfflineSync::Result result = test::waitFor(OfflineSync().uploadOfflineSales());
        QVERIFY(result.done);
        QCOMPARE(svc().log().count("nv-post-sales"), size_t(1));
        QVERIFY(localStorage().getString("last_offline_sales").value_or(QString()).isEmpty());
    }
};

// Qt Test runs the slots in the order they are declared, so the last test above has to stay last.
QTEST_MAIN(TestBusinessScreens)
#include "test_business_screens.moc"
