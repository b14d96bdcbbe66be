// The purchase screens against the local service: the Purchase tab's cart and checkout (the
// stamps posted in the record's key order, the debit/credit question, a purchase whose answer
// was lost, kept through a restart, or refused), the purchase list, the invoice details with
// their returns (bounded by what went back before, the refund asked as booked) and deletion,
// the returns list and the returned lines.
#include "business_screen/sample_shop.h"
#include "documents/document_share.h"
#include "models/purchase_list_model.h"
#include "models/purchase_invoice_list_model.h"
#include "models/returned_purchase_list_model.h"
#include "models/vendor_list_model.h"
#include "platform/decimal/number_format.h"
#include "purchases/core/purchase_outbox.h"
#include "purchases/purchase_checkout_dialog.h"
#include "purchases/purchase_invoice_list.h"
#include "purchases/purchase_list.h"
#include "purchases/purchase_returned_list.h"
#include "purchases/purchase_rows.h"
#include "purchases/purchase_screen.h"
#include "purchases/purchase_supplier_field.h"
#include "purchases/return_purchase_invoice_details.h"
#include "purchases/vendor_screen/vendor_forms.h"
#include "shell/lists/date_range_filter.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "shell/utils/modal_overlay.h"
#include "support/fresh_store.h"
#include "support/key_driver.h"
#include "support/local_service.h"
#include "support/pdf_tools.h"
#include "support/reads_in_order.h"
#include "support/screen_fixture.h"
#include "support/wait_for.h"
#include "support/window_texts.h"

#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "service/lib/state_db.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace nv;
using nv::service::Fault;

namespace {

// The seeded records, the signed-in user and the DELETE in init share this id. A record put under
// another business would neither be found by the screens nor be cleared between tests.
const std::string kBusiness = "b-purchase";
// The fixed day behind all three clocks set in initTestCase. The expected texts are written out
// for it, and storedLine's default date falls on it, so moving it alone would push the seeded
// purchases out of the "today" period and break the date comparisons.
const QDate kToday(2026, 3, 15);
// The supplier with an account, whose due and credit can change. The tests set it against "1001",
// the cash supplier, which has no vendor record here.
const std::string kSupplier = "v-acc";

// Gives null both when no overlay is open and when the one on top holds a panel of another type,
// so a test can poll it until the dialog it expects appears. A dialog lying under another one is
// not found.
template <class T>
T* topPanel(QWidget* w)
{
    ModalOverlay* o = ModalOverlay::top(w);
    return o ? qobject_cast<T*>(o->panel()) : nullptr;
}

// The columns of a widget's picture that hold ink (text drawn dark), in the widget's own x.
QPair<int, int> inkColumns(QWidget* w)
{
    // The grabbed picture can have more pixels than the widget has units on a scaled display, so
    // the scan runs over picture columns and the result is converted at the end.
    const QImage image = w->grab().toImage();
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QRgb px = image.pixel(x, y);
            // A pixel counts as ink when it is more than half opaque and dark: black text has grey
            // 0 and passes, a white background has 255 and does not. Pale edges of the letters are
            // left out too.
            if (qAlpha(px) > 128 && qGray(px) < 110) {
                if (first < 0)
                    first = x;
                last = x;
                // One dark pixel settles the column, so the rest of its height need not be read.
                break;
            }
        }
    // Picture columns become widget units: column 60 of a picture 200 wide, taken from a widget
    // 100 wide, is 60 * 100 / 200 = 30. The lower bound of 1 keeps a picture without width from
    // dividing by zero.
    return {first * w->width() / std::max(1, image.width()), last * w->width() / std::max(1, image.width())};
}

// Type and object name must both match. While a dialog of another name lies on top the answer is
// null, so a wait on this function goes on until the right dialog is the top one.
DialogPanel* topDialog(QWidget* w, const QString& name)
{
    DialogPanel* p = topPanel<DialogPanel>(w);
    return p && p->objectName() == name ? p : nullptr;
}

InventoryListModel product(const QString& id, const QString& barcode, double cost, double gst = 0)
{
    // The selling price is set to twice the cost, so a screen that took the price for the cost
    // would show a wrong total. The stock of 5 agrees with the "5.00" that init stores for p1 and
    // p2.
    InventoryListModel p;
    p.businessId = QString::fromStdString(kBusiness);
    p.productId = id;
    p.barcode = barcode;
    p.item = QStringLiteral("Item ") + id;
    p.unitCost = cost;
    p.unitPrice = cost * 2;
    p.gstRate = gst;
    p.itemQty = 5;
    return p;
}

// A purchase line as the service keeps it: numbers as numbers.
json::Json storedLine(
    const std::string& purchaseId, const std::string& productId, double qty, double cost, const std::string& vendorId,
    const std::string& date = "2026/03/15 10:15:00 AM")
{
    // The line describes a purchase paid in full: 3 units at 100 give a bill and a paid amount of
    // 300 and a balance of 0. Both amounts are worked out from this line alone, so a test that
    // puts several lines under one purchase id has to write the purchase's total over them, as
    // theRefundAskedIsTheRefundBooked does.
    json::Json l = json::Json::object();
    l["purchase_id"] = purchaseId;
    l["client_id"] = "9000000001";
    l["user_id"] = "9000000001";
    l["business_id"] = kBusiness;
    l["vendor_id"] = vendorId;
    l["paid_amount"] = cost * qty;
    l["bill_amount"] = cost * qty;
    l["balance_amount"] = 0.0;
    l["product_id"] = productId;
    l["product_image"] = "";
    l["barcode"] = "";
    l["item"] = "Item " + productId;
    l["hsn_code"] = "";
    l["rack_code"] = "";
    l["item_qty"] = qty;
    l["on_hand_qty"] = 0.0;
    l["unit_cost"] = cost;
    l["unit_price"] = cost * 2;
    // Every rate starts at zero, so a test that needs tax sets the one rate it is about, as with
    // gst_rate 18, and can work out its sums from that rate alone.
    for (const char* key :
         {"vat_rate", "gst_rate", "igst_rate", "cgst_rate", "sgst_rate", "utgst_rate", "cess_rate", "addl_cess_rate"})
        l[key] = 0.0;
    l["purchase_date"] = date;
    return l;
}

}  // namespace

