// The customer screens against the local service: the list, payments that change the tile's
// balances and appear among the payments received, adds (a lost answer retried stays one
// customer; a further user's customer is listed for the owner), the edit form's radios, the
// loyalty programme's load and saves, and the payments received once the screen has gone.
#include "customers_screen/account_payment_entry.h"
#include "customers_screen/customer_forms.h"
#include "customers_screen/customer_list.h"
#include "customers_screen/customer_receipts.h"
#include "customers_screen/loyalty_points/loyalty_points.h"
#include "customers_screen/loyalty_redeemed.h"
#include "customers_screen/tile_list.h"
#include "models/basket_list_model.h"
#include "models/customer_list_model.h"
#include "models/customer_payments_model.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/url_launcher.h"
#include "shell/lists/date_range_filter.h"
#include "support/account_lists.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/window_texts.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace nv;
using nv::service::Fault;

namespace {

const std::string kBusiness = service::kDemoBusinessId;
// Tests use customerById(kVikram) without a null check, so the service's customers must include
// this id. They look him up by id because his position in the shared list can shift.
const QString kVikram = QStringLiteral("c0006123a4b5c6d7e8f900000000002");

// Gives null when no overlay is open and also when the open one holds a panel of another type, so
// QTRY_VERIFY can poll it until the expected kind of dialog is up.
template <class T>
T* topPanel(QWidget* w)
{
    ModalOverlay* o = ModalOverlay::top(w);
    return o ? qobject_cast<T*>(o->panel()) : nullptr;
}

double dueOf(const QString& id);

// The pointer leads into the shared list, so a reload, insert or reversal can leave it dangling.
// Read what you need at once, or copy the customer as unsavedRadiosLeaveTheSharedCustomer does.
const CustomerListModel* customerById(const QString& id)
{
    for (const CustomerListModel& c : appData().globalCustomers)
        if (c.customerId == id)
            return &c;
    return nullptr;
}

// An absent customer gives -1, so a comparison polled while the list changes is simply false
// instead of reading through null.
double dueOf(const QString& id)
{
    const CustomerListModel* c = customerById(id);
    return c ? c->dueAmount : -1.0;
}

// Records each address instead of opening it, and reports success. A test makes it as a local and
// installs its pointer, which cleanup() takes out again after the test function has returned.
struct FakeLauncher : UrlLauncher {
    QList<QUrl> opened;
    bool launch(const QUrl& url) override
    {
        opened << url;
        return true;
    }
};

}  // namespace

// One service is started for the whole run, and the request log is read from it. For that reason
// several tests note a count before they act and compare against that number plus what they
// caused. AppData is shared by the whole program too, so a test that changes it affects whatever
// runs next unless init() or the test itself sets it back.
class TestCustomerScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    test::FreshStore m_store;

    service::Service& svc() { return m_service->service(); }
    std::string owner() { return svc().config().demoMobile; }
    // Counts under the owner's mobile number whoever is signed in, so a customer sent by a further
    // user is counted only if the service files it with the owner.
    size_t storedCustomers() { return svc().db().records().count(owner(), kBusiness, "customers"); }
    json::Json lastBody(const std::string& route)
    {
        for (const auto& e : svc().log().entries())
            if (e.route == route)
                return json::Json::parse(e.body);
        return {};
    }
    // Reads the whole log and keeps the final match, because a retry leaves several entries for
    // one route. A route that was not asked gives a default Json, so check that the request has
    // gone out before reading keys from it.
    json::Json lastOf(const std::string& route)
    {
        json::Json last;
        for (const auto& e : svc().log().entries())
            if (e.route == route)
                last = json::Json::parse(e.body);
        return last;
    }

    // A loaded customer list over a first page.
    std::unique_ptr<test::ScreenFixture<CustomerList>> openList()
    {
        auto f = std::make_unique<test::ScreenFixture<CustomerList>>(new CustomerList);
        f->root.resize(1024, 740);
        f->root.show();
        // QTRY_VERIFY leaves its function with a plain return on failure, which does not compile
        // in a function that returns a value, hence the void lambda. A timeout is still recorded
        // as a failure of the test, but the list is handed back all the same.
        [&] { QTRY_VERIFY(!f->screen->isListLoading() && !f->screen->isBusy()); }();
        return f;
    }

