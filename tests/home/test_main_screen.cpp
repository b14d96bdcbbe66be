/*
 * Drives a real MainScreen in a StackWindow and checks its tabs, keyboard focus, close question,
 * connectivity watch, start-up loaders and printer status. A case pushes a frame on the window's
 * navigator, acts on it through the bottom bar, key events, a window close or a fake's signal, and
 * then reads the frame, its current screen and appData(). That global data, the local storage, the
 * window manager and the fake connectivity monitor outlive a single case, so init() resets them
 * and cleanup() detaches the window and runs pending deletions. initTestCase() has to come first,
 * because init() already uses the opened storage and the installed monitor.
 */
#include "models/cess_list_model.h"
#include "models/customer_list_model.h"
#include "models/inventory_list_model.h"
#include "pos/pos_screen.h"
#include "pos/product_drawer.h"
#include "printing/core/global_printers.h"
#include "printing/printer_settings/printer_list.h"
#include "estimate_report/estimate_list.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "home/bottom_bar.h"
#include "home/main_screen.h"
#include "home/home_board.h"
#include "home/more_screen.h"
#include "home/settings_screen.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/language.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/window_manager.h"
#include "support/fake_printer_link.h"
#include "support/key_driver.h"
#include "support/stack_window.h"
#include "sync/core/connectivity_monitor.h"
#include "platform/timing/time_scale.h"
#include "shell/global/dialogs/dialog_panel.h"

#include <QApplication>
#include <QScopeGuard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace nv;

