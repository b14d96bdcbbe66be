// The supplier screens against the local service: the list's search from the request log,
// payments in the supplier profile that move the tile's balances, the dialog's Arabic texts,
// the tile's buttons by the rights, the add and edit forms (a lost answer retried stays one
// supplier), and the payments screen on a fixed clock: totals, ranges, a failed reload, a stale
// answer, a screen that went, and the statement of the payments shown.
#include "customers_screen/account_payment_entry.h"
#include "customers_screen/tile_list.h"
#include "documents/document_share.h"
#include "models/basket_list_model.h"
#include "models/purchase_model.h"
#include "models/vendor_list_model.h"
#include "models/vendor_payments_model.h"
#include "purchases/purchase_list.h"
#include "purchases/purchase_returned_list.h"
#include "purchases/vendor_screen/vendor_forms.h"
#include "purchases/vendor_screen/vendor_list.h"
#include "purchases/vendor_screen/vendor_payments.h"
#include "shell/lists/date_range_filter.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/language.h"
#include "support/account_lists.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/pdf_tools.h"
#include "support/reads_in_order.h"
#include "support/screen_fixture.h"
#include "support/window_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace nv;
using nv::service::Fault;

namespace {

// The business id used in the record keys, in storedVendors() and in the owner's session, so the
// tests read and write the same records as the screens.
const std::string kBusiness = service::kDemoBusinessId;
// Suppliers the tests expect to find already stored. This one takes the payments; the other serves
// the tests of rights and of editing.
const QString kRavi = QStringLiteral("v0006123a4b5c6d7e8f900000000004");
const QString kLakshmi = QStringLiteral("v0006123a4b5c6d7e8f900000000001");

// Null means either no overlay or a top panel that is not a T, so a test can ask in one call
// whether this kind of dialog is open. A subclass of T matches too, as qobject_cast accepts it.
template <class T>
T* topPanel(QWidget* w)
{
    ModalOverlay* o = ModalOverlay::top(w);
    return o ? qobject_cast<T*>(o->panel()) : nullptr;
}

// The position holds only until the shared list is reloaded or reordered, so the tests look it up
// again after such a step. An id that is not listed gives -1.
int indexOf(const QString& id)
{
    const QList<VendorListModel>& list = appData().globalVendors;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].vendorId == id)
            return i;
    return -1;
}

// The pointer goes into the shared list's own storage and dangles once the list is replaced. Read
// it within one expression, or copy the field needed, as the payment test does with the name.
const VendorListModel* vendorById(const QString& id)
{
    const int i = indexOf(id);
    return i < 0 ? nullptr : &appData().globalVendors[i];
}

// The fallback tells an absent key from an empty value: comparing with an empty string passes only
// when the key was really sent.
std::string str(const json::Json& o, const char* key)
{
    return o.value(key, std::string("<missing>"));
}

// Three payments as the service sends them: a debit of 100, 0, and a credit of 250.5.
std::string threePayments()
{
    return R"([{"vendor_id":"v1","name":"ravi traders","contact_number":"98","payment_date":"2024/05/10 10:00:00 AM","paid_user_id":"9000000001","paid_amount":"100.00","description":"a","payment_id":"p1"},)"
           R"({"vendor_id":"v1","name":"ravi traders","contact_number":"98","payment_date":"2024/05/11 10:00:00 AM","paid_user_id":"9000000001","paid_amount":"0","description":"b","payment_id":"p2"},)"
           R"({"vendor_id":"v1","name":"ravi traders","contact_number":"98","payment_date":"2024/05/12 10:00:00 AM","paid_user_id":"9000000123","paid_amount":"-250.5","description":"c","payment_id":"p3"}])";
}

// The amount is put in as raw text, so the JSON stays well formed while the amount itself can be
// anything: "7.00" is a debit, "-5" a credit, and "ten" no number at all.
std::string onePayment(const char* amount)
{
    return std::string(
               R"([{"vendor_id":"v1","name":"x","contact_number":"1","payment_date":"2024/05/10 10:00:00 AM","paid_user_id":"1","paid_amount":")")
        + amount + R"(","description":"d","payment_id":"q"}])";
}

// The limit of one use matters as much as the delay: the late answer goes to one request, and a
// request sent meanwhile can be given a quick one.
Fault delayedBody(std::chrono::milliseconds delay, std::string body)
{
    Fault f = Fault::rawBody(std::move(body));
    f.delay = delay;
    f.times = 1;
    return f;
}

// Limits a fault to one request, so the Retry or reload that follows reaches the service's normal
// answer without the test having to clear anything.
Fault once(Fault f)
{
    f.times = 1;
    return f;
}

// Joins header and value, as in "PAID=100.00", so that one list comparison checks the labels, the
// amounts, their format and their order together.
QStringList summary(const VendorPayments* screen)
{
    QStringList out;
    for (const SummaryCell& c : screen->summaryCells())
        out << c.header + QLatin1Char('=') + c.value;
    return out;
}

}  // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each one; a slot
// ending in _data supplies the rows for its namesake. The helpers above stay out of the slots
// section so that they are not run as tests. The usual pattern is to note a route's request count,
// act on the screen, wait for the count to move, then read the last body.
class TestSupplierScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    // Declared as a member but opened in init(), so each test starts with it opened anew.
    test::FreshStore m_store;

    // Valid only between initTestCase() and cleanupTestCase(), since the service is created and
    // released there.
    service::Service& svc() { return m_service->service(); }
    // The demo account's number. It is the first part of a stored record's key and also the
    // client_id of the records the tests put in.
    std::string owner() { return svc().config().demoMobile; }
    // Counts in the store directly, without a request, so the result can be set against what a
    // screen has loaded and adds nothing to the request log.
    size_t storedVendors() { return svc().db().records().count(owner(), kBusiness, "vendors"); }
    size_t count(const std::string& route) { return svc().log().count(route); }
    // Gives the body of the latest request to the route, or a null value when there was none. The
    // log keeps the auth value masked as "***", which the full-body comparisons below rely on.
    json::Json lastOf(const std::string& route)
    {
        const auto e = svc().log().last(route);
        return e ? json::Json::parse(e->body) : json::Json();
    }

    std::unique_ptr<test::ScreenFixture<VendorList>> openList()
    {
        // The screen is created inside the fixture and handed back only after its first load, so
        // callers can use the shared list and the tiles at once.
        auto f = std::make_unique<test::ScreenFixture<VendorList>>(new VendorList);
        // The check sits in a lambda because the macro leaves with a bare return, which would not
        // compile in a function that returns a value. On a timeout the failure is recorded and the
        // fixture is still returned.
        [&] { QTRY_VERIFY(!f->screen->isFirstLoad() && !f->screen->isBusy()); }();
        return f;
    }

    // The dialog's action pressed with an amount, the post awaited.
    void pay(VendorList* list, int index, const QString& amount, bool credit, const QString& reason = QString())
    {
        // The entry belongs to the list and outlives its dialogs, so it can be held while they
        // come and go. A failed check in this helper returns from the helper alone; the calling
        // test goes on.
        AccountPaymentEntry* e = list->paymentEntry();
        list->openPayment(index);
        QVERIFY(e->dialog());
        if (credit)
            e->creditBox()->click();
        // Waits for an empty amount before entering one. The check is polled, as the field need
        // not be empty at the moment the dialog opens.
        QTRY_VERIFY(e->amountField()->text().isEmpty());
        e->amountField()->setText(amount);
        if (!reason.isEmpty())
            e->reasonField()->setText(reason);
        // Noted just before the press, so that an earlier load cannot be taken for the reload this
        // payment causes.
        const size_t loads = count("nv-get-vendors");
        e->actionButton()->click();
        // The dialog closes at once; the list reloads after the post.
        QTRY_VERIFY(!e->dialog());
        // Both halves are needed. The screen may be idle for a moment before the reload starts,
        // and the raised count proves that the reload was really asked for.
        QTRY_VERIFY(count("nv-get-vendors") > loads && !list->isBusy());
    }

    // Looks up the tile and its label on each call, since a reload may replace them. The result is
    // null while the supplier has no built tile, which callers polling it have to allow for.
    QLabel* balances(VendorList* list, const QString& id)
    {
        QWidget* tile = list->tiles()->tile(indexOf(id));
        return tile ? tile->findChild<QLabel*>(QStringLiteral("balances")) : nullptr;
    }

