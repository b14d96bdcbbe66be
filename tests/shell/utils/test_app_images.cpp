/*
 * Checks that the picture labels come out at their intended size and that the barcode beep sends
 * the right calls to the platform. The beep runs against a fake BeepPlatform that is set as the
 * current one just for the call and then judged by what it recorded.
 */
#include "shell/utils/app_images.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace nv;

namespace {

// Keeps every call in a list instead of a flag, so a sound played twice or with another id shows
// up in the comparison.
class FakeBeep : public BeepPlatform {
public:
    bool vibrator = false;
    QList<int> sounds;
    QList<int> vibrations;
    void playSystemSound(int soundId) override { sounds << soundId; }
    bool hasVibrator() const override { return vibrator; }
    void vibrate(std::chrono::milliseconds duration) override { vibrations << int(duration.count()); }
};

}  // namespace

class TestAppImages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void picturesHaveTheirHeightAndProportions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("size");
        QTest::newRow("program icon") << 0 << QSize(28, 28);  // 128 x 128
        // The width follows from the proportions: 64 x 40 shown 20 high is 64 * 20 / 40 = 32 wide.
        QTest::newRow("barcode sign") << 1 << QSize(32, 20);  // 64 x 40
        QTest::newRow("chat icon") << 2 << QSize(28, 28);     // 96 x 96
    }
    void picturesHaveTheirHeightAndProportions()
    {
        QFETCH(int, kind);
        QFETCH(QSize, size);
        QWidget bar;
        // Without a parent nothing else deletes the label, so the test owns it; the one in the bar
        // goes with the bar.
        std::unique_ptr<QLabel> loose(kind == 0 ? globalIcon() : kind == 1 ? barCode() : whatsApp());
        QLabel* inBar = kind == 0 ? globalIcon(&bar) : kind == 1 ? barCode(&bar) : whatsApp(&bar);
        for (QLabel* label : {loose.get(), inBar}) {
            QVERIFY(!label->pixmap().isNull());
            QCOMPARE(label->size(), size);
            QCOMPARE(label->sizeHint(), size);
            QCOMPARE(label->margin(), 0);
            QCOMPARE(label->contentsMargins(), QMargins());
        }
        QCOMPARE(inBar->parentWidget(), &bar);
    }

    void beepVibratesOnlyWhereThereIsAVibrator_data()
    {
        QTest::addColumn<bool>("vibrator");
        QTest::newRow("desktop") << false;
        QTest::newRow("with vibrator") << true;
    }
    void beepVibratesOnlyWhereThereIsAVibrator()
    {
        QFETCH(bool, vibrator);
        FakeBeep fake;
        fake.vibrator = vibrator;
        BeepPlatform::setCurrent(&fake);
        playBarcodeBeep();
        // Reset before the comparisons, because a failing QCOMPARE returns at once and would leave
        // the current platform pointing at a destroyed local.
        BeepPlatform::setCurrent(nullptr);
        QCOMPARE(fake.sounds, QList<int>{1257});
        QCOMPARE(fake.vibrations, vibrator ? QList<int>{100} : QList<int>{});
        // Setting null does not leave the program without a platform: current() then gives another
        // one, which has no vibrator.
        QVERIFY(&BeepPlatform::current() != &fake);
        QVERIFY(!BeepPlatform::current().hasVibrator());
    }
};

QTEST_MAIN(TestAppImages)
#include "test_app_images.moc"
