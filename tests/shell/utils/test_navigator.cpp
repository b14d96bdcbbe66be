// The page stack with its slide transition, and how dialogs sit over it.
#include "shell/utils/dialog_keys.h"
#include "shell/utils/focus_look.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/navigator.h"
#include "platform/timing/time_scale.h"
#include "support/wait_for.h"
#include "support/key_driver.h"
#include "support/stack_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <QCoroTask>

using namespace nv;

namespace {

class RefusingPage : public Page {
public:
    bool refuse = false;
    bool onBackPressed() override { return !refuse; }
};

// Each test makes its own, so pages and dialogs never carry over. root is the top-level window
// that dialogs cover, and nav is the page stack in it.
struct Window : test::StackWindow {
    Window()
        : StackWindow(QSize(800, 600))
    {}
};

// Makes a dialog's content: a text field that comes first in the focus order, then a button. The
// panel has no parent and is meant to be handed to an overlay. Its size of 300 x 200 is relied on
// by the tests that check the panel's size or click inside it.
QWidget* panelWithField(QLineEdit** field = nullptr)
{
    auto* panel = new QWidget;
    panel->resize(300, 200);
    auto* layout = new QVBoxLayout(panel);
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(QStringLiteral("dialogField"));
    layout->addWidget(edit);
    layout->addWidget(new QPushButton(QStringLiteral("OK"), panel));
    if (field)
        *field = edit;
    return panel;
}

// Text for a failed slide check, so the message shows where the page was at each step.
QString joined(const QList<int>& xs)
{
    QStringList parts;
    for (int x : xs)
        parts << QString::number(x);
    return QStringLiteral("positions: ") + parts.join(QLatin1Char(' '));
}

// A page like the program's: an app bar with the back arrow, then its body.
struct BarPage : Page {
    QVBoxLayout* body;
    QToolButton* back;
    BarPage()
    {
        auto* column = new QVBoxLayout(this);
        auto* bar = new QFrame(this);
        bar->setObjectName(QStringLiteral("appBar"));
        auto* row = new QHBoxLayout(bar);
        back = new QToolButton(bar);
        back->setText(QStringLiteral("←"));
        // The back arrow can take the focus and comes before the body, so a page that merely
        // focused its first control would land on it. The tests of the opening focus depend on
        // that.
        back->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(back);
        column->addWidget(bar);
        body = new QVBoxLayout;
        column->addLayout(body);
    }
    // Controls go into the body in the order of the calls, which the tests of the opening focus
    // rely on. The name matters as well: it is how a control that was deleted and made anew is
    // recognized when the focus comes back.
    template <class W>
    W* add(W* w, const QString& name)
    {
        w->setParent(this);
        w->setObjectName(name);
        body->addWidget(w);
        return w;
    }
};

// A page that puts the focus in one of its controls itself as it is shown.
struct ChoosingPage : BarPage {
    // The base class is built before this initializer runs, so the body layout that add() uses is
    // already there.
    QPushButton* chosen = add(new QPushButton(QStringLiteral("B")), QStringLiteral("chosen"));
    void showEvent(QShowEvent* event) override
    {
        BarPage::showEvent(event);
        chosen->setFocus(Qt::OtherFocusReason);
    }
};

// Whether `button` shows the kit's focus ring: a dark line at its edge with a white one inside
// it, whatever its own colour.
bool showsRing(QWidget* button)
{
    // grab() renders the widget together with its children, so a ring laid over the control is in
    // the picture.
    const QImage image = button->grab().toImage();
    const int x = image.width() / 2;
    // Looks at the middle of the top edge, away from rounded corners. The limits keep plain
    // controls from passing: the dark round button, #465866, has a lightness of (102 + 70) / 2 =
    // 86, which is not under 70, and a white button has no dark edge.
    const QColor edge = image.pixelColor(x, 1);
    const QColor inside = image.pixelColor(x, 3);
    return edge.lightness() < 70 && inside.lightness() > 220;
}
}  // namespace