namespace {

// A widget given to deleteLater() lives until its DeferredDelete event is delivered. The tests run
// without a surrounding exec() loop, and a plain processEvents() leaves such events waiting, so
// cases that check that a screen is gone call this first.
void flushDeletes()
{
    // A null receiver with this event type delivers the pending deletions of every object in the
    // thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Comes second, so that whatever the destructors posted is handled before the caller looks at
    // the widgets.
    QCoreApplication::processEvents();
}

// Reads the labels by index, so one comparison with an expected list checks the number of tabs,
// their order and their language together.
QStringList tabLabels(const MainScreen& frame)
{
    QStringList labels;
    for (int i = 0; i < frame.bottomBar()->count(); ++i)
        labels << frame.bottomBar()->block(i)->label();
    return labels;
}

// Looks in the topmost dialog of the window and compares the whole text, padding included: "NO"
// does not find the button labelled "  NO  ". Gives null when no dialog is open or no button
// carries the text.
QPushButton* dialogButton(QWidget* window, const QString& text)
{
    ModalOverlay* dialog = ModalOverlay::top(window);
    if (!dialog)
        return nullptr;
    // The search goes through nested layouts at any depth of the panel and stops at the first
    // button that fits.
    for (auto* button : dialog->panel()->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

}  // namespace

// Holds the fake monitor as a member, so the pointer handed to ConnectivityMonitor::install()
// stays valid through all the cases. Each private slot runs as a test of its own, once per row
// where a matching _data() slot exists.
class TestMainScreen : public QObject {
    Q_OBJECT
    FakeConnectivityMonitor m_monitor;

private Q_SLOTS:
    // Runs once, before the first init(). If the storage does not open, the whole run fails here
    // rather than in each case that reads it.
    void initTestCase()
    {
        QVERIFY(SharedPreferencesHelper::initialize());
        // From here on ConnectivityMonitor::instance() is the fake, so a case sets the network
        // state itself and does not depend on the machine's real network.
        ConnectivityMonitor::install(&m_monitor);
    }

    // Runs before each data row as well as before each plain case, so a right, role or stored key
    // set by one row does not reach the next.
    void init()
    {
        appData().reset();
        localStorage().clear();
        // Cases begin online. connectivityWatch() overrides this before it makes its frame.
        ConnectivityMonitor::instance().setState(ConnectivityResult::Wifi);
        // A frame turns close prevention on when it starts. Clearing it here makes
        // startsOnBasket() prove that its own frame did so, not an earlier one.
        WindowManager::instance().setPreventClose(false);
    }

    // Runs after the case has returned, when its StackWindow, a local variable, is already
    // destroyed.
    void cleanup()
    {
        // The window manager would otherwise keep pointing at the destroyed window of the case.
        WindowManager::instance().attach(nullptr);
        // Arabic rows leave their language loaded, while later cases compare English texts such as
        // "CLOSE" and "  YES  ".
        loadLanguage(QLocale(QLocale::English));
        flushDeletes();
    }

    // The purchase right puts a fifth tab before More. The Arabic row has the same order of
    // labels: the reading direction changes where a tab is drawn, not its index.
    void tabsByPurchaseRight_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("without the right")
            << false << QLocale(QLocale::English) << QStringList{"Settings", "Products", "Basket", "More"};
        QTest::newRow("with the right") << true << QLocale(QLocale::English)
                                        << QStringList{"Settings", "Products", "Basket", "Purchase", "More"};
        QTest::newRow("Arabic, with the right")
            << true << QLocale(QLocale::Arabic) << QStringList{"الإعدادات", "المنتجات", "السلة", "الشراء", "المزيد"};
    }
    // Shows that an index alone does not name a tab: index 3 is Purchase with the right and More
    // without it. Code that means a certain tab has to go by currentTabKind().
    void tabsByPurchaseRight()
    {
        QFETCH(bool, purchase);
        QFETCH(QLocale, locale);
        QFETCH(QStringList, labels);
        // Language and right are set before the frame is made, as the labels checked below are
        // those it builds from them.
        loadLanguage(locale);
        appData().globalUserEnablePurchase = purchase;
        test::StackWindow window;
        auto* frame = new MainScreen;
        // The test makes the frame but does not delete it; it belongs to the window's navigator
        // from here and goes with the window.
        window.nav->push(frame, QStringLiteral("/home"));
        QCOMPARE(tabLabels(*frame), labels);

        // More is the last tab: index 4 with the right, 3 without.
        frame->bottomBar()->onTap(labels.size() - 1);
        QVERIFY(qobject_cast<MoreScreen*>(frame->currentScreen()));
        // With the right this moves from index 4 to 3 and lands on Purchase. Without it the labels
        // number four, so the previous tap already chose index 3 and this one repeats it, staying
        // on More.
        frame->bottomBar()->onTap(3);
        QCOMPARE(frame->currentTabKind(), purchase ? MainScreen::Tab::Purchase : MainScreen::Tab::More);
    }

    // Covers the state right after the push, with no tap: the selected tab, the names other code
    // finds the widgets by, and the start steps that write to global objects.
    void startsOnBasket()
    {
        test::StackWindow window;
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        // Basket is the third tab both with and without the purchase right, so its index is 2 in
        // either bar.
        QCOMPARE(frame->currentTab(), 2);
        QVERIFY(qobject_cast<PosScreen*>(frame->currentScreen()));
        // While Basket is selected, counter() and currentScreen() are the same object. On another
        // tab the counter does not exist.
        QCOMPARE(frame->counter(), frame->currentScreen());
        QVERIFY(frame->bottomBar()->block(2)->isSelected());
        QVERIFY(!frame->bottomBar()->block(0)->isSelected());

        // The start steps.
        QCOMPARE(GlobalPrinters::instance().globalPrinterType, PrinterType::Usb);
        // init() set this to false, so a true here comes from the frame.
        QVERIFY(WindowManager::instance().isPreventClose());
        // The static key has to point at this frame's bar, not at the bar of a frame from an
        // earlier case.
        QCOMPARE(MainScreen::globalBottomBarKey.data(), frame->bottomBar());
        QCOMPARE(frame->bottomBar()->objectName(), QStringLiteral("btm_app_bar"));
        QCOMPARE(frame->objectName(), QStringLiteral("main_screen"));
        // The first state reaches the frame through the event loop, so the check is repeated until
        // it holds. The global flag is written along with it and needs no second wait.
        QTRY_COMPARE(frame->connectionStatus(), QStringLiteral("wifi"));
        QVERIFY(appData().globalDataConnected);
    }

    // A tab switch destroys the screen it leaves and builds the next one anew. Anything a screen
    // must remember across a switch therefore has to live outside it.
    void onlySelectedTabAlive()
    {
        test::StackWindow window;
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        // A QPointer turns null when its object is destroyed, which is how the test sees the
        // deletion without touching freed memory.
        QPointer<PosScreen> counter = frame->counter();
        counter->openDrawer();

        QTest::mouseClick(frame->bottomBar()->block(0), Qt::LeftButton);
        QVERIFY(qobject_cast<SettingsScreen*>(frame->currentScreen()));
        // Checked before the deletions run: the left screen has to count as unmounted at once, so
        // that work still pending for it can tell that it should stop.
        QVERIFY(!Navigator::isMounted(counter));
        flushDeletes();
        QVERIFY(!counter);
        // Looks at direct children alone, since a screen may hold pages of its own. One result
        // means that no left tab stays hidden behind the current one.
        QCOMPARE(frame->findChildren<Page*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

        // Back on the Basket: a new counter, its drawer closed again.
        QTest::mouseClick(frame->bottomBar()->block(2), Qt::LeftButton);
        flushDeletes();
        QVERIFY(frame->counter());
        // The drawer was opened on the first counter. A closed drawer here shows that this is
        // fresh state and not the old widget shown again.
        QVERIFY(!frame->counter()->isDrawerOpen());
        QCOMPARE(frame->findChildren<SettingsScreen*>().size(), 0);

        // The tab already selected keeps its screen.
        QPointer<QWidget> shown = frame->currentScreen();
        // If the tap rebuilt the screen, the guarded pointer would be null after flushDeletes()
        // and the comparison would fail, even if the new screen happened to get the same memory.
        frame->bottomBar()->onTap(2);
        flushDeletes();
        QCOMPARE(frame->currentScreen(), shown.data());
    }

    // States index and kind side by side for the bar with five tabs, where the two numbers agree.
    void tabSwitchFromOtherScreens_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("kind");
        QTest::newRow("Settings") << 0 << int(MainScreen::Tab::Settings);
        QTest::newRow("Products") << 1 << int(MainScreen::Tab::Products);
        QTest::newRow("Basket") << 2 << int(MainScreen::Tab::Basket);
        QTest::newRow("Purchase") << 3 << int(MainScreen::Tab::Purchase);
        QTest::newRow("More") << 4 << int(MainScreen::Tab::More);
    }
    // Uses the static BottomBar::tapGlobal(), by which a screen without a pointer to the frame can
    // change the tab.
    void tabSwitchFromOtherScreens()
    {
        QFETCH(int, index);
        QFETCH(int, kind);
        // Without this right the bar ends at index 3 and the last row would have no tab to reach.
        appData().globalUserEnablePurchase = true;
        test::StackWindow window;
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        // Leaves the target tab first, so that the switch has something to do: the Products row
        // starts from Settings (0), the others from Products (1). The Basket row needs it most, as
        // a new frame already stands on index 2.
        frame->bottomBar()->onTap(index == 1 ? 0 : 1);
        QVERIFY(BottomBar::tapGlobal(index));
        QCOMPARE(frame->currentTab(), index);
        QCOMPARE(int(frame->currentTabKind()), kind);
        // Five tabs have the indices 0 to 4, so 5 is the first one out of range. It has to report
        // false and leave the selection alone.
        QVERIFY(!BottomBar::tapGlobal(5));
        QCOMPARE(frame->currentTab(), index);
    }

    // From the counter to each tab by its key (or a click) and back by keys alone: the keys go
    // on in the tab's screen, Tab goes on from there into the bar, in reading order, and Space
    // on Basket brings the counter back with the focus in its scan field. Each tab's tooltip
    // names its key.
    void keysReachEveryTab_data()
    {
        // One number serves as tab kind, as index in the bar and, plus one, as the digit of the
        // key: Purchase is 3 and answers to Alt+4. Basket has no row, because each row starts and
        // ends there.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<bool>("clicked");
        // Four tabs in two languages give eight keyboard rows; the two clicked rows after the loop
        // bring them to ten.
        for (bool arabic : {false, true}) {
            const char* lang = arabic ? ", Arabic" : "";
            QTest::addRow("Settings%s", lang) << int(MainScreen::Tab::Settings) << arabic << false;
            QTest::addRow("Products%s", lang) << int(MainScreen::Tab::Products) << arabic << false;
            QTest::addRow("Purchase%s", lang) << int(MainScreen::Tab::Purchase) << arabic << false;
            QTest::addRow("More%s", lang) << int(MainScreen::Tab::More) << arabic << false;
        }
        QTest::addRow("Products, clicked") << int(MainScreen::Tab::Products) << false << true;
        QTest::addRow("More, clicked, Arabic") << int(MainScreen::Tab::More) << true << true;
    }
    // The walk is one long chain, so a step that leaves the focus nowhere fails the next one.
    void keysReachEveryTab()
    {
        QFETCH(int, kind);
        QFETCH(bool, arabic);
        QFETCH(bool, clicked);
        loadLanguage(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        // Gives the bar all five tabs, which makes the kind usable as an index further down.
        appData().globalUserEnablePurchase = true;
        appData().globalUserRole = QStringLiteral("Admin");
        test::StackWindow window(QSize(1366, 800));
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        // QApplication::focusWidget() is null while no window of the application is active, so no
        // key may be sent before this.
        QVERIFY(QTest::qWaitForWindowActive(&window.root));
        QTRY_VERIFY(frame->counter() && frame->counter()->scanField()->hasFocus());
        // A function and not a stored pointer, because the focus moves with nearly every step.
        auto focus = [] { return QApplication::focusWidget(); };

        const auto tab = MainScreen::Tab(kind);
        const QString key = QStringLiteral("Alt+%1").arg(kind + 1);
        QVERIFY(frame->bottomBar()->block(kind)->toolTip().contains(key));
        // The key goes to whatever widget has the focus, which at this point is the scan field.
        // The shortcut therefore has to work from inside a text field as well. Qt::Key_1 + 3 is
        // Qt::Key_4 for Purchase.
        if (clicked)
            QTest::mouseClick(frame->bottomBar()->block(kind), Qt::LeftButton);
        else
            QTest::keyClick(focus(), Qt::Key(Qt::Key_1 + kind), Qt::AltModifier);
        QCOMPARE(frame->currentTabKind(), tab);
        QCOMPARE(frame->currentTab(), kind);
        flushDeletes();
        // The focus may be null for a moment after the counter is destroyed, hence the first half
        // of the condition. Focus on the bar or on the frame itself would not do.
        QTRY_VERIFY(focus() && frame->currentScreen()->isAncestorOf(focus()));
        // A list's keys go to its search field, not to its menu.
        if (tab == MainScreen::Tab::Products)
            QVERIFY(qobject_cast<QLineEdit*>(focus()));

        // Tab through the screen to the bar; the tabs follow one another along the reading side.
        TabBlock* basket = frame->bottomBar()->block(2);
        QWidget* previous = nullptr;
        // The limit of 200 presses turns a focus loop that misses the bar into a failed comparison
        // instead of an endless test. The widget focused just before Basket is kept for the order
        // check.
        for (int i = 0; i < 200 && focus() != basket; ++i) {
            previous = focus();
            QTest::keyClick(focus(), Qt::Key_Tab);
        }
        QCOMPARE(focus(), basket);
        // If the focus came from something other than a tab, the cast gives null and the
        // comparison with Products fails.
        auto* before = qobject_cast<TabBlock*>(previous);
        QCOMPARE(before, frame->bottomBar()->block(1));
        // Products is read before Basket, so it lies to the left in English and to the right in
        // Arabic, where its x is the larger one.
        QVERIFY(arabic ? before->x() > basket->x() : before->x() < basket->x());
        QTest::keyClick(focus(), Qt::Key_Space);
        QCOMPARE(frame->currentTab(), 2);
        QVERIFY(qobject_cast<PosScreen*>(frame->currentScreen()));
        QTRY_VERIFY(frame->counter()->scanField()->hasFocus());
    }

    // The boards of More and Settings at the smallest window and at a laptop's, in both reading
    // directions: the board ends above the tab bar, its tiles keep to their rows in reading
    // order without overlapping, and each tile that Tab (or Shift+Tab) reaches is in view whole,
    // its label with it.
    void boardTilesInViewWhenFocused_data()
    {
        // Two boards, three window sizes and two reading directions make twelve rows.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("arabic");
        for (bool arabic : {false, true})
            for (const QSize size : {QSize(1366, 768), QSize(1024, 740), QSize(1920, 1080)})
                for (const auto tab : {MainScreen::Tab::More, MainScreen::Tab::Settings})
                    QTest::addRow(
                        "%s %dx%d%s",
                        tab == MainScreen::Tab::More ? "More" : "Settings",
                        size.width(),
                        size.height(),
                        arabic ? " Arabic" : "")
                        << int(tab) << size << arabic;
    }
    // Checks the geometry of the whole board first and then walks it by keyboard. The order
    // matters for the second part: the walk takes the list order as the reading order, which the
    // first part has proved.
    void boardTilesInViewWhenFocused()
    {
        QFETCH(int, kind);
        QFETCH(QSize, size);
        QFETCH(bool, arabic);
        loadLanguage(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        appData().globalUserRole = QStringLiteral("Admin");
        appData().globalUserEnablePurchase = true;
        // Sets each listed right through its pointer to member, so a right added to
        // AppData::userRights() is turned on here too. It comes before the frame is made, and the
        // tile counts below depend on it.
        for (const UserRight& right : AppData::userRights())
            appData().*right.member = true;
        test::StackWindow window(size);
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        QVERIFY(QTest::qWaitForWindowActive(&window.root));
        // With the purchase right on, the kind is also the index: 4 for More, 0 for Settings.
        frame->bottomBar()->onTap(kind);
        flushDeletes();
        auto* screen = qobject_cast<HomeBoardScreen*>(frame->currentScreen());
        QVERIFY(screen);
        TileBoard* board = screen->board();
        // The board lies inside a viewport and may be taller than it. Being in view is judged
        // against this parent, not against the board.
        QWidget* viewport = board->parentWidget();
        // The widgets compared have different parents, so their rectangles are first brought into
        // the coordinates of the window.
        const auto inWindow = [&](const QWidget* w) { return QRect(w->mapTo(&window.root, QPoint(0, 0)), w->size()); };
        // QRect::bottom() is the last row inside the rectangle. A viewport ending on row 699 and a
        // bar starting at 700 touch without sharing a pixel, and pass.
        QVERIFY(inWindow(viewport).bottom() < inWindow(frame->bottomBar()).top());

        QList<QToolButton*> tiles;
        for (const QString& id : board->ids())
            tiles << board->button(id);
        // These counts hold for the Admin role with the rights set above. A new tile on either
        // board changes its number here.
        QCOMPARE(tiles.size(), kind == int(MainScreen::Tab::More) ? 10 : 8);
        for (int i = 0; i < tiles.size(); ++i) {
            // The parent of a button is the box that holds its label as well, so overlap and
            // visibility are measured on the box.
            const QRect box = tiles[i]->parentWidget()->geometry();
            QVERIFY2(board->rect().contains(box), qPrintable(board->ids()[i]));
            // The button's geometry is relative to its box, so it is shifted by the corner of the
            // box first. A button at (10, 5) in a box at (200, 0) is tested as (210, 5).
            QVERIFY(box.contains(tiles[i]->geometry().translated(box.topLeft())));
            // A remainder other than 0 means that the tile continues the row of its predecessor,
            // so both tops must agree and the boxes must not meet. In Arabic the row runs from
            // right to left and the comparison is turned round.
            if (i % TileBoard::columns) {
                const QRect before = tiles[i - 1]->parentWidget()->geometry();
                QCOMPARE(box.top(), before.top());
                QVERIFY(arabic ? box.right() < before.left() : box.left() > before.right());
            } else if (i > 0) {
                // A remainder of 0 starts a new row, which has to lie wholly below the last tile
                // of the row before. The first tile has no predecessor and is left out.
                QVERIFY(box.top() > tiles[i - 1]->parentWidget()->geometry().bottom());
            }
        }

        // Asks for the full box, label included, inside the visible area. A tile cut off at the
        // edge by a single pixel fails.
        const auto wholeInView = [&](QToolButton* tile) {
            const QWidget* box = tile->parentWidget();
            const QRect r(box->mapTo(viewport, QPoint(0, 0)), box->size());
            return viewport->rect().contains(r);
        };
        // Only the first tile is focused by code. The rest have to be reached by keys, which is
        // what makes the board scroll.
        tiles.first()->setFocus(Qt::TabFocusReason);
        for (int i = 1; i < tiles.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), tiles[i]);
            QVERIFY2(wholeInView(tiles[i]), qPrintable(board->ids()[i]));
        }
        // The last tile still has the focus from the walk down, so the first Shift+Tab lands on
        // the one before it: with 10 tiles the index runs from 8 to 0.
        for (int i = int(tiles.size()) - 2; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), tiles[i]);
            QVERIFY2(wholeInView(tiles[i]), qPrintable(board->ids()[i]));
        }
    }

    // The Settings tab opens on its first tile; a tile's screen opens on its main control (the
    // printer list on its kind of printer), and when it goes the focus is back on the tile.
    void tileScreenGivesTheFocusBack()
    {
        // Takes the place of the real printer links, so opening the printer list needs no
        // hardware. Declared before the window, it is destroyed after it and outlives the screens
        // that use it.
        test::FakePrinterLinks links;
        appData().globalUserRole = QStringLiteral("Admin");
        test::StackWindow window(QSize(1366, 768));
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        QVERIFY(QTest::qWaitForWindowActive(&window.root));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::AltModifier);
        flushDeletes();
        auto* settings = qobject_cast<SettingsScreen*>(frame->currentScreen());
        QVERIFY(settings);
        QTRY_COMPARE(QApplication::focusWidget(), settings->board()->button(QStringLiteral("Users")));
        QToolButton* printer = settings->board()->button(QStringLiteral("Printer"));
        // Goes there by Tab and not by setFocus(), so the tile gets the focus the way a keyboard
        // user gives it.
        while (QApplication::focusWidget() != printer)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(printer, Qt::Key_Space);
        // Ends the page change at once, so that the current page and the focus can be checked
        // without waiting for an animation.
        window.nav->finishTransition();
        auto* list = qobject_cast<PrinterList*>(window.nav->currentPage());
        QVERIFY(list);
        QCOMPARE(QApplication::focusWidget(), list->kindBox());
        test::keys::pressBackKey(&window.root);
        window.nav->finishTransition();
        QCOMPARE(window.nav->currentPage(), frame);
        // The same button object has to hold the focus again, which also shows that the Settings
        // screen was not rebuilt while the list lay over it.
        QCOMPARE(QApplication::focusWidget(), printer);
    }

    // The keys act on the frame alone: not under a page pushed over it, not under a dialog,
    // and Purchase's key not without the purchase right.
    void tabKeysOnlyOnTheFrame()
    {
        test::StackWindow window;
        // Needed for the last part: attached to the window manager, the window answers close()
        // with the frame's question instead of closing.
        WindowManager::instance().attach(&window.root);
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        QVERIFY(QTest::qWaitForWindowActive(&window.root));
        // Without the purchase right index 3 is More. A key that went by position would open More
        // here, so staying on 2 shows that Alt+4 means Purchase and nothing else.
        QTest::keyClick(&window.root, Qt::Key_4, Qt::AltModifier);
        QCOMPARE(frame->currentTab(), 2);
        // Alt+5 still opens More, although it is only the fourth tab now.
        QTest::keyClick(&window.root, Qt::Key_5, Qt::AltModifier);
        QCOMPARE(frame->currentTabKind(), MainScreen::Tab::More);

        auto* over = new Page;
        window.nav->push(over, QStringLiteral("/other"));
        window.nav->finishTransition();
        // Alt+3 would select Basket. The frame stands on More, so a key that got through to it
        // would show.
        QTest::keyClick(&window.root, Qt::Key_3, Qt::AltModifier);
        QCOMPARE(frame->currentTabKind(), MainScreen::Tab::More);
        window.nav->pop();
        window.nav->finishTransition();

        window.root.close();  // the close question
        QVERIFY(ModalOverlay::top(&window.root));
        QTest::keyClick(&window.root, Qt::Key_3, Qt::AltModifier);
        QCOMPARE(frame->currentTabKind(), MainScreen::Tab::More);
        // The key must not have answered or dismissed the question either.
        QVERIFY(ModalOverlay::top(&window.root));
    }

    // Covers the ways back to a tab from a screen that does not own the bar: the callback of the
    // estimate list and the two buttons in the app bar.
    void estimateListReturnsToBasket()
    {
        appData().globalUserRole = QStringLiteral("Admin");
        test::StackWindow window;
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        // No purchase right is set here, so index 3 is More.
        frame->bottomBar()->onTap(3);
        auto* more = qobject_cast<MoreScreen*>(frame->currentScreen());
        QVERIFY(more);
        QTest::mouseClick(more->board()->button(QStringLiteral("Estimates")), Qt::LeftButton);
        auto* estimates = qobject_cast<EstimateList*>(window.nav->currentPage());
        QVERIFY(estimates);
        QCOMPARE(estimates->customerId(), QString());
        // The list closes itself and calls back once.
        const auto openEstimate = estimates->openEstimate();
        // The callback was copied out of the list beforehand and is called after the list's page
        // has been popped. It therefore has to work without the list.
        window.nav->pop();
        openEstimate();
        QCOMPARE(frame->currentTab(), 2);
        QVERIFY(qobject_cast<PosScreen*>(frame->currentScreen()));

        // The basket and cart buttons of the app bar.
        frame->bottomBar()->onTap(0);
        auto* settings = qobject_cast<SettingsScreen*>(frame->currentScreen());
        QTest::mouseClick(settings->appBar()->cartButton(), Qt::LeftButton);
        QCOMPARE(frame->currentTab(), 3);  // More itself, without the purchase right
        QVERIFY(qobject_cast<MoreScreen*>(frame->currentScreen()));
        QTest::mouseClick(qobject_cast<MoreScreen*>(frame->currentScreen())->appBar()->basketButton(), Qt::LeftButton);
        QCOMPARE(frame->currentTab(), 2);
    }

    // Callers may reach for the tab bar when no frame exists, for instance from a callback that
    // arrives late.
    void tapWithoutFrameDoesNothing()
    {
        {
            // The window lives in an inner block: at its end the frame and the bar are destroyed,
            // and what follows runs without them.
            test::StackWindow window;
            window.nav->push(new MainScreen, QStringLiteral("/home"));
            QVERIFY(MainScreen::globalBottomBarKey);
        }
        flushDeletes();
        QVERIFY(!BottomBar::tapGlobal(2));
        // Has nothing to return, so getting past this line without a crash is the check.
        MoreScreen::openEstimate();
    }

    // The frame is the bottom page, so Escape must not pop it. Inside the counter the key still
    // has work to do, and the open drawer takes it first.
    void backKeyRefused()
    {
        test::StackWindow window;
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        QVERIFY(QTest::qWaitForWindowActive(&window.root));
        QTest::keyClick(&window.root, Qt::Key_Escape);
        QCOMPARE(window.nav->currentPage(), frame);
        // The depth shows that Escape did not put a second page on top either.
        QCOMPARE(window.nav->depth(), 1);

        // With the counter's drawer open, the back key only closes the drawer. What is typed
        // meanwhile goes to the drawer's search, never to the scan field behind the shade, and
        // the scan field has the focus again once the drawer is closed.
        PosScreen* counter = frame->counter();
        counter->openDrawer();
        QTRY_COMPARE(QApplication::focusWidget(), counter->drawerSearch());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
        QCOMPARE(counter->drawerSearch()->text(), QStringLiteral("zz"));
        QVERIFY(counter->scanField()->text().isEmpty());
        QTest::keyClick(&window.root, Qt::Key_Escape);
        QVERIFY(!counter->isDrawerOpen());
        QCOMPARE(frame->currentTab(), 2);
        QCOMPARE(window.nav->currentPage(), frame);
        QTRY_COMPARE(QApplication::focusWidget(), counter->scanField());
        // The same when a press on the shade closes it.
        counter->openDrawer();
        QTRY_COMPARE(QApplication::focusWidget(), counter->drawerSearch());
        // The drawer widget covers the shade as well as its panel. The point 5 pixels from its
        // right edge lies on the shade in a left-to-right layout.
        QTest::mouseClick(counter->drawer(), Qt::LeftButton, {}, QPoint(counter->drawer()->width() - 5, 300));
        QVERIFY(!counter->isDrawerOpen());
        QTRY_COMPARE(QApplication::focusWidget(), counter->scanField());

        frame->bottomBar()->onTap(3);
        QTest::keyClick(&window.root, Qt::Key_Escape);
        QCOMPARE(window.nav->currentPage(), frame);
        // Escape on another tab does not lead back to Basket either: it changes neither the page
        // nor the tab.
        QCOMPARE(frame->currentTab(), 3);
    }

    // Follows the close from the first press to the hidden window: question, NO, question again,
    // YES, notice, wait, close. Through most of this the window has to stay visible, so that is
    // checked again after each step.
    void closeButtonAsks()
    {
        test::StackWindow window;
        auto& wm = WindowManager::instance();
        wm.attach(&window.root);
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));

        // Two presses open one confirmation.
        window.root.close();
        window.root.close();
        QVERIFY(window.root.isVisible());
        QCOMPARE(ModalOverlay::openDialogs(&window.root).size(), 1);
        // The frame keeps this state from the first press on, and the second press opened no
        // further dialog while it was set.
        QVERIFY(frame->isClosing());
        QCOMPARE(
            qobject_cast<DialogPanel*>(ModalOverlay::top(&window.root)->panel())->titleLabel()->text(),
            QStringLiteral("CLOSE"));

        // NO keeps the window; a later press asks again.
        QPushButton* no = dialogButton(&window.root, QStringLiteral("  NO  "));
        QVERIFY(no);
        QTest::mouseClick(no, Qt::LeftButton);
        // The answer comes back through the event loop, so the state is waited for. It has to fall
        // back, or the next press would be ignored.
        QTRY_VERIFY(!frame->isClosing());
        QVERIFY(window.root.isVisible());
        QTRY_VERIFY(!ModalOverlay::top(&window.root));

        window.root.close();
        QPushButton* yes = dialogButton(&window.root, QStringLiteral("  YES  "));
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        QTRY_VERIFY(ToastHost::of(&window.root) && !ToastHost::of(&window.root)->notices().isEmpty());
        QVERIFY(window.root.isVisible());
        // A press during the wait does nothing.
        window.root.close();
        // YES leaves the frame in its closing state until the wait is over, so this press does not
        // bring up a second question.
        QVERIFY(!ModalOverlay::top(&window.root));
        // The window closes after a wait of its own, so the limit is raised above the usual five
        // seconds of QTRY_VERIFY.
        QTRY_VERIFY_WITH_TIMEOUT(!window.root.isVisible(), 10000);
        // Close prevention has to be lifted again, as it would hold back the final close as well.
        QVERIFY(!wm.isPreventClose());
    }

    // Both halves take the frame away while a close is under way, once before the answer and once
    // after YES. Neither a dialog nor a timer may act for a frame that no longer exists.
    void closeAnswerForGoneFrame()
    {
        test::StackWindow window;
        WindowManager::instance().attach(&window.root);
        window.nav->push(new MainScreen, QStringLiteral("/home"));

        // The frame goes while its question is open: the question goes with it.
        window.root.close();
        QVERIFY(ModalOverlay::top(&window.root));
        window.nav->pushReplacement(new Page, QStringLiteral("/other"));
        flushDeletes();
        QTRY_VERIFY(!ModalOverlay::top(&window.root));
        // A question that disappears with its frame does not count as YES.
        QVERIFY(window.root.isVisible());

        // YES, then the frame goes before the 3 s are over: the timer does not act.
        auto* frame = new MainScreen;
        window.nav->pushReplacement(frame, QStringLiteral("/home"));
        window.root.close();
        QTest::mouseClick(dialogButton(&window.root, QStringLiteral("  YES  ")), Qt::LeftButton);
        QTRY_VERIFY(ToastHost::of(&window.root) && !ToastHost::of(&window.root)->notices().isEmpty());
        window.nav->pushReplacement(new Page, QStringLiteral("/other"));
        flushDeletes();
        // Twice the scaled wait, so a timer that still acted would have closed the window by now.
        QTest::qWait(scaledMs(3000) * 2);
        QVERIFY(window.root.isVisible());
    }

    // A question inside a minimised window would not be seen, so the close has to bring the window
    // back before it asks.
    void minimisedWindowIsRestoredFirst()
    {
        test::StackWindow window;
        WindowManager::instance().attach(&window.root);
        window.nav->push(new MainScreen, QStringLiteral("/home"));
        window.root.setWindowState(Qt::WindowMinimized);
        QVERIFY(WindowManager::instance().isMinimized());
        window.root.close();
        QVERIFY(!WindowManager::instance().isMinimized());
        QVERIFY(ModalOverlay::top(&window.root));
    }

    // Takes the first state from the monitor as it stands when the frame starts, and later ones
    // from its changes. Both paths have to set the frame's text and the global flag.
    void connectivityWatch()
    {
        ConnectivityMonitor::instance().setState(ConnectivityResult::None);
        test::StackWindow window;
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        QTRY_COMPARE(frame->connectionStatus(), QStringLiteral("none"));
        QVERIFY(!appData().globalDataConnected);
        // Raised by hand, as though an upload were running. The loss of the connection at the end
        // has to clear it, or it would still say that an upload runs.
        appData().globalOfflineSalesIsUploading = true;

        ConnectivityMonitor::instance().setState(ConnectivityResult::Ethernet);
        // Compared at once, without a wait: a later change reaches the frame during setState()
        // itself.
        QCOMPARE(frame->connectionStatus(), QStringLiteral("ethernet"));
        QVERIFY(appData().globalDataConnected);
        ConnectivityMonitor::instance().setState(ConnectivityResult::None);
        QVERIFY(!appData().globalDataConnected);
        QVERIFY(!appData().globalOfflineSalesIsUploading);
    }

    // Puts texts into the local storage before the frame exists and checks what its loaders make
    // of them, each on its own: one text that does not read must not stop the others.
    void cachedListsAfterStart()
    {
        SharedPreferences& store = localStorage();
        // The rates add up to 1.125 + 2.00 = 3.125, which is rounded half up to the 3.13 expected
        // below.
        QVERIFY(store.setString(
            "cesses",
            R"([{"cess_id":"1","cess_name":"A","cess_rate":"1.125"},)"
            R"({"cess_id":"2","cess_name":"B","cess_rate":"2.00"}])"));
        // Stored in the other order on purpose. By character code "Z" (0x5A) comes before "a"
        // (0x61), so Zebra has to move to the front.
        QVERIFY(store.setString("inventory", R"([{"item":"apple"},{"item":"Zebra"}])"));
        QVERIFY(store.setString("customers", "not json"));
        // One blank record marks the list as it was, so that keeping it can be told from emptying
        // it.
        appData().globalCustomers = {CustomerListModel()};
        // The saved list is read for the business signed in.
        appData().globalBusinessId = QStringLiteral("B1");
        QVERIFY(store.setString("printer_name", "Counter"));
        QVERIFY(store.setString("printer_address", "10.0.0.9"));
        test::FakePrinterLinks links;
        // The fake link offers a device that matches the saved printer. Reconnecting then shows as
        // exactly two calls, a search followed by a connection.
        links.bluetooth().devices = {FoundPrinter{"Counter", "10.0.0.9", {}, {}}};

        test::StackWindow window;
        window.nav->push(new MainScreen, QStringLiteral("/home"));
        QTRY_COMPARE(appData().globalCessList.size(), 2);
        QCOMPARE(appData().globalCessRate, 3.13);
        QTRY_COMPARE(appData().globalProducts.inventoryList().size(), 2);
        QCOMPARE(appData().globalProducts.inventoryList().at(0).item, QStringLiteral("Zebra"));
        QCOMPARE(appData().globalProducts.stockList().size(), 2);
        QCOMPARE(appData().globalProducts.drawerProducts().at(0).item, QStringLiteral("Zebra"));
        QTRY_COMPARE(links.bluetooth().calls, (QStringList{"discover", "connect 10.0.0.9"}));
        // A cached text that does not read leaves the list as it was.
        // (The counter, the start tab, puts the cash customer at its head.)
        QTest::qWait(scaledMs(250) * 2);
        // Two entries: the cash customer put in front by the counter, and the blank record from
        // above, still there behind it.
        QCOMPARE(appData().globalCustomers.size(), 2);
        QCOMPARE(appData().globalCustomers.at(0).customerId, QStringLiteral("1001"));
        QCOMPARE(appData().globalCustomers.at(1).customerId, QString());
    }

    // The loaders start some time after the frame does. Replaced straight after its push, the
    // frame is gone by then, and the stored cess must not reach appData().
    void loadersOfGoneFrameDoNothing()
    {
        QVERIFY(localStorage().setString("cesses", R"([{"cess_id":"1","cess_rate":"1.00"}])"));
        {
            test::StackWindow window;
            window.nav->push(new MainScreen, QStringLiteral("/home"));
            window.nav->pushReplacement(new Page, QStringLiteral("/other"));
            // Waits well beyond the loaders' start, since the check below is that nothing
            // happened.
            QTest::qWait(scaledMs(500) * 3);
        }
        QCOMPARE(appData().globalCessList.size(), 0);
    }

    // The counter's print icon says the printer's state as soon as it changes, as the printer
    // reconnected at start does: not only after the next sale.
    void counterShowsPrinterStatus()
    {
        appData().globalHasLastPrint = true;
        // A failed QVERIFY returns from the function early. The guard puts the flag back on that
        // path too.
        const auto restore = qScopeGuard([] { appData().globalHasLastPrint = false; });
        test::StackWindow window;
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        PosScreen* counter = frame->counter();
        // An icon does not tell its name, so the drawn pixels are compared. Both sides pass
        // through QIcon at the same size, which leaves the drawing as the one difference.
        const auto shows = [counter](const char* icon) {
            return counter->printButton()->icon().pixmap(26).toImage()
                == QIcon(homeIcon(QString::fromLatin1(icon), 26, Qt::white)).pixmap(26).toImage();
        };
        auto& link = PrinterManager::instance();
        // Starts from a known state, so that the change to Connected below is a real change.
        Q_EMIT link.tcpStatus(PrinterStatus::None);
        QVERIFY(shows("printer_off"));
        Q_EMIT link.tcpStatus(PrinterStatus::Connected);
        QVERIFY(shows("printer"));
        Q_EMIT link.tcpStatus(PrinterStatus::None);
        QVERIFY(shows("printer_off"));
    }

    // After a frame has been replaced, the status signals must be handled by the new one, and
    // once: a handler left over from the first frame would count twice.
    void printerStatusReachesNewestFrame()
    {
        test::StackWindow window;
        window.nav->push(new MainScreen, QStringLiteral("/home"));
        auto* second = new MainScreen;
        window.nav->pushReplacement(second, QStringLiteral("/home"));
        flushDeletes();

        auto& link = PrinterManager::instance();
        // USB and TCP report into the same flag, and the latest report wins: Connected by USB sets
        // it, None by TCP clears it.
        Q_EMIT link.usbStatus(PrinterStatus::Connected);
        QVERIFY(GlobalPrinters::instance().globalPrinterConnected);
        Q_EMIT link.tcpStatus(PrinterStatus::None);
        QVERIFY(!GlobalPrinters::instance().globalPrinterConnected);

        // The open printer list hears of it.
        second->bottomBar()->onTap(0);
        auto* settings = qobject_cast<SettingsScreen*>(second->currentScreen());
        QTest::mouseClick(settings->board()->button(QStringLiteral("Printer")), Qt::LeftButton);
        auto* list = qobject_cast<PrinterList*>(window.nav->currentPage());
        QVERIFY(list);
        QCOMPARE(second->printerListKey()->state.data(), list);
        Q_EMIT link.usbStatus(PrinterStatus::Connected);
        // The count is 1 because the two reports before it came when the list was not open yet.
        QCOMPARE(list->callsFromMain(), 1);
    }
};

// Supplies main() with a QApplication, which widgets need. The generated moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMainScreen)
#include "test_main_screen.moc"
