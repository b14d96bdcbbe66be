/*
 * Checks the short notices that a window shows over its content: how long they live, where they
 * stand and that they let clicks through. A call on ShowToast adds a notice to the window's one
 * ToastHost, and the tests read the notices and their timers back from that host. Most tests fire
 * a notice's timer by hand instead of waiting, while one lets the real time pass. The placement
 * tests compare rectangles in window coordinates, after the events that lay the widgets out have
 * been handled.
 */
#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/modal_overlay.h"
#include "platform/timing/time_scale.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace nv;

namespace {

// What the notice's timer does when its time is up, without waiting for it.
void expire(QWidget* notice)
{
    // The timer belongs to one notice, so firing it ends that notice alone.
    QTimer* lifetime = ToastHost::lifetimeOf(notice);
    QVERIFY(lifetime && lifetime->isActive());
    // Stopped first, so that the real timeout cannot come as well after the one made by hand.
    lifetime->stop();
    // QTimer's timeout is a private signal that other code cannot emit, so it is raised by name.
    QVERIFY(QMetaObject::invokeMethod(lifetime, "timeout"));
}

}  // namespace

class TestShowToast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noticesCloseThemselvesAfterTheirTime()
    {
        QWidget window;
        window.resize(1024, 740);
        window.show();
        ShowToast::info(&window, QStringLiteral("ITEM ADDED"));
        ToastHost* host = ToastHost::of(&window);
        QVERIFY(host);
        QCOMPARE(host->notices().size(), 1);
        QWidget* notice = host->notices()[0];
        QCOMPARE(notice->width(), 400);
        QCOMPARE(notice->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("ITEM ADDED"));
        // QRect rounds its centre down. A notice 400 wide in a window 1024 wide starts at 312 and
        // has its centre at 312 + 199 = 511, which is 1024 / 2 - 1 + 0.
        QCOMPARE(notice->mapTo(&window, notice->rect().center()).x(), window.width() / 2 - 1 + (notice->width() % 2));
        QVERIFY(qAbs(notice->mapTo(&window, notice->rect().center()).y() - window.height() / 2) <= 1);

        // Its time runs on a timer of its own, which the test reads and fires.
        QTimer* lifetime = ToastHost::lifetimeOf(notice);
        QVERIFY(lifetime);
        QVERIFY(lifetime->isActive());
        QVERIFY(lifetime->isSingleShot());
        // The lifetime is given in unscaled milliseconds and the timer runs on scaled ones, so the
        // test has to apply the same scale.
        QCOMPARE(lifetime->interval(), scaledMs(ShowToast::lifetimeMs(ShowToast::Kind::Info, QStringLiteral("ITEM ADDED"))));
        expire(notice);
        QVERIFY(host->notices().isEmpty());
        // With its last notice gone the host hides itself, and does so at once, without a turn of
        // the event loop.
        QVERIFY(!host->isVisible());
    }

    void noticesShownTogetherAreListedTogether()
    {
        QWidget window;
        window.resize(1024, 740);
        window.show();
        ShowToast::info(&window, QStringLiteral("one"));
        ShowToast::warning(&window, QStringLiteral("two"));
        ShowToast::error(&window, QStringLiteral("three"));
        ToastHost* host = ToastHost::of(&window);
        const QList<QWidget*> notices = host->notices();
        QCOMPARE(notices.size(), 3);
        QList<int> kinds;
        for (int i = 0; i < 3; ++i) {
            // Each notice carries its kind as a number in a property, which lets the test check
            // both the order and the kind.
            kinds << notices[i]->property("kind").toInt();
            QCOMPARE(notices[i]->geometry().center().x(), notices[0]->geometry().center().x());
            if (i > 0)
                QVERIFY(notices[i]->y() >= notices[i - 1]->geometry().bottom());
        }
        QCOMPARE(kinds, (QList<int>{int(ShowToast::Kind::Info), int(ShowToast::Kind::Warning), int(ShowToast::Kind::Error)}));
        // The group stands in the middle of the window.
        const int top = notices.first()->y();
        const int bottom = notices.last()->geometry().bottom();
        // The middle of the whole group is compared, not that of one notice. The tolerance takes
        // up the rounding of the two halves.
        QVERIFY(qAbs((top + bottom) / 2 - window.height() / 2) <= 2);

        // Each notice keeps its own time: a later one outlives the earlier ones.
        ShowToast::info(&window, QStringLiteral("four"));
        QWidget* four = host->notices().last();
        // The list was copied before the fourth notice was added, so it holds only the first
        // three.
        for (QWidget* notice : notices)
            expire(notice);
        QCOMPARE(host->notices(), QList<QWidget*>{four});
        QCOMPARE(four->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("four"));
        QVERIFY(ToastHost::lifetimeOf(four)->isActive());
        QVERIFY(host->isVisible());
        expire(four);
        QVERIFY(host->notices().isEmpty());
    }

    // A notice stays long enough to read: 4 s at least, an error 6 s, a long text longer.
    void noticesStayToBeRead()
    {
        using K = ShowToast::Kind;
        // The short text is held to the minimum times. The long one has to exceed the short one of
        // the same kind, so the time must grow with the text.
        const QString shortText = QStringLiteral("PLEASE SELECT THE CUSTOMER");
        const QString longText = QStringLiteral("Sale saved, invoice 00042/ON//2026-27. Nothing was printed: no printer "
                                                "is chosen. Choose one under Settings, Printer.");
        QVERIFY(ShowToast::lifetimeMs(K::Info, shortText) >= 4000);
        QVERIFY(ShowToast::lifetimeMs(K::Warning, shortText) >= 4000);
        QVERIFY(ShowToast::lifetimeMs(K::Error, shortText) >= 6000);
        QVERIFY(ShowToast::lifetimeMs(K::Info, longText) > ShowToast::lifetimeMs(K::Info, shortText));
        QVERIFY(ShowToast::lifetimeMs(K::Error, longText) > ShowToast::lifetimeMs(K::Info, longText));

        QWidget window;
        window.resize(1024, 740);
        window.show();
        ShowToast::info(&window, shortText);
        ShowToast::error(&window, shortText);
        const QList<QWidget*> notices = ToastHost::of(&window)->notices();
        QCOMPARE(notices.size(), 2);
        // The timer in the window has to use the same figure that lifetimeMs() gives, so that the
        // two cannot drift apart.
        QCOMPARE(ToastHost::lifetimeOf(notices[0])->interval(), scaledMs(ShowToast::lifetimeMs(K::Info, shortText)));
        QCOMPARE(ToastHost::lifetimeOf(notices[1])->interval(), scaledMs(ShowToast::lifetimeMs(K::Error, shortText)));
        for (QWidget* notice : notices)
            expire(notice);
    }

    // A notice stands near the middle, but never over a field's text, nor over a label where
    // the window has room elsewhere; over an open dialog it keeps off the dialog.
    void noticesKeepOffTheFields_data()
    {
        QTest::addColumn<QString>("under");
        QTest::newRow("a field in the middle") << "field";
        QTest::newRow("a hint in the middle") << "label";
        QTest::newRow("a hint centred in a label across the page") << "page hint";
        QTest::newRow("a hint shown once the notices stand") << "late hint";
        QTest::newRow("a list's rows past the middle") << "list";
        QTest::newRow("fields down to near the foot") << "fields";
        QTest::newRow("a dialog with a field") << "dialog";
    }
    void noticesKeepOffTheFields()
    {
        QFETCH(QString, under);
        QWidget window;
        window.resize(1024, 740);
        // Widgets to be kept clear as a whole. Their rectangles are taken after the window is
        // shown and the notices are placed.
        QList<QWidget*> kept;
        // Areas smaller than a widget, such as the text within a wide label, already in window
        // coordinates.
        QList<QRect> keptText;
        if (under == QLatin1String("field")) {
            auto* field = new QLineEdit(QStringLiteral("typed"), &window);
            // Covers x 312 to 711 and y 350 to 389, just where a notice in the middle of a 1024 by
            // 740 window would stand.
            field->setGeometry(312, 350, 400, 40);
            kept << field;
        }
        // What counts of a label is its text, however wide the label stands.
        QLabel* late = nullptr;
        // The ending matches both the hint across the page and the late one. They share the wide
        // label and differ only in when it is shown.
        if (under == QLatin1String("label") || under.endsWith(QLatin1String(" hint"))) {
            auto* hint = new QLabel(QStringLiteral("Choose a customer to start a sale"), &window);
            if (under == QLatin1String("late hint")) {
                late = hint;
                hint->hide();
            }
            hint->setAlignment(Qt::AlignCenter);
            hint->setGeometry(under == QLatin1String("label") ? QRect(312, 350, 400, 40) : QRect(0, 60, 1024, 600));
            const QFontMetrics fm = hint->fontMetrics();
            // The size of the text on one line, moved to the centre of the label because the label
            // is centred both ways. This is the part that a notice must not cover.
            QRect text(0, 0, fm.horizontalAdvance(hint->text()), fm.height());
            text.moveCenter(hint->geometry().center());
            keptText << text;
        }
        QListWidget* list = nullptr;
        if (under == QLatin1String("list")) {
            list = new QListWidget(&window);
            list->setGeometry(0, 60, 1024, 640);
            for (int i = 0; i < 24; ++i)
                list->addItem(QStringLiteral("00%1/ON//2026-27").arg(860 + i));
        }
        if (under == QLatin1String("fields"))
            for (int y = 20; y < 560; y += 60) {
                auto* field = new QLineEdit(&window);
                field->setGeometry(100, y, 824, 40);
                kept << field;
            }
        window.show();
        QLineEdit* inDialog = nullptr;
        if (under == QLatin1String("dialog")) {
            auto* panel = new QWidget;
            panel->resize(440, 260);
            inDialog = new QLineEdit(QStringLiteral("0.00"), panel);
            inDialog->setGeometry(20, 100, 400, 40);
            ModalOverlay::open(&window, panel);
            // Lets the overlay lay out its panel before the notices look for room around it.
            QCoreApplication::processEvents();
            // The whole panel has to stay clear, not just the field in it.
            kept << panel;
        }
        ShowToast::info(&window, QStringLiteral("Sale saved, invoice 00042/ON//2026-27. Nothing was printed."));
        ShowToast::error(&window, QStringLiteral("DUPLICATE BARCODE"));
        QCoreApplication::processEvents();
        if (late) {
            late->show();
            // Time for two further looks, so that the group can move away from a label that was
            // hidden when it was placed.
            QTest::qWait(600);  // the group looks again every 250 ms
        }
        ToastHost* host = ToastHost::of(&window);
        // Starts as a null rectangle, which adds nothing to a union, so the result is the box
        // around the notices.
        QRect group;
        for (QWidget* n : host->notices())
            group |= QRect(n->mapTo(&window, QPoint()), n->size());
        QCOMPARE(group.width(), ShowToast::width);
        QVERIFY(window.rect().contains(group));
        for (QWidget* w : kept)
            keptText << QRect(w->mapTo(&window, QPoint()), w->size());
        if (list) {
            // Only the rows count, from the first to the last, and not the empty part of the list
            // below them.
            const QRect rows = list->visualItemRect(list->item(0)) | list->visualItemRect(list->item(list->count() - 1));
            // Guards the case itself: if the rows ended above the middle, the notices would have
            // nothing to avoid.
            QVERIFY(rows.bottom() > window.height() / 2);
            // Item rectangles are relative to the list's viewport and have to be moved into the
            // window before they can be compared.
            keptText << rows.translated(list->viewport()->mapTo(&window, QPoint()));
        }
        for (const QRect& r : keptText)
            QVERIFY2(!group.intersects(r), qPrintable(QStringLiteral("%1 over %2").arg(group.y()).arg(r.y())));
        // As near the middle as it can stand: right below or above what it keeps off.
        if (under != QLatin1String("fields"))
            QVERIFY(qAbs(group.center().y() - window.height() / 2) < 260);
        if (inDialog)
            ModalOverlay::top(&window)->dismiss();
    }

    // A text of several lines is shown whole: the notice is as tall as its wrapped lines.
    void aLongNoticeShowsAllItsLines()
    {
        QWidget window;
        window.resize(1024, 740);
        window.show();
        ShowToast::info(&window, QStringLiteral("Sale saved. Nothing was printed: no printer is chosen. Choose one"
                                                " under Settings, Printer."));
        // value(0) gives null for an empty list, where an index would be out of range, so the next
        // check can report it.
        QWidget* notice = ToastHost::of(&window)->notices().value(0);
        QVERIFY(notice);
        auto* title = notice->findChild<QLabel*>(QStringLiteral("title"));
        // The height needed at the present width, divided by the height of a line, gives the
        // number of whole lines.
        const int lines = title->heightForWidth(title->width()) / title->fontMetrics().lineSpacing();
        // Makes sure that the text wraps at all. With a single line the checks on height would
        // prove little.
        QVERIFY2(lines >= 2, qPrintable(QString::number(lines)));
        QVERIFY(title->height() >= title->heightForWidth(title->width()));
        QVERIFY(notice->rect().contains(title->geometry()));
    }

    void aNoticeEndsOnItsOwn()
    {
        QWidget window;
        window.show();
        ShowToast::error(&window, QStringLiteral("Printer not found"));
        ToastHost* host = ToastHost::of(&window);
        QCOMPARE(host->notices().size(), 1);
        // Here the real timer has to run out. The limit is the shortest error time, scaled, plus
        // ten seconds for longer texts and a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(host->notices().isEmpty(), scaledMs(ShowToast::minimumErrorMs) + 10000);
    }

    void noticesTakeNoClicksAndStayAboveDialogs()
    {
        QWidget window;
        window.resize(1024, 740);
        auto* button = new QPushButton(QStringLiteral("under"), &window);
        // Reaches from x 412 to 611 and y 350 to 389, so the point (512, 370) used below lies on
        // it.
        button->setGeometry(412, 350, 200, 40);
        window.show();
        QSignalSpy clicks(button, &QPushButton::clicked);
        ShowToast::warning(&window, QStringLiteral("Please connect the printer"));
        // childAt() passes over widgets that are transparent to the mouse, so it gives the widget
        // that a real click at this point would reach.
        QTest::mouseClick(window.childAt(QPoint(512, 370)), Qt::LeftButton);
        QCOMPARE(window.childAt(QPoint(512, 370)), button);
        QCOMPARE(clicks.count(), 1);

        auto* panel = new QWidget;
        panel->resize(300, 200);
        // Opened after the host exists, so the new overlay would lie on top of the notices if the
        // host were not raised again.
        ModalOverlay* dialog = ModalOverlay::open(&window, panel);
        ToastHost* host = ToastHost::of(&window);
        // Qt keeps siblings in stacking order, the topmost last, so a higher index means above the
        // dialog.
        QVERIFY(window.children().indexOf(host) > window.children().indexOf(dialog));
        ShowToast::info(&window, QStringLiteral("again"));
        QVERIFY(window.children().indexOf(host) > window.children().indexOf(dialog));
        dialog->dismiss();
    }
};

QTEST_MAIN(TestShowToast)
#include "test_show_toast.moc"
