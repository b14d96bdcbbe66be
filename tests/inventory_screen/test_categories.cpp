// The category list and forms against the local service: the load with its Retry, the search,
// the suggested code that a typed one outlives, the duplicate check, a Retry after an add that
// was stored without an answer, and an edit written by id after the lists were replaced.
#include "inventory_screen/add_category.h"
#include "inventory_screen/category_screen.h"
#include "inventory_screen/edit_category.h"

#include "business_screen/sample_shop.h"
#include "models/product_category_model.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/form_field.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/utils/modal_overlay.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/stack_window.h"
#include "support/wait_for.h"
#include "support/window_texts.h"

#include <QPushButton>
#include <QTest>

using namespace nv;
using nv::service::Fault;

namespace {

// Every category that the tests seed or read back is stored under this account and business, and
// init() empties the account by this same key.
const char* const kAccount = "9000000083";
const char* const kBusiness = "b-cats";

// Gives null both when no overlay is open over the widget and when the top one holds another kind
// of panel, so a test can poll it until the expected dialog appears.
template <class T>
T* topPanel(QWidget* w)
{
    ModalOverlay* o = ModalOverlay::top(w);
    return o ? qobject_cast<T*>(o->panel()) : nullptr;
}

// Puts the page under test on top of a plain one, so that a form that closes itself after a save
// has a page to return to. The tests recognise that closing by currentPage() no longer being the
// screen.
template <class T>
struct Opened : test::StackWindow {
    // Becomes null if the stack destroys the page, so comparing it after the form has closed never
    // touches a dangling pointer.
    QPointer<T> screen;
    int refreshed = 0;
    explicit Opened(T* page)
    {
        nav->push(new Page);
        screen = page;
        nav->push(EnterExitRoute(page));
        // Ends the entry animation at once, so clicks and key presses reach a page that is already
        // in place.
        nav->finishTransition();
    }
};

QStringList names(const QList<ProductCategoryModel>& list)
{
    QStringList out;
    for (const ProductCategoryModel& c : list)
        out << c.categoryName;
    return out;
}

}  // namespace

