/*
 * Drives the alert, confirmation and network dialogs, and the loading flags, through real windows,
 * clicks and key presses. A test opens a dialog on the upper page of a two-page stack, acts on it
 * through the helpers of the window fixture, then waits for the dialog's task to learn how it
 * ended. Counters captured by reference in the callbacks show whether a retry or a YES ran. The
 * texts and the language are process-wide state, so they are set before a test and put back after
 * it. Tests that press keys first wait for the window to be active, because the keys go to the
 * focused widget.
 */
#include "shell/global/app_data.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "shell/utils/dialog_keys.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/navigator.h"
#include "shell/utils/reading_order.h"
#include "shell/global/controls/text_field.h"
#include "support/stack_window.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QCoroTask>
#include <QCoroTimer>

using namespace nv;

namespace {

// Picks the dialog to open in the data-driven tests, so that one test body can hold the three
// kinds to the same rules.
enum class Network { NoConnectivity, NetworkIssue, ConnectivityIssue };

// The program's window with two pages, the upper one opening the dialogs.
struct Window : test::StackWindow {
    // The page that most tests pass as the dialogs' context. The pointer is not cleared when the
    // page leaves the stack, so a test that removes the page must not use it afterwards.
    Page* page;
    Window()
    {
        // The lower page gives a pop somewhere to go. With both pages pushed the depth is 2, the
        // number that tests compare with to show that a back key did not reach the stack.
        nav->push(new Page);
        page = new Page;
        nav->push(page);
    }
    // Looked up afresh at each call: null when no dialog is open, and a different overlay once
    // another dialog has taken the place of the first.
    ModalOverlay* dialog() const { return ModalOverlay::top(&root); }
    // Null without an open dialog, and also when the overlay holds a widget that is not a
    // DialogPanel. Callers that go straight on to its buttons therefore need a dialog to be open.
    DialogPanel* panel() const { return dialog() ? qobject_cast<DialogPanel*>(dialog()->panel()) : nullptr; }
    // The point is in the overlay's own coordinates, close to its top left corner, so it counts as
    // outside only while the panel does not reach that corner. A dialog must be open.
    void clickOutside() const { QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(5, 5)); }
    // Escape stands for the back key. It goes to the focused widget, as a real key would, and to
    // the window's root when nothing has the focus.
    void pressBack() const { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : (QWidget*)&root, Qt::Key_Escape); }
};

// Not a coroutine itself: it hands on the task of the dialog it opens, so the dialog is already up
// when this returns. The network issue dialog takes no retry, and the callback is dropped there.
QCoro::Task<> openNetwork(Network kind, QWidget* context, std::function<void()> retry)
{
    switch (kind) {
    case Network::NoConnectivity:
        return globalNoConnectivity(context, std::move(retry));
    case Network::NetworkIssue:
        return globalNetworkIssue(context);
    case Network::ConnectivityIssue:
        // Leaves the switch for the return below it. This kind gets its title and message from the
        // caller, while the other two are given only a context.
        break;
    }
    return globalConnectivityIssue(context, QStringLiteral("SMS FAILED"), QStringLiteral("The code could not be sent."),
                                   std::move(retry));
}

// A retry that takes a while: it notes whether the dialog was open when it started.
QCoro::Task<> slowOperation(Window* w, bool* dialogOpenWhenStarted, bool* finished)
{
    *dialogOpenWhenStarted = w->dialog() != nullptr;
    // The coroutine runs up to the co_await within the caller's own call, so the dialog flag is
    // already written when the call returns. The finished flag follows about 200 ms later, through
    // pointers that must still be valid then.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(200);
    // Waiting gives control back to the event loop. The timer lives in the coroutine's frame and
    // so lasts until the wait is over.
    co_await timer;
    *finished = true;
}

}  // namespace