private Q_SLOTS:
    // One service runs for the whole class, and init() does not reseed its records. Tests that add
    // suppliers therefore compare with a count taken beforehand, not with a fixed number.
    void initTestCase() { m_service = test::startLocalService({.seedCashier = true}); }
    void cleanupTestCase() { m_service.reset(); }
    void cleanup()
    {
        // Empty functions take back the fixed date and the scripted picker, so that a test which
        // sets neither does not inherit them. The picker of one test even refers to a local
        // variable of that test.
        DateRangeFilter::setToday({});
        DateRangeFilter::setPicker({});
        QVERIFY(m_service->settle());
    }
    void init()
    {
        // A fault left over from a failed test would otherwise answer the first load of the next
        // one.
        svc().clearFaults();
        QVERIFY(m_store.open());
        test::startOwnerSession(svc().config().accessString, owner(), kBusiness);
        AppData& d = appData();
        // The name and rights are set again for each test because tileButtonsByRights() turns most
        // of the rights off. A test that wants fewer changes them before it opens the list.
        d.globalAppName = "Norvado";
        d.globalUserAddSupplier = true;
        d.globalUserEditSupplier = true;
        d.globalUserRecordSupplierPayments = true;
        d.globalUserReportPurchaseInvoices = true;
        d.globalUserReportReturnPurchaseInvoices = true;
    }

    // A reload that reorders the shared list while the tiles stand: a tile's buttons still act
    // for the supplier it shows.
    void tileButtonsFollowTheirSupplierWhenTheListShifts()
    {
        auto f = openList();
        // Kept as the tile's position at the time it was built. After the reversal below the same
        // number stands for another supplier, which is the point of the test.
        const int index = indexOf(kRavi);
        QVERIFY(index >= 0);
        // Tiles are not necessarily built while out of view, so the tile is scrolled to before it
        // is asked for.
        f->screen->tiles()->ensureTileVisible(index);
        QWidget* tile = f->screen->tiles()->tile(index);
        QVERIFY(tile);
        // Copied before the reversal, since reading the name by index afterwards would give the
        // wrong supplier.
        const QString name = appData().globalVendors[index].name;
        // Reorders the shared list behind the screen's back: the tiles are not told, so a button
        // that went by its index would now open the dialog for someone else.
        std::reverse(appData().globalVendors.begin(), appData().globalVendors.end());
        // Guards against a reversal that moves nothing for this supplier. With five entries, index
        // 2 goes to 5 - 1 - 2 = 2, and the test would then prove nothing.
        QVERIFY(appData().globalVendors.value(index).vendorId != kRavi);
        QPushButton* pay = nullptr;
        for (QPushButton* b : tile->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("PAYMENT"))
                pay = b;
        QVERIFY(pay);
        AccountPaymentEntry* entry = f->screen->paymentEntry();
        pay->click();
        QTRY_VERIFY(entry->dialog());
        const auto* party = entry->dialog()->findChild<QLabel*>(QStringLiteral("party"));
        QVERIFY(party);
        QVERIFY2(party->text().contains(name), qPrintable(party->text()));
        // The dialog is closed and its end awaited before the fixture goes out of scope, so it
        // does not outlive the list under it.
        ModalOverlay::top(&f->root)->dismiss();
        QTRY_VERIFY(!entry->dialog());
    }

    // An answer that does not read is said as such, and the tiles stay as they were.
    void unreadableAnswerKeepsTheList_data()
    {
        test::addUnreadableListRows(R"({"vendors":[]})", "one bad record of 156", R"(record 17, key "due_amount")");
    }
    void unreadableAnswerKeepsTheList()
    {
        QFETCH(QString, answer);
        QFETCH(QString, place);
        auto f = openList();
        // A copy, not a reference: Qt's lists share data until one is changed, so this one keeps
        // the old contents even if the shared list is replaced.
        const QList<VendorListModel> shown = appData().globalVendors;
        // With more than one supplier shown, a list that was emptied or cut down to a single
        // record cannot pass the size check below.
        QVERIFY(shown.size() > 1);
        // The row holds only this mark; the long answer with one bad record is built here, and the
        // place fetched with it names where the fault has to be reported.
        if (answer == QLatin1String("$LONG"))
            answer = test::accountsWithOneBadRecord("vendor_id", "v", "SUPPLIER ");
        svc().faults().set("nv-get-vendors", Fault::rawBody(answer.toStdString()));
        // Counted before the refresh, so the final count of asked + 2 stands for exactly the
        // unreadable load and its retry.
        const size_t asked = count("nv-get-vendors");
        f->screen->refresh();
        QTRY_VERIFY(ModalOverlay::top(&f->root));
        const QString said = test::topDialogText(&f->root);
        // The message has to name both the list and the place in the answer; the text actually
        // shown is printed when it does not.
        QVERIFY2(test::saysUnreadable(said, "supplier list", place), qPrintable(said));
        QCOMPARE(appData().globalVendors.size(), shown.size());
        QCOMPARE(appData().globalVendors.first().vendorId, shown.first().vendorId);
        // The fault goes before Retry is pressed, so that the second request gets the real list
        // and the dialog can close for good.
        svc().clearFaults();
        auto* dialog = qobject_cast<NetworkDialog*>(ModalOverlay::top(&f->root)->panel());
        QVERIFY(dialog);
        dialog->actionButton()->click();
        QTRY_COMPARE(count("nv-get-vendors"), asked + 2);
        QTRY_VERIFY(!f->screen->isBusy());
        QTRY_VERIFY(!ModalOverlay::top(&f->root));
    }

    void searchFromTheRequestLog()
    {
        auto f = openList();
        // The first load sends both search keys, empty. A missing key would read as "<missing>"
        // and fail here.
        json::Json body = lastOf("nv-get-vendors");
        QCOMPARE(str(body, "name"), std::string());
        QCOMPARE(str(body, "contact_number"), std::string());
        QCOMPARE(size_t(appData().globalVendors.size()), storedVendors());
        TextField* search = f->screen->searchField();

        // Three characters and Enter send nothing. There is no event to wait for when nothing
        // happens, so the test gives a request 50 ms to show up and then compares the count.
        size_t sent = count("nv-get-vendors");
        QTest::keyClicks(search, "987");
        QTest::keyClick(search, Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(count("nv-get-vendors"), sent);

        search->selectAll();
        // Four digits are enough for Enter to search. Digits go out as contact_number and the name
        // stays empty; letters, as further down, go the other way round.
        QTest::keyClicks(search, "1001");
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(count("nv-get-vendors"), sent + 1);
        body = lastOf("nv-get-vendors");
        QCOMPARE(str(body, "contact_number"), std::string("1001"));
        QCOMPARE(str(body, "name"), std::string());
        QTRY_VERIFY(!f->screen->isBusy());

        // The names are stored in capitals; the service matches them in any case.
        search->selectAll();
        QTest::keyClicks(search, "ravi");
        QTest::keyClick(search, Qt::Key_Return);
        // The size is part of the wait, because the screen may still be idle from the previous
        // load when the key has just been pressed.
        QTRY_VERIFY(!f->screen->isBusy() && appData().globalVendors.size() == 1);
        QCOMPARE(appData().globalVendors[0].name, QStringLiteral("RAVI TRADERS"));
        QCOMPARE(f->screen->tiles()->count(), 1);

        // Shorter than 4 characters, the reload button still sends it.
        search->selectAll();
        QTest::keyClicks(search, "Rav");
        // Noted after the typing and before the click, so the one request counted is the button's
        // own.
        sent = count("nv-get-vendors");
        f->screen->refreshButton()->click();
        QTRY_COMPARE(count("nv-get-vendors"), sent + 1);
        body = lastOf("nv-get-vendors");
        QCOMPARE(str(body, "name"), std::string("Rav"));
        QCOMPARE(str(body, "contact_number"), std::string());
        QTRY_VERIFY(!f->screen->isBusy());

        // Emptied with the keyboard, Enter sends nothing and keeps the search.
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Backspace);
        QVERIFY(search->text().isEmpty());
        sent = count("nv-get-vendors");
        QTest::keyClick(search, Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(count("nv-get-vendors"), sent);
        // search() is the search last sent, not the text in the field: the field is empty here
        // while the list is still the one for "Rav".
        QCOMPARE(f->screen->search().name, QStringLiteral("Rav"));

        // Clearing asks for the whole list even though the field is already empty, because it is
        // the kept search that has to go.
        f->screen->clearSearchButton()->click();
        QTRY_COMPARE(count("nv-get-vendors"), sent + 1);
        body = lastOf("nv-get-vendors");
        QCOMPARE(str(body, "name"), std::string());
        QCOMPARE(str(body, "contact_number"), std::string());
        QTRY_VERIFY(!f->screen->isBusy());
        QCOMPARE(size_t(appData().globalVendors.size()), storedVendors());
    }

    void paymentsMoveTheTileBalances()
    {
        // A supplier whose number is stored with blanks.
        json::Json blank{
            {"client_id", owner()},
            {"business_id", kBusiness},
            {"vendor_id", "v-blank"},
            {"name", "BLANK TEL"},
            {"address", ""},
            {"contact_no", "98450 55 555"},
            {"email", ""},
            {"credit_balance", "0.00"},
            {"due_amount", "0.00"},
            {"join_date", "2024/04/01"}};
        // Written straight to the store before the list opens, so the first load already brings
        // this supplier.
        svc().db().records().put({owner(), kBusiness, "vendors", "v-blank"}, blank);
        auto f = openList();
        VendorList* list = f->screen;
        QVERIFY(vendorById(kRavi));
        // The later balances are sums from this zero. The doubles can be compared exactly because
        // 1500, 250.5 and 1249.5 have exact binary values.
        QCOMPARE(vendorById(kRavi)->creditBalance, 0.0);

        // The tile's own button opens the dialog for its supplier.
        QWidget* tile = list->tiles()->tile(indexOf(kRavi));
        QVERIFY(tile);
        tile->findChild<QPushButton*>(QStringLiteral("payment"))->click();
        AccountPaymentEntry* e = list->paymentEntry();
        QVERIFY(e->dialog());
        QCOMPARE(e->dialog()->titleLabel()->text(), QStringLiteral("SUPPLIER PAYMENT (DEBIT)"));
        const auto* party = e->dialog()->findChild<QLabel*>(QStringLiteral("party"));
        QVERIFY(party);
        // U+2068 and U+2069 isolate the name, so its writing direction cannot disturb the dash and
        // the phone number that follow, which have their own left-to-right marking.
        QCOMPARE(
            party->text(),
            QChar(0x2068) + vendorById(kRavi)->name + QChar(0x2069) + QStringLiteral(" - ")
                + leftToRight(vendorById(kRavi)->contactNo));
        QCOMPARE(e->reasonField()->text(), QStringLiteral("Debit to Supplier Account"));
        QCOMPARE(e->reasonField()->inputLimit(), 35);
        // Zero is refused inside the dialog: the message appears, the dialog stays open, and the
        // count noted next shows further down that nothing was posted for it.
        e->amountField()->setText("0");
        const size_t posts = count("nv-add-vendor-payment");
        e->actionButton()->click();
        QCOMPARE(e->errorLabel()->text(), QStringLiteral("Please enter a valid amount"));
        QVERIFY(e->dialog());
        // The message goes once there is an amount.
        e->amountField()->clear();
        QCOMPARE(e->errorLabel()->text(), QStringLiteral("Please enter a valid amount"));
        // Emptying the field leaves the message standing; typing an amount takes it away.
        QTest::keyClicks(e->amountField(), "1500");
        QCOMPARE(e->errorLabel()->text(), QString());
        // Copied now because the reload after the payment replaces the list the name is read from.
        const QString ravi = vendorById(kRavi)->name;
        test::NoticeLog shown;
        e->actionButton()->click();
        QTRY_VERIFY(!e->dialog());
        QTRY_VERIFY(!list->isBusy() && vendorById(kRavi)->creditBalance == 1500.0);
        // One notice, no more. The amount gets two decimals and a left-to-right isolate, and the
        // name an isolate that takes its direction from its own letters.
        QCOMPARE(
            shown.texts(),
            QStringList{
                QStringLiteral("Payment saved: \u20661500.00\u2069 debited to the account of \u2068") + ravi
                + QStringLiteral("\u2069.")});
        QCOMPARE(count("nv-add-vendor-payment"), posts + 1);
        // The label is polled apart from the list's data, as the tile may be redrawn a little
        // later. The debit of 1500 shows as receivable.
        QTRY_VERIFY(
            balances(list, kRavi)
            && balances(list, kRavi)->text().contains(QStringLiteral("Receivable: ") + leftToRight("1500.00")));
        json::Json body = lastOf("nv-add-vendor-payment");
        QCOMPARE(str(body, "name"), std::string("RAVI TRADERS"));
        // Kept to show that the next payment gets an id of its own. The form is 16 lowercase hex
        // digits.
        const std::string firstId = str(body, "payment_id");
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(QString::fromStdString(firstId)).hasMatch());

        // A credit, with a reason that has full stops, to the supplier of the tapped tile while a
        // reload reorders the list.
        list->openPayment(indexOf(kRavi));
        e->creditBox()->click();
        QCOMPARE(e->dialog()->titleLabel()->text(), QStringLiteral("SUPPLIER PAYMENT (CREDIT)"));
        QCOMPARE(e->amountLabel()->text(), QStringLiteral("Credit Amount"));
        // The dialog is already open, so the payment must go by the supplier it was opened for;
        // the index it was opened with now belongs to another.
        std::reverse(appData().globalVendors.begin(), appData().globalVendors.end());
        QTRY_VERIFY(e->amountField()->text().isEmpty());
        e->amountField()->setText("250.5");
        e->reasonField()->setText("Cheque no. 12.");
        e->actionButton()->click();
        QTRY_VERIFY(!list->isBusy() && count("nv-add-vendor-payment") == posts + 2);
        // A credit lowers the balance: 1500 - 250.5 = 1249.5. It is sent as a negative
        // paid_amount, while the user enters a plain 250.5.
        QTRY_VERIFY(vendorById(kRavi)->creditBalance == 1249.5);
        body = lastOf("nv-add-vendor-payment");
        QCOMPARE(QString::fromStdString(str(body, "vendor_id")), kRavi);
        QCOMPARE(body.at("paid_amount").get<double>(), -250.5);
        // The full stops are taken out of the reason before it is sent, so "Cheque no. 12."
        // arrives as "Cheque no 12".
        QCOMPARE(str(body, "description"), std::string("Cheque no 12"));
        QVERIFY(str(body, "payment_id") != firstId);

        // The same amount as a debit brings the balance back: 1249.5 + 250.5 = 1500.
        pay(list, indexOf(kRavi), "250.5", false);
        body = lastOf("nv-add-vendor-payment");
        QCOMPARE(body.at("paid_amount").get<double>(), 250.5);
        QCOMPARE(vendorById(kRavi)->creditBalance, 1500.0);

        {
            loadLanguage(QLocale(QLocale::Arabic));
            // The guard puts English back even when a check returns early, and the block ends
            // before the English texts below are compared.
            const auto english = qScopeGuard([] { loadLanguage(QLocale(QLocale::English)); });
            test::NoticeLog said;
            pay(list, indexOf("v-blank"), "5", true);
            QCOMPARE(
                said.texts(),
                QStringList{QStringLiteral("تم حفظ الدفعة: \u20665.00\u2069 دائن لحساب \u2068BLANK TEL\u2069.")});
        }
        // The blanks in the stored number are dropped on sending: "98450 55 555" becomes
        // "9845055555".
        QCOMPARE(str(lastOf("nv-add-vendor-payment"), "contact_number"), std::string("9845055555"));

        // "success" without the balances: a success, the list reloads.
        svc().faults().set(
            "nv-add-vendor-payment", once(Fault::rawBody(R"({"response":"success","message":"Payment recorded"})")));
        // The helper itself waits for a new load, so its return without a failure shows that the
        // list reloaded; the next line adds that no alert came up.
        pay(list, indexOf(kRavi), "1", false);
        QVERIFY(!topPanel<DialogPanel>(list));

        // Stored, answered with another status: the alert over the list, which stays open.
        svc().faults().set("nv-add-vendor-payment", once(Fault::answering(500)));
        // The steps are written out instead of calling pay(), which waits for a reload. After this
        // answer none comes, as the unchanged count below confirms.
        list->openPayment(indexOf(kRavi));
        QTRY_VERIFY(e->amountField()->text().isEmpty());
        e->amountField()->setText("2");
        const size_t loads = count("nv-get-vendors");
        e->actionButton()->click();
        QTRY_VERIFY(topPanel<DialogPanel>(list) && !list->isBusy());
        QCOMPARE(topPanel<DialogPanel>(list)->titleLabel()->text(), QStringLiteral("THE SERVICE HAD A FAULT"));
        QStringList alert;
        // The alert's text is spread over several labels, so they are gathered and searched
        // together.
        for (QLabel* l : topPanel<DialogPanel>(list)->findChildren<QLabel*>())
            alert << l->text();
        QVERIFY(alert.join('\n').contains(QStringLiteral("The service answered with status 500: ")));
        QVERIFY(alert.join('\n').contains(
            QStringLiteral("Please check your supplier account to confirm the last transaction.")));
        QCOMPARE(f->nav->currentPage(), list);
        QCOMPARE(count("nv-get-vendors"), loads);
        topPanel<DialogPanel>(list)->dismiss();
    }

    // From the keyboard: Tab goes through the tiles' controls tile by tile, each tile scrolled
    // into view as it is reached, and leaves the list after the last one.
    void tabGoesThroughTheTiles()
    {
        auto f = openList();
        // Keyboard focus moves only in an active window, so this has to come before the first
        // setFocus().
        QVERIFY(QTest::qWaitForWindowActive(&f->root));
        TileList* tiles = f->screen->tiles();
        // This local number hides the helper of the same name for the rest of the test. With
        // several tiles, some have to be scrolled to.
        const int count = tiles->count();
        QVERIFY(count >= 5);
        tiles->setFocus(Qt::TabFocusReason);
        QList<int> reached;
        // The bound ends the walk if the focus never leaves the list. The comparison after the
        // loop then fails instead of the test hanging.
        for (int step = 0; step < 200; ++step) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || !tiles->isAncestorOf(focus))
                break;
            // The tile is found by asking which built tile contains the focused control, since a
            // tile has several controls and the focus lands on those, not on the tile.
            int index = -1;
            for (int i : tiles->builtIndexes())
                if (tiles->tile(i)->isAncestorOf(focus))
                    index = i;
            QVERIFY(index >= 0);
            // The tile with the focus is in view.
            QVERIFY(tiles->viewport()->rect().contains(tiles->tile(index)->geometry()));
            // A tile is noted only when it differs from the last one, so its several buttons count
            // once. A jump back would show up as a repeated index.
            if (reached.isEmpty() || reached.last() != index)
                reached << index;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QList<int> all;
        for (int i = 0; i < count; ++i)
            all << i;
        // Equality with 0, 1, 2 and so on proves three things at once: no tile skipped, none
        // visited twice, and the order kept.
        QCOMPARE(reached, all);
        // The focus has to land on some other control, not be lost.
        QVERIFY(QApplication::focusWidget() && !tiles->isAncestorOf(QApplication::focusWidget()));

        // A reload (as after a payment) leaves the keyboard on the same button of the tile.
        QWidget* pay = tiles->tile(1)->findChild<QPushButton*>(QStringLiteral("payment"));
        // The focus goes to the second tile, not the first, so a reload that simply put it at the
        // start would be noticed.
        pay->setFocus(Qt::TabFocusReason);
        f->screen->refresh();
        QTRY_VERIFY(!f->screen->isBusy());
        QWidget* focus = QApplication::focusWidget();
        // The button is checked by its name and its tile rather than by pointer, because the
        // reload may have built new widgets.
        QVERIFY(focus && focus->objectName() == QLatin1String("payment") && tiles->tile(1)->isAncestorOf(focus));
    }

    // A supplier added from the list is shown at once: the search under which it would not be
    // listed is cleared, every supplier loaded, and its tile scrolled into view.
    void anAddedSupplierIsShown()
    {
        auto f = openList();
        TextField* search = f->screen->searchField();
        // A search that the new supplier's name does not match, so the tile could not appear
        // unless the search is dropped.
        QTest::keyClicks(search, "ravi");
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_VERIFY(!f->screen->isBusy() && appData().globalVendors.size() == 1);
        f->screen->addButton()->click();
        // The page change is brought to its end first, so that the form can be taken from
        // currentPage().
        f->nav->finishTransition();
        auto* form = qobject_cast<AddVendor*>(f->nav->currentPage());
        QVERIFY(form);
        form->field(vendor_form::Name)->setText("Zenith Wholesale");
        form->field(vendor_form::Address)->setText("1 Harbour Road");
        form->field(vendor_form::Phone)->setText("7000099001");
        form->bottomButton()->click();
        // The form closes itself after a successful save; the list's reload is waited for
        // separately on the next line.
        QTRY_VERIFY(f->nav->currentPage() == f->screen.data());
        QTRY_VERIFY(!f->screen->isBusy());
        QVERIFY(search->text().isEmpty());
        QCOMPARE(str(lastOf("nv-get-vendors"), "name"), std::string());
        QCOMPARE(size_t(appData().globalVendors.size()), storedVendors());
        int added = -1;
        // Looked up by name because the id is made by the form. "Zenith Wholesale" was typed, and
        // the list holds it in capitals.
        for (int i = 0; i < appData().globalVendors.size(); ++i)
            if (appData().globalVendors[i].name == QLatin1String("ZENITH WHOLESALE"))
                added = i;
        QVERIFY(added >= 0);
        QWidget* tile = f->screen->tiles()->tile(added);
        // The whole tile has to lie in the viewport, not just a part of it.
        QVERIFY(tile && f->screen->tiles()->viewport()->rect().contains(tile->geometry()));
    }

    // The same phone again: the notice and the phone's message name it; the message stays
    // until the phone is changed.
    void aTakenPhoneIsNamed()
    {
        test::ScreenFixture<AddVendor> f(new AddVendor([] {}));
        AddVendor* form = f.screen;
        form->field(vendor_form::Name)->setText("Other Name");
        form->field(vendor_form::Address)->setText("Road");
        // The blank is typed on purpose: the number is compared and reported without it, as
        // 9845067890.
        form->field(vendor_form::Phone)->setText("98450 67890");
        test::NoticeLog shown;
        form->bottomButton()->click();
        QTRY_VERIFY(!shown.texts().isEmpty() && !form->isBusy());
        const QString taken = QStringLiteral("Another supplier has the phone number ") + leftToRight("9845067890") + '.';
        // The notice has a heading line and then the same sentence that the field shows, so both
        // are built from one text here.
        QCOMPARE(shown.texts().first(), QStringLiteral("SUPPLIER EXISTS\n") + taken);
        QLabel* message = form->field(vendor_form::Phone)->errorLabel();
        QVERIFY(message->isVisibleTo(form));
        QCOMPARE(message->text(), taken);
        // One deleted character is a change of the phone, and that is enough to hide the message
        // without another press of the button.
        QTest::keyClick(form->field(vendor_form::Phone)->edit(), Qt::Key_Backspace);
        QVERIFY(!message->isVisibleTo(form));
    }

    // A tile is as high as its lines: the buttons follow the balances with no band between, a
    // long name and address get three lines each, and no line is cut.
    void tilesFitTheirLines()
    {
        // Twelve times 15 characters make 180, long enough to need the three lines that the name
        // and address are given at the window width set below.
        std::string longName;
        for (int i = 0; i < 12; ++i)
            longName += "HARBOUR SUPPLY ";
        json::Json wide{
            {"client_id", owner()},
            {"business_id", kBusiness},
            {"vendor_id", "v-wide"},
            {"name", "WIDE " + longName},
            {"address", "Unit 4, " + longName + " Industrial Estate, Harbour Road"},
            {"contact_no", "7000099002"},
            {"email", ""},
            {"credit_balance", "0.00"},
            {"due_amount", "-12.50"}};
        svc().db().records().put({owner(), kBusiness, "vendors", "v-wide"}, wide);
        // The record goes even when a check fails, so it does not reach later tests. The guard is
        // declared before the fixture and so runs after the screen is destroyed.
        const auto removed = qScopeGuard([this] { svc().db().records().remove({owner(), kBusiness, "vendors", "v-wide"}); });
        auto f = openList();
        // A fixed width makes the wrapping, and with it the tile heights, independent of the
        // default window size.
        f->root.resize(700, 740);
        TileList* tiles = f->screen->tiles();
        const int w = indexOf(QStringLiteral("v-wide"));
        QVERIFY(w >= 0);
        tiles->ensureTileVisible(w);
        QTRY_VERIFY(tiles->tile(w));
        for (int i : tiles->builtIndexes()) {
            QWidget* tile = tiles->tile(i);
            // Its last line ends at its foot: nothing cut, no room to spare below.
            const int below = tile->height() - 1 - tile->childrenRect().bottom();
            // QRect's bottom is the last row inside, hence the - 1. A tile 120 high whose children
            // end at row 115 leaves 120 - 1 - 115 = 4. A negative result means cut lines, and more
            // than 8 means spare room.
            QVERIFY2(below >= 0 && below <= 8, qPrintable(QString::number(below)));
            auto* balances = tile->findChild<QLabel*>(QStringLiteral("balances"));
            auto* pay = tile->findChild<QPushButton*>(QStringLiteral("payment"));
            QVERIFY(balances && pay);
            // The button may sit in a nested row, so its position is mapped to the tile before it
            // is compared with the label's bottom edge.
            QVERIFY2(pay->mapTo(tile, QPoint()).y() - balances->geometry().bottom() <= 8, qPrintable(QString::number(i)));
        }
        QWidget* tile = tiles->tile(w);
        for (const char* name : {"name", "address"}) {
            // Measured with the label's own font, so the check holds for different font sizes:
            // three line spacings are the least height that shows three lines.
            auto* l = tile->findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY2(l->height() >= 3 * l->fontMetrics().lineSpacing(), name);
        }
        // An empty e-mail gets no label at all, so it leaves no blank line in the tile.
        QVERIFY(!tile->findChild<QLabel*>(QStringLiteral("email")));
        // The payable amount of -12.50 keeps its minus in front under Arabic.
        QLabel minus(tile->findChild<QLabel*>(QStringLiteral("balances"))->text());
        // The text is copied to a separate label laid out from right to left, which tests the
        // direction marks in the text itself without switching the language.
        minus.setTextFormat(Qt::RichText);
        minus.setLayoutDirection(Qt::RightToLeft);
        QVERIFY(test::readsInOrder(&minus, QStringLiteral("-12.50")));
    }

    void paymentDialogInArabic()
    {
        // Loaded before the list is built, so that texts set during construction are in Arabic as
        // well.
        L10n::load(QLocale(QLocale::Arabic));
        auto f = openList();
        AccountPaymentEntry* e = f->screen->paymentEntry();
        f->screen->openPayment(0);
        QVERIFY(e->dialog());
        QCOMPARE(e->dialog()->titleLabel()->text(), QStringLiteral("دفع المورد (مدين)"));
        QCOMPARE(e->debitBox()->text(), QStringLiteral("مدين"));
        QCOMPARE(e->creditBox()->text(), QStringLiteral("ائتمان"));
        QCOMPARE(e->actionButton()->text(), QStringLiteral("مدين"));
        QCOMPARE(e->amountLabel()->text(), QStringLiteral("المبلغ المدين"));
        QCOMPARE(e->reasonField()->text(), QStringLiteral("مدين لحساب المورد"));
        // Switching to credit changes four texts together: the title, the amount's label, the
        // button and the suggested reason.
        e->creditBox()->click();
        QCOMPARE(e->dialog()->titleLabel()->text(), QStringLiteral("دفع المورد (ائتمان)"));
        QCOMPARE(e->amountLabel()->text(), QStringLiteral("مبلغ الائتمان"));
        QCOMPARE(e->actionButton()->text(), QStringLiteral("ائتمان"));
        QCOMPARE(e->reasonField()->text(), QStringLiteral("ائتمان لحساب المورد"));
        QTRY_VERIFY(e->amountField()->text().isEmpty());
        // An empty amount is refused with the same message that a zero gets in the English test.
        e->actionButton()->click();
        QCOMPARE(e->errorLabel()->text(), QStringLiteral("الرجاء إدخال مبلغ صحيح"));
        e->dialog()->dismiss();
        QTRY_VERIFY(!e->dialog());
    }

    void tileButtonsByRights_data()
    {
        // Each row names the single right that is on, and the first row has none. Every button can
        // thus be tied to its own right and seen to be absent under the others.
        QTest::addColumn<QString>("right");
        QTest::newRow("none") << "";
        QTest::newRow("purchases") << "purchases";
        QTest::newRow("returns") << "returns";
        QTest::newRow("payments") << "payments";
        QTest::newRow("edit") << "edit";
        QTest::newRow("add") << "add";
    }
    void tileButtonsByRights()
    {
        QFETCH(QString, right);
        AppData& d = appData();
        // The comparisons turn one flag on at most. They are made before openList(), so the screen
        // is built under these rights.
        d.globalUserReportPurchaseInvoices = right == "purchases";
        d.globalUserReportReturnPurchaseInvoices = right == "returns";
        d.globalUserRecordSupplierPayments = right == "payments";
        d.globalUserEditSupplier = right == "edit";
        d.globalUserAddSupplier = right == "add";
        auto f = openList();
        const int index = indexOf(kLakshmi);
        QWidget* tile = f->screen->tiles()->tile(index);
        QVERIFY(tile);
        // False both for a button that was not created and for one that is hidden. isVisibleTo()
        // asks relative to the tile, so the window's own state does not matter.
        const auto shown = [tile](const char* name) {
            QWidget* w = tile->findChild<QWidget*>(QString::fromLatin1(name));
            return w && w->isVisibleTo(tile);
        };
        QCOMPARE(shown("purchases"), right == "purchases");
        QCOMPARE(shown("returns"), right == "returns");
        QCOMPARE(shown("payments"), right == "payments");
        // One right covers two buttons: "payments" opens the screen of past payments and "payment"
        // the dialog for a new one.
        QCOMPARE(shown("payment"), right == "payments");
        QCOMPARE(shown("edit"), right == "edit");
        QCOMPARE(f->screen->addButton() != nullptr, right == "add");

        // What each opens, and nothing without its right.
        const auto opened = [&](void (VendorList::*open)(int)) -> QWidget* {
            (f->screen->*open)(index);
            // The transition is finished before the top page is read, and again after the pop, so
            // each call starts with the list on top. Null means that the call opened nothing.
            f->nav->finishTransition();
            QWidget* top = f->nav->currentPage();
            if (top != f->screen.data()) {
                f->nav->pop();
                f->nav->finishTransition();
                return top;
            }
            return nullptr;
        };
        // The screen's functions are called directly, past the buttons, so this shows that they
        // check the right themselves and do not rely on a hidden button.
        QWidget* purchases = opened(&VendorList::openPurchases);
        QCOMPARE(purchases != nullptr, right == "purchases");
        // In the rows without the right the pointer is null and the cast gives null, so the
        // supplier is checked only where a page was opened.
        if (auto* p = qobject_cast<PurchaseList*>(purchases))
            QCOMPARE(p->supplierId(), kLakshmi);
        QWidget* returns = opened(&VendorList::openReturns);
        QCOMPARE(returns != nullptr, right == "returns");
        if (auto* r = qobject_cast<PurchaseReturnedList*>(returns))
            QCOMPARE(r->supplierName(), vendorById(kLakshmi)->name);
        QWidget* payments = opened(&VendorList::openPayments);
        QCOMPARE(payments != nullptr, right == "payments");
        if (auto* p = qobject_cast<VendorPayments*>(payments))
            QCOMPARE(p->supplier().value("vendor_id"), kLakshmi);
        QCOMPARE(opened(&VendorList::openEdit) != nullptr, right == "edit");
        f->screen->openPayment(index);
        QCOMPARE(f->screen->paymentEntry()->dialog() != nullptr, right == "payments");
        if (DialogPanel* open = f->screen->paymentEntry()->dialog())
            open->dismiss();
        // Comes last because the form, where it opens, is left on top of the list.
        f->screen->openAdd();
        f->nav->finishTransition();
        QCOMPARE(qobject_cast<AddVendor*>(f->nav->currentPage()) != nullptr, right == "add");
        QTRY_VERIFY(!f->screen->paymentEntry()->dialog());
    }

    void addFormChecksFiltersAndBody()
    {
        // The callback needs the fixture, which exists only after the form and its callback have
        // been made. The pointer is filled in straight after construction, before any press can
        // run the callback.
        test::ScreenFixture<AddVendor>* fixture = nullptr;
        int refreshed = 0;
        bool openAtCallback = false;
        test::ScreenFixture<AddVendor> f(new AddVendor([&] {
            ++refreshed;
            // Records whether the form is still the current page when the list is told to refresh:
            // the callback comes first and the form closes after it.
            openAtCallback = fixture->nav->currentPage() == fixture->screen.data();
        }));
        fixture = &f;
        AddVendor* form = f.screen;
        const size_t adds = count("nv-add-vendor");
        // Pressing with everything empty marks the three required fields together, not just the
        // first. The e-mail is optional and gets no message.
        form->bottomButton()->click();
        for (vendor_form::Field field : {vendor_form::Name, vendor_form::Address, vendor_form::Phone})
            QVERIFY(form->field(field)->errorLabel()->isVisibleTo(form));
        QCOMPARE(
            form->field(vendor_form::Name)->errorLabel()->text(), QStringLiteral("Please enter the supplier name"));
        QCOMPARE(
            form->field(vendor_form::Address)->errorLabel()->text(),
            QStringLiteral("Please enter the supplier address"));
        QCOMPARE(
            form->field(vendor_form::Phone)->errorLabel()->text(), QStringLiteral("Please enter the phone number"));
        QVERIFY(!form->field(vendor_form::Email)->errorLabel()->isVisibleTo(form));

        // A leading blank, a second blank after a blank (both go), a comma and a full stop.
        TextField* name = form->field(vendor_form::Name)->edit();
        // Typed key by key, because the filters under test act on typing: the leading blank is
        // dropped and the first letter raised.
        QTest::keyClicks(name, " acme");
        QCOMPARE(name->text(), QStringLiteral("Acme"));
        // A message goes as soon as its field is filled; the others stay.
        QVERIFY(!form->field(vendor_form::Name)->errorLabel()->isVisibleTo(form));
        QVERIFY(form->field(vendor_form::Address)->errorLabel()->isVisibleTo(form));
        QTest::keyClicks(name, "  ,.");
        QCOMPARE(name->text(), QStringLiteral("Acme"));
        // A single blank between words is kept and the next word gets its capital, giving "Acme
        // Traders" after the rejected characters.
        QTest::keyClicks(name, " traders");
        QCOMPARE(name->text(), QStringLiteral("Acme Traders"));
        QTest::keyClicks(form->field(vendor_form::Address)->edit(), "5 mill road");
        QCOMPARE(form->field(vendor_form::Address)->text(), QStringLiteral("5 Mill Road"));
        // A phone of blanks counts as empty. The count below shows that neither press so far has
        // sent a request.
        QTest::keyClicks(form->field(vendor_form::Phone)->edit(), "   ");
        form->bottomButton()->click();
        QVERIFY(form->field(vendor_form::Phone)->errorLabel()->isVisibleTo(form));
        QVERIFY(!form->field(vendor_form::Name)->errorLabel()->isVisibleTo(form));
        QCOMPARE(count("nv-add-vendor"), adds);

        // The blank inside is dropped on sending, so the expected body has "7011".
        form->field(vendor_form::Phone)->setText("70 11");
        const size_t before = storedVendors();
        form->bottomButton()->click();
        QTRY_COMPARE(refreshed, 1);
        QVERIFY(openAtCallback);
        QTRY_VERIFY(f.nav->currentPage() != form);
        QCOMPARE(storedVendors(), before + 1);
        const json::Json body = lastOf("nv-add-vendor");
        // The body is compared as a whole text, so an extra, missing or renamed key fails too. The
        // name goes out in capitals while the address keeps its typed form.
        QCOMPARE(
            QString::fromStdString(json::dump(body)),
            QStringLiteral(
                R"({"auth":"***","client_id":"%1","business_id":"%2","vendor_id":"%3","name":"ACME TRADERS","address":"5 Mill Road","contact_number":"7011","email":""})")
                .arg(
                    appData().globalClientId,
                    appData().globalBusinessId,
                    QString::fromStdString(str(body, "vendor_id"))));
        // The comparison above took the id from the body itself and so could not check it; its
        // form, 32 lowercase hex digits, is checked here.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                    .match(QString::fromStdString(str(body, "vendor_id")))
                    .hasMatch());
    }

    void aKnownNumberAndARetriedAdd()
    {
        int refreshed = 0;
        test::ScreenFixture<AddVendor> f(new AddVendor([&] { ++refreshed; }));
        AddVendor* form = f.screen;
        form->field(vendor_form::Name)->setText("Second Name");
        form->field(vendor_form::Address)->setText("Road");
        // This number already belongs to a stored supplier, so the first two presses are refused
        // and must leave the count unchanged.
        form->field(vendor_form::Phone)->setText("98450 67890");
        const size_t before = storedVendors();
        test::NoticeLog shown;
        form->bottomButton()->click();
        // The notice may come before the form is idle again, so the end of the request is awaited
        // separately before the form is used.
        QTRY_VERIFY(shown.count() == 1 && shown.texts().first().startsWith(QStringLiteral("SUPPLIER EXISTS\n")));
        QTRY_VERIFY(!form->isBusy());
        // A refused add keeps the form open with what was typed, so the user can correct the phone
        // alone.
        QCOMPARE(f.nav->currentPage(), form);
        QCOMPARE(form->field(vendor_form::Name)->text(), QStringLiteral("Second Name"));
        const std::string firstId = str(lastOf("nv-add-vendor"), "vendor_id");
        // A new press is a new supplier id.
        form->bottomButton()->click();
        QTRY_VERIFY(shown.count() == 2 && !form->isBusy());
        QVERIFY(str(lastOf("nv-add-vendor"), "vendor_id") != firstId);
        QCOMPARE(storedVendors(), before);

        // Stored, its answer lost, then Retry: still one supplier, under the id of the attempt.
        form->field(vendor_form::Phone)->setText("7000005555");
        // The record is written but the answer does not arrive, so the form cannot know that the
        // add succeeded. One use only, so the retry is answered.
        svc().faults().set("nv-add-vendor", once(Fault::answerLost()));
        form->bottomButton()->click();
        QTRY_VERIFY(topPanel<NetworkDialog>(form));
        // The form must not stay busy behind the dialog, and Retry has to be ready to press.
        QVERIFY(!form->isBusy());
        QVERIFY(topPanel<NetworkDialog>(form)->actionButton()->isEnabled());
        // Already one more at this point, before any retry: the first attempt was stored.
        QCOMPARE(storedVendors(), before + 1);
        const QString triedId = form->lastVendorId();
        topPanel<NetworkDialog>(form)->actionButton()->click();
        QTRY_COMPARE(refreshed, 1);
        // Still one more, not two. The retry repeats the id of the lost attempt, whereas a new
        // press of the form's button would have made a new id and risked a second supplier.
        QCOMPARE(storedVendors(), before + 1);
        QCOMPARE(QString::fromStdString(str(lastOf("nv-add-vendor"), "vendor_id")), triedId);
    }

    void editWaitsForTheBasketsAndKeepsTheBalances()
    {
        auto f = openList();
        const int index = indexOf(kLakshmi);
        // Remembered to show at the end that saving the edit leaves the balance alone; the
        // expected body further down carries no balance keys.
        const double due = vendorById(kLakshmi)->dueAmount;
        f->screen->openEdit(index);
        f->nav->finishTransition();
        auto* edit = qobject_cast<EditVendor*>(f->nav->currentPage());
        QVERIFY(edit);
        QCOMPARE(edit->field(vendor_form::Name)->text(), vendorById(kLakshmi)->name);
        // Built only to read its instruction text, so the two forms are held to the same wording
        // without repeating it here.
        AddVendor add([] {});
        QCOMPARE(edit->instruction()->text(), add.instruction()->text());
        QCOMPARE(edit->titleBand()->text(), QStringLiteral("Edit Supplier Details"));

        const size_t edits = count("nv-edit-vendor");
        test::NoticeLog shown;
        // One empty item is enough, since the form asks only whether the basket holds anything.
        appData().globalBasket.append(BasketListModel{});
        edit->bottomButton()->click();
        QTRY_VERIFY(shown.contains(QStringLiteral("PLEASE CLEAR THE ITEM(S) FROM THE BASKET OR PURCHASE LIST")));
        appData().globalBasket.clear();
        // The sales basket is empty again, so this shows that the purchase basket alone also
        // blocks the save.
        appData().globalPurchaseBasket.append(PurchaseModel{});
        edit->bottomButton()->click();
        QTRY_COMPARE(shown.count(), 2);
        QVERIFY(!edit->isBusy());
        // Neither blocked press reached the service.
        QCOMPARE(count("nv-edit-vendor"), edits);

        // A failed save's Retry runs the basket test again.
        appData().globalPurchaseBasket.clear();
        edit->field(vendor_form::Address)->setText("9 Market Road");
        svc().faults().set("nv-edit-vendor", once(Fault::answering(503)));
        edit->bottomButton()->click();
        QTRY_VERIFY(topPanel<NetworkDialog>(edit));
        QCOMPARE(count("nv-edit-vendor"), edits + 1);
        // The basket is filled while the dialog is up. Retry then gives the third notice, and the
        // request count stays where it was.
        appData().globalBasket.append(BasketListModel{});
        topPanel<NetworkDialog>(edit)->actionButton()->click();
        QTRY_COMPARE(shown.count(), 3);
        QCOMPARE(count("nv-edit-vendor"), edits + 1);
        appData().globalBasket.clear();

        // Noted before the save, so that the list's reload after the form closes can be told from
        // earlier loads.
        const size_t loads = count("nv-get-vendors");
        edit->bottomButton()->click();
        QTRY_VERIFY(f->nav->currentPage() == f->screen.data());
        const json::Json body = lastOf("nv-edit-vendor");
        // The whole body again. The phone's key here is contact_no, while the add form sends
        // contact_number.
        QCOMPARE(
            QString::fromStdString(json::dump(body)),
            QStringLiteral(
                R"({"auth":"***","client_id":"%1","business_id":"%2","vendor_id":"%3","name":"%4","address":"9 Market Road","contact_no":"%5","email":"%6"})")
                .arg(
                    appData().globalClientId,
                    appData().globalBusinessId,
                    kLakshmi,
                    vendorById(kLakshmi)->name.toUpper(),
                    vendorById(kLakshmi)->contactNo,
                    vendorById(kLakshmi)->email));
        QTRY_VERIFY(count("nv-get-vendors") > loads && !f->screen->isBusy());
        QCOMPARE(vendorById(kLakshmi)->address, QStringLiteral("9 Market Road"));
        QCOMPARE(vendorById(kLakshmi)->dueAmount, due);
    }

    void paymentsScreenTotalsAndRanges()
    {
        // Fixes the screen's idea of today before it is built, because the first load uses that
        // day as its range.
        DateRangeFilter::setToday([] { return QDate(2024, 5, 17); });
        svc().faults().set("nv-get-vendor-payments", once(Fault::rawBody("[]")));
        test::ScreenFixture<VendorPayments> f(
            new VendorPayments({{"vendor_id", ""}, {"name", ""}, {"address", ""}, {"contact_no", ""}, {"email", ""}}));
        VendorPayments* screen = f.screen;
        // Waits for the load made on opening, which takes the empty answer set above.
        QTRY_VERIFY(!screen->isFirstLoad() && !screen->isBusy());
        json::Json body = lastOf("nv-get-vendor-payments");
        // Both ends are the same day, widened to its first and last second so that the entire day
        // is covered.
        QCOMPARE(str(body, "payment_date"), std::string("2024/05/17 00:00:00"));
        QCOMPARE(str(body, "end_payment_date"), std::string("2024/05/17 23:59:59"));
        // A supplier with an empty id means no restriction to one supplier, and accordingly there
        // is no supplier line.
        QCOMPARE(str(body, "vendor_id"), std::string());
        QVERIFY(!screen->supplierLine());
        QCOMPARE(screen->table()->model()->rowCount(), 0);
        // With no rows there is nothing to print, so the export stays disabled until a load brings
        // some.
        QVERIFY(!screen->exportButton()->isEnabled());
        QCOMPARE(summary(screen), (QStringList{"NOS=0", "PAID=0.00", "RTND=0.00"}));

        // From the start field: one day picked is the whole range.
        QList<QDate> picked{QDate(2024, 5, 10), QDate(2024, 5, 17)};
        // A copy: co_return would move from the test's own list.
        DateRangeFilter::setPicker([&picked](QWidget*, QList<QDate>) -> QCoro::Task<std::optional<QList<QDate>>> {
            co_return QList<QDate>(picked);
        });
        // Set before the pick, since choosing a date starts the load at once.
        svc().faults().set("nv-get-vendor-payments", once(Fault::rawBody(threePayments())));
        screen->dateRow()->pickStart();
        QTRY_VERIFY(screen->table()->model()->rowCount() == 3 && !screen->isBusy());
        QAbstractItemModel* m = screen->table()->model();
        QCOMPARE(m->data(m->index(0, 0)).toString(), QStringLiteral("RAVI TRADERS"));
        // A payment of 0 shows 0.00 in both amount columns and still counts as one of the three
        // rows.
        QCOMPARE(m->data(m->index(1, 3)).toString(), QStringLiteral("0.00"));
        QCOMPARE(m->data(m->index(1, 4)).toString(), QStringLiteral("0.00"));
        QCOMPARE(m->data(m->index(2, 4)).toString(), QStringLiteral("250.50"));
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("PAID-BY"));
        QCOMPARE(screen->totals().debit, 100.0);
        // The total keeps the minus of the credit, while the table and the summary show it as a
        // plain 250.50 in their own column or cell.
        QCOMPARE(screen->totals().credit, -250.5);
        QCOMPARE(summary(screen), (QStringList{"NOS=3", "PAID=100.00", "RTND=250.50"}));
        QVERIFY(screen->exportButton()->isEnabled());
        // The shown range belongs to the rows in the table. It moved because this load succeeded.
        QCOMPARE(screen->shownRange().ctrTxtStartDate, QStringLiteral("2024/05/10"));

        // An end before the start goes out as it stands; its load fails: the rows stay.
        picked = {QDate(2024, 5, 1)};
        // The failure is set before the end date is picked, so it meets exactly the load for the
        // new range.
        svc().faults().set("nv-get-vendor-payments", once(Fault::answering(500)));
        screen->dateRow()->pickEnd();
        QTRY_VERIFY(topPanel<NetworkDialog>(screen));
        body = lastOf("nv-get-vendor-payments");
        QCOMPARE(str(body, "payment_date"), std::string("2024/05/10 00:00:00"));
        QCOMPARE(str(body, "end_payment_date"), std::string("2024/05/01 23:59:59"));
        QCOMPARE(screen->table()->model()->rowCount(), 3);
        QCOMPARE(screen->totals().credit, -250.5);
        // The request asked for an end of 2024/05/01, but the shown range keeps 2024/05/17, the
        // end that goes with the rows still in the table.
        QCOMPARE(screen->shownRange().ctrTxtEndDate, QStringLiteral("2024/05/17"));

        // The statement prints the payments shown with their own range.
        topPanel<NetworkDialog>(screen)->dismiss();
        QTRY_VERIFY(!topPanel<NetworkDialog>(screen));
        // Exported after the failed load on purpose: the statement has to take its dates from the
        // rows shown and not from the last range picked.
        screen->exportButton()->click();
        QTRY_COMPARE(test::sharedFileName(screen), QStringLiteral("Supplier-Payments.pdf"));
        QTRY_VERIFY(!screen->isBusy());
        QFile pdf(QDir(documentFolder()).filePath(QStringLiteral("Supplier-Payments.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QString printed = test::pdf::text(pdf.readAll());
        QVERIFY2(printed.contains(QStringLiteral("From 2024/05/10 To 2024/05/17")), qPrintable(printed));
        // The statement prints the name as the service sent it, in small letters, while the table
        // shows it in capitals.
        QVERIFY(printed.contains(QStringLiteral("ravi traders")));
        QVERIFY(printed.contains(QStringLiteral("PHONE")));
        topPanel<DialogPanel>(screen)->dismiss();
        QTRY_VERIFY(!topPanel<DialogPanel>(screen));

        // Retry loads the range that failed.
        svc().faults().set("nv-get-vendor-payments", once(Fault::answering(500)));
        // The picker still answers 2024/05/01, so the same failing range is asked for again, this
        // time to be retried.
        const size_t before = count("nv-get-vendor-payments");
        screen->dateRow()->pickEnd();
        QTRY_VERIFY(count("nv-get-vendor-payments") == before + 1);
        QTRY_VERIFY(topPanel<NetworkDialog>(screen));
        const size_t loads = count("nv-get-vendor-payments");
        topPanel<NetworkDialog>(screen)->actionButton()->click();
        // The fault was good for one request, so the retry gets a normal answer. The next line
        // checks that it asked for the failed range, not the one shown.
        QTRY_VERIFY(count("nv-get-vendor-payments") == loads + 1 && !screen->isBusy());
        QCOMPARE(str(lastOf("nv-get-vendor-payments"), "end_payment_date"), std::string("2024/05/01 23:59:59"));
    }

    // Two loads at once: the older one's answer, arriving last, does not replace the newer
    // one's, and the screen stays busy until both have ended.
    void aStaleAnswerIsDropped()
    {
        DateRangeFilter::setToday([] { return QDate(2024, 5, 17); });
        test::ScreenFixture<VendorPayments> f(
            new VendorPayments({{"vendor_id", ""}, {"name", ""}, {"address", ""}, {"contact_no", ""}, {"email", ""}}));
        VendorPayments* screen = f.screen;
        QTRY_VERIFY(!screen->isFirstLoad() && !screen->isBusy());
        DateRangeFilter::setPicker([](QWidget*, QList<QDate>) -> QCoro::Task<std::optional<QList<QDate>>> {
            co_return QList<QDate>{QDate(2024, 5, 3)};
        });
        // Counted after the opening load has ended, so the next request logged is the older of the
        // two under test.
        const size_t loads = count("nv-get-vendor-payments");
        // The older load gets a single payment of 7.00 after 600 ms, easy to tell from the three
        // rows of the newer one.
        svc().faults().set("nv-get-vendor-payments", delayedBody(std::chrono::milliseconds(600), onePayment("7.00")));
        screen->dateRow()->pickStart();
        // The second fault may be set only after the first request has arrived. Otherwise the
        // older load could take the quick answer, and nothing would be stale.
        QTRY_VERIFY(count("nv-get-vendor-payments") == loads + 1);
        svc().faults().set("nv-get-vendor-payments", once(Fault::rawBody(threePayments())));
        screen->dateRow()->pickEnd();
        QTRY_VERIFY(screen->table()->model()->rowCount() == 3);
        // The newer rows are already shown, yet the older load is still under way, so the screen
        // must count its loads and not clear the busy state at the first answer.
        QVERIFY(screen->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), 5000);
        // Checked again after the late answer: three rows and a debit of 100, not one row and 7.
        // The shared list has to agree with the table.
        QCOMPARE(screen->table()->model()->rowCount(), 3);
        QCOMPARE(screen->totals().debit, 100.0);
        QCOMPARE(appData().globalVendorPayments.size(), 3);
    }

    // An answer that does not read is said as such, not as a lost connection; the rows stay
    // and Retry asks again.
    void anUnreadablePaymentsAnswerIsSaid()
    {
        DateRangeFilter::setToday([] { return QDate(2024, 5, 17); });
        svc().faults().set("nv-get-vendor-payments", once(Fault::rawBody(threePayments())));
        test::ScreenFixture<VendorPayments> f(
            new VendorPayments({{"vendor_id", ""}, {"name", ""}, {"address", ""}, {"contact_no", ""}, {"email", ""}}));
        VendorPayments* screen = f.screen;
        QTRY_VERIFY(!screen->isFirstLoad() && !screen->isBusy());
        QCOMPARE(screen->table()->model()->rowCount(), 3);
        // The answer is valid JSON, but its amount is the word "ten", so the failure lies in
        // reading the payment and not in the connection.
        svc().faults().set("nv-get-vendor-payments", once(Fault::rawBody(onePayment("ten"))));
        const size_t asked = count("nv-get-vendor-payments");
        screen->dateRow()->setDate();
        // The load is started directly, without a picker, since no dates need choosing here.
        screen->_paymentList();
        QTRY_VERIFY(topPanel<NetworkDialog>(screen));
        const QString said = test::topDialogText(screen);
        QVERIFY2(test::saysUnreadable(said, "list of payments"), qPrintable(said));
        QCOMPARE(screen->table()->model()->rowCount(), 3);
        // The totals stay with the rows, so a half-read answer has not touched the summary either.
        QCOMPARE(summary(screen), (QStringList{"NOS=3", "PAID=100.00", "RTND=250.50"}));
        topPanel<NetworkDialog>(screen)->actionButton()->click();
        // Two more than before: the unreadable load and the retry, which gets the normal answer.
        QTRY_VERIFY(count("nv-get-vendor-payments") == asked + 2 && !screen->isBusy());
    }

    void oneSupplierOpenedOnTheFirst()
    {
        DateRangeFilter::setToday([] { return QDate(2024, 6, 1); });
        // A credit gives the supplier's statement one row to print.
        svc().faults().set("nv-get-vendor-payments", once(Fault::rawBody(onePayment("-5"))));
        test::ScreenFixture<VendorPayments> f(new VendorPayments(
            {{"vendor_id", "v1"},
             {"name", "RAVI TRADERS"},
             {"address", "4 Temple Street"},
             {"contact_no", "9845090123"},
             {"email", ""}}));
        QTRY_VERIFY(!f.screen->isFirstLoad() && !f.screen->isBusy());
        const json::Json body = lastOf("nv-get-vendor-payments");
        QCOMPARE(str(body, "payment_date"), std::string("2024/06/01 00:00:00"));
        QCOMPARE(str(body, "end_payment_date"), std::string("2024/06/01 23:59:59"));
        QCOMPARE(str(body, "vendor_id"), std::string("v1"));
        // With a supplier given, its name heads the screen and its id restricts the request,
        // unlike the screen opened with empty fields.
        QVERIFY(f.screen->supplierLine());
        QCOMPARE(f.screen->supplierLine()->text(), QStringLiteral("RAVI TRADERS"));
        f.screen->exportButton()->click();
        QTRY_COMPARE(test::sharedFileName(f.screen), QStringLiteral("Supplier-Payments.pdf"));
        QFile pdf(QDir(documentFolder()).filePath(QStringLiteral("Supplier-Payments.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QString printed = test::pdf::text(pdf.readAll());
        QVERIFY(printed.contains(QStringLiteral("NARRATION")) && printed.contains(QStringLiteral("4 Temple Street")));
        // The statement for one supplier gives the address and has no PHONE text, which the
        // statement over several suppliers does contain.
        QVERIFY(!printed.contains(QStringLiteral("PHONE")));
    }

    void aLoadAfterTheScreenWentLeavesTheListEmpty()
    {
        // The delay leaves time to close the screen while its first load is still waiting for the
        // answer.
        svc().faults().set("nv-get-vendor-payments", delayedBody(std::chrono::milliseconds(300), threePayments()));
        const size_t loads = count("nv-get-vendor-payments");
        {
            test::ScreenFixture<VendorPayments> f(new VendorPayments(
                {{"vendor_id", ""}, {"name", ""}, {"address", ""}, {"contact_no", ""}, {"email", ""}}));
            // The request has to be on its way before the screen goes; leaving earlier could mean
            // that there was no late answer to test.
            QTRY_VERIFY(count("nv-get-vendor-payments") == loads + 1);
            f.leave(test::Leave::Pop);
        }
        // 700 ms is well past the 300 ms delay, so the answer has had time to arrive with no
        // screen left to take it.
        QTest::qWait(700);
        // The payments list is shared and outlives the screen, so a late answer that was still
        // applied would leave its three rows here.
        QVERIFY(appData().globalVendorPayments.isEmpty());
    }
};

// The class is declared in this source file, so its moc code is included below; without it the
// link would lack the class's meta-object.
QTEST_MAIN(TestSupplierScreens)
#include "test_supplier_screens.moc"