// The screens work on the global appData and post to a service running beside them, so the tests
// look at three places: the bodies the service logged, the records it holds, and the cart, notices
// and dialogs on the client. One service lives through the whole run; init puts records, faults,
// log, settings and global data back before each test, which is what lets the tests run in any
// order.
class TestPurchaseScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    // The settings store that init opens anew. The outbox keeps a purchase in doubt there, so
    // without a fresh store one test's unconfirmed purchase would come back in the cart of the
    // next.
    test::FreshStore m_store;

    service::Service& svc() { return m_service->service(); }
    // This one number serves as client id, user id and owner of the records. signIn and the record
    // helpers must agree on it, or the tests would look for posted purchases under another
    // account.
    std::string account() { return svc().config().demoMobile; }
    // The bodies posted to one route, in the order of the log. Requests that a fault dropped or
    // left without an answer are in it as well, which is why a lost post followed by Retry counts
    // as two. init clears the log, so the counts start from zero in each test.
    std::vector<std::string> bodies(const std::string& route)
    {
        std::vector<std::string> out;
        for (const auto& e : svc().log().entries())
            if (e.route == route)
                out.push_back(e.body);
        return out;
    }
    // Counts records, and a purchase has one record per line: a single purchase of two products
    // counts as 2 under "purchases".
    size_t stored(const char* kind) { return svc().db().records().count(account(), kBusiness, kind); }
    // Writes straight into the service's database, past its routes. Nothing is logged and no stock
    // or balance moves, so a test that seeds a purchase must also set the stock it would have
    // brought. Putting the same id again replaces the record.
    void put(const char* kind, const std::string& id, const json::Json& record)
    {
        svc().db().records().put({account(), kBusiness, kind, id}, record);
    }
    // A record that is not there comes back as a null Json, and
    // aRefusedPurchaseChangedGoesUnderANewId relies on that to prove that nothing was stored under
    // the refused id.
    json::Json record(const char* kind, const std::string& id)
    {
        const auto text = svc().db().records().get({account(), kBusiness, kind, id});
        return text ? json::Json::parse(*text) : json::Json();
    }
    // Sets the supplier up on both sides: as a record of the service, whose balances the posts
    // change, and in the client's own list, from which the screens choose. The two must show the
    // same due, or the client would start from a balance the service does not hold. It replaces
    // the whole client list, leaving this one supplier.
    void putSupplier(double due)
    {
        json::Json v;
        v["client_id"] = account();
        v["business_id"] = kBusiness;
        v["vendor_id"] = kSupplier;
        v["name"] = "Coastal Dairy Farms";
        v["contact_no"] = "9845078901";
        v["credit_balance"] = "0.00";
        // The service keeps balances as text with two decimals, so 100 is stored as "100.00", and
        // the tests compare balances as strings.
        v["due_amount"] = NumberFormat::money(due).toStdString();
        put("vendors", kSupplier, v);
        VendorListModel model;
        model.vendorId = QString::fromStdString(kSupplier);
        model.name = QStringLiteral("Coastal Dairy Farms");
        model.contactNo = QStringLiteral("9845078901");
        model.dueAmount = due;
        appData().globalVendors = {model};
    }
    // A screen with a supplier chosen and two units of a product of cost 50 in the cart.
    PurchaseScreen* cartOfHundred(test::ScreenFixture<PurchaseScreen>& f, const QString& vendorId)
    {
        PurchaseScreen* s = f.screen;
        if (vendorId == QLatin1String("1001"))
            s->reopenSupplier();  // offers the cash supplier
        s->chooseSupplier(vendorId);
        // Choosing the same product twice raises the quantity of its line instead of adding a
        // second one. The cart therefore holds one line of 2, and a saved purchase takes the stock
        // from 5.00 to 7.00.
        s->chooseProduct(QStringLiteral("p1"));
        s->chooseProduct(QStringLiteral("p1"));
        return s;
    }

    // The signed-in owner of the purchase business, as at the start of every test.
    void signIn()
    {
        // Has to run after appData().reset(), which would otherwise wipe what is set here. The
        // restart test calls it a second time for the same reason. Tests that need a right
        // missing, or added, change the flag after this and before they build the screen.
        AppData& d = appData();
        d.globalAuth = QString::fromStdString(svc().config().accessString);
        d.globalClientId = QString::fromStdString(account());
        d.globalUserId = d.globalClientId;
        d.globalBusinessId = QString::fromStdString(kBusiness);
        d.globalUserRole = QStringLiteral("Admin");
        d.globalUserEnablePurchase = true;
        d.globalUserReportPurchaseInvoices = true;
        d.globalUserReturnPurchaseInvoices = true;
        d.globalUserDeleteSalesInvoice = true;
        // p1 costs 50 without tax and p2 costs 100 at 18 %. The rate counts in the tests that set
        // globalTaxSystem to "GST"; without it two of p1 and one of p2 come to a plain 200.
        d.globalProducts.replaceAll(
            {product(QStringLiteral("p1"), QStringLiteral("8901"), 50),
             product(QStringLiteral("p2"), QStringLiteral("8902"), 100, 18)});
    }
    // "Purchase", the bill tapped as paid and CHECKOUT, as the cashier does it.
    void payInFull(test::ScreenFixture<PurchaseScreen>& f)
    {
        // Goes through real mouse clicks rather than calling the slots, so a button that is
        // disabled or covered makes the test fail.
        QTest::mouseClick(f.screen->purchaseButton(), Qt::LeftButton);
        auto* dialog = topPanel<PurchaseCheckoutDialog>(&f.root);
        // A failed check in a helper returns from the helper alone and the calling test runs on; a
        // caller that must stop there has to ask QTest::currentTestFailed().
        QVERIFY(dialog);
        // Tapping the bill copies its amount into the paid field, so no balance is left and the
        // debit/credit question does not come up.
        QTest::mouseClick(dialog->billField(), Qt::LeftButton);
        QTest::mouseClick(dialog->checkoutButton(), Qt::LeftButton);
    }
    // Types the code and Return into the scan field as a scanner does. The product is looked up a
    // moment later, so callers poll the cart instead of reading it right away.
    void scan(PurchaseScreen* s, const QString& code)
    {
        QTest::keyClicks(s->scanField(), code);
        QTest::keyClick(s->scanField(), Qt::Key_Return);
    }
    // Finds a button of a cart row by its "role" property, such as "plus" or "remove". Null means
    // that the row does not exist or has no button of that role.
    static QToolButton* rowButton(PurchaseScreen* s, int line, const char* role)
    {
        if (QWidget* row = s->rows()->row(line))
            for (QToolButton* b : row->findChildren<QToolButton*>())
                if (b->property("role").toString() == QLatin1String(role))
                    return b;
        return nullptr;
    }
    // The notice is a NetworkDialog like the one shown for a lost connection, and the object name
    // is what tells them apart. Waiting for any NetworkDialog would accept the wrong one.
    NetworkDialog* inDoubtNotice(QWidget* root)
    {
        auto* d = topPanel<NetworkDialog>(root);
        return d && d->objectName() == QLatin1String("purchaseInDoubt") ? d : nullptr;
    }
    // Retry on the notice of the purchase in doubt (two units of p1 for 100): the same lines
    // again, the purchase stored once and said saved, the cart and the outbox empty.
    void retrySavesOnce(test::ScreenFixture<PurchaseScreen>& f)
    {
        // The log must exist before the click, or a notice shown at once would be missed.
        test::NoticeLog notices;
        QTest::mouseClick(inDoubtNotice(&f.root)->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(appData().globalPurchaseBasket.isEmpty());
        QTRY_VERIFY(!f.screen->isLoading());
        // Looks for the start of the notice up to the supplier's name. The marks U+2066 and U+2069
        // isolate the amount as left-to-right text, so its digits stay in order inside a
        // right-to-left sentence.
        QVERIFY2(
            !notices.texts().filter(QStringLiteral("Purchase saved: \u2066100.00\u2069 from ")).isEmpty(),
            qPrintable(notices.texts().join(QLatin1Char('|'))));
        // Two posts, the first and the Retry, and they must be equal to the last byte, purchase id
        // and time stamp included. That sameness is what lets the service recognise the purchase
        // instead of booking another.
        const std::vector<std::string> sent = bodies("nv-add-purchase");
        QCOMPARE(sent.size(), size_t(2));
        QCOMPARE(sent.at(0), sent.at(1));
        QCOMPARE(stored("purchases"), size_t(1));
        // 5.00 in stock and 2 bought make 7.00. Booked twice, it would read 9.00.
        QCOMPARE(record("inventory", "p1").value("item_qty", ""), std::string("7.00"));
        // A key that is missing and a key with an empty text both count as an empty outbox.
        // Anything left in it would bring the saved purchase back at the next start.
        QCOMPARE(localStorage().getString(PurchaseOutbox::kKey).value_or(QString()), QString());
    }
    // Takes the id from the first line of each posted body, in the order posted. Reading one line
    // is enough because the lines of a purchase share their id.
    std::vector<std::string> postedIds()
    {
        std::vector<std::string> ids;
        for (const std::string& body : bodies("nv-add-purchase"))
            ids.push_back(json::Json::parse(body).at(0).value("purchase_id", ""));
        return ids;
    }

private Q_SLOTS:
    // Runs once for the whole class. The clocks are fixed here and not in init, since no test
    // changes them.
    void initTestCase()
    {
        m_service = test::startLocalService();
        service::putBusiness(svc().db(), test::sampleShop(account(), kBusiness, "Purchase Shop"));
        DateRangeFilter::setToday([] { return kToday; });
        // An afternoon time with a one-digit hour: 14:05:09 must be posted as "02:05:09 PM", which
        // shows both the 12-hour form and the leading zero.
        PurchaseScreen::setClock([] { return QDateTime(kToday, QTime(14, 5, 9)); });
        PurchaseInvoiceList::setClock([] { return QDateTime(kToday, QTime(16, 0, 0)); });
    }
    // Starts every test from the same state. The order matters: the store is opened and the global
    // data reset before signIn fills it, and the DELETE removes the inventory too, so p1 and p2
    // are put back after it.
    void init()
    {
        QVERIFY(m_store.open());
        appData().reset();
        signIn();
        // A fault set without a number of times stays in force, as in
        // unreadableAnswerKeepsTheLists, and one that a failed test never used up is still
        // waiting. Either would spoil the next test's requests.
        svc().clearFaults();
        svc().log().clear();
        svc().db().execute("DELETE FROM records WHERE business_id = ?", {kBusiness});
        put("inventory", "p1", json::Json{{"product_id", "p1"}, {"item_qty", "5.00"}});
        put("inventory", "p2", json::Json{{"product_id", "p2"}, {"item_qty", "5.00"}});
    }
    // Runs after each test, passed or failed, and fails it when the service does not settle.
    void cleanup() { QVERIFY(m_service->settle()); }

    // Paid 70 of 100 for an account supplier: YES books -30.00 on the account, NO books 0, CANCEL
    // posts nothing. Every line carries the same stamps, in the record's key order.
    void checkoutAsksForTheBalance_data()
    {
        QTest::addColumn<int>("answer");  // the button: 0 CANCEL, 1 YES, 2 NO
        QTest::addColumn<bool>("posted");
        QTest::addColumn<double>("balance");
        QTest::addColumn<std::string>("due");
        // 70 paid of 100 leaves 70 - 100 = -30. With YES the 30 is added to the due of 100, which
        // makes 130.00; with NO the balance is posted as 0 and the due stays. The balance given
        // for CANCEL is not read, because the test ends before any posted line is looked at.
        QTest::newRow("YES") << 1 << true << -30.0 << std::string("130.00");
        QTest::newRow("NO") << 2 << true << 0.0 << std::string("100.00");
        QTest::newRow("CANCEL") << 0 << false << 0.0 << std::string("100.00");
    }
    void checkoutAsksForTheBalance()
    {
        QFETCH(int, answer);
        QFETCH(bool, posted);
        QFETCH(double, balance);
        QFETCH(std::string, due);
        putSupplier(100);
        test::ScreenFixture<PurchaseScreen> f(new PurchaseScreen);
        PurchaseScreen* s = cartOfHundred(f, QString::fromStdString(kSupplier));
        // Read before the checkout, because a saved purchase hands the cart a new id and the old
        // one could no longer be compared with what was posted.
        const QString purchaseId = appData().globalPurchaseId;
        test::NoticeLog notices;
        s->startPurchase();
        auto* dialog = topPanel<PurchaseCheckoutDialog>(&f.root);
        QVERIFY(dialog);
        QCOMPARE(dialog->billField()->text(), QStringLiteral("100.00"));
        // Set below the bill of 100.00 on purpose: the missing 30 is what makes CHECKOUT ask
        // instead of post.
        dialog->paidField()->setText(QStringLiteral("70"));
        dialog->checkoutButton()->click();
        QTRY_VERIFY(topDialog(&f.root, QStringLiteral("supplierBalanceDialog")));
        DialogPanel* question = topDialog(&f.root, QStringLiteral("supplierBalanceDialog"));
        QCOMPARE(question->titleLabel()->text(), QStringLiteral("CREDIT TO SUPPLIER A/C?"));
        QVERIFY(question->messageLabel()->text().contains(QStringLiteral("30.00")));
        question->buttons().at(answer)->click();
        // CANCEL must leave things as they were: nothing posted, the line still in the cart and no
        // notice of a saved purchase.
        if (!posted) {
            QTRY_VERIFY(!ModalOverlay::top(&f.root));
            QVERIFY(bodies("nv-add-purchase").empty());
            QCOMPARE(appData().globalPurchaseBasket.size(), 1);
            QVERIFY(notices.texts().filter(QStringLiteral("saved")).isEmpty());
            return;
        }
        QTRY_VERIFY(appData().globalPurchaseBasket.isEmpty());
        // The emptied cart is not the end of the work. The count of supplier requests below is
        // read once loading is over.
        QTRY_VERIFY(!s->isLoading());
        // Comparing the whole list also proves that no other notice was shown. The supplier's name
        // stands between U+2068 and U+2069, which isolate text whose direction is taken from its
        // own letters.
        QCOMPARE(
            notices.texts(),
            QStringList{QStringLiteral("Purchase saved: \u2066100.00\u2069 from \u2068Coastal Dairy Farms\u2069.")});
        const std::vector<std::string> sent = bodies("nv-add-purchase");
        QCOMPARE(sent.size(), size_t(1));
        const json::Json lines = json::Json::parse(sent.front());
        QCOMPARE(lines.size(), size_t(1));
        // The keys are gathered in the order they were posted, which needs a Json that keeps that
        // order. One that sorted its keys would put "addl_cess_rate" first and fail here.
        std::vector<std::string> keys;
        for (const auto& item : lines[0].items())
            keys.push_back(item.key());
        QCOMPARE(keys, (std::vector<std::string>{"auth",           "purchase_id", "client_id",      "user_id",
                                                 "business_id",    "vendor_id",   "paid_amount",    "bill_amount",
                                                 "balance_amount", "product_id",  "product_image",  "barcode",
                                                 "item",           "hsn_code",    "rack_code",      "item_qty",
                                                 "on_hand_qty",    "unit_cost",   "unit_price",     "vat_rate",
                                                 "gst_rate",       "igst_rate",   "cgst_rate",      "sgst_rate",
                                                 "utgst_rate",     "cess_rate",   "addl_cess_rate", "purchase_date"}));
        const json::Json& l = lines[0];
        QCOMPARE(l["purchase_id"].get<std::string>(), purchaseId.toStdString());
        QCOMPARE(l["vendor_id"].get<std::string>(), kSupplier);
        // The paid amount is posted as typed, 70, whatever the answer to the question was. YES and
        // NO differ in balance_amount alone, and the supplier's due follows that field.
        QCOMPARE(l["paid_amount"].get<double>(), 70.0);
        QCOMPARE(l["bill_amount"].get<double>(), 100.0);
        QCOMPARE(l["balance_amount"].get<double>(), balance);
        QCOMPARE(l["purchase_date"].get<std::string>(), std::string("2026/03/15 02:05:09 PM"));
        QCOMPARE(l["item_qty"].get<double>(), 2.0);
        QCOMPARE(record("vendors", kSupplier).value("due_amount", ""), due);
        QCOMPARE(record("inventory", "p1").value("item_qty", ""), std::string("7.00"));
        // The suppliers' balances are fresh, the next purchase has its own id and no supplier.
        QCOMPARE(bodies("nv-get-vendors").size(), size_t(1));
        QVERIFY(appData().globalVendorId.isEmpty());
        QVERIFY(appData().globalPurchaseId != purchaseId);
        QVERIFY(appData().globalPurchaseNetAmount.isZero());
    }

    // The cash supplier pays at least the bill and is never asked; 11.81 of 11.8118 is enough.
    void cashSupplierIsNeverAsked()
    {
        // Two units at 5.9059 cost 11.8118, which the dialog shows as 11.81. Paying 11.81 is
        // 0.0018 under the exact sum, so a comparison without rounding would refuse the very
        // amount the cashier is shown.
        appData().globalProducts.replaceAll({product(QStringLiteral("p1"), QStringLiteral("8901"), 5.9059)});
        test::ScreenFixture<PurchaseScreen> f(new PurchaseScreen);
        PurchaseScreen* s = cartOfHundred(f, QStringLiteral("1001"));
        QCOMPARE(appData().globalVendorId, QStringLiteral("1001"));
        s->startPurchase();
        auto* dialog = topPanel<PurchaseCheckoutDialog>(&f.root);
        QVERIFY(dialog);
        QCOMPARE(dialog->billField()->text(), QStringLiteral("11.81"));
        dialog->paidField()->setText(QStringLiteral("11.80"));
        dialog->checkoutButton()->click();
        // 11.81 less 11.80 leaves 0.01 unpaid, and the cash supplier has no account to put it on.
        // The refusal appears on the balance line and the dialog stays open for another amount.
        QCOMPARE(
            dialog->balanceLine()->text(), QStringLiteral("Not allowed to pay less than 0.01 for cash suppliers."));
        dialog->paidField()->setText(QStringLiteral("11.81"));
        // Switched after the English message has been checked, so that the notice of the saved
        // purchase comes in Arabic. The guard below restores English even when a check fails and
        // leaves the function early; later tests compare English texts.
        loadLanguage(QLocale(QLocale::Arabic));
        const auto english = qScopeGuard([] { loadLanguage(QLocale(QLocale::English)); });
        test::NoticeLog notices;
        dialog->checkoutButton()->click();
        QTRY_VERIFY(appData().globalPurchaseBasket.isEmpty());
        // The amount and the Latin name are isolated inside the Arabic sentence, so neither is
        // reordered by the text around it.
        QTRY_COMPARE(
            notices.texts(),
            QStringList{QStringLiteral("تم حفظ الشراء: \u206611.81\u2069 من \u2068CASH SUPPLIER\u2069.")});
        QCOMPARE(bodies("nv-add-purchase").size(), size_t(1));
        QVERIFY(bodies("nv-get-vendors").empty());  // no balances to refresh for cash
    }

    // The purchase is stored and its answer lost: Retry sends the same lines, the service
    // answers "exists", and that is the purchase saved: one held, the cart empty. An "exists"
    // for a purchase never sent before is shown and keeps the cart.
    void aLostAnswerThenRetry()
    {
        putSupplier(0);
        // The fault is built by a lambda called on the spot. With times = 1 it spoils the first
        // post and lets the Retry through to the service.
        svc().faults().set("nv-add-purchase", [] {
            Fault x = Fault::answerLost();
            x.times = 1;
            return x;
        }());
        test::ScreenFixture<PurchaseScreen> f(new PurchaseScreen);
        PurchaseScreen* s = cartOfHundred(f, QString::fromStdString(kSupplier));
        s->startPurchase();
        auto* dialog = topPanel<PurchaseCheckoutDialog>(&f.root);
        QVERIFY(dialog);
        dialog->billField()->tapped();  // pays the bill in full
        dialog->checkoutButton()->click();
        QTRY_VERIFY(topPanel<NetworkDialog>(&f.root));
        // This is the state in doubt: the service holds the purchase, while the client has no
        // answer and must keep the cart.
        QCOMPARE(stored("purchases"), size_t(1));
        QCOMPARE(appData().globalPurchaseBasket.size(), 1);
        topPanel<NetworkDialog>(&f.root)->actionButton()->click();  // Retry
        QTRY_VERIFY(appData().globalPurchaseBasket.isEmpty());
        const std::vector<std::string> sent = bodies("nv-add-purchase");
        QCOMPARE(sent.size(), size_t(2));
        // An equal body means an equal id, so the service answers "exists" to the second post. The
        // stock of 7.00 below shows that it did not book the 2 units again.
        QCOMPARE(sent.at(0), sent.at(1));
        QCOMPARE(stored("purchases"), size_t(1));
        QCOMPARE(record("inventory", "p1").value("item_qty", ""), std::string("7.00"));
        QTRY_VERIFY(!s->isLoading());

        // Another purchase whose id the service knows already, never sent from here.
        s->chooseSupplier(QString::fromStdString(kSupplier));
        s->chooseProduct(QStringLiteral("p1"));
        // Plants a line under the id the cart is about to use, with a product the cart does not
        // hold. The client has sent nothing under this id, so "exists" cannot mean that its own
        // earlier post arrived, and treating it as saved would lose the cart.
        put("purchases",
            appData().globalPurchaseId.toStdString() + "/0",
            storedLine(appData().globalPurchaseId.toStdString(), "p9", 1, 1, kSupplier));
        s->startPurchase();
        topPanel<PurchaseCheckoutDialog>(&f.root)->billField()->tapped();
        topPanel<PurchaseCheckoutDialog>(&f.root)->checkoutButton()->click();
        QTRY_VERIFY(topDialog(&f.root, QStringLiteral("AlertDialog")));
        // The dialog's title is the response word of the service, so "exists" shows that the
        // answer reached the cashier as a refusal.
        QCOMPARE(topDialog(&f.root, QStringLiteral("AlertDialog"))->titleLabel()->text(), QStringLiteral("exists"));
        QCOMPARE(appData().globalPurchaseBasket.size(), 1);
        topDialog(&f.root, QStringLiteral("AlertDialog"))->buttons().first()->click();
    }

    // The purchase is stored and its answer lost, or answered with another status or with
    // what does not read. Until the service tells, the cart takes no change, however the
    // cashier tries: a notice says so and offers Retry, which sends the same lines; "exists" is
    // the purchase saved, said so, and only then is the cart cleared.
    void aPurchaseInDoubtKeepsItsCart_data()
    {
        QTest::addColumn<QString>("answer");  // to the first post, once the purchase is stored
        QTest::addColumn<QString>("attempt");
        // "plus" and "remove" are the roles of the buttons in a cart row and are handed to
        // rowButton as they stand. The other words choose a branch of their own in the test.
        QTest::newRow("lost, then a scan") << QStringLiteral("lost") << QStringLiteral("scan");
        QTest::newRow("lost, then one more") << QStringLiteral("lost") << QStringLiteral("plus");
        QTest::newRow("status 500, then the line removed") << QStringLiteral("500") << QStringLiteral("remove");
        QTest::newRow("unreadable, then the cart cleared") << QStringLiteral("unreadable") << QStringLiteral("clear");
        QTest::newRow("status 500, then Purchase again") << QStringLiteral("500") << QStringLiteral("purchase");
    }
    void aPurchaseInDoubtKeepsItsCart()
    {
        QFETCH(QString, answer);
        QFETCH(QString, attempt);
        putSupplier(0);
        svc().faults().set("nv-add-purchase", [&answer] {
            Fault x = answer == QLatin1String("lost") ? Fault::answerLost()
                : answer == QLatin1String("500")      ? Fault::answering(500)
                                                      : Fault::rawBody("<html>busy</html>");
            // Lets the service store the purchase before the fault replaces its answer. Without it
            // a status 500 or the unreadable body would come instead of the handling, nothing
            // would be stored, and there would be no doubt to test.
            x.afterHandling = true;
            x.times = 1;
            return x;
        }());
        test::ScreenFixture<PurchaseScreen> f(new PurchaseScreen);
        PurchaseScreen* s = cartOfHundred(f, QString::fromStdString(kSupplier));
        payInFull(f);
        QTRY_VERIFY(ModalOverlay::top(&f.root));
        QTRY_VERIFY(!s->isLoading());
        QCOMPARE(stored("purchases"), size_t(1));
        // The answers may lead to different dialogs, so each kind is closed with its own control.
        // Closing without Retry is the point: the purchase stays unconfirmed and the cashier goes
        // on to the next action.
        if (auto* shown = topPanel<NetworkDialog>(&f.root))
            QTest::mouseClick(shown->closeIcon(), Qt::LeftButton);
        else
            QTest::mouseClick(topDialog(&f.root, QStringLiteral("AlertDialog"))->buttons().first(), Qt::LeftButton);
        QTRY_VERIFY(!ModalOverlay::top(&f.root));

        // Five ways to change or resend the cart, made with the keys and clicks of a cashier. Each
        // of them must end at the same notice instead of taking effect.
        if (attempt == QLatin1String("scan"))
            scan(s, QStringLiteral("8902"));
        else if (attempt == QLatin1String("purchase"))
            QTest::mouseClick(s->purchaseButton(), Qt::LeftButton);
        else if (attempt == QLatin1String("clear"))
            QTest::mouseClick(s->cartButton(), Qt::LeftButton);
        else
            QTest::mouseClick(rowButton(s, 0, attempt.toLatin1().constData()), Qt::LeftButton);
        QTRY_VERIFY(inDoubtNotice(&f.root));
        QCOMPARE(inDoubtNotice(&f.root)->titleLabel()->text(), QStringLiteral("PURCHASE NOT CONFIRMED"));
        // Checked too early, the cart would look unchanged merely because the lookup had not run
        // yet. After 300 ms a scan that slipped through would show as a second line.
        QTest::qWait(300);  // a scan is looked up 250 ms after it came
        QCOMPARE(appData().globalPurchaseBasket.size(), 1);
        QCOMPARE(appData().globalPurchaseBasket.first().itemQty, 2.0);
        // Still the first post alone: pressing Purchase again shows the notice and sends nothing
        // until Retry is chosen.
        QCOMPARE(bodies("nv-add-purchase").size(), size_t(1));

        retrySavesOnce(f);
        // The checks in retrySavesOnce return from that helper alone, so without this the test
        // would run on with a cart in an unknown state.
        if (QTest::currentTestFailed())
            return;
        // The cart is free again for the next purchase.
        s->chooseSupplier(QString::fromStdString(kSupplier));
        scan(s, QStringLiteral("8902"));
        QTRY_COMPARE(appData().globalPurchaseBasket.size(), 1);
    }

    // The program ends while a purchase is on its way: at the next start the tab has it back,
    // says it is not confirmed, and Retry books it once, whether the first post reached the
    // service or not. A sign-out (or a change of business) meanwhile keeps it too.
    void aPurchaseInDoubtComesBackAfterARestart_data()
    {
        QTest::addColumn<bool>("reached");    // the service stored it before the program ended
        QTest::addColumn<bool>("signedOut");  // the store cleared as a sign-out clears it
        QTest::newRow("stored, its answer never came") << true << false;
        QTest::newRow("never reached the service") << false << false;
        QTest::newRow("stored, then a sign-out") << true << true;
    }
    void aPurchaseInDoubtComesBackAfterARestart()
    {
        QFETCH(bool, reached);
        QFETCH(bool, signedOut);
        putSupplier(0);
        // answerLost lets the service store the purchase and then loses the answer; dropped keeps
        // it from being stored at all. The client cannot tell the two apart, and so must behave
        // the same in both.
        svc().faults().set("nv-add-purchase", [reached] {
            Fault x = reached ? Fault::answerLost() : Fault::dropped();
            x.times = 1;
            return x;
        }());
        QString purchaseId;
        {
            // The screen lives in this block alone. Leaving it destroys the screen with its dialog
            // still unanswered, which stands for the program ending in the middle of a purchase.
            test::ScreenFixture<PurchaseScreen> f(new PurchaseScreen);
            cartOfHundred(f, QString::fromStdString(kSupplier));
            purchaseId = appData().globalPurchaseId;
            payInFull(f);
            QTRY_VERIFY(topPanel<NetworkDialog>(&f.root));
            QTRY_VERIFY(!f.screen->isLoading());
        }
        QCOMPARE(stored("purchases"), size_t(reached ? 1 : 0));
        // A sign-out clears the stored preferences, but the purchase in doubt has to outlast it,
        // or the goods would be booked with nobody told.
        if (signedOut)
            QVERIFY(appData().clearSharedPreference());
        // A fresh start on the same settings store.
        SharedPreferencesHelper::close();
        // The store is closed and opened again without m_store.open(), so its contents stay, while
        // reset() drops what was in memory. Whatever the cart holds afterwards can have come from
        // the store alone.
        QVERIFY(SharedPreferencesHelper::initialize());
        appData().reset();
        signIn();
        putSupplier(0);

        // Building the screen is enough to bring the purchase back: no product or supplier is
        // chosen here, yet the cart has its line, its old id, its total of 2 * 50 = 100 and its
        // supplier.
        test::ScreenFixture<PurchaseScreen> f(new PurchaseScreen);
        QCOMPARE(appData().globalPurchaseBasket.size(), 1);
        QCOMPARE(appData().globalPurchaseId, purchaseId);
        QCOMPARE(appData().globalPurchaseBasket.first().itemQty, 2.0);
        QCOMPARE(appData().globalPurchaseNetAmount, Decimal::of(100));
        QCOMPARE(appData().globalVendorId, QString::fromStdString(kSupplier));
        QTRY_VERIFY(inDoubtNotice(&f.root));
        // The helper expects two equal posts in the log. For this the restored purchase must keep
        // its first time stamp and id; lines built afresh after the restart could differ from
        // those the service may already hold.
        retrySavesOnce(f);
        QVERIFY(appData().globalPurchaseId != purchaseId);
    }

    // A refused purchase stored nothing: the cart may change, and what is posted then goes
    // under an id of its own, never the one the service refused.
    void aRefusedPurchaseChangedGoesUnderANewId()
    {
        putSupplier(0);
        // No afterHandling here, unlike in the tests of a purchase in doubt: this body is given in
        // place of handling the post, so nothing is stored. It is also a readable answer, which is
        // why the client may take it as a definite no.
        svc().faults().set("nv-add-purchase", [] {
            Fault x = Fault::rawBody(R"({"response":"failed","message":"Not now"})");
            x.times = 1;
            return x;
        }());
        test::ScreenFixture<PurchaseScreen> f(new PurchaseScreen);
        PurchaseScreen* s = cartOfHundred(f, QString::fromStdString(kSupplier));
        payInFull(f);
        QTRY_VERIFY(topDialog(&f.root, QStringLiteral("AlertDialog")));
        QCOMPARE(topDialog(&f.root, QStringLiteral("AlertDialog"))->titleLabel()->text(), QStringLiteral("failed"));
        QTest::mouseClick(topDialog(&f.root, QStringLiteral("AlertDialog"))->buttons().first(), Qt::LeftButton);
        QTRY_VERIFY(!ModalOverlay::top(&f.root));

        // The scan must be taken at once, without the notice of a purchase in doubt: p2 becomes
        // the second line.
        scan(s, QStringLiteral("8902"));
        QTRY_COMPARE(appData().globalPurchaseBasket.size(), 2);
        payInFull(f);
        QTRY_VERIFY(appData().globalPurchaseBasket.isEmpty());
        QTRY_VERIFY(!s->isLoading());
        const std::vector<std::string> ids = postedIds();
        QCOMPARE(ids.size(), size_t(2));
        // The two posts carry different goods. Under one shared id, a service that had stored the
        // first after all would answer "exists" and the added line would be lost unnoticed.
        QVERIFY(ids.at(1) != ids.at(0));
        const json::Json second = json::Json::parse(bodies("nv-add-purchase").at(1));
        QCOMPARE(second.size(), size_t(2));
        QCOMPARE(second.at(1).value("purchase_id", ""), ids.at(1));
        QCOMPARE(stored("purchases"), size_t(2));  // its two lines
        // A purchase line is stored under its purchase id and its index, so "/1" is the second
        // line, the p2 added after the refusal. No record under the first id means that the
        // refused post left nothing behind.
        QVERIFY(record("purchases", ids.at(1) + "/1").is_object());
        QVERIFY(record("purchases", ids.at(0) + "/0").is_null());
    }

    // A whole purchase from the keyboard alone: the supplier by type-ahead, two products
    // scanned, a quantity typed, Purchase, 150 of 200 paid and the balance put on the supplier's
    // account, all with keys as a cashier presses them.
    void keyboardAloneMakesAPurchase()
    {
        putSupplier(0);
        test::ScreenFixture<PurchaseScreen> f(new PurchaseScreen);
        PurchaseScreen* s = f.screen;
        // Key presses go to the widget with the focus, and a window that is not active has none,
        // so the test cannot begin before this.
        QVERIFY(QTest::qWaitForWindowActive(&f.root));
        QTRY_VERIFY(s->scanField()->hasFocus());
        using namespace test::keys;

        QVERIFY(tabTo([&](QWidget* w) { return w == s->supplierField(); }, false));
        // Part of the name in small letters must be enough to find the supplier. Down and Return
        // then take the first suggestion, and the focus moves on to the scan field by itself.
        type(QStringLiteral("coastal"));
        QTRY_VERIFY(s->supplierField()->suggestionsVisible());
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QCOMPARE(appData().globalVendorId, QString::fromStdString(kSupplier));
        QTRY_VERIFY(s->scanField()->hasFocus());

        // The second code is typed without waiting for the first to be found, as fast scanning
        // does. Both must arrive, so the queue has to keep the codes that come during a lookup.
        for (const char* code : {"8901", "8902"}) {
            type(QString::fromLatin1(code));
            press(Qt::Key_Return);
        }
        QTRY_COMPARE(appData().globalPurchaseBasket.size(), 2);
        // An empty queue means that no lookup is left to change the rows or move the focus while
        // the test walks through them by Tab.
        QTRY_COMPARE(s->scanQueue()->pending(), 0);
        QTRY_VERIFY(s->scanField()->hasFocus());

        // Back to the quantity of the product of cost 50: 2 of it and one of 100 make 200.
        auto quantityOf = [](QWidget* w, const QString& productId) {
            // The quantity field is known by its role, but the line number sits on a widget around
            // it, so the loop climbs the parents until one carries "lineIndex". The product is
            // then compared by id, which leaves the test free of the order of the rows.
            if (!w || w->property("role").toString() != QLatin1String("quantity"))
                return false;
            for (; w; w = w->parentWidget())
                if (const QVariant line = w->property("lineIndex"); line.isValid())
                    return appData().globalPurchaseBasket.at(line.toInt()).productId == productId;
            return false;
        };
        QTRY_VERIFY(tabTo([&](QWidget* w) { return quantityOf(w, QStringLiteral("p1")); }, false));
        type(QStringLiteral("2"));
        press(Qt::Key_Return);
        QTRY_COMPARE(appData().globalPurchaseNetAmount, Decimal::of(200));

        QVERIFY(tabTo([&](QWidget* w) { return w == s->purchaseButton(); }, true));
        press(Qt::Key_Return);
        auto* dialog = topPanel<PurchaseCheckoutDialog>(&f.root);
        QVERIFY(dialog);
        // The dialog opens with the focus on the paid amount, so the cashier can type at once
        // without a Tab.
        QCOMPARE(focus(), dialog->paidField());
        type(QStringLiteral("150"));
        press(Qt::Key_Return);  // the balance, and the focus on CHECKOUT for the next Enter
        QTRY_COMPARE(focus(), dialog->checkoutButton());
        // The first Enter must not post. The same dialog is still on top, showing 200 - 150 =
        // 50.00 as the balance, and the purchase goes on with the next Enter.
        QCOMPARE(topPanel<PurchaseCheckoutDialog>(&f.root), dialog);
        QVERIFY(dialog->balanceLine()->text().contains(QStringLiteral("50.00")));
        press(Qt::Key_Return);
        QTRY_VERIFY(topDialog(&f.root, QStringLiteral("supplierBalanceDialog")));
        press(Qt::Key_Return);  // YES
        QTRY_VERIFY(appData().globalPurchaseBasket.isEmpty());
        const std::vector<std::string> sent = bodies("nv-add-purchase");
        QCOMPARE(sent.size(), size_t(1));
        const json::Json lines = json::Json::parse(sent.front());
        QCOMPARE(lines.size(), size_t(2));
        // The paid amount and the balance belong to the whole purchase, so the first line carries
        // 150 and 150 - 200 = -50 although its own goods cost 100.
        QCOMPARE(lines[0]["paid_amount"].get<double>(), 150.0);
        QCOMPARE(lines[0]["balance_amount"].get<double>(), -50.0);
        QCOMPARE(lines[0]["item_qty"].get<double>(), 2.0);
        QTRY_VERIFY(!s->isLoading());
        // The focus returns to the scan field, so the next purchase can start without the mouse.
        QTRY_VERIFY(s->scanField()->hasFocus());
    }

    // The tab: the item search once a supplier is chosen, a scan without "Enter", the IGST
    // switch locked while lines exist, no back key, "Purchase today" only with its right.
    void theTab()
    {
        // The tax system and the missing report right are set before the screen is built. Without
        // that right there is no "Purchase today" button at all, and its getter gives null.
        appData().globalTaxSystem = QStringLiteral("GST");
        appData().globalUserReportPurchaseInvoices = false;
        putSupplier(0);
        test::ScreenFixture<PurchaseScreen> f(new PurchaseScreen);
        PurchaseScreen* s = f.screen;
        QVERIFY(!s->purchaseTodayButton());
        QVERIFY(!s->onBackPressed());
        QVERIFY(!s->searchArea()->isVisibleTo(s));
        test::NoticeLog notices;
        s->scanField()->setText(QStringLiteral("8901"));
        QTest::keyClick(s->scanField(), Qt::Key_Return);
        QVERIFY(notices.contains(QStringLiteral("PLEASE SELECT THE SUPPLIER")));
        // The refused code stays in the field, so the cashier need not scan it again once a
        // supplier is chosen.
        QCOMPARE(s->scanField()->text(), QStringLiteral("8901"));
        s->chooseSupplier(QString::fromStdString(kSupplier));
        QVERIFY(s->searchArea()->isVisibleTo(s));
        // Some scanners send the word "Enter" as text after the code. It is cut off, so
        // "8902Enter" finds product 8902, and "Enter" alone leaves no code and adds nothing: the
        // cart ends with one line.
        s->submitScan(QStringLiteral("8902Enter"));
        s->submitScan(QStringLiteral("Enter"));
        QTRY_COMPARE(appData().globalPurchaseBasket.size(), 1);
        QTRY_COMPARE(s->scanQueue()->pending(), 0);
        QCOMPARE(s->searchField()->text(), QStringLiteral("8902"));
        QCOMPARE(appData().globalPurchaseBasket.first().gstRate, 18.0);
        // p2 costs 100 at 18 %, so one unit carries a tax of 18.00.
        QVERIFY(s->taxText()->text().endsWith(QStringLiteral("18.00")));
        // Refused, because the line in the cart already has its tax filed under GST. Switching now
        // would leave it under the other kind.
        s->toggleIgst();
        QVERIFY(notices.contains(QStringLiteral("OPT BEFORE ADDING ITEMS")));
        QVERIFY(!appData().globalIgstPurchase);
        QVERIFY(s->rows()->row(0));
        QCOMPARE(s->cartBadge()->text(), QStringLiteral("1.000"));
        s->submitScan(QStringLiteral("0000"));
        QTRY_VERIFY(notices.contains(QStringLiteral("COULDN'T FIND THIS ITEM")));
        // Suppliers are added from the checkout only with the right to add them.
        auto values = std::make_shared<purchase_checkout::Values>();
        // The dialog is built and asked without being shown. The right is read while it is built,
        // so a second dialog is made after the right is given.
        QVERIFY(!PurchaseCheckoutDialog(values, QString()).addSupplierButton());
        QVERIFY(!s->supplier()->addButton());
        appData().globalUserAddSupplier = true;
        QVERIFY(PurchaseCheckoutDialog(values, QString()).addSupplierButton());
        // The supplier form, whose add reloads the suppliers.
        s->openAddVendor();
        // Ends the page animation at once, so that currentPage() is the supplier form and not the
        // page it slides over.
        f.nav->finishTransition();
        QVERIFY(qobject_cast<AddVendor*>(f.nav->currentPage()));
    }

    // A cart row under Arabic is the English one mirrored, as the counter's: the item's name, a
    // Latin name too, starts right beside its picture and its HSN code follows its label after
    // it; a stock of -9 reads "-9.000", not "9.000-". Laid out and read back as drawn.
    void rowReadsInEitherLanguage_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("English") << false;
        QTest::newRow("Arabic") << true;
    }
    void rowReadsInEitherLanguage()
    {
        QFETCH(bool, arabic);
        loadLanguage(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        const auto english = qScopeGuard([] { loadLanguage(QLocale(QLocale::English)); });
        // A negative stock, a Latin name and a code with a leading zero are the texts that a
        // right-to-left layout most easily turns round.
        InventoryListModel short9 = product(QStringLiteral("p1"), QStringLiteral("8901"), 50);
        short9.item = QStringLiteral("Tea");
        short9.itemQty = -9;
        short9.hsnCode = QStringLiteral("0902");
        appData().globalProducts.replaceAll({short9});
        putSupplier(0);
        test::ScreenFixture<PurchaseScreen> f(new PurchaseScreen);
        f.screen->chooseSupplier(QString::fromStdString(kSupplier));
        f.screen->chooseProduct(QStringLiteral("p1"));
        QTRY_VERIFY(f.screen->rows()->row(0));
        QWidget* row = f.screen->rows()->row(0);
        // The picture of the name is taken from the laid-out window, so the window must be on
        // screen before anything is measured.
        QVERIFY(QTest::qWaitForWindowExposed(&f.root));
        auto* picture = row->findChild<QLabel*>(QStringLiteral("rowPicture"));
        auto* name = row->findChild<QLabel*>(QStringLiteral("rowName"));
        QVERIFY(picture && name);
        QCOMPARE(name->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // The picture and the ink of the name are both mapped into the row's own coordinates.
        // Measured inside their own widgets, the two could not be compared.
        const QRect pictureBox(picture->mapTo(row, QPoint()), picture->size());
        const QPair<int, int> ink = inkColumns(name);
        QVERIFY(ink.first >= 0);
        // The ink is measured and not the label's box, because a label can fill the whole width
        // while its text sits at the wrong end.
        const int inkLeft = name->mapTo(row, QPoint(ink.first, 0)).x();
        const int inkRight = name->mapTo(row, QPoint(ink.second, 0)).x();
        // The picture on the reading side, the name's first letter a few pixels from it.
        const int gap = arabic ? pictureBox.left() - inkRight : inkLeft - pictureBox.right();
        // Zero or less would mean that the name touches or overlaps the picture. A gap far over 20
        // pixels would mean that the name is aligned to the other side of the row.
        QVERIFY2(gap > 0 && gap <= 20, qPrintable(QString::number(gap)));
        QVERIFY2(
            test::partsInReadingOrder(
                name,
                {QStringLiteral("Tea"), L10n::pick("HSN/SAC", "رمز إتشإسإن/ ساك"), QStringLiteral("0902")},
                arabic ? Qt::RightToLeft : Qt::LeftToRight),
            qPrintable(name->text()));

        QLabel* stock = nullptr;
        // The search leaves out the sign, so it finds the stock label whether the minus is drawn
        // before or after the digits. The check below then decides which it is.
        for (QLabel* l : row->findChildren<QLabel*>(QStringLiteral("rowInfo")))
            if (l->text().contains(QStringLiteral("9.000")))
                stock = l;
        QVERIFY(stock);
        QVERIFY2(test::readsInOrder(stock, QStringLiteral("-9.000")), qPrintable(stock->text()));
    }

    // Opening the tab again: the last line selected, the IGST switch as it was left.
    void theTabAgain()
    {
        appData().globalTaxSystem = QStringLiteral("GST");
        {
            // The first screen is destroyed at the end of this block while the cart stays in
            // appData, which is how the tab is left and opened again. The IGST switch is turned
            // before the first line, the one time it may be.
            test::ScreenFixture<PurchaseScreen> f(new PurchaseScreen);
            f.screen->toggleIgst();
            f.screen->chooseProduct(QStringLiteral("p1"));
            f.screen->chooseProduct(QStringLiteral("p2"));
        }
        test::ScreenFixture<PurchaseScreen> f(new PurchaseScreen);
        QVERIFY(appData().globalIgstPurchase);
        QVERIFY(f.screen->igstSwitch()->isChecked());
        QCOMPARE(f.screen->cart().selectedLineIndex(), 1);
        // With the switch on, p2's 18 % is filed as IGST, so the reopened cart must still hold it
        // there.
        QCOMPARE(appData().globalPurchaseBasket.last().iGstRate, 18.0);
        // With the lines gone there is nothing left to hold the switch, so the next screen opens
        // with it off.
        f.screen->cart().clear();
        test::ScreenFixture<PurchaseScreen> g(new PurchaseScreen);
        QVERIFY(!appData().globalIgstPurchase);
    }

    // Opened from More: today to today, every supplier; the rows count down, an empty supplier
    // name is the cash one; "123" sends nothing, "1234" reloads with it; an older answer never
    // takes the place of a newer one.
    void purchaseList()
    {
        // Three purchases of the 15th, worth 100, 200 and 10, and one made a second before
        // midnight on the 14th. The last must stay out of the list, which shows that the period
        // starts exactly at 00:00:00.
        put("purchases", "P1/0", storedLine("P1", "p1", 1, 100, "1001"));
        put("purchases", "P2/0", storedLine("P2", "p1", 2, 100, kSupplier));
        put("purchases", "P31234/0", storedLine("P31234", "p1", 1, 10, kSupplier));
        put("purchases", "P0/0", storedLine("P0", "p1", 1, 100, "1001", "2026/03/14 11:59:59 PM"));
        putSupplier(0);
        test::ScreenFixture<PurchaseList> f(new PurchaseList(QString(), QString()));
        QTRY_COMPARE(appData().globalPurchases.size(), 3);
        QTRY_VERIFY(!f.screen->isLoading());
        QVERIFY(!f.screen->vendorLine());
        const json::Json body = json::Json::parse(bodies("nv-get-purchase").front());
        QCOMPARE(body["start_date"].get<std::string>(), std::string("2026/03/15 00:00:00"));
        QCOMPARE(body["end_date"].get<std::string>(), std::string("2026/03/15 23:59:59"));
        QCOMPARE(body["vendor_id"].get<std::string>(), std::string());
        QCOMPARE(body["invoice_id"].get<std::string>(), std::string());
        QCOMPARE(f.screen->model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("3"));
        QCOMPARE(f.screen->model()->headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("1"));
        // P1 was bought from "1001", which has no vendor record, so its supplier name comes back
        // empty and is shown as CASH. Other names are shown in capitals.
        QCOMPARE(
            f.screen->model()->data(f.screen->model()->index(0, 0), Qt::DisplayRole).toString(),
            QStringLiteral("CASH"));
        QCOMPARE(
            f.screen->model()->data(f.screen->model()->index(1, 0), Qt::DisplayRole).toString(),
            QStringLiteral("COASTAL DAIRY FARMS"));
        QVERIFY(f.screen->exportButton()->isEnabled());

        // Export shares the purchases shown, with their total.
        const QString report = QDir(documentFolder()).filePath(QStringLiteral("Purchase-Report.pdf"));
        // A report left by an earlier run would pass the checks below even if this export wrote
        // nothing.
        QFile::remove(report);
        QTest::mouseClick(f.screen->exportButton(), Qt::LeftButton);
        QTRY_COMPARE(test::sharedFileName(&f.root), QStringLiteral("Purchase-Report.pdf"));
        QFile pdf(report);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QString printed = test::pdf::text(pdf.readAll());
        // 100 + 200 + 10 make the printed total of 310.00. With P0 of the day before it would be
        // 410.00.
        for (const char* shown : {"P1", "P2", "P31234", "310.00"})
            QVERIFY2(printed.contains(QString::fromLatin1(shown)), qPrintable(printed));
        QVERIFY2(!printed.contains(QStringLiteral("P0")), qPrintable(printed));
        ModalOverlay::top(&f.root)->dismiss();
        QTRY_VERIFY(!ModalOverlay::top(&f.root));

        f.screen->searchField()->setText(QStringLiteral("123"));
        f.screen->submitSearch();
        // Three characters are too few for a search, so the count stays at the one request made on
        // opening.
        QCOMPARE(bodies("nv-get-purchase").size(), size_t(1));
        // Delays the next request by 600 ms and no other. The reload for an empty search therefore
        // answers after the search for "1234" that is sent behind it.
        svc().faults().set("nv-get-purchase", [] {
            Fault x = Fault::delayed(std::chrono::milliseconds(600));
            x.times = 1;
            return x;
        }());
        f.screen->searchField()->clear();
        f.screen->_purchaseList();  // slow: its answer comes last
        f.screen->searchField()->setText(QStringLiteral("1234"));
        f.screen->submitSearch();
        QTRY_COMPARE(bodies("nv-get-purchase").size(), size_t(3));
        QTRY_VERIFY(!f.screen->isLoading());
        // The late answer holds three purchases. Had it been taken, they would have replaced the
        // one row that matches the search.
        QCOMPARE(appData().globalPurchases.size(), 1);
        QCOMPARE(appData().globalPurchases.first().purchaseID, QStringLiteral("P31234"));
    }

    // Opened for one supplier, the list starts on the 1st of the month instead of today and shows
    // the supplier's line. With no purchases both totals read 0.00 and there is nothing to export.
    void purchaseListOfASupplierAndEmpty()
    {
        test::ScreenFixture<PurchaseList> f(
            new PurchaseList(QString::fromStdString(kSupplier), QStringLiteral("Coastal")));
        QTRY_VERIFY(!f.screen->isFirstLoad());
        QVERIFY(f.screen->vendorLine());
        const json::Json body = json::Json::parse(bodies("nv-get-purchase").front());
        QCOMPARE(body["start_date"].get<std::string>(), std::string("2026/03/01 00:00:00"));
        QCOMPARE(body["vendor_id"].get<std::string>(), kSupplier);
        QCOMPARE(f.screen->summaryText()->text().count(QStringLiteral("0.00")), 2);
        QVERIFY(!f.screen->exportButton()->isEnabled());
        // The QPointer turns null when the page is deleted. The test waits for that before it
        // looks at the global rows, which the list must empty when it goes.
        QPointer<PurchaseList> list = f.screen.data();
        f.nav->pop();
        f.nav->finishTransition();
        QTRY_VERIFY(!list);
        QVERIFY(appData().globalPurchases.isEmpty());
    }

    // An answer that does not read is not a lost connection: both purchase lists say that it
    // could not be read and where, keep the rows they showed, and Retry asks again.
    void unreadableAnswerKeepsTheLists_data()
    {
        QTest::addColumn<bool>("returns");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("place");
        const QString notRead = QStringLiteral("it is not in the form Norvado reads");
        QTest::newRow("purchases, garbage") << false << QStringLiteral("<html>502 Bad Gateway</html>") << notRead;
        // The first record gives its amount as text, which is the form the client reads; the
        // second gives a bare number. The message counts records from 1, so the fault is named at
        // record 2, and one bad record is enough to refuse the whole answer.
        QTest::newRow("purchases, a bad record")
            << false
            << QStringLiteral(R"([{"purchase_id":"P8","bill_amount":"1.00"},{"purchase_id":"P9","bill_amount":5}])")
            << QStringLiteral(R"(record 2, key "bill_amount")");
        QTest::newRow("returns, wrong shape") << true << QStringLiteral(R"({"returns":[]})") << notRead;
        QTest::newRow("returns, a bad record") << true << QStringLiteral(R"([{"purchase_id":"P9","refund_amount":5}])")
                                               << QStringLiteral(R"(record 1, key "refund_amount")");
    }
    void unreadableAnswerKeepsTheLists()
    {
        QFETCH(bool, returns);
        QFETCH(QString, answer);
        QFETCH(QString, place);
        put("purchases", "P1/0", storedLine("P1", "p1", 1, 100, kSupplier));
        // Seeded for the purchase rows too, where it goes unused, so that either list starts with
        // exactly one row.
        json::Json r{
            {"purchase_id", "P1"},
            {"vendor_id", kSupplier},
            {"product_id", "p1"},
            {"rtnd_qty", 1.0},
            {"unit_cost", 100.0},
            {"refund_amount", 100.0},
            {"return_date", "2026/03/15 11:00:00 AM"}};
        put("purchase_returns", "P1/r", r);
        const std::string route = returns ? "nv-get-returned-purchase" : "nv-get-purchase";
        const auto rows = [&] {
            return returns ? appData().globalReturnedPurchases.size() : appData().globalPurchases.size();
        };
        // Both lists derive from PeriodList, so the same steps can drive either of them through
        // the base class.
        test::ScreenFixture<PeriodList> f(
            returns ? static_cast<PeriodList*>(new PurchaseReturnedList(QString(), QString()))
                    : static_cast<PeriodList*>(new PurchaseList(QString(), QString())));
        QTRY_COMPARE(rows(), qsizetype(1));
        QTRY_VERIFY(!f.screen->isLoading());
        // Set without a number of times, so each request gets the unreadable body until
        // clearFaults() is called before Retry.
        svc().faults().set(route, Fault::rawBody(answer.toStdString()));
        f.screen->searchField()->setText(QStringLiteral("P123"));
        f.screen->submitSearch();
        QTRY_VERIFY(ModalOverlay::top(&f.root));
        const QString said = test::topDialogText(&f.root);
        // The message must name the list and the place of the trouble. "NO INTERNET" would send
        // the user after a connection that works.
        QVERIFY2(
            said.contains("COULD NOT BE READ") && said.contains(returns ? "purchase returns list" : "purchase list")
                && said.contains(place) && !said.contains("NO INTERNET"),
            qPrintable(said));
        QTRY_VERIFY(!f.screen->isLoading());
        QCOMPARE(rows(), qsizetype(1));
        // The rows are checked in the global list and in the table's model, because emptying
        // either one would blank the screen.
        QCOMPARE(f.screen->model()->rowCount(), 1);
        svc().clearFaults();
        // Counted just before Retry, so the check below means exactly one more request, however
        // many came before.
        const size_t asked = bodies(route).size();
        auto* dialog = qobject_cast<NetworkDialog*>(ModalOverlay::top(&f.root)->panel());
        QVERIFY(dialog);
        dialog->actionButton()->click();
        QTRY_COMPARE(bodies(route).size(), asked + 1);
        QTRY_VERIFY(!f.screen->isLoading() && !ModalOverlay::top(&f.root));
    }

    // The details menu follows the rights: returning with its own, deleting with the right to
    // delete sales invoices.
    void detailsMenuByRights_data()
    {
        QTest::addColumn<bool>("mayReturn");
        QTest::addColumn<bool>("mayDelete");
        QTest::newRow("both") << true << true;
        QTest::newRow("return only") << true << false;
        QTest::newRow("delete only") << false << true;
        QTest::newRow("neither") << false << false;
    }
    void detailsMenuByRights()
    {
        QFETCH(bool, mayReturn);
        QFETCH(bool, mayDelete);
        appData().globalUserReturnPurchaseInvoices = mayReturn;
        appData().globalUserDeleteSalesInvoice = mayDelete;
        // No purchase "P9" is stored. The menu depends on the rights alone, so an empty purchase
        // is enough, and it shows the totals without lines as well.
        test::ScreenFixture<PurchaseInvoiceList> f(
            new PurchaseInvoiceList(QStringLiteral("P9"), QStringLiteral("2026/03/15"), {}));
        // The button and the two actions are made only for the rights that call for them and are
        // null otherwise. Without either right there is no menu to open.
        QCOMPARE(bool(f.screen->menuButton()), mayReturn || mayDelete);
        QCOMPARE(bool(f.screen->returnAction()), mayReturn);
        QCOMPARE(bool(f.screen->deleteAction()), mayDelete);
        QTRY_VERIFY(!f.screen->isTableLoading() && f.screen->returnedLoaded());
        QStringList totals;
        for (const SummaryCell& c : f.screen->totalsCells())
            totals << c.header + QLatin1Char('=') + c.value;
        // Without lines the sums read zero in their own number of decimals, and CHANGE stays empty
        // instead of showing 0.00.
        QCOMPARE(totals, (QStringList{"ITEMS=0", "COST=0.00", "QTY=0.000", "BILL=0.00", "PAID=0.00", "CHANGE="}));
    }

    // Bought 3, 2 went back: the 1 left is picked whole; another client's return meanwhile is
    // refused by the service, shown, and nothing more is booked. Returns stay off until what
    // went back is known.
    void returnsAreBoundedByWhatIsLeft()
    {
        put("purchases", "PR1/0", storedLine("PR1", "p1", 3, 100, "1001"));
        json::Json back = json::Json::object();
        back["purchase_id"] = "PR1";
        back["vendor_id"] = "1001";
        back["product_id"] = "p1";
        back["rtnd_qty"] = 2.0;
        back["refund_amount"] = 200.0;
        back["return_date"] = "2026/03/15 11:00:00 AM";
        // The key "earlier/0" has nothing to do with the purchase, so what went back is matched by
        // the record's purchase_id.
        put("purchase_returns", "earlier/0", back);
        // The question what went back fails once while the purchase itself loads. The lines are
        // then on screen without their limits, and returning must stay off or goods could go back
        // twice.
        svc().faults().set("nv-get-return-purchase-id", [] {
            Fault x = Fault::answering(500);
            x.times = 1;
            return x;
        }());
        int refreshed = 0;
        test::ScreenFixture<PurchaseInvoiceList> f(new PurchaseInvoiceList(
            QStringLiteral("PR1"), QStringLiteral("2026/03/15 10:15:00 AM"), [&refreshed] { ++refreshed; }));
        QTRY_VERIFY(topPanel<NetworkDialog>(&f.root));
        QTRY_VERIFY(!appData().globalPurchaseInvoice.isEmpty());
        QVERIFY(!f.screen->returnAction()->isEnabled());
        topPanel<NetworkDialog>(&f.root)->actionButton()->click();
        QTRY_VERIFY(f.screen->returnAction()->isEnabled());
        // The last body is read because the request answered with 500 is in the log too. The
        // period covers whole days, and here both ends fall on the 15th.
        const json::Json asked = json::Json::parse(bodies("nv-get-return-purchase-id").back());
        QCOMPARE(asked["start_date"].get<std::string>(), std::string("2026/03/15 00:00:00"));
        QCOMPARE(asked["end_date"].get<std::string>(), std::string("2026/03/15 23:59:59"));
        QCOMPARE(f.screen->returnEntry().remaining(0), 1.0);
        f.screen->toggleReturnMode();
        // One unit is left of 3 - 2, so the tap takes it without asking how many. The picked line
        // still carries the 3 bought beside the 1 going back.
        test::waitFor(f.screen->tapRow(0));
        QCOMPARE(appData().globalPurchaseReturnList.size(), 1);
        QCOMPARE(appData().globalPurchaseReturnList.first().rtndQty, 1.0);
        QCOMPARE(appData().globalPurchaseReturnList.first().purchasedQty, 3.0);

        back["rtnd_qty"] = 1.0;
        // Written behind the screen's back after it worked out that 1 was left. Now 2 + 1 of the 3
        // have gone back, so the client's limit is out of date and the service has to be the one
        // that refuses.
        put("purchase_returns", "other-client/0", back);
        f.screen->returnPressed();
        QTRY_VERIFY(topDialog(&f.root, QStringLiteral("ReturnDialog")));  // the cash supplier: no refund question
        topDialog(&f.root, QStringLiteral("ReturnDialog"))->buttons().at(1)->click();  // YES
        QTRY_VERIFY(topDialog(&f.root, QStringLiteral("AlertDialog")));
        QCOMPARE(topDialog(&f.root, QStringLiteral("AlertDialog"))->titleLabel()->text(), QStringLiteral("failed"));
        // Two are the records seeded here, so the refused return added none. The refresh callback
        // stays uncalled, and the picked line is kept for the cashier to see.
        QCOMPARE(stored("purchase_returns"), size_t(2));
        QCOMPARE(refreshed, 0);
        QVERIFY(f.screen->returnEntry().anyPicked());
        topDialog(&f.root, QStringLiteral("AlertDialog"))->buttons().first()->click();
    }

    // A supplier's return on account: the question names the sum of the refunds; YES books it
    // on the supplier; the stock follows the return and then the deletion of what is left.
    void returnOnAccountThenDeletion()
    {
        putSupplier(100);
        put("purchases", "PA1/0", storedLine("PA1", "p1", 3, 100, kSupplier));
        // 5 in stock and the 3 of this purchase make 8.00. The purchase is written straight into
        // the database, which moves no stock, so the sum is put here by hand.
        put("inventory", "p1", json::Json{{"product_id", "p1"}, {"item_qty", "8.00"}});
        int refreshed = 0;
        {
            test::ScreenFixture<PurchaseInvoiceList> f(new PurchaseInvoiceList(
                QStringLiteral("PA1"), QStringLiteral("2026/03/15 10:15:00 AM"), [&refreshed] { ++refreshed; }));
            QTRY_VERIFY(f.screen->returnedLoaded() && !appData().globalPurchaseInvoice.isEmpty());
            f.screen->toggleReturnMode();
            f.screen->tapSelectAll();
            f.screen->returnPressed();
            // Selecting all takes the 3 units at 100, so the question must name 300.00.
            QTRY_VERIFY(topDialog(&f.root, QStringLiteral("RefundDialog")));
            QVERIFY(topDialog(&f.root, QStringLiteral("RefundDialog"))
                        ->messageLabel()
                        ->text()
                        .contains(QStringLiteral("300.00")));
            // The pick is cleared while the question is still open and the question is then
            // cancelled. What follows must start from nothing picked, or the later refund would
            // not be 200.00.
            f.screen->clearReturn();
            topDialog(&f.root, QStringLiteral("RefundDialog"))->buttons().first()->click();  // CANCEL
            f.screen->toggleReturnMode();
            f.screen->toggleReturnMode();
            // Three units can go back, so the tap asks how many and its answer stays pending until
            // the dialog is closed. Waiting for it here would block the test before it could type
            // the 2.
            auto answer = f.screen->tapRow(0);
            QTRY_VERIFY(topDialog(&f.root, QStringLiteral("QuantityDialog")));
            auto* field = topDialog(&f.root, QStringLiteral("QuantityDialog"))
                              ->findChild<QLineEdit*>(QStringLiteral("quantityField"));
            field->setText(QStringLiteral("2"));
            topDialog(&f.root, QStringLiteral("QuantityDialog"))->buttons().last()->click();  // OK
            test::waitFor(std::move(answer));
            f.screen->returnPressed();
            QTRY_VERIFY(topDialog(&f.root, QStringLiteral("RefundDialog")));
            test::NoticeLog notices;
            topDialog(&f.root, QStringLiteral("RefundDialog"))->buttons().at(1)->click();  // YES
            QTRY_COMPARE(refreshed, 1);
            QCOMPARE(
                notices.texts(),
                QStringList{QStringLiteral("Return saved on purchase \u2066PA1\u2069: refund \u2066200.00\u2069.")});
        }
        // The refund of 200 first pays off the due of 100, and the remaining 100 becomes credit.
        // The due stops at zero and does not turn negative.
        QCOMPARE(record("vendors", kSupplier).value("due_amount", ""), std::string("0.00"));
        QCOMPARE(record("vendors", kSupplier).value("credit_balance", ""), std::string("100.00"));
        // 8.00 less the 2 returned leaves 6.00.
        QCOMPARE(record("inventory", "p1").value("item_qty", ""), std::string("6.00"));

        test::ScreenFixture<PurchaseInvoiceList> f(new PurchaseInvoiceList(
            QStringLiteral("PA1"), QStringLiteral("2026/03/15 10:15:00 AM"), [&refreshed] { ++refreshed; }));
        QTRY_VERIFY(!appData().globalPurchaseInvoice.isEmpty() && !f.screen->isLoading());
        f.screen->_deleteDialog();
        QTRY_VERIFY(topDialog(&f.root, QStringLiteral("DeleteDialog")));
        test::NoticeLog notices;
        // YES is the first button here, while in the refund question CANCEL comes first and YES
        // second.
        topDialog(&f.root, QStringLiteral("DeleteDialog"))->buttons().first()->click();  // YES
        QTRY_COMPARE(refreshed, 2);
        QCOMPARE(notices.texts(), QStringList{QStringLiteral("Purchase \u2066PA1\u2069 deleted.")});
        // Deleting takes out only what the return left: 3 - 2 = 1, so 6.00 becomes 5.00. Taking
        // out all 3 bought would give 3.00 and count the returned goods twice.
        QCOMPARE(record("inventory", "p1").value("item_qty", ""), std::string("5.00"));
        QCOMPARE(stored("purchases"), size_t(0));
    }

    // Two lines of 10.25 at 18 % GST cost 12.095 each, 24.19 together: their refunds run the
    // total to the paisa, 12.10 and then 12.09, and the return bar and the refund question name
    // 24.19, what the supplier's account is given, whether the lines are ticked one by one or
    // all at once.
    void theRefundAskedIsTheRefundBooked_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("ticked one by one") << false;
        QTest::newRow("all at once") << true;
    }
    void theRefundAskedIsTheRefundBooked()
    {
        QFETCH(bool, all);
        appData().globalTaxSystem = QStringLiteral("GST");
        putSupplier(100);
        // Each line carries 24.19 as bill and paid amount, the total of the purchase and not of
        // the line, written over what storedLine worked out.
        for (int i = 0; i < 2; ++i) {
            json::Json l = storedLine("PG1", i == 0 ? "p1" : "p2", 1, 10.25, kSupplier);
            l["gst_rate"] = 18.0;
            l["bill_amount"] = 24.19;
            l["paid_amount"] = 24.19;
            put("purchases", "PG1/" + std::to_string(i), l);
        }
        int refreshed = 0;
        test::ScreenFixture<PurchaseInvoiceList> f(new PurchaseInvoiceList(
            QStringLiteral("PG1"), QStringLiteral("2026/03/15 10:15:00 AM"), [&refreshed] { ++refreshed; }));
        QTRY_VERIFY(f.screen->returnedLoaded() && !appData().globalPurchaseInvoice.isEmpty());
        f.screen->toggleReturnMode();
        if (all) {
            f.screen->tapSelectAll();
        } else {
            test::waitFor(f.screen->tapRow(0));
            test::waitFor(f.screen->tapRow(1));
        }
        // 10.25 * 1.18 = 12.095. Rounding each line by itself would make 12.10 + 12.10 = 24.20,
        // one paisa more than was paid, so the bar must show the rounded sum.
        QCOMPARE(f.screen->returnCells().last().value, QStringLiteral("24.19"));
        f.screen->returnPressed();
        QTRY_VERIFY(topDialog(&f.root, QStringLiteral("RefundDialog")));
        QCOMPARE(
            topDialog(&f.root, QStringLiteral("RefundDialog"))->messageLabel()->text(),
            QStringLiteral("Do you want to refund amount 24.19 on the supplier account?"));
        topDialog(&f.root, QStringLiteral("RefundDialog"))->buttons().at(1)->click();  // YES
        QTRY_COMPARE(refreshed, 1);
        const json::Json posted = json::Json::parse(bodies("nv-purchase-item-return").front());
        QCOMPARE(posted.size(), size_t(2));
        // The first refund is 12.095 rounded to 12.10. The second is what the running total still
        // lacks, 24.19 - 12.10 = 12.09, so the posted parts add up to the amount asked.
        QCOMPARE(posted[0]["refund_amount"].get<double>(), 12.1);
        QCOMPARE(posted[1]["refund_amount"].get<double>(), 12.09);
        // 100.00 less 24.19 is 75.81, so the account got exactly the sum named in the question.
        QCOMPARE(record("vendors", kSupplier).value("due_amount", ""), std::string("75.81"));
    }

    // The returns list starts on the 1st; its rows count down; a row opens the returned lines
    // with the list's period.
    void returnsListAndLines()
    {
        // Two returns of the same purchase on different days, built from one object with the date
        // changed in between. Each refunds 2 * 50 plus 18 %, which is 118.
        json::Json r = json::Json::object();
        r["purchase_id"] = "PR7";
        r["vendor_id"] = kSupplier;
        r["product_id"] = "p1";
        r["item"] = "Rice 5 kg";
        r["rtnd_qty"] = 2.0;
        r["unit_cost"] = 50.0;
        r["gst_rate"] = 18.0;
        r["refund_amount"] = 118.0;
        r["return_date"] = "2026/03/12 04:00:00 PM";
        put("purchase_returns", "first/0", r);
        r["return_date"] = "2026/03/13 09:00:00 AM";
        put("purchase_returns", "second/0", r);
        appData().globalTaxSystem = QStringLiteral("GST");
        test::ScreenFixture<PurchaseReturnedList> f(new PurchaseReturnedList(QString(), QString()));
        QTRY_COMPARE(appData().globalReturnedPurchases.size(), 2);
        QTRY_VERIFY(!f.screen->isLoading());
        const json::Json body = json::Json::parse(bodies("nv-get-returned-purchase").front());
        // Opened without a supplier, the returns list still reaches back to the 1st, while the
        // purchase list opened that way shows today alone. Both returns lie before the 15th and
        // would be missing otherwise.
        QCOMPARE(body["start_date"].get<std::string>(), std::string("2026/03/01 00:00:00"));
        QCOMPARE(body["end_date"].get<std::string>(), std::string("2026/03/15 23:59:59"));
        QCOMPARE(body["vendor_id"].get<std::string>(), std::string());
        QCOMPARE(f.screen->model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("2"));
        // The first row is the return of the 12th, the older one, though the numbers beside the
        // rows count down from 2. The date and the time stand on two lines of the cell.
        QCOMPARE(
            f.screen->model()->data(f.screen->model()->index(0, 1), Qt::DisplayRole).toString(),
            QStringLiteral("2026/03/12\n04:00:00 PM"));
        f.screen->openReturn(0);
        auto* details = qobject_cast<ReturnPurchaseInvoiceDetails*>(f.nav->currentPage());
        QVERIFY(details);
        // Opening one row loads both entries, because the details ask for the purchase id over the
        // whole period of the list.
        QTRY_COMPARE(appData().globalReturnPurchaseInvoice.size(), 2);
        QTRY_VERIFY(!details->isLoading());
        QStringList totals;
        for (const SummaryCell& c : details->totalsCells())
            totals << c.header + QLatin1Char('=') + c.value;
        // Sums over both returns: 2 * 118 = 236.00 refunded, 4 units at 50 = 200.00 of cost, and
        // 18 % of that, 36.00, of tax. Cost and tax together give the refund.
        QCOMPARE(totals, (QStringList{"ITEMS=2", "REFUND=236.00", "COST=200.00", "QTY=4.000", "GST=36.00"}));
        const json::Json asked = json::Json::parse(bodies("nv-get-return-purchase-id").front());
        // The start is the list's own, the 1st, and not the day of the row that was opened; a
        // return made earlier in the period would otherwise be left out.
        QCOMPARE(asked["start_date"].get<std::string>(), std::string("2026/03/01 00:00:00"));
        QCOMPARE(asked["invoice_id"].get<std::string>(), std::string("PR7"));
    }
};

// Makes the main function with the application object the widgets need. The moc file is included
// after it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestPurchaseScreens)
#include "test_purchase_screens.moc"