// Lets the test data tables store and fetch the enum. The macro has to stand outside any
// namespace, and before the first column of this type.
Q_DECLARE_METATYPE(Network)

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and before each data row, so a row starts from these texts
    // even when the one before it changed or cleared them.
    void init()
    {
        AppData& app = AppData::instance();
        app.globalNoInternetTitle = QStringLiteral("NO INTERNET");
        app.globalNoInternetMessage = QStringLiteral("We faced a network issue. Please check your internet connection or try again later.");
        app.globalNetworkIssueTitle = QStringLiteral("NETWORK ISSUE");
        app.globalNetworkIssueMessage = app.globalNoInternetMessage;
    }
    // Runs after a failed test too. Without it an Arabic test would leave its language to the
    // tests that follow.
    void cleanup()
    {
        AppData::instance().reset();
        loadLanguage(QLocale(QLocale::English));
    }

    // The first two titles come from the texts set in init(), the third from the arguments in
    // openNetwork(). The button column tells a dialog that can retry from one that can only be
    // acknowledged.
    void networkDialogsHoldTheUser_data()
    {
        QTest::addColumn<Network>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::newRow("no connectivity") << Network::NoConnectivity << "NO INTERNET" << "Retry";
        QTest::newRow("network issue") << Network::NetworkIssue << "NETWORK ISSUE" << "OK";
        QTest::newRow("connectivity issue") << Network::ConnectivityIssue << "SMS FAILED" << "Retry";
    }
    void networkDialogsHoldTheUser()
    {
        QFETCH(Network, kind);
        QFETCH(QString, title);
        QFETCH(QString, button);
        Window w;
        // The back key below is sent to the focused widget, and a window that is not active has
        // none.
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        int retries = 0;
        // The task is kept rather than dropped, so that the test can ask whether it is still
        // pending while the dialog refuses to close.
        auto task = openNetwork(kind, w.page, [&] { ++retries; });
        DialogPanel* panel = w.panel();
        QVERIFY(panel);
        QCOMPARE(panel->titleLabel()->text(), title);
        QVERIFY(panel->closeIcon());
        QCOMPARE(panel->buttons().size(), 1);
        QCOMPARE(panel->buttons()[0]->text(), button);
        QCOMPARE(panel->buttons()[0]->width(), 95);
        QVERIFY(panel->messageLabel()->alignment() & Qt::AlignJustify);

        w.clickOutside();
        QVERIFY(w.dialog());
        w.pressBack();
        QVERIFY(w.dialog());
        // The stack's own way back is refused as well, not just the key: maybePop() reports false
        // and both pages stay.
        QVERIFY(!w.nav->maybePop());
        QCOMPARE(w.nav->depth(), 2);
        QVERIFY(!task.isReady());

        QTest::mouseClick(panel->buttons()[0], Qt::LeftButton);
        // Checked before any waiting, so the click itself must close the dialog, not a later turn
        // of the event loop.
        QVERIFY(!w.dialog());
        test::waitFor(std::move(task));
        // One click gives one retry for the two kinds that take a callback. The network issue row
        // expects 0, because openNetwork() has no place to pass it.
        QCOMPARE(retries, kind == Network::NetworkIssue ? 0 : 1);
        QCOMPARE(w.nav->depth(), 2);
    }

    void retryStartsTheOperationAndClosesWithoutWaiting()
    {
        Window w;
        bool dialogOpenWhenStarted = false;
        bool retryFinished = false;
        // The task returned by slowOperation() is dropped here. A QCoro task starts at once and is
        // not cancelled when its handle goes, so the operation carries on alone.
        auto slowRetry = [&] { slowOperation(&w, &dialogOpenWhenStarted, &retryFinished); };
        auto task = globalNoConnectivity(w.page, slowRetry);
        QTest::mouseClick(w.panel()->buttons()[0], Qt::LeftButton);
        // The retry is called while the dialog is still open, and the close follows within the
        // same click.
        QVERIFY(dialogOpenWhenStarted);
        QVERIFY(!w.dialog());
        test::waitFor(std::move(task));
        // The dialog's task ends while the 200 ms timer is still running, which shows that the
        // dialog does not wait for the operation.
        QVERIFY(!retryFinished);
        // This wait is also needed for the locals: the operation writes to them when its timer
        // fires, so the function must not return earlier.
        QTRY_VERIFY(retryFinished);
    }

    void aRetryThatFailsAgainOpensANewDialog()
    {
        Window w;
        int retries = 0;
        // The function refers to itself by reference, so that a retry can open the next dialog
        // with the same retry. It must outlive the dialogs that may still call it.
        std::function<void()> retry = [&] {
            ++retries;
            globalNoConnectivity(w.page, retry);
        };
        globalNoConnectivity(w.page, retry);
        ModalOverlay* first = w.dialog();
        QTest::mouseClick(w.panel()->buttons()[0], Qt::LeftButton);
        QCOMPARE(retries, 1);
        // Exactly one dialog is left: the old one has closed, and its closing did not take the new
        // one with it.
        QCOMPARE(ModalOverlay::openDialogs(&w.root).size(), 1);
        // The new overlay is made while the old one still exists, because the retry runs before
        // the close. The two addresses therefore cannot be the same by reuse.
        QVERIFY(w.dialog() != first);
        QCOMPARE(w.panel()->titleLabel()->text(), QStringLiteral("NO INTERNET"));
        // Dismissing ends the chain without another retry, before the local function that the
        // dialog would call goes out of scope.
        w.dialog()->dismiss();
    }

    void closeIconNeverRetries_data()
    {
        QTest::addColumn<Network>("kind");
        QTest::newRow("no connectivity") << Network::NoConnectivity;
        QTest::newRow("network issue") << Network::NetworkIssue;
        QTest::newRow("connectivity issue") << Network::ConnectivityIssue;
    }
    // The icon must close the dialog and let its task finish in all three kinds, with the counter
    // left at 0.
    void closeIconNeverRetries()
    {
        QFETCH(Network, kind);
        Window w;
        int retries = 0;
        auto task = openNetwork(kind, w.page, [&] { ++retries; });
        QTest::mouseClick(w.panel()->closeIcon(), Qt::LeftButton);
        QVERIFY(!w.dialog());
        test::waitFor(std::move(task));
        QCOMPARE(retries, 0);
    }

    void nothingRunsOnceTheScreenHasGone()
    {
        Window w;
        int retries = 0;
        auto task = globalNoConnectivity(w.page, [&] { ++retries; });
        // Fetched before the pop, because panel() finds only a dialog that is still open.
        QPushButton* retry = w.panel()->buttons()[0];
        // Clears itself when the page is deleted, so the test can see the moment of deletion
        // without touching a dead pointer.
        QPointer<Page> page = w.page;
        QVERIFY(w.nav->pop());  // the screen is taken away while its dialog is open
        // The page is off the stack but not yet deleted, since no event loop has run in between. A
        // click that arrives in this gap must not start the retry.
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(retries, 0);
        // The task has to finish although nobody answered the dialog, or code waiting for it would
        // hang.
        test::waitFor(std::move(task));
        QTRY_VERIFY(!page);

        // After the pop this is the lower page of the fixture. Here the page is deleted outright,
        // without going through the stack, and the outcome must be the same.
        auto second = globalNoConnectivity(w.nav->currentPage(), [&] { ++retries; });
        delete w.nav->currentPage();
        test::waitFor(std::move(second));
        QVERIFY(!w.dialog());
        QCOMPARE(retries, 0);
    }

    void emptyTextsShowAsEmptyLines()
    {
        // Clears the texts that init() has just set. The labels must still be visible and have a
        // height, so that an empty text does not collapse the dialog.
        AppData::instance().reset();
        Window w;
        // A null callback becomes an empty std::function, and calling one throws. The button must
        // therefore test it before use and simply close.
        globalNoConnectivity(w.page, nullptr);
        QVERIFY(w.panel()->titleLabel()->isVisible());
        QVERIFY(w.panel()->titleLabel()->height() > 0);
        QVERIFY(w.panel()->messageLabel()->height() > 0);
        QTest::mouseClick(w.panel()->buttons()[0], Qt::LeftButton);  // no retry given: only closes
        QVERIFY(!w.dialog());
    }

    void screenCopyOfTheNoInternetDialog()
    {
        Window w;
        int retries = 0;
        NetworkDialogOptions options;
        options.closeIcon = false;
        options.refuseBack = false;
        options.buttonText = QStringLiteral("RETRY");
        options.retryEnabled = false;
        // This call returns the dialog itself instead of a task, which gives the caller a handle
        // to enable the button later.
        NetworkDialog* dialog = noConnectivity(w.page, [&] { ++retries; }, options);
        QVERIFY(!dialog->closeIcon());
        QCOMPARE(dialog->actionButton()->text(), QStringLiteral("RETRY"));
        QVERIFY(!dialog->actionButton()->isEnabled());
        // Comes before the click because a disabled button ignores the mouse, and the counter
        // would stay at 0.
        dialog->setRetryEnabled(true);
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        QCOMPARE(retries, 1);

        // This variant lets the back key close it, and the page stays.
        noConnectivity(w.page, [&] { ++retries; }, options);
        w.clickOutside();
        QVERIFY(w.dialog());
        w.pressBack();
        // No dialog at all is left, so the first one, whose retry was clicked above, has closed as
        // well.
        QVERIFY(!w.dialog());
        QCOMPARE(w.nav->depth(), 2);
        QCOMPARE(retries, 1);

        // A close icon of its own, and Retry after the close.
        bool closed = false;
        // Starts as true so that the check fails both when the retry sees an open dialog and when
        // it never runs.
        bool openAtRetry = true;
        NetworkDialogOptions own;
        own.onClose = [&] { closed = true; };
        // Turns the usual order round: the dialog closes first, then the retry runs and finds no
        // dialog open.
        own.closeBeforeRetry = true;
        noConnectivity(w.page, [&] { openAtRetry = w.dialog() != nullptr; }, own);
        QTest::mouseClick(w.panel()->buttons()[0], Qt::LeftButton);
        QVERIFY(!openAtRetry);
        noConnectivity(w.page, [&] { ++retries; }, own);
        QTest::mouseClick(w.panel()->closeIcon(), Qt::LeftButton);
        QVERIFY(closed);
        QCOMPARE(retries, 1);
    }

    void alertClosesEveryWay_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("OK") << 0;
        QTest::newRow("click outside") << 1;
        QTest::newRow("back key") << 2;
    }
    // The number of the row picks the way to close. Whatever the way, the task stays pending while
    // the dialog is open and finishes afterwards.
    void alertClosesEveryWay()
    {
        QFETCH(int, how);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        auto task = globalAlertDialog(w.page, QStringLiteral("failed"), QStringLiteral("Invoice number exists"));
        DialogPanel* panel = w.panel();
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("failed"));
        QCOMPARE(panel->titleLabel()->font().bold(), true);
        QCOMPARE(panel->messageLabel()->text(), QStringLiteral("Invoice number exists"));
        QVERIFY(!panel->closeIcon());
        QCOMPARE(panel->buttons().size(), 1);
        QCOMPARE(panel->buttons()[0]->text(), QStringLiteral("OK"));
        QVERIFY(!task.isReady());
        if (how == 0)
            QTest::mouseClick(panel->buttons()[0], Qt::LeftButton);
        else if (how == 1)
            w.clickOutside();
        else
            w.pressBack();
        QVERIFY(!w.dialog());
        test::waitFor(std::move(task));
        QCOMPARE(w.nav->depth(), 2);  // the back key went to the dialog only
    }

    // The task gives an optional answer: YES, NO, or nothing when the dialog ends without one.
    // Callers must not read the empty case as NO.
    void confirmation()
    {
        Window w;
        auto yes = confirmDialog(w.page, {QStringLiteral("Clear Basket"), QStringLiteral("Remove all items?")});
        // Unlike the alert, a confirmation ignores a click outside, so a stray click cannot answer
        // the question.
        w.clickOutside();
        QVERIFY(w.dialog());
        // NO is the first button and YES the second. The tests here rely on these positions
        // instead of searching by text.
        QCOMPARE(w.panel()->buttons()[0]->text(), QStringLiteral("NO"));
        QTest::mouseClick(w.panel()->buttons()[1], Qt::LeftButton);
        QCOMPARE(test::waitFor(std::move(yes)), std::optional<ConfirmAction>(ConfirmAction::YES));

        auto no = confirmDialog(w.page, {QStringLiteral("Clear Basket"), QString()});
        QTest::mouseClick(w.panel()->buttons()[0], Qt::LeftButton);
        QCOMPARE(test::waitFor(std::move(no)), std::optional<ConfirmAction>(ConfirmAction::NO));

        auto back = confirmDialog(w.page, {QStringLiteral("Clear Basket"), QString()});
        w.pressBack();
        QCOMPARE(test::waitFor(std::move(back)), std::nullopt);

        // YES that starts a change and leaves the dialog open until its screen goes.
        int started = 0;
        ConfirmDialogOptions change{QStringLiteral("CHANGE SHOP"), QStringLiteral("Change the business?")};
        change.onYes = [&] { ++started; };
        // The callback runs and the dialog stays. Its end then depends on the page going away,
        // which the test brings about by replacing the whole stack.
        change.yesCloses = false;
        auto stays = confirmDialog(w.page, change);
        QTest::mouseClick(w.panel()->buttons()[1], Qt::LeftButton);
        QCOMPARE(started, 1);
        QVERIFY(w.dialog());
        w.nav->pushAndRemoveAll(new Page);
        // YES was pressed, yet the result is empty, because the dialog ended with its screen and
        // not through the button.
        QCOMPARE(test::waitFor(std::move(stays)), std::nullopt);
        QVERIFY(!w.dialog());

        // YES pressed once its screen is off the stack, before the screen is deleted.
        auto* screen = new Page;
        // A page of its own is needed here: the fixture's page was removed with the old stack.
        w.nav->push(screen);
        ConfirmDialogOptions late{QStringLiteral("Clear Basket"), QString()};
        late.onYes = [&] { ++started; };
        auto lateTask = confirmDialog(screen, late);
        QVERIFY(w.nav->pop());
        QTest::mouseClick(w.panel()->buttons()[1], Qt::LeftButton);
        // Still 1 from the case before: the late click found its screen gone, so the callback did
        // not run.
        QCOMPARE(started, 1);
        test::waitFor(std::move(lateTask));
    }

    // The keyboard alone: Enter presses the main button unless a field has an Enter of its
    // own, Tab goes round the dialog in reading order (mirrored in Arabic), Escape is the back
    // key, and the focus goes back to the field the screen names.
    void keysInDialogs_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("English") << false;
        QTest::newRow("Arabic") << true;
    }
    void keysInDialogs()
    {
        QFETCH(bool, arabic);
        if (arabic)
            loadLanguage(QLocale(QLocale::Arabic, QLocale::SaudiArabia));
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        // The focus is put on the other button before the first dialog opens, while this field is
        // the one named for the page. Focus that comes back here was therefore sent by name and
        // not merely restored.
        auto* resting = new QLineEdit(w.page);
        auto* other = new QPushButton(QStringLiteral("other"), w.page);
        resting->show();
        other->show();
        setRestingFocus(w.page, resting);
        // Asks for the focused widget at each press, because Tab and the opening and closing of
        // dialogs move the focus between presses.
        auto press = [](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
        };

        // A confirmation opens on its main button; Enter is YES.
        other->setFocus();
        auto yes = confirmDialog(w.page, {QStringLiteral("Clear Basket"), QStringLiteral("Remove all items?")});
        QCOMPARE(QApplication::focusWidget(), w.panel()->buttons()[1]);
        // Tab goes round: NO then YES, in reading order.
        const QList<QWidget*> order = readingOrder(w.panel());
        QCOMPARE(order, (QList<QWidget*>{w.panel()->buttons()[0], w.panel()->buttons()[1]}));
        // The order of the list is the same in both languages, NO before YES. Only the positions
        // are mirrored: in Arabic NO stands on the right and so has the larger x.
        QVERIFY(arabic ? order[0]->x() > order[1]->x() : order[0]->x() < order[1]->x());
        // The focus starts on YES, the last button, so the first Tab has to wrap round to NO. The
        // second goes on to YES, and Shift+Tab steps back to NO.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.panel()->buttons()[0]);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.panel()->buttons()[1]);
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), w.panel()->buttons()[0]);
        // Enter is YES even from NO; Space presses the button that has the focus.
        press(Qt::Key_Return);
        QCOMPARE(test::waitFor(std::move(yes)), std::optional<ConfirmAction>(ConfirmAction::YES));
        QCOMPARE(QApplication::focusWidget(), resting);
        // Opens with the focus on YES again, so one Tab is enough to reach NO.
        auto no = confirmDialog(w.page, {QStringLiteral("Clear Basket"), QString()});
        press(Qt::Key_Tab);
        press(Qt::Key_Space);
        QCOMPARE(test::waitFor(std::move(no)), std::optional<ConfirmAction>(ConfirmAction::NO));

        // The alert's OK.
        auto alert = globalAlertDialog(w.page, QStringLiteral("failed"), QStringLiteral("Invoice number exists"));
        // This is the Enter of the number pad. The other cases send Return, so both keys are
        // covered.
        press(Qt::Key_Enter);
        QVERIFY(!w.dialog());
        test::waitFor(std::move(alert));

        // A network dialog refuses Escape; Enter is Retry.
        int retries = 0;
        auto network = globalNoConnectivity(w.page, [&] { ++retries; });
        press(Qt::Key_Escape);
        QVERIFY(w.dialog());
        press(Qt::Key_Return);
        QVERIFY(!w.dialog());
        test::waitFor(std::move(network));
        QCOMPARE(retries, 1);

        // A field whose Enter is its own keeps it; a plain field hands it to the main button.
        for (bool own : {true, false}) {
            auto* panel = new DialogPanel;
            auto* field = new TextField;
            // With a field in the body the dialog opens with the focus on the field and not on the
            // main button, as checked once it is shown.
            panel->addBody(field);
            int submits = 0;
            if (own)
                QObject::connect(field, &QLineEdit::returnPressed, panel, [&] { ++submits; });
            // Filled marks the main button, the one that takes an Enter the field does not keep.
            QPushButton* done = panel->addButton(QStringLiteral("DONE"), DialogPanel::ButtonStyle::Filled);
            // done(true) closes the dialog and gives its result a value, which is how the code
            // below tells DONE from Escape.
            QObject::connect(done, &QPushButton::clicked, panel, [panel] { panel->done(true); });
            auto result = showDialog(w.page, panel);
            QCOMPARE(QApplication::focusWidget(), field);
            QTest::keyClicks(field, QStringLiteral("12"));
            press(Qt::Key_Return);
            // The two rounds differ only in the connection to returnPressed. With it, Enter counts
            // one submit and the dialog stays; without it, Enter presses DONE and the dialog
            // closes.
            QCOMPARE(bool(w.dialog()), own);
            QCOMPARE(submits, own ? 1 : 0);
            if (own) {
                press(Qt::Key_Escape);
                QVERIFY(!w.dialog());
            }
            const DialogResult r = test::waitFor(std::move(result));
            // The round with its own Enter ended by Escape and has no value, the other ended by
            // DONE and has one.
            QCOMPARE(r.has_value(), !own);
            QCOMPARE(QApplication::focusWidget(), resting);
        }
    }

    void arabicTextsAndRightToLeft()
    {
        // Loaded before the window is built, so that the window and its dialogs are made with the
        // Arabic texts and direction.
        loadLanguage(QLocale(QLocale::Arabic, QLocale::SaudiArabia));
        Window w;
        QCOMPARE(w.root.layoutDirection(), Qt::RightToLeft);
        globalNoConnectivity(w.page, [] {});
        DialogPanel* panel = w.panel();
        QCOMPARE(panel->buttons()[0]->text(), QStringLiteral("حاول مجددا"));
        // The close icon stands at the end of the title line: on the left.
        QVERIFY(panel->closeIcon()->x() < panel->titleLabel()->x());
        // Each dialog is dismissed before the next opens, so that panel() finds the one under
        // test.
        w.dialog()->dismiss();
        globalNetworkIssue(w.page);
        QCOMPARE(w.panel()->buttons()[0]->text(), QStringLiteral("موافق"));
        w.dialog()->dismiss();
        globalAlertDialog(w.page, QString(), QString());
        QCOMPARE(w.panel()->buttons()[0]->text(), QStringLiteral("موافق"));
        w.dialog()->dismiss();
        confirmDialog(w.page, {});
        QCOMPARE(w.panel()->buttons()[0]->text(), QStringLiteral("لا"));
        QCOMPARE(w.panel()->buttons()[1]->text(), QStringLiteral("نعم"));
        w.dialog()->dismiss();
    }

    void loadingFlags()
    {
        Window w;
        AppData& app = AppData::instance();
        struct Screen {
            bool isLoading = false;
            bool isInitialLoad = true;
            int rebuilds = 0;
        };
        // Declared before the loading object, and so destroyed after it. The rebuild callback
        // holds a plain pointer to this state.
        auto state = std::make_unique<Screen>();
        auto loading = std::make_unique<LoadingState>(w.page, [s = state.get()] { ++s->rebuilds; });
        // One call sets the listed flags, raises the shared flag and asks for one rebuild, however
        // many flags the list holds.
        loading->setLoading({&state->isLoading});
        QVERIFY(state->isLoading);
        QVERIFY(app.globalIsLoading);
        QCOMPARE(state->rebuilds, 1);
        loading->setLoadingFalse({&state->isLoading, &state->isInitialLoad});
        QVERIFY(!state->isLoading);
        QVERIFY(!state->isInitialLoad);
        QVERIFY(!app.globalIsLoading);
        QCOMPARE(state->rebuilds, 2);

        // Only the screen's own flag.
        loading->setLoading({&state->isLoading}, false);
        QVERIFY(!app.globalIsLoading);
        loading->setLoadingFalse({&state->isLoading});

        // Taken off the stack while waiting: no rebuild, the shared flag is given back.
        loading->setLoading({&state->isLoading});
        QVERIFY(w.nav->pop());
        loading->setLoadingFalse({&state->isLoading});
        // Two rebuilds from the first pair of calls, two from the pair without the shared flag,
        // and one from the last setLoading() give 5. The call made after the pop adds none, though
        // it still clears the flag.
        QCOMPARE(state->rebuilds, 5);
        QVERIFY(!app.globalIsLoading);

        // Gone in the middle of a wait.
        loading->setLoading({&state->isLoading});
        QVERIFY(app.globalIsLoading);
        // Destroying the object while it still holds the shared flag must lower it, or the rest of
        // the program would go on seeing a load that nobody ends.
        loading.reset();
        QVERIFY(!app.globalIsLoading);
    }
};

// Makes a main() with a QApplication and runs the slots. The class is declared in a .cpp file, so
// its moc file has to be included after it.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