private Q_SLOTS:
    void initTestCase() { m_service = test::startLocalService({.seedCashier = true}); }
    void cleanupTestCase() { m_service.reset(); }
    // Qt Test runs this after every test, including one that stopped at a failed check. The
    // launcher, the fixed date and the picker are therefore reset here and not at the end of the
    // tests that set them.
    void cleanup()
    {
        UrlLauncher::setCurrent(nullptr);
        DateRangeFilter::setToday({});
        DateRangeFilter::setPicker({});
        QVERIFY(m_service->settle());
    }
    // Runs before every test. Clearing the faults first matters because a test that stopped early
    // may have left one set, and the next screen would then load against it. The country code 91
    // set below is what the chat link in listShowsTheServiceCustomersWithoutTheCashParties begins
    // its number with.
    void init()
    {
        svc().clearFaults();
        QVERIFY(m_store.open());
        test::startOwnerSession(svc().config().accessString, owner(), kBusiness);
        AppData& d = appData();
        d.globalBusinessCountryCode = "91";
        d.globalTaxSystem = "GST";
        d.globalUserRecordCustomerPayments = true;
    }

    // An answer that does not read is not a lost connection: the list says it could not be read,
    // names where, keeps the customers it showed, and Retry asks again.
    void unreadableAnswerKeepsTheList_data()
    {
        // The last argument is the place the error must name for the long answer: the record's
        // position and the key that does not read.
        test::addUnreadableListRows(R"({"customers":[]})", "one bad record of 156", R"(record 17, key "due_amount")");
    }
    // Runs once for each bad answer. It notes what the list shows, makes the next load fail to
    // read, checks that nothing shown has changed, then lets Retry succeed and waits for the
    // dialog to go.
    void unreadableAnswerKeepsTheList()
    {
        QFETCH(QString, answer);
        QFETCH(QString, place);
        auto f = openList();
        // A QList copy keeps its own content when the shared list is replaced, so it can serve as
        // the state to compare with afterwards.
        const QList<CustomerListModel> shown = appData().globalCustomers;
        // With no customers or just one, a list wrongly emptied or cut short could pass unnoticed.
        QVERIFY(shown.size() > 1);
        const QString totals = f->screen->findChild<QLabel*>(QStringLiteral("totals"))->text();
        // The row carries a marker instead of the long text. The real answer is built here because
        // its records need this list's own key and name prefix.
        if (answer == QLatin1String("$LONG"))
            answer = test::accountsWithOneBadRecord("customer_id", "c", "Customer ");
        svc().faults().set("nv-get-customers", Fault::rawBody(answer.toStdString()));
        // Noted before the refresh, so the two further requests awaited below are the refresh
        // itself and the one sent by Retry.
        const size_t asked = svc().log().count("nv-get-customers");
        f->screen->refresh();
        QTRY_VERIFY(ModalOverlay::top(&f->root));
        const QString said = test::topDialogText(&f->root);
        QVERIFY2(test::saysUnreadable(said, "customer list", place), qPrintable(said));
        QCOMPARE(appData().globalCustomers.size(), shown.size());
        QCOMPARE(appData().globalCustomers.first().customerId, shown.first().customerId);
        QCOMPARE(f->screen->findChild<QLabel*>(QStringLiteral("totals"))->text(), totals);
        // The fault has to go before the click, or Retry would get the same unreadable answer and
        // the dialog would come back.
        svc().clearFaults();
        auto* dialog = qobject_cast<NetworkDialog*>(ModalOverlay::top(&f->root)->panel());
        QVERIFY(dialog);
        dialog->actionButton()->click();
        QTRY_COMPARE(svc().log().count("nv-get-customers"), asked + 2);
        QTRY_VERIFY(!f->screen->isBusy());
        QTRY_VERIFY(!ModalOverlay::top(&f->root));
    }

    // Starts with a cash party already in the shared list and checks that loading replaces it with
    // exactly the customers the service stores. The same screen then serves to check the welcome
    // message's link.
    void listShowsTheServiceCustomersWithoutTheCashParties()
    {
        CustomerListModel cash;
        cash.customerId = "1001";
        appData().globalCustomers = {cash};
        auto f = openList();
        QVERIFY(!customerById("1001"));
        QCOMPARE(size_t(appData().globalCustomers.size()), storedCustomers());
        QVERIFY(f->screen->totals().dues > 0);
        QVERIFY(f->screen->totalsLabel()->text().contains(QString::number(appData().globalCustomers.size())));
        QVERIFY(f->screen->exportButton()->isEnabled());
        QVERIFY(!f->screen->tiles()->builtIndexes().isEmpty());
        QVERIFY(f->screen->tiles()->builtIndexes().size() < appData().globalCustomers.size() + 5);
        // The loaded customers must not also be written to the local storage under this key.
        QVERIFY(!localStorage().getString("customers"));

        FakeLauncher launcher;
        UrlLauncher::setCurrent(&launcher);
        ProgramSettings::instance().setValue("links/chat_link", "http://insecure.example");
        // A link that is not https is refused with false. The launcher's count of one, checked
        // after the second call, shows that nothing was opened for this one.
        QVERIFY(!f->screen->_sendWhatsAppWelcomeMessage(appData().globalCustomers[0]));
        ProgramSettings::instance().setValue("links/chat_link", "https://chat.example");
        QVERIFY(f->screen->_sendWhatsAppWelcomeMessage(appData().globalCustomers[0]));
        QCOMPARE(launcher.opened.size(), 1);
        // The number is the country code 91 followed by the ten digits of the customer's phone.
        // The message opens with three backticks, each encoded as %60, and its space is written as
        // a plus sign.
        QVERIFY(launcher.opened[0]
                    .toString(QUrl::FullyEncoded)
                    .startsWith("https://chat.example/919845012345?text=%60%60%60Hi+"));
        // The settings object is one for the whole program, so the link is set back for whatever
        // uses it next.
        ProgramSettings::instance().setValue("links/chat_link", "https://wa.me");
    }

    // The counter puts the cash parties back at the head of the shared list while the screen
    // stands (as when the service answers again): a tile's buttons still act for its customer.
    void tileButtonsFollowTheirCustomerWhenTheListShifts()
    {
        auto f = openList();
        // Gives the position in the shared list at the moment of the call, or -1 when the id is
        // absent. A position noted earlier is out of date after an insert.
        const auto indexOf = [](const QString& id) {
            const QList<CustomerListModel>& l = appData().globalCustomers;
            for (int i = 0; i < l.size(); ++i)
                if (l[i].customerId == id)
                    return i;
            return -1;
        };
        const int index = indexOf(kVikram);
        QVERIFY(index >= 0);
        // Tiles are built as they are needed, so the one wanted is brought into view before it is
        // asked for.
        f->screen->tiles()->ensureTileVisible(index);
        QWidget* tile = f->screen->tiles()->tile(index);
        QVERIFY(tile);
        CustomerListModel cash;
        cash.customerId = "1001";
        cash.name = "CASH CUSTOMER";
        cash.contactNo = "1001";
        // The two inserts move every customer two places on while the built tile stays as it was.
        // If Vikram was at 5, position 5 now holds the customer who was at 3, so a button that
        // kept its number would open the wrong account.
        appData().globalCustomers.insert(0, cash);
        appData().globalCustomers.insert(1, cash);
        appData().globalCustomers[1].customerId = "1002";
        QPushButton* pay = nullptr;
        // The button is found by its English caption, so a change of that wording leaves pay null
        // and stops the test at the check below.
        for (QPushButton* b : tile->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("PAYMENT"))
                pay = b;
        QVERIFY(pay);
        AccountPaymentEntry* entry = f->screen->paymentEntry();
        pay->click();
        QTRY_VERIFY(entry->dialog());
        const auto* party = entry->dialog()->findChild<QLabel*>(QStringLiteral("party"));
        QVERIFY(party);
        QVERIFY2(party->text().contains(customerById(kVikram)->name), qPrintable(party->text()));
        // The dialog is closed and seen to be gone before the fixture is destroyed, so none is
        // left open over a screen that is going away.
        ModalOverlay::top(&f->root)->dismiss();
        QTRY_VERIFY(!entry->dialog());
    }

    // The counter puts the cash parties back into the shared list while the screen stands: they
    // are no accounts, so no tile, count or export takes them.
    void cashPartiesPutBackAreNoAccounts()
    {
        auto f = openList();
        // Taken before the cash parties go in. From then on the shared list has two entries more
        // than there are accounts, and the checks below want this smaller number.
        const qsizetype accounts = appData().globalCustomers.size();
        CustomerListModel cash;
        cash.customerId = "1001";
        cash.name = "CASH CUSTOMER";
        appData().globalCustomers.insert(0, cash);
        appData().globalCustomers.insert(1, cash);
        appData().globalCustomers[1].customerId = "1002";
        // An answer that reads would replace the shared list and remove the cash parties with it.
        // One that does not read leaves them there, so the screen itself has to leave them out.
        svc().faults().set("nv-get-customers", Fault::rawBody("not a list"));
        f->screen->refresh();
        QTRY_VERIFY(ModalOverlay::top(&f->root));
        ModalOverlay::top(&f->root)->dismiss();
        svc().clearFaults();
        QTRY_VERIFY(!f->screen->isBusy());
        QCOMPARE(f->screen->tiles()->count(), int(accounts));
        QVERIFY2(
            f->screen->totalsLabel()->text().contains(QString::number(accounts)),
            qPrintable(f->screen->totalsLabel()->text()));
        // A cash party was put at the head of the shared list, so a tile list that followed it
        // blindly would show CASH in its first tile.
        QWidget* first = f->screen->tiles()->tile(0);
        QVERIFY(first);
        const auto* name = first->findChild<QLabel*>(QStringLiteral("name"));
        QVERIFY(name);
        QVERIFY2(!name->text().contains(QStringLiteral("CASH")), qPrintable(name->text()));
    }

    // Books a debit of 100, a credit of 40 and a debit of 5 whose answer is an error, then opens
    // the receipts to see all three. The steps build on each other: each expected balance, notice
    // and total counts what came before it.
    void debitAndCreditMoveTheBalancesAndAreReceived()
    {
        auto f = openList();
        // This position is used again after the list has been reversed and a payment booked, so it
        // needs the reload to have restored the order. The later balance check on Vikram would
        // fail if the second payment went to someone else.
        const int index =
            int(std::find_if(
                    appData().globalCustomers.begin(),
                    appData().globalCustomers.end(),
                    [](const CustomerListModel& c) { return c.customerId == kVikram; })
                - appData().globalCustomers.begin());
        const double due = customerById(kVikram)->dueAmount;
        AccountPaymentEntry* entry = f->screen->paymentEntry();

        // Copied out, because the list is reversed and reloaded below while the name is still
        // needed for the expected notices.
        const QString name = customerById(kVikram)->name;
        QVERIFY(!name.isEmpty());
        f->screen->openPayment(index);
        QTRY_VERIFY(entry->dialog());
        // The dialog names whom it books to.
        const auto* party = entry->dialog()->findChild<QLabel*>(QStringLiteral("party"));
        QVERIFY(party);
        // The marks are Unicode isolates. U+2068 lets the name take its own direction, U+2066
        // holds the contact number left to right, and U+2069 ends each, so a name in a
        // right-to-left script cannot disturb the number.
        QCOMPARE(
            party->text(),
            QChar(0x2068) + name + QChar(0x2069) + QStringLiteral(" - \u2066") + customerById(kVikram)->contactNo
                + QChar(0x2069));
        // The id exists while the dialog is open, before anything is sent. The request must carry
        // this same id, and once the payment is saved the entry must hold a new one, or the next
        // payment would reuse it.
        const QString firstId = entry->paymentId();
        // A reload that reorders the list while the dialog is open: the payment stays Vikram's.
        std::reverse(appData().globalCustomers.begin(), appData().globalCustomers.end());
        // Zero is refused inside the dialog, which stays open with the same payment id so that the
        // amount can be corrected.
        entry->amountField()->setText("0");
        entry->actionButton()->click();
        QCOMPARE(entry->errorLabel()->text(), QStringLiteral("Please enter a valid amount"));
        entry->amountField()->setText("100");
        // Started after the refused amount, so its first two entries are the notices of the two
        // payments that are saved.
        test::NoticeLog shown;
        entry->actionButton()->click();
        // Waiting for the balance as well as for the end of the busy state makes sure the reloaded
        // list is in place. With a due of 500, the debit leaves 400.
        QTRY_VERIFY(!f->screen->isBusy() && dueOf(kVikram) == due - 100);
        QCOMPARE(
            shown.texts(),
            QStringList{
                QStringLiteral("Payment saved: \u2066100.00\u2069 debited to the account of \u2068") + name
                + QStringLiteral("\u2069.")});
        json::Json body = lastOf("nv-add-customer-payment");
        QCOMPARE(QString::fromStdString(body.at("customer_id").get<std::string>()), kVikram);
        QCOMPARE(body.at("paid_amount").get<double>(), 100.0);
        QCOMPARE(QString::fromStdString(body.at("payment_id").get<std::string>()), firstId);
        QVERIFY(entry->paymentId() != firstId);

        f->screen->openPayment(index);
        QTRY_VERIFY(entry->dialog());
        entry->creditBox()->click();
        // Choosing credit empties the amount. The test waits for that before typing 40, otherwise
        // the clearing could wipe out the new amount.
        QTRY_VERIFY(entry->amountField()->text().isEmpty());
        QCOMPARE(entry->reasonField()->text(), QStringLiteral("Credit to customer account"));
        entry->amountField()->setText("40");
        entry->actionButton()->click();
        // The credit gives 40 of the 100 back: a due of 500 went to 400 and is now 440, which is
        // due - 60. In the request the credit is told from a debit by its sign, -40, while the
        // notice shows 40.00 without one.
        QTRY_VERIFY(!f->screen->isBusy() && dueOf(kVikram) == due - 60);
        QCOMPARE(
            shown.texts().value(1),
            QStringLiteral("Payment saved: \u206640.00\u2069 credited to the account of \u2068") + name
                + QStringLiteral("\u2069."));
        body = lastOf("nv-add-customer-payment");
        QCOMPARE(body.at("paid_amount").get<double>(), -40.0);

        // Stored, but answered with another status: the alert over the list, which stays open.
        Fault storedThen500 = Fault::answering(500);
        // The service handles the request first and only then answers 500, so the payment is
        // stored although the screen is told it failed.
        storedThen500.afterHandling = true;
        svc().faults().set("nv-add-customer-payment", storedThen500);
        f->screen->openPayment(index);
        QTRY_VERIFY(entry->dialog());
        entry->amountField()->setText("5");
        entry->actionButton()->click();
        QTRY_VERIFY(topPanel<DialogPanel>(f->screen) && !f->screen->isBusy());
        // The count stays at the two earlier notices.
        QCOMPARE(shown.count(), 2);  // nothing said saved that may not be
        QCOMPARE(topPanel<DialogPanel>(f->screen)->titleLabel()->text(), QStringLiteral("THE SERVICE HAD A FAULT"));
        QCOMPARE(f->nav->currentPage(), f->screen.data());
        topPanel<DialogPanel>(f->screen)->dismiss();
        svc().clearFaults();

        f->screen->openReceipts(index);
        // The page change is animated. Ending it at once makes the receipts the current page
        // before the cast below.
        f->nav->finishTransition();
        auto* receipts = qobject_cast<CustomerReceipts*>(f->nav->currentPage());
        QVERIFY(receipts);
        QTRY_VERIFY(!receipts->isBusy());
        // The third was stored by the service though its answer was lost.
        QCOMPARE(appData().globalCustomerPayments.size(), 3);
        // The debits are 100 and 5. Credits are totalled apart from them and keep their minus sign
        // here, while the table and the summary show them without it.
        QCOMPARE(receipts->totals().debit, 105.0);
        QCOMPARE(receipts->totals().credit, -40.0);
        QCOMPARE(
            receipts->table()->model()->data(receipts->table()->model()->index(1, 5)).toString(),
            QStringLiteral("40.00"));
        // The table shows the name in capitals.
        QCOMPARE(
            receipts->table()->model()->data(receipts->table()->model()->index(0, 0)).toString(),
            QStringLiteral("VIKRAM NAIR"));
        QVERIFY(receipts->summary()->text().contains("40.00"));
        // The check above would also pass on -40.00, since that text contains 40.00, so the sign
        // is ruled out separately.
        QVERIFY(!receipts->summary()->text().contains("-40.00"));
        f->nav->pop();
        f->nav->finishTransition();
        // Leaving the receipts empties the shared payments, so the next screen does not begin with
        // this customer's.
        QTRY_VERIFY(appData().globalCustomerPayments.isEmpty());
    }

    void aRetriedAddStaysOneCustomer()
    {
        const size_t before = storedCustomers();
        // Declared ahead of the fixture so that it outlives the screen whose callback holds a
        // reference to it.
        int refreshed = 0;
        test::ScreenFixture<AddCustomer> f(new AddCustomer([&] { ++refreshed; }));
        f.screen->field(customer_form::Name)->setText("Ravi Kumar");
        // Typed with a space on purpose: the request must carry 7000000011, the digits alone.
        f.screen->field(customer_form::Phone)->setText("70000 00011");
        f.screen->field(customer_form::BillingAddress)->setText("2 Hill Road");
        // The filled text fields are not enough. The button is enabled only after a type and a
        // place of supply have been chosen too.
        QVERIFY(!f.screen->bottomButton()->isEnabled());
        f.screen->typeGroup()->button(0)->click();
        f.screen->placeGroup()->button(0)->click();
        QVERIFY(f.screen->bottomButton()->isEnabled());
        // The service stores the customer but its answer does not arrive, so the screen cannot
        // tell whether the add worked. The stored count is already one higher while the retry
        // dialog is up.
        svc().faults().set("nv-add-customer", Fault::answerLost());
        f.screen->bottomButton()->click();
        QTRY_VERIFY(topPanel<NetworkDialog>(f.screen));
        const QString firstId = f.screen->lastCustomerId();
        QCOMPARE(storedCustomers(), before + 1);
        svc().clearFaults();
        topPanel<NetworkDialog>(f.screen)->actionButton()->click();
        QTRY_COMPARE(refreshed, 1);
        // The count does not rise again because the retry sends the id of the first attempt, as
        // the request body confirms below. A new id for each attempt would have stored a second
        // customer.
        QCOMPARE(storedCustomers(), before + 1);
        const json::Json body = lastOf("nv-add-customer");
        QCOMPARE(QString::fromStdString(body.at("customer_id").get<std::string>()), firstId);
        QCOMPARE(body.at("contact_no").get<std::string>(), std::string("7000000011"));
        QCOMPARE(body.at("tax_preference").get<std::string>(), std::string("taxable"));
    }

    void aFurtherUserAddsACustomerTheOwnerLists()
    {
        // Replaces the owner that init() signed in. The request must then name this user as
        // client_id.
        appData().globalUserId = "9000000123";
        appData().globalUserRole = "User";
        test::ScreenFixture<AddCustomer> f(new AddCustomer([] {}));
        f.screen->field(customer_form::Name)->setText("Cashier Friend");
        f.screen->field(customer_form::Phone)->setText("7000000022");
        f.screen->field(customer_form::BillingAddress)->setText("3 Lane");
        f.screen->typeGroup()->button(1)->click();
        f.screen->placeGroup()->button(1)->click();
        f.screen->bottomButton()->click();
        // The screen leaves only when the add has succeeded, so this wait also makes sure that the
        // request is in the log.
        QTRY_VERIFY(f.nav->currentPage() != f.screen.data());
        QCOMPARE(lastOf("nv-add-customer").at("client_id").get<std::string>(), std::string("9000000123"));
        auto list = openList();
        bool found = false;
        for (const CustomerListModel& c : appData().globalCustomers)
            found = found || c.name == QLatin1String("Cashier Friend");
        QVERIFY(found);
    }

    void unsavedRadiosLeaveTheSharedCustomer()
    {
        auto f = openList();
        // Copied by value, because a pointer into the shared list would show any change the edit
        // made and so compare equal to itself.
        const CustomerListModel before = *customerById(kVikram);
        const int index =
            int(std::find_if(
                    appData().globalCustomers.begin(),
                    appData().globalCustomers.end(),
                    [](const CustomerListModel& c) { return c.customerId == kVikram; })
                - appData().globalCustomers.begin());
        f->screen->openEdit(index);
        f->nav->finishTransition();
        auto* edit = qobject_cast<EditCustomer*>(f->nav->currentPage());
        QVERIFY(edit);
        QVERIFY(edit->loyaltyButton());
        // The radios are clicked without saving. An edit form that wrote straight into the shared
        // customer would change the list even if the user then went back.
        edit->typeGroup()->button(0)->click();
        edit->placeGroup()->button(1)->click();
        QCOMPARE(customerById(kVikram)->customerType, before.customerType);
        QCOMPARE(customerById(kVikram)->placeOfSupply, before.placeOfSupply);
        // A line in the basket refuses the save.
        edit->field(customer_form::BillingAddress)->setText("4 Lake View");
        appData().globalBasket.append(BasketListModel{});
        test::NoticeLog shown;
        edit->bottomButton()->click();
        QTRY_VERIFY(shown.contains("Please clear item(s) from Basket or Purchase List."));
        // The basket is shared state, so the line is removed before the screen is left.
        appData().globalBasket.clear();
        f->nav->pop();
        f->nav->finishTransition();
        QCOMPARE(customerById(kVikram)->customerType, before.customerType);
        // This counts the whole log and not a difference, so it also fails if an earlier test has
        // sent an edit.
        QVERIFY(svc().log().count("nv-edit-customer") == 0);
    }

    // Takes one screen through a failed load, a retry, a failed save and a second retry, then
    // opens a new screen to see that the saved programme is read back.
    void loyaltyProgrammeLoadsAndSaves()
    {
        svc().faults().set("nv-get-loyalty-programme", Fault::answering(500));
        {
            test::ScreenFixture<LoyaltyPoints> f(new LoyaltyPoints);
            f.root.show();
            QTRY_VERIFY(topPanel<NetworkDialog>(f.screen));
            // Saving stays disabled until the load has succeeded, so a programme that could not be
            // read cannot be overwritten with empty fields.
            QVERIFY(!f.screen->updateButton()->isEnabled());
            svc().clearFaults();
            topPanel<NetworkDialog>(f.screen)->actionButton()->click();
            QTRY_VERIFY(f.screen->updateButton()->isEnabled());
            QCOMPARE(f.screen->field(0)->text(), QString());
            f.screen->field(0)->setText("Stars");
            // A number left with a bare decimal point is accepted as 12 and not refused. It is
            // sent as 12.0 and shown as 12.00 when loaded again.
            f.screen->field(3)->setText("12.");
            svc().faults().set("nv-add-loyalty-programme", Fault::answering(503));
            f.screen->updateButton()->click();
            QTRY_VERIFY(topPanel<NetworkDialog>(f.screen));
            const std::string first = lastOf("nv-add-loyalty-programme").at("loyalty_id").get<std::string>();
            svc().clearFaults();
            topPanel<NetworkDialog>(f.screen)->actionButton()->click();
            QTRY_VERIFY(f.nav->currentPage() != f.screen.data());
            const json::Json saved = lastOf("nv-add-loyalty-programme");
            // Unlike a retried customer, which keeps its id, each attempt to save the programme
            // sends a new loyalty_id.
            QVERIFY(saved.at("loyalty_id").get<std::string>() != first);
            QCOMPARE(saved.at("maximum_loyalty").get<double>(), 12.0);
            QCOMPARE(appData().globalLoyaltyMaximumPoints, 12.0);
            QCOMPARE(localStorage().getString("loyalty_programme_name"), std::optional<QString>("Stars"));
        }
        // The first screen was destroyed at the end of the block above, so these values come from
        // a load of this screen's own.
        test::ScreenFixture<LoyaltyPoints> again(new LoyaltyPoints);
        again.root.show();
        QTRY_COMPARE(again.screen->field(3)->text(), QStringLiteral("12.00"));
        QCOMPARE(again.screen->field(0)->text(), QStringLiteral("Stars"));
    }

    // The screen is left while its request is still waiting for an answer. The late answer must
    // not put payments into the shared list, where another screen would find them.
    void receiptsOfAScreenThatWentStayEmpty()
    {
        svc().faults().set("nv-get-customer-payments", Fault::delayed(std::chrono::milliseconds(300)));
        appData().globalUserRole = "User";
        {
            test::ScreenFixture<CustomerReceipts> f(new CustomerReceipts({{"customer_id", ""}, {"name", ""}}));
            // The button to add a receipt is not there for the User role set above.
            QVERIFY(!f.screen->addReceiptButton());
            QCOMPARE(f.screen->range().ctrTxtStartDate, QDate::currentDate().toString("yyyy/MM/dd"));
            f.leave(test::Leave::Pop);
        }
        // Makes sure the request really reached the service, since without one the list would be
        // empty for the wrong reason.
        QVERIFY(svc().log().waitForCount("nv-get-customer-payments", 1, std::chrono::seconds(5)));
        // Twice the 300 ms delay, so the late answer has had time to arrive before the list is
        // checked.
        QTest::qWait(600);
        QVERIFY(appData().globalCustomerPayments.isEmpty());
    }

    // Two loads at once: the older one's answer, arriving last, does not replace the newer
    // one's, and the screen stays busy until both have ended.
    void aStaleReceiptsAnswerIsDropped()
    {
        // Builds an answer of count payments of one amount with the ids p0, p1 and so on. The two
        // loads differ in both number and amount, so the table shows at once whose answer it
        // holds.
        const auto payments = [](int count, const char* amount) {
            json::Json list = json::Json::array();
            for (int i = 0; i < count; ++i)
                list.push_back(
                    {{"customer_id", "c1"},
                     {"name", "asha"},
                     {"contact_number", "98"},
                     {"payment_date", "2024/05/10 10:00:00 AM"},
                     {"collected_user_id", "1"},
                     {"paid_amount", amount},
                     {"description", "d"},
                     {"payment_id", "p" + std::to_string(i)}});
            return json::dump(list);
        };
        // Today is fixed so that the picked date, 3 May 2024, lies before it whenever the test
        // runs.
        DateRangeFilter::setToday([] { return QDate(2024, 5, 17); });
        test::ScreenFixture<CustomerReceipts> f(new CustomerReceipts({{"customer_id", ""}, {"name", ""}}));
        CustomerReceipts* screen = f.screen;
        QTRY_VERIFY(!screen->isBusy());
        // Answers both date buttons at once with the same day, without opening a calendar.
        DateRangeFilter::setPicker([](QWidget*, QList<QDate>) -> QCoro::Task<std::optional<QList<QDate>>> {
            co_return QList<QDate>{QDate(2024, 5, 3)};
        });
        const size_t loads = svc().log().count("nv-get-customer-payments");
        Fault slow = Fault::rawBody(payments(1, "7.00"));
        slow.delay = std::chrono::milliseconds(600);
        // The slow answer is for one request only, so the load started next is not held back by
        // it.
        slow.times = 1;
        svc().faults().set("nv-get-customer-payments", slow);
        screen->dateRow()->pickStart();
        // The slow request must have reached the service before the quick answer is set for the
        // same route. Otherwise the first load could take the quick one and nothing would arrive
        // late.
        QTRY_VERIFY(svc().log().count("nv-get-customer-payments") == loads + 1);
        Fault quick = Fault::rawBody(payments(3, "5.00"));
        quick.times = 1;
        svc().faults().set("nv-get-customer-payments", quick);
        screen->dateRow()->pickEnd();
        QTRY_VERIFY(screen->table()->model()->rowCount() == 3);
        // The newer answer is shown, yet the older request has not ended, so a screen that went
        // idle at the first answer fails here.
        QVERIFY(screen->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), 5000);
        QCOMPARE(screen->table()->model()->rowCount(), 3);
        // Three payments of 5.00 give 15. Had the late answer been taken, there would be one row
        // and a debit of 7.
        QCOMPARE(screen->totals().debit, 15.0);
        QCOMPARE(appData().globalCustomerPayments.size(), 3);
    }

    // The totals of the list and of the receipts read from the right in Arabic: NOS stands at
    // the right end of the row, its value written left to right.
    void summariesReadFromTheRightInArabic()
    {
        L10n::load(QLocale(QLocale::Arabic));
        auto f = openList();
        const QString totals = f->screen->totalsLabel()->text();
        // The position in the string is compared. A missing count label gives -1, which cannot be
        // the greater, so that fails as well.
        QVERIFY2(totals.indexOf("العدد") > totals.indexOf("المستحقات"), qPrintable(totals));
        // U+2066 and U+2069 enclose the number, so the Arabic text around it does not change its
        // direction.
        QVERIFY(totals.contains(QChar(0x2066) + QString::number(appData().globalCustomers.size()) + QChar(0x2069)));

        test::ScreenFixture<CustomerReceipts> r(new CustomerReceipts({{"customer_id", ""}, {"name", ""}}));
        QTRY_VERIFY(!r.screen->isBusy());
        const QString summary = r.screen->summary()->text();
        QVERIFY2(summary.indexOf("العدد") > summary.indexOf("المرتجع"), qPrintable(summary));
    }

    // The screen is filled from the customer passed in and needs no service. The redeemed points
    // arrive as text, are shown with two decimals and add up to 12.5 + 20 = 32.5; the balance of
    // 42.5 is no part of that sum.
    void redeemedList()
    {
        CustomerListModel c;
        c.loyaltyPoints = 42.5;
        c.redeemedLoyaltyPoints.resize(2);
        c.redeemedLoyaltyPoints[0].loyaltyPoints = "12.5";
        c.redeemedLoyaltyPoints[1].loyaltyPoints = "20";
        LoyaltyRedeemed screen(c.loyaltyPoints, "Asha", c);
        QCOMPARE(
            screen.table()->model()->data(screen.table()->model()->index(0, 2)).toString(), QStringLiteral("12.50"));
        QCOMPARE(screen.redeemedTotal(), 32.5);
        QVERIFY(screen.summary()->text().contains("32.50"));
        // A customer with nothing redeemed gives an empty table and a total of 0.00, not a blank
        // summary.
        LoyaltyRedeemed none(0, "B", CustomerListModel{});
        QVERIFY(none.summary()->text().contains("0.00"));
        QCOMPARE(none.table()->model()->rowCount(), 0);
    }
};

// Runs the private slots in the order they are declared. The moc file is included below because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCustomerScreens)
#include "test_customer_screens.moc"
