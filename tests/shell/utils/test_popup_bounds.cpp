/*
 * Checks that a popup is moved back inside a rectangle, first as plain arithmetic and then with a
 * real menu on screen. Each test slot runs once per row that its _data partner adds and fetches
 * the columns by name. The arithmetic rows need no window, while the menu test also covers how the
 * placement takes hold on a shown QMenu.
 */
#include "shell/utils/popup_bounds.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace nv;

class TestPopupBounds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptInside_data()
    {
        QTest::addColumn<QRect>("popup");
        QTest::addColumn<QPoint>("placed");
        const QRect popup(0, 0, 200, 100);
        QTest::newRow("inside stays") << popup.translated(300, 200) << QPoint(300, 200);
        // The popup is 200x100 and the bounds 1024x740, so x can be at most 1024 - 200 = 824 and,
        // further down, y at most 740 - 100 = 640.
        QTest::newRow("past the right edge") << popup.translated(950, 80) << QPoint(824, 80);
        QTest::newRow("past the left edge (right to left)") << popup.translated(-120, 80) << QPoint(0, 80);
        QTest::newRow("past the bottom") << popup.translated(300, 700) << QPoint(300, 640);
        QTest::newRow("above the top") << popup.translated(300, -30) << QPoint(300, 0);
        // 1100 cannot fit into 1024: the left edge wins with x = 0, and the unchanged width leaves
        // 76 pixels past the right.
        QTest::newRow("wider than the window") << QRect(500, 80, 1100, 100) << QPoint(0, 80);
    }
    void keptInside()
    {
        QFETCH(QRect, popup);
        QFETCH(QPoint, placed);
        const QRect bounds(0, 0, 1024, 740);
        // The nv:: is needed because this slot's own name hides the free function.
        QCOMPARE(nv::keptInside(popup, bounds), QRect(placed, popup.size()));
        // Moving both rectangles by the same offset must move the result by it too, which fails if
        // the bounds are taken to start at 0,0.
        QCOMPARE(nv::keptInside(popup.translated(1000, 50), bounds.translated(1000, 50)),
                 QRect(placed + QPoint(1000, 50), popup.size()));
    }

    void aMenuAtTheWindowsEdgeOpensInsideIt_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void aMenuAtTheWindowsEdgeOpensInsideIt()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget window;
        window.setLayoutDirection(direction);
        window.setGeometry(40, 40, 400, 300);
        auto* button = new QToolButton(&window);
        // The button touches the window's edge (370 + 30 = 400), so a menu wider than 30 pixels
        // would stick out on that side.
        button->setGeometry(direction == Qt::LeftToRight ? 370 : 0, 0, 30, 30);
        auto* menu = new QMenu(button);
        menu->addAction(QStringLiteral("A rather long menu entry to open"));
        menu->addAction(QStringLiteral("Another one"));
        keepPopupInWindow(menu, button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        menu->popup(button->mapToGlobal(direction == Qt::LeftToRight ? QPoint(0, 30) : QPoint(30 - menu->sizeHint().width(), 30)));
        QTRY_VERIFY(menu->isVisible());
        const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
        QVERIFY2(inside.contains(menu->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(menu->x()).arg(menu->y())
                                                                   .arg(menu->width()).arg(menu->height())));
        menu->close();
    }
};

QTEST_MAIN(TestPopupBounds)
#include "test_popup_bounds.moc"