class TestCategories : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    test::FreshStore m_store;

    service::Service& svc() { return m_service->service(); }
    // Counts what the service has stored, not the app's lists in memory. The tests compare the two
    // sides separately.
    size_t heldCategories() { return svc().db().records().count(kAccount, kBusiness, "product_categories"); }
    // Reads one stored category by its id; an id that is not stored gives a default Json instead
    // of a parse of nothing.
    json::Json held(const std::string& id)
    {
        const auto text = svc().db().records().get({kAccount, kBusiness, "product_categories", id});
        return text ? json::Json::parse(*text) : json::Json();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // One service, account and business serve the whole run; only the records, faults and log
        // are put back before each test.
        m_service = test::startLocalService();
        svc().db().putAccount(kAccount, "Asha", "secret-83");
        service::putBusiness(svc().db(), test::sampleShop(kAccount, kBusiness, "Corner Shop"));
    }
    void cleanupTestCase()
    {
        SharedPreferencesHelper::close();
        m_service.reset();
    }
    void init()
    {
        QVERIFY(m_store.open());
        m_service->makeClientUseIt();
        // Faults and the log belong to the shared service, so a fault left by one test would break
        // the next, and the request counts would not start from zero.
        svc().clearFaults();
        svc().log().clear();
        // Removes categories added by the previous test, such as a stored "Tea", so that totals
        // like 3 seeded + 1 added = 4 hold in any test order.
        svc().db().execute("DELETE FROM records WHERE account = ?", {std::string(kAccount)});
        // The values are chosen for the tests: code 3 is free while 4 is taken, "Pack of 10" has a
        // 1 in its name but not in its code, and "DAIRY MILK" is in capitals for the lower-case
        // search.
        json::Json list = json::Json::array();
        for (const auto& [id, code, name] :
             {std::tuple{"c1", 1, "Snacks"}, {"c2", 2, "DAIRY MILK"}, {"c4", 4, "Pack of 10"}})
            list.push_back(
                {{"category_code", code},
                 {"category_id", id},
                 {"category_name", name},
                 {"category_color", "4278430196"}});
        svc().db().records().seed(kAccount, kBusiness, "product_categories", {"category_id"}, list);
        AppData& d = appData();
        // The reset comes before the assignments, so each test starts with the same signed-in user
        // and nothing left over from an earlier one.
        d.reset();
        d.globalAuth = QString::fromStdString(svc().config().accessString);
        d.globalClientId = kAccount;
        d.globalUserId = kAccount;
        d.globalBusinessId = kBusiness;
        d.globalUserExportStock = true;
    }
    void cleanup() { QVERIFY(m_service->settle()); }

    void listAndSearch()
    {
        Opened<CategoryScreen> s(new CategoryScreen);
        // The load answers asynchronously, so the list is polled; isLoading is waited for
        // separately before the table is read.
        QTRY_COMPARE(appData().globalProductCategories.size(), 3);
        QTRY_VERIFY(!s.screen->isLoading);
        QCOMPARE(s.screen->table()->model()->rowCount(), 3);
        QCOMPARE(s.screen->table()->model()->index(1, 1).data().toString(), QStringLiteral("DAIRY MILK"));
        QVERIFY(s.screen->addButton());
        QTest::keyClicks(s.screen->searchField(), "1");
        // Snacks matches by its code 1 and Pack of 10 by its name, while DAIRY MILK with code 2
        // has no 1 in either.
        QCOMPARE(names(appData().globalCategoryList), (QStringList{"Snacks", "Pack of 10"}));
        // The code is matched as text, not as a number: "01" does not find code 1, and "Pack of
        // 10" contains "10" but not "01".
        s.screen->searchField()->setText("01");
        QCOMPARE(appData().globalCategoryList.size(), 0);
        s.screen->searchField()->setText("milk");
        QCOMPARE(names(appData().globalCategoryList), QStringList{"DAIRY MILK"});
        QCOMPARE(s.screen->table()->model()->rowCount(), 1);
        // A row opens the edit form of that row's category.
        s.screen->openRow(0);
        // Row 0 is counted in the filtered table, so it must open c2; the first category of the
        // full list would be c1.
        QTRY_VERIFY(qobject_cast<EditCategory*>(s.nav->currentPage()));
        QCOMPARE(qobject_cast<EditCategory*>(s.nav->currentPage())->categoryId(), QStringLiteral("c2"));
    }

    void withoutTheRightNoAdd()
    {
        // Set before the screen is built, because the button is checked straight after
        // construction.
        appData().globalUserExportStock = false;
        Opened<CategoryScreen> s(new CategoryScreen);
        QVERIFY(!s.screen->addButton());
        // Lets the load finish before the screen is destroyed at the end of the test.
        QTRY_VERIFY(!s.screen->isLoading);
    }

    // A failed load keeps the lists; Retry asks again.
    void failedLoadRetries()
    {
        // A category the service does not hold, which shows whether the list was kept or replaced.
        appData().globalProductCategories = {{9, "old", "Old", ""}};
        appData().globalCategoryList = appData().globalProductCategories;
        svc().faults().set("nv-get-product-category", Fault::answering(500));
        Opened<CategoryScreen> s(new CategoryScreen);
        QTRY_VERIFY(topPanel<NetworkDialog>(s.screen));
        QCOMPARE(names(appData().globalProductCategories), QStringList{"Old"});
        // The fault must go before the click, or the repeated request would fail as well. The log
        // then holds two requests, the failed one and the repeat.
        svc().clearFaults();
        topPanel<NetworkDialog>(s.screen)->actionButton()->click();
        QTRY_COMPARE(appData().globalProductCategories.size(), 3);
        QCOMPARE(svc().log().count("nv-get-product-category"), size_t(2));
    }

    // Codes 1, 2 and 4: the suggestion 4 is refused; a typed 5 outlives a tap and is kept.
    void suggestedCode()
    {
        AppData& d = appData();
        // The form is opened without the category screen, so the list that its suggestion and
        // duplicate check work from is filled by hand.
        d.globalProductCategories = {{1, "c1", "Snacks", ""}, {2, "c2", "DAIRY MILK", ""}, {4, "c4", "Pack of 10", ""}};
        int refreshed = 0;
        Opened<AddCategory> s(new AddCategory([&refreshed] { ++refreshed; }));
        QCOMPARE(s.screen->codeField()->text(), QStringLiteral("4"));
        s.screen->nameField()->setText("Tea");
        QTest::mouseClick(s.screen->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(test::notices(s.screen).contains("CATEGORY CODE EXISTS"));
        // The duplicate was found in memory, so no request left the app.
        QCOMPARE(svc().log().count("nv-add-product-category"), size_t(0));
        QVERIFY(!s.screen->isLoading);
        // Digits only.
        s.screen->codeField()->edit()->clear();
        QTest::keyClicks(s.screen->codeField()->edit(), "5a.");
        QCOMPARE(s.screen->codeField()->text(), QStringLiteral("5"));
        // Leaving the code field and tapping it again must not bring the suggested 4 back over the
        // typed 5.
        QTest::mouseClick(s.screen->nameField()->edit(), Qt::LeftButton);
        QTest::mouseClick(s.screen->codeField()->edit(), Qt::LeftButton);
        QCOMPARE(s.screen->codeField()->text(), QStringLiteral("5"));
        QTest::mouseClick(s.screen->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(s.nav->currentPage() != s.screen);
        QCOMPARE(refreshed, 1);
        QCOMPARE(d.globalProductCategories.last().categoryCode, qint64(5));
        QCOMPARE(d.globalProductCategories.last().categoryName, QStringLiteral("Tea"));
        QCOMPARE(names(d.globalCategoryList), names(d.globalProductCategories));
        // The id is taken from the list in memory and looked up on the service, which proves that
        // both sides hold the new category under the same id.
        QCOMPARE(held(d.globalProductCategories.last().categoryId.toStdString()).value("category_code", 0), 5);
    }

    // From the keyboard: the form opens in its code field; Enter there goes on to the name,
    // Enter in the name field saves (refused here: the code is taken), and so does Enter on the
    // focused save button.
    void enterSaves()
    {
        AppData& d = appData();
        d.globalProductCategories = {{1, "c1", "Snacks", ""}};
        Opened<AddCategory> s(new AddCategory);
        // Keyboard focus is given only in an active window, so the focus checks below depend on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&s.root));
        QTRY_COMPARE(QApplication::focusWidget(), s.screen->codeField()->edit());
        QTest::keyClick(s.screen->codeField()->edit(), Qt::Key_Return);
        QTRY_VERIFY(s.screen->nameField()->edit()->hasFocus());
        s.screen->codeField()->setText("1");
        QTest::keyClicks(s.screen->nameField()->edit(), "tea");
        QTest::keyClick(s.screen->nameField()->edit(), Qt::Key_Return);
        QTRY_VERIFY(test::notices(s.screen).contains("CATEGORY CODE EXISTS"));
        s.screen->codeField()->setText("7");
        s.screen->saveButton()->setFocus();
        QTest::keyClick(s.screen->saveButton(), Qt::Key_Return);
        QTRY_VERIFY(s.nav->currentPage() != s.screen);
        // Typed as "tea" but saved as "Tea": the form capitalises the first letter.
        QCOMPARE(d.globalProductCategories.last().categoryName, QStringLiteral("Tea"));
        // Only the save with code 7 reached the service; the refused Enter with code 1 sent
        // nothing.
        QCOMPARE(svc().log().count("nv-add-product-category"), size_t(1));
    }

    // Stored, its answer lost: the Retry sends the same id and the service keeps one.
    void retryAfterLostAnswer()
    {
        AppData& d = appData();
        // With no categories in memory, the local duplicate check has nothing to refuse.
        d.globalProductCategories = {};
        svc().faults().set("nv-add-product-category", [] {
            Fault f = Fault::answerLost();
            // Limits the fault to one request, so the first add is stored without an answer and
            // the Retry gets through.
            f.times = 1;
            return f;
        }());
        Opened<AddCategory> s(new AddCategory);
        s.screen->codeField()->setText("9");
        s.screen->nameField()->setText("Tea");
        QTest::mouseClick(s.screen->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(topPanel<NetworkDialog>(s.screen));
        QCOMPARE(heldCategories(), size_t(4));
        // Read while the form is still open, since the successful Retry closes it.
        const QString id = s.screen->pendingId();
        topPanel<NetworkDialog>(s.screen)->actionButton()->click();
        QTRY_VERIFY(s.nav->currentPage() != s.screen);
        // Still 3 seeded + 1 added; a fresh id on the Retry would have made it 5.
        QCOMPARE(heldCategories(), size_t(4));
        QCOMPARE(svc().log().count("nv-add-product-category"), size_t(2));
        QCOMPARE(d.globalProductCategories.size(), 1);
        QCOMPARE(d.globalProductCategories[0].categoryId, id);
    }

    void refusalShowsTheAnswer()
    {
        appData().globalProductCategories = {};
        Opened<AddCategory> s(new AddCategory);
        s.screen->codeField()->setText("2");  // held on the service, not in memory
        s.screen->nameField()->setText("Tea");
        QTest::mouseClick(s.screen->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(topPanel<DialogPanel>(s.screen));
        QCOMPARE(topPanel<DialogPanel>(s.screen)->titleLabel()->text(), QStringLiteral("exists"));
        // A refusal leaves the form open for correction and adds nothing to the list.
        QVERIFY(s.nav->currentPage() == s.screen);
        QVERIFY(appData().globalProductCategories.isEmpty());
    }

    // Opened on the first row; the main frame's refresh then replaces the lists in another
    // order: the save writes the category with that id.
    void editById()
    {
        AppData& d = appData();
        d.globalProductCategories = {{1, "c1", "Snacks", ""}, {2, "c2", "DAIRY MILK", ""}, {4, "c4", "Pack of 10", ""}};
        d.globalCategoryList = d.globalProductCategories;
        int refreshed = 0;
        Opened<EditCategory> s(
            new EditCategory(EditCategory::categoryMap(d.globalCategoryList[0], 0), [&refreshed] { ++refreshed; }));
        // Index 0, which the form was opened with, now belongs to c4. A save by position would
        // rename "Pack of 10", which the last check rules out.
        d.globalProductCategories = {{4, "c4", "Pack of 10", ""}, {2, "c2", "DAIRY MILK", ""}, {1, "c1", "Snacks", ""}};
        d.globalCategoryList = d.globalProductCategories;
        // Another's code is refused; its own is not.
        s.screen->codeField()->setText("2");
        QTest::mouseClick(s.screen->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(test::notices(s.screen).contains("CATEGORY CODE EXISTS"));
        s.screen->codeField()->setText("1");
        s.screen->nameField()->setText("Crisps");
        // Created after the refusal, so that it records only the notice of the successful save.
        test::NoticeLog shown;
        QTest::mouseClick(s.screen->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(s.nav->currentPage() != s.screen);
        QCOMPARE(refreshed, 1);
        // The two escapes are Unicode directional isolates around the name, which keep a
        // right-to-left name from reordering the rest of the sentence.
        QCOMPARE(shown.texts(), QStringList{QStringLiteral("Category saved: \u2068Crisps\u2069.")});
        QCOMPARE(names(d.globalProductCategories), (QStringList{"Pack of 10", "DAIRY MILK", "Crisps"}));
        QCOMPARE(held("c1").value("category_name", ""), std::string("Crisps"));
        QCOMPARE(held("c4").value("category_name", ""), std::string("Pack of 10"));
    }

    // A save that ends after its form was left updates the list and closes nothing.
    void onlyItsOwnPageCloses()
    {
        AppData& d = appData();
        d.globalProductCategories = {};
        // The delay keeps the save unanswered while the form is popped below.
        svc().faults().set("nv-add-product-category", Fault::delayed(std::chrono::milliseconds(400)));
        Opened<AddCategory> s(new AddCategory);
        s.screen->codeField()->setText("7");
        s.screen->nameField()->setText("Tea");
        QTest::mouseClick(s.screen->saveButton(), Qt::LeftButton);
        QVERIFY(s.nav->maybePop());
        s.nav->finishTransition();
        QWidget* below = s.nav->currentPage();
        // The list started empty, so its first entry shows that the late answer has been handled;
        // only then do the page checks mean anything.
        QTRY_COMPARE(d.globalProductCategories.size(), 1);
        QCOMPARE(s.nav->currentPage(), below);
        // Just the bottom page remains; a second pop by the late save would have removed it too.
        QCOMPARE(s.nav->depth(), 1);
    }
};

QTEST_MAIN(TestCategories)
#include "test_categories.moc"
