#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/modal_overlay.h"
#include "platform/timing/time_scale.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace nv;

namespace {

// What the notice's timer does when its time is up, without waiting for it.
void expire(QWidget* notice)
{
    QTimer* lifetime = ToastHost::lifetimeOf(notice);
    QVERIFY(lifetime && lifetime->isActive());
    lifetime->stop();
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
        QCOMPARE(notice->mapTo(&window, notice->rect().center()).x(), window.width() / 2 - 1 + (notice->width() % 2));
        QVERIFY(qAbs(notice->mapTo(&window, notice->rect().center()).y() - window.height() / 2) <= 1);

        // Its time runs on a timer of its own, which the test reads and fires.
        QTimer* lifetime = ToastHost::lifetimeOf(notice);
        QVERIFY(lifetime);
        QVERIFY(lifetime->isActive());
        QVERIFY(lifetime->isSingleShot());
        QCOMPARE(lifetime->interval(), scaledMs(ShowToast::lifetimeMs));
        expire(notice);
        QVERIFY(host->notices().isEmpty());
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
            kinds << notices[i]->property("kind").toInt();
            QCOMPARE(notices[i]->geometry().center().x(), notices[0]->geometry().center().x());
            if (i > 0)
                QVERIFY(notices[i]->y() >= notices[i - 1]->geometry().bottom());
        }
        QCOMPARE(kinds, (QList<int>{int(ShowToast::Kind::Info), int(ShowToast::Kind::Warning), int(ShowToast::Kind::Error)}));
        // The group stands in the middle of the window.
        const int top = notices.first()->y();
        const int bottom = notices.last()->geometry().bottom();
        QVERIFY(qAbs((top + bottom) / 2 - window.height() / 2) <= 2);

        // Each notice keeps its own time: a later one outlives the earlier ones.
        ShowToast::info(&window, QStringLiteral("four"));
        QWidget* four = host->notices().last();
        for (QWidget* notice : notices)
            expire(notice);
        QCOMPARE(host->notices(), QList<QWidget*>{four});
        QCOMPARE(four->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("four"));
        QVERIFY(ToastHost::lifetimeOf(four)->isActive());
        QVERIFY(host->isVisible());
        expire(four);
        QVERIFY(host->notices().isEmpty());
    }

    // A text of several lines is shown whole: the notice is as tall as its wrapped lines.
    void aLongNoticeShowsAllItsLines()
    {
        QWidget window;
        window.resize(1024, 740);
        window.show();
        ShowToast::info(&window, QStringLiteral("Sale saved. Nothing was printed: no printer is chosen. Choose one"
                                                " under Settings, Printer."));
        QWidget* notice = ToastHost::of(&window)->notices().value(0);
        QVERIFY(notice);
        auto* title = notice->findChild<QLabel*>(QStringLiteral("title"));
        const int lines = title->heightForWidth(title->width()) / title->fontMetrics().lineSpacing();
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
        QTRY_VERIFY_WITH_TIMEOUT(host->notices().isEmpty(), scaledMs(ShowToast::lifetimeMs) + 10000);
    }

    void noticesTakeNoClicksAndStayAboveDialogs()
    {
        QWidget window;
        window.resize(1024, 740);
        auto* button = new QPushButton(QStringLiteral("under"), &window);
        button->setGeometry(412, 350, 200, 40);
        window.show();
        QSignalSpy clicks(button, &QPushButton::clicked);
        ShowToast::warning(&window, QStringLiteral("Please connect the printer"));
        QTest::mouseClick(window.childAt(QPoint(512, 370)), Qt::LeftButton);
        QCOMPARE(window.childAt(QPoint(512, 370)), button);
        QCOMPARE(clicks.count(), 1);

        auto* panel = new QWidget;
        panel->resize(300, 200);
        ModalOverlay* dialog = ModalOverlay::open(&window, panel);
        ToastHost* host = ToastHost::of(&window);
        QVERIFY(window.children().indexOf(host) > window.children().indexOf(dialog));
        ShowToast::info(&window, QStringLiteral("again"));
        QVERIFY(window.children().indexOf(host) > window.children().indexOf(dialog));
        dialog->dismiss();
    }
};

QTEST_MAIN(TestShowToast)
#include "test_show_toast.moc"
