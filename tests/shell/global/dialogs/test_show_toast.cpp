#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/modal_overlay.h"
#include "platform/timing/time_scale.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace nv;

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

        QTest::qWait(scaledMs(ShowToast::lifetimeMs) / 4);
        QCOMPARE(host->notices().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(host->notices().isEmpty(), scaledMs(ShowToast::lifetimeMs) + 2000);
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

        // A later notice outlives the earlier ones.
        QTest::qWait(scaledMs(ShowToast::lifetimeMs) / 4);
        ShowToast::info(&window, QStringLiteral("four"));
        QTRY_COMPARE_WITH_TIMEOUT(host->notices().size(), 1, scaledMs(ShowToast::lifetimeMs) + 2000);
        QCOMPARE(host->notices()[0]->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("four"));
        QTRY_VERIFY_WITH_TIMEOUT(host->notices().isEmpty(), scaledMs(ShowToast::lifetimeMs) + 2000);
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