class TestNavigator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The slides are stepped by hand (setCurrentTime on the paused animation), so a slow
    // machine cannot make them look early or late.
    void slideInAndOutTake300msWhileThePageBelowStaysPut()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.root));
        auto* below = new Page;
        w.nav->push(below);
        // A guarded pointer, because the stack deletes this page some time after it is popped and
        // the test has to see that happen.
        QPointer<Page> top = new Page;
        const int width = w.nav->width();

        // Steps a running slide through its time; the moving page at each step, the page below
        // staying in place and shown throughout.
        auto step = [&](QVariantAnimation* slide, QWidget* moving) {
            QList<int> xs;
            slide->pause();
            // Takes ten samples, at 0, 1/10 and so on up to 9/10 of the duration. It stops short
            // of the end because reaching it finishes the slide.
            for (int t = 0; t < slide->duration(); t += slide->duration() / 10) {
                slide->setCurrentTime(t);
                xs << moving->x();
                // An empty list stands for a page below that moved or was hidden; isLinear() turns
                // it down since it expects ten positions.
                if (below->pos() != QPoint(0, 0) || !below->isVisible())
                    return QList<int>();
            }
            return xs;
        };
        // Sample i has to lie at from + (to - from) * i / 10, give or take 2 pixels for rounding.
        // With a page 800 wide, a push runs through 800, 720, 640 and so on to 80, and a pop
        // through 0, 80 and on to 720.
        auto isLinear = [&](const QList<int>& xs, int from, int to) {
            for (int i = 0; i < xs.size(); ++i)
                if (qAbs(xs[i] - (from + (to - from) * i / 10)) > 2)
                    return false;
            return xs.size() == 10;
        };

        // Push: from one page width to the right to its place, linearly over 300 ms.
        w.nav->push(EnterExitRoute(top));
        QVariantAnimation* slide = w.nav->transition();
        QVERIFY(slide);
        QCOMPARE(slide->state(), QAbstractAnimation::Running);
        // The duration goes through scaledMs() like the program's own, so the test holds whatever
        // time scale is in force.
        QCOMPARE(slide->duration(), scaledMs(300));
        QCOMPARE(slide->easingCurve().type(), QEasingCurve::Linear);
        QCOMPARE(top->x(), width);
        // The new page counts as the current one from the start of the slide, not from its end.
        QCOMPARE(w.nav->currentPage(), top.data());
        const QList<int> in = step(slide, top);
        QVERIFY2(isLinear(in, width, 0), qPrintable(joined(in)));
        QVERIFY2(w.nav->transition(), "the push ended early");
        // Setting the time to the end finishes the slide, and transition() must be null right
        // away, without a turn of the event loop.
        slide->setCurrentTime(slide->duration());
        QVERIFY(!w.nav->transition());
        QCOMPARE(top->pos(), QPoint(0, 0));
        QVERIFY(!below->isVisible());  // covered once in place

        // Left to run on its own, a slide ends by itself.
        w.nav->push(EnterExitRoute(new Page));
        QTRY_VERIFY_WITH_TIMEOUT(!w.nav->transition(), 10000);
        QCOMPARE(w.nav->currentPage()->pos(), QPoint(0, 0));
        // Takes the extra page off again, and finishTransition() skips its slide out, so the pop
        // checked below starts from a resting stack.
        QVERIFY(w.nav->pop());
        w.nav->finishTransition();
        QCOMPARE(w.nav->currentPage(), top.data());

        // Pop: the same movement backwards; the page below is shown in place at once.
        QVERIFY(w.nav->maybePop());
        // Every slide has its own animation, so the pointer from the push must not be used any
        // more.
        slide = w.nav->transition();
        QVERIFY(slide);
        QCOMPARE(slide->duration(), scaledMs(300));
        QCOMPARE(w.nav->currentPage(), below);
        QVERIFY(below->isVisible());
        // A popped page is unmounted as soon as it starts to leave, although the object lives on
        // until the slide is over. Code that waits for an answer goes by this and not by the page
        // still existing.
        QVERIFY(!Navigator::isMounted(top));
        const QList<int> out = step(slide, top);
        QVERIFY2(isLinear(out, 0, width), qPrintable(joined(out)));
        QVERIFY2(w.nav->transition(), "the pop ended early");
        QVERIFY(top);
        slide->setCurrentTime(slide->duration());
        QVERIFY(!w.nav->transition());
        QCOMPARE(below->pos(), QPoint(0, 0));
        // The page is deleted later through the event loop, hence the wait instead of a direct
        // check.
        QTRY_VERIFY(!top);
        QCOMPARE(w.nav->depth(), 1);
    }

    void plainPushAndReplaceEndARunningSlide()
    {
        Window w;
        w.nav->push(new Page);
        w.nav->push(EnterExitRoute(new Page), QStringLiteral("/a"));
        QVERIFY(w.nav->transition());
        auto* replacement = new Page;
        // Replacing the top page in the middle of its slide ends the slide at once. The depth
        // stays 2, since one page goes and one comes, and the new page fills the stack straight
        // away.
        w.nav->pushReplacement(replacement, QStringLiteral("/b"));
        QVERIFY(!w.nav->transition());
        QCOMPARE(w.nav->depth(), 2);
        QCOMPARE(w.nav->currentRouteName(), QStringLiteral("/b"));
        QCOMPARE(replacement->geometry(), w.nav->rect());
    }

    void backKeyReachesTheTopDialogFirst_data()
    {
        QTest::addColumn<bool>("dialogAllowsBack");
        QTest::newRow("dialog closes") << true;
        QTest::newRow("dialog refuses") << false;
    }
    void backKeyReachesTheTopDialogFirst()
    {
        QFETCH(bool, dialogAllowsBack);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        w.nav->push(new Page);
        auto* page = new Page;
        w.nav->push(page);
        auto* pageField = new QLineEdit(page);
        // A child added to a page that is already visible stays hidden until it is shown, and a
        // hidden field cannot take the focus.
        pageField->show();
        pageField->setFocus();

        QLineEdit* field = nullptr;
        // The two options say whether a click outside closes the dialog and whether the back key
        // does. Here just the second one varies.
        QPointer<ModalOverlay> dialog = ModalOverlay::open(page, panelWithField(&field), {true, dialogAllowsBack});
        QVERIFY(dialog);
        QCOMPARE(QApplication::focusWidget(), field);

        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(w.nav->depth(), 2);
        // A closed dialog may already be deleted, so the guarded pointer is checked before
        // isOpen() is called.
        QCOMPARE(dialog && dialog->isOpen(), !dialogAllowsBack);
        if (!dialogAllowsBack) {
            // A dialog that refuses the back key also holds back maybePop(): neither the dialog
            // nor the page under it goes.
            QVERIFY(!w.nav->maybePop());
            QCOMPARE(w.nav->depth(), 2);
            QVERIFY(dialog->isOpen());
            dialog->dismiss();
        }
        QVERIFY(!ModalOverlay::top(&w.root));
        // Closing the dialog gives the focus back to the field that had it before, and the next
        // back key then reaches the page.
        QCOMPARE(QApplication::focusWidget(), pageField);
        QTest::keyClick(&w.root, Qt::Key_Escape);
        QCOMPARE(w.nav->depth(), 1);
    }

    void backKeyClosesAnOpenListFirst_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("inDialog");
        QTest::newRow("drop-down") << "drop-down" << false;
        QTest::newRow("menu") << "menu" << false;
        QTest::newRow("drop-down in a dialog") << "drop-down" << true;
        QTest::newRow("menu in a dialog") << "menu" << true;
    }
    void backKeyClosesAnOpenListFirst()
    {
        QFETCH(QString, list);
        QFETCH(bool, inDialog);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        w.nav->push(new Page);
        auto* page = new Page;
        w.nav->push(page);
        auto* holder = page;
        QWidget* panel = nullptr;
        if (inDialog)
            panel = new QWidget;
        // The same controls go either straight onto the page or into a panel for a dialog, so one
        // test body serves all four rows.
        auto* layout = new QVBoxLayout(panel ? panel : static_cast<QWidget*>(holder));
        auto* users = new QComboBox;
        users->addItems({QStringLiteral("ALL USERS"), QStringLiteral("Demo Owner"), QStringLiteral("Demo Cashier")});
        layout->addWidget(users);
        // A child of the drop-down, so it is deleted with it.
        auto* menu = new QMenu(users);
        menu->addAction(QStringLiteral("Sales Report"));
        menu->addAction(QStringLiteral("Profit Report"));
        QPointer<ModalOverlay> dialog;
        if (panel) {
            panel->resize(300, 200);
            dialog = ModalOverlay::open(page, panel);
        }
        // Comes after the dialog is opened, since opening one moves the focus.
        users->setFocus();

        if (list == QLatin1String("menu"))
            menu->popup(users->mapToGlobal(QPoint(0, users->height())));
        else
            users->showPopup();
        // A list that is still opening would let the key through to the page, so the test waits
        // until a popup is active.
        QTRY_VERIFY(QApplication::activePopupWidget());
        test::keys::pressBackKey(&w.root);
        QCOMPARE(w.nav->depth(), 2);
        // The first press is used up by the list: the page is still on the stack, and in the
        // dialog rows the dialog is still open.
        QCOMPARE(dialog && dialog->isOpen(), inDialog);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(!menu->isVisible());
        QVERIFY(!users->view()->isVisible());

        // The next press goes on to what lies beneath: the dialog, then the page.
        test::keys::pressBackKey(&w.root);
        QVERIFY(!dialog || !dialog->isOpen());
        // On a page two presses are enough, one for the list and one for the page. In a dialog it
        // takes three: list, dialog, page.
        if (inDialog) {
            QCOMPARE(w.nav->depth(), 2);
            test::keys::pressBackKey(&w.root);
        }
        QCOMPARE(w.nav->depth(), 1);
    }

    // Every control that takes the focus shows the same ring on an orange, a blue, a white and a
    // dark round button, a check box and a drop-down; the ring follows the focus; a field that
    // takes text shows its caret instead.
    void focusRingOnEveryKindOfControl_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"orange", "blue", "white", "round", "check box", "drop-down"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void focusRingOnEveryKindOfControl()
    {
        QFETCH(QString, kind);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        auto* page = new BarPage;
        // The field is added before the control, so the page opens on the field and a single Tab
        // reaches the control under test.
        auto* field = page->add(new QLineEdit, QStringLiteral("field"));
        QWidget* control = nullptr;
        const auto button = [&](const char* css) {
            auto* b = new QPushButton(QStringLiteral("to basket"));
            b->setStyleSheet(QString::fromLatin1(css));
            b->setMinimumSize(160, 44);
            return b;
        };
        if (kind == QLatin1String("orange"))
            control = button("QPushButton { background: #FB8C00; color: white; border: none; border-radius: 4px; }");
        else if (kind == QLatin1String("blue"))
            control = button("QPushButton { background: #3FC6F3; color: white; border: none; border-radius: 8px; }");
        else if (kind == QLatin1String("white"))
            control = button("QPushButton { background: white; color: #263238; border: 1px solid #CFD8DC; }");
        else if (kind == QLatin1String("round")) {
            auto* tile = new QToolButton;
            tile->setFixedSize(60, 60);
            tile->setStyleSheet(
                QStringLiteral("QToolButton { background: #465866; border: none; border-radius: 30px; }"));
            // The tile is a circle, 60 wide with a radius of 30, so it asks for a round ring in
            // place of the usual shape.
            setRoundFocusRing(tile);
            control = tile;
        } else if (kind == QLatin1String("check box")) {
            control = new QCheckBox(QStringLiteral("Auto-Print Bill"));
        } else {
            auto* box = new QComboBox;
            box->addItems({QStringLiteral("ALL USERS"), QStringLiteral("Demo Owner")});
            control = box;
        }
        page->add(control, QStringLiteral("control"));
        w.nav->push(page);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // The field has the focus but no ring object at all, and the control has no ring until the
        // focus gets there.
        QVERIFY(!focusRingOf(field));
        QVERIFY(!showsRing(control));

        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control);
        QVERIFY(showsRing(control));
        QWidget* ring = focusRingOf(control);
        QVERIFY(ring);
        // The ring is placed in the control's own coordinates and covers it entirely.
        QCOMPARE(ring->geometry(), control->rect());

        // The ring goes with the focus, and grows with its control.
        control->setMinimumWidth(control->width() + 40);
        // The layout applies the new width later, so the ring is given time to follow.
        QTRY_COMPARE(ring->geometry(), control->rect());
        QTest::keyClick(control, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), field);
        QVERIFY(!showsRing(control));
        // The ring is not limited to the page's body: the back arrow in the app bar gets one too.
        page->back->setFocus(Qt::TabFocusReason);
        QVERIFY(showsRing(page->back));
    }

    // A page shown starts on its first field that takes text, else its first control below the
    // app bar, else the control it names; a page that chose its own keeps it.
    void pageOpensOnItsFirstControl_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("slides");
        // Each kind runs twice, with a plain push and with a slide, because the focus must end up
        // in the same place either way.
        for (bool slides : {false, true}) {
            const char* how = slides ? ", sliding in" : "";
            QTest::addRow("field%s", how) << "field" << slides;
            QTest::addRow("main control%s", how) << "main control" << slides;
            QTest::addRow("named%s", how) << "named" << slides;
            QTest::addRow("its own choice%s", how) << "its own choice" << slides;
        }
    }
    void pageOpensOnItsFirstControl()
    {
        QFETCH(QString, kind);
        QFETCH(bool, slides);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        w.nav->push(new Page);
        BarPage* page = kind == QLatin1String("its own choice") ? new ChoosingPage : new BarPage;
        // Added first, so among the controls made here this is the one a page without a text field
        // falls back to.
        auto* kinds = page->add(new QComboBox, QStringLiteral("kinds"));
        auto* date = page->add(new QLineEdit(QStringLiteral("2026/12/18")), QStringLiteral("date"));
        // A read-only field takes no text, so it must not be picked as the opening field although
        // it is a QLineEdit and comes before the others.
        date->setReadOnly(true);
        QLineEdit* name = nullptr;
        if (kind == QLatin1String("field"))
            name = page->add(new QLineEdit(QStringLiteral("Tea")), QStringLiteral("name"));
        // Comes last, so the row that names it cannot pass by order alone.
        auto* save = page->add(new QPushButton(QStringLiteral("SAVE")), QStringLiteral("save"));
        if (kind == QLatin1String("named"))
            setInitialFocus(save);
        QWidget* expected = kind == QLatin1String("field") ? static_cast<QWidget*>(name)
            : kind == QLatin1String("main control")        ? static_cast<QWidget*>(kinds)
            : kind == QLatin1String("named")               ? static_cast<QWidget*>(save)
                                                           : static_cast<ChoosingPage*>(page)->chosen;
        if (slides)
            w.nav->push(EnterExitRoute(page));
        else
            w.nav->push(page);
        w.nav->finishTransition();
        QTRY_COMPARE(QApplication::focusWidget(), expected);
        // Opening on a field also selects its text, so typing replaces it.
        if (name)
            QCOMPARE(name->selectedText(), QStringLiteral("Tea"));
    }

    // When a pushed page goes, the focus is back on the control that opened it, also when that
    // control was made anew meanwhile (found by its name) and when the page was replaced by
    // another first; with the opener gone, the page starts as a new one.
    void focusReturnsToTheOpener_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("opener made anew") << "made anew";
        QTest::newRow("page replaced") << "replaced";
        QTest::newRow("opener gone") << "gone";
    }
    void focusReturnsToTheOpener()
    {
        QFETCH(QString, meanwhile);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        auto* list = new BarPage;
        auto* search = list->add(new QLineEdit, QStringLiteral("search"));
        // Stands before the opener, so returning the focus to the first tile instead of the right
        // one would be noticed.
        list->add(new QPushButton(QStringLiteral("Invoices")), QStringLiteral("tile:Invoices"));
        QPointer<QPushButton> opener =
            list->add(new QPushButton(QStringLiteral("Estimates")), QStringLiteral("tile:Estimates"));
        w.nav->push(list);
        QTRY_COMPARE(QApplication::focusWidget(), search);
        // The page opened on its search field; moving the focus makes this button the one to come
        // back to when the next page is pushed.
        opener->setFocus(Qt::TabFocusReason);

        auto* details = new BarPage;
        details->add(new QPushButton(QStringLiteral("to basket")), QStringLiteral("toBasket"));
        w.nav->push(EnterExitRoute(details));
        w.nav->finishTransition();
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("toBasket"));
        if (meanwhile == QLatin1String("made anew") || meanwhile == QLatin1String("gone")) {
            // The button is deleted while its page is covered, so a remembered pointer is of no
            // use and just the name is left to find it by.
            delete opener.data();
            if (meanwhile == QLatin1String("made anew"))
                opener = list->add(new QPushButton(QStringLiteral("Estimates")), QStringLiteral("tile:Estimates"));
        } else if (meanwhile == QLatin1String("replaced")) {
            // The new page takes the place of the details page, and going back from it must still
            // lead to the control that opened the first one.
            w.nav->pushReplacement(new BarPage);
        }

        test::keys::pressBackKey(&w.root);
        w.nav->finishTransition();
        QCOMPARE(w.nav->currentPage(), list);
        // In the row where it was made anew, opener already points to the new button. With the
        // button gone the page is treated as freshly opened, which puts the focus on its first
        // text field.
        QCOMPARE(
            QApplication::focusWidget(),
            meanwhile == QLatin1String("gone") ? static_cast<QWidget*>(search) : opener.data());
    }

    void pagesUnderADialogGetNoKeys()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        auto* page = new Page;
        w.nav->push(page);
        auto* pageField = new QLineEdit(page);
        pageField->show();
        int pageShortcuts = 0;
        // By default a shortcut works anywhere in its window, so without the dialog holding it
        // back F2 would fire even with the focus in the dialog.
        auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), page);
        connect(f2, &QShortcut::activated, this, [&] { ++pageShortcuts; });
        pageField->setFocus();

        QLineEdit* field = nullptr;
        QPointer<ModalOverlay> dialog = ModalOverlay::open(page, panelWithField(&field));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QTest::keyClicks(pageField, QStringLiteral("x"));  // a scanner typing into the page
        QCOMPARE(field->text(), QStringLiteral("12"));
        QCOMPARE(pageField->text(), QString());
        QCOMPARE(pageShortcuts, 0);
        // Tab keeps the focus inside the dialog.
        for (int i = 0; i < 3; ++i) {
            // The panel has two controls that take the focus, so three presses are enough to go
            // past the last one and show that the focus wraps around inside the dialog.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        }

        dialog->dismiss();
        QCOMPARE(QApplication::focusWidget(), pageField);
        // With the dialog gone the same shortcut works again. A count of exactly 1 also shows that
        // the earlier press was dropped and not kept for later.
        QTest::keyClick(pageField, Qt::Key_F2);
        QCOMPARE(pageShortcuts, 1);
    }

    void enterPressesTheFocusedButtonOfAPage()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        auto* page = new Page;
        auto* layout = new QVBoxLayout(page);
        auto* field = new QLineEdit(page);
        auto* update = new QPushButton(QStringLiteral("UPDATE"), page);
        auto* toggle = new QPushButton(QStringLiteral("On"), page);
        toggle->setCheckable(true);
        auto* off = new QPushButton(QStringLiteral("Off"), page);
        off->setEnabled(false);
        for (QWidget* child :
             {static_cast<QWidget*>(field),
              static_cast<QWidget*>(update),
              static_cast<QWidget*>(toggle),
              static_cast<QWidget*>(off)})
            layout->addWidget(child);
        w.nav->push(page);
        int updates = 0;
        connect(update, &QPushButton::clicked, this, [&] { ++updates; });

        update->setFocus();
        QTest::keyClick(update, Qt::Key_Return);
        // Key_Return is the main key and Key_Enter the one on the number pad; each has to click
        // once, which makes 2.
        QTest::keyClick(update, Qt::Key_Enter);
        QCOMPARE(updates, 2);
        // A field's Enter and a switch's are their own.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        toggle->setFocus();
        QTest::keyClick(toggle, Qt::Key_Return);
        QCOMPARE(updates, 2);
        // Enter must not flip a switch; it stays as it was.
        QVERIFY(!toggle->isChecked());
        // A dialog over the page takes Enter for itself.
        update->setFocus();
        // The focus moves into the dialog, so the count of 2 must hold although the page's button
        // had the focus just before.
        QPointer<ModalOverlay> dialog = ModalOverlay::open(page, panelWithField());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(updates, 2);
        if (dialog)
            dialog->dismiss();
    }

    void clickOutsideClosesOnlyWhenAllowed_data()
    {
        QTest::addColumn<bool>("barrierDismissible");
        QTest::newRow("closes") << true;
        QTest::newRow("stays") << false;
    }
    void clickOutsideClosesOnlyWhenAllowed()
    {
        QFETCH(bool, barrierDismissible);
        Window w;
        auto* page = new Page;
        w.nav->push(page);
        QPointer<ModalOverlay> dialog = ModalOverlay::open(page, panelWithField(), {barrierDismissible, true});
        // The overlay spans the whole window and not just the page, which is what lets it catch
        // clicks anywhere around the panel.
        QCOMPARE(dialog->geometry(), w.root.rect());
        QVERIFY(dialog->panel()->geometry().center().x() - dialog->width() / 2 <= 1);
        QCOMPARE(dialog->panel()->size(), QSize(300, 200));

        // A plain widget leaves mouse presses unhandled, so they travel up to the overlay, which
        // must still treat them as inside and stay open.
        QTest::mouseClick(dialog->panel(), Qt::LeftButton, {}, QPoint(5, 150));
        QVERIFY(dialog && dialog->isOpen());
        // The panel of 300 x 200 sits in the middle of the 800 x 600 window, from about (250,
        // 200), so (10, 10) is well outside it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(dialog && dialog->isOpen(), !barrierDismissible);
        if (dialog)
            dialog->dismiss();
    }

    void resultIsAwaitedAndNothingWhenTheScreenGoes()
    {
        Window w;
        auto* page = new Page;
        w.nav->push(new Page);
        w.nav->push(page);

        // The dialog is open when showDialog() returns; the task ends when the dialog closes.
        auto answered = showDialog(page, panelWithField());
        ModalOverlay* dialog = ModalOverlay::top(&w.root);
        QVERIFY(dialog);
        // done() closes the dialog with a value of the caller's choice, a string here and a number
        // further down, which the awaiting side has to read back as the same type.
        dialog->done(QStringLiteral("yes"));
        const DialogResult answer = test::waitFor(std::move(answered));
        QVERIFY(answer.has_value());
        QCOMPARE(answer->toString(), QStringLiteral("yes"));

        auto dropped = showDialog(page, panelWithField());
        QVERIFY(ModalOverlay::top(&w.root));
        // Unlike maybePop(), pop() does not ask the dialog first: the page goes, its dialog goes
        // with it, and whoever awaits the answer gets an empty result instead of waiting forever.
        QVERIFY(w.nav->pop());
        QTRY_VERIFY(!ModalOverlay::top(&w.root));
        QVERIFY(!test::waitFor(std::move(dropped)).has_value());

        // Stacked dialogs: the later one is on top and takes the back key.
        auto first = showDialog(w.nav->currentPage(), panelWithField());
        auto second = showDialog(w.nav->currentPage(), panelWithField());
        QCOMPARE(ModalOverlay::openDialogs(&w.root).size(), 2);
        // The result tells whether a page was popped, not whether anything happened: it is false
        // here although the upper dialog was closed.
        QVERIFY(w.nav->maybePop() == false);
        QCOMPARE(ModalOverlay::openDialogs(&w.root).size(), 1);
        QVERIFY(!test::waitFor(std::move(second)).has_value());
        // The lower dialog was not touched by the back key and can still give its own answer.
        ModalOverlay::top(&w.root)->done(1);
        QCOMPARE(test::waitFor(std::move(first))->toInt(), 1);
    }

    void overlayFollowsTheWindowSize()
    {
        Window w;
        // Opened from the stack itself, with no page pushed, and still laid over the whole window.
        QPointer<ModalOverlay> dialog = ModalOverlay::open(w.nav, panelWithField());
        w.root.resize(1000, 700);
        QTRY_COMPARE(dialog->geometry(), w.root.rect());
        QCOMPARE(dialog->panel()->geometry().center(), dialog->rect().center());
        // The window is now smaller than the panel of 300 x 200, so the panel has to shrink to
        // stay inside it. Centring alone would leave it sticking out on all sides.
        w.root.resize(250, 150);
        QTRY_COMPARE(dialog->geometry(), w.root.rect());
        QVERIFY(dialog->rect().contains(dialog->panel()->geometry()));
        dialog->dismiss();
    }
};

QTEST_MAIN(TestNavigator)
#include "test_navigator.moc"
