// Shrinking text, the jump list, the colour pickers and the waiting animations.
#include "shell/global/controls/color_pickers.h"
#include "shell/global/controls/fit_text.h"
#include "shell/global/controls/jump_list.h"
#include "shell/global/controls/spinners.h"
#include "shell/utils/modal_overlay.h"
#include "platform/timing/time_scale.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include <QCoroTask>

using namespace nv;

// Lets the picker kind be stored in a QVariant, which is how QTest carries the values of a data
// column to QFETCH.
Q_DECLARE_METATYPE(nv::ColorPickerKind)

class TestSmallControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fitted size is one of the listed sizes, never a value between two of them. The text takes
    // the first size, counting down from the largest, at which it fits the widget, and is elided
    // when even the smallest does not fit.
    void fitTextTakesTheLargestSizeThatFits()
    {
        FitText text;
        text.setSizes({18, 27, 20, 25, 22});  // kept largest first
        QCOMPARE(text.sizes(), (QList<int>{27, 25, 22, 20, 18}));
        text.resize(400, 40);
        text.setText(QStringLiteral("1250.00"));
        QCOMPARE(text.fittedSize(), 27);
        QVERIFY(!text.isElided());

        // Find a width where 27 and 25 are too wide but 22 fits.
        QFont f = text.font();
        // Measuring with the widget's own font and changing just the pixel size keeps these widths
        // comparable with what the widget measures itself.
        f.setPixelSize(22);
        const QString total = QStringLiteral("123456789.50");
        const int at22 = QFontMetrics(f).horizontalAdvance(total);
        f.setPixelSize(25);
        const int at25 = QFontMetrics(f).horizontalAdvance(total);
        // The step to 22 can only be seen if the two sizes give different widths on the font in
        // use.
        QVERIFY(at22 < at25);
        text.setText(total);
        // One pixel more than the text needs at 22, so 22 fits and the larger sizes are expected
        // to be refused.
        text.resize(at22 + 1, 40);
        QCOMPARE(text.fittedSize(), 22);
        QVERIFY(!text.isElided());
        // Twenty pixels cannot hold twelve characters at any listed size, so the result stays at
        // the smallest, 18, and the text is cut.
        text.resize(20, 40);
        QCOMPARE(text.fittedSize(), 18);
        QVERIFY(text.isElided());
    }

    // A long name in a fixed box of 160 by 60 may keep a larger font when it can wrap over three
    // lines than when it must stay on one. The test compares the two results rather than naming
    // sizes, because the exact values depend on the font installed.
    void fitTextUsesItsLines()
    {
        FitText name(QStringLiteral("EXTRA LONG BASMATI RICE PREMIUM - HSN/SAC 1006"));
        // The range is given from largest to smallest, and both ends belong to the sizes tried.
        name.setSizeRange(16, 8);
        QCOMPARE(name.sizes().first(), 16);
        QCOMPARE(name.sizes().last(), 8);
        name.setMaxLines(3);
        name.resize(160, 60);
        const int threeLines = name.fittedSize();
        name.setMaxLines(1);
        const int oneLine = name.fittedSize();
        QVERIFY2(threeLines > oneLine, qPrintable(QStringLiteral("%1 %2").arg(threeLines).arg(oneLine)));
        QVERIFY(threeLines <= 16);
    }

    // Forty rows of 60 pixels come to at least 2400 pixels in a list 200 high, so the jumps really
    // have to scroll. Rows are made by the builder as soon as the count is set, and the list of
    // built indexes shows which calls reached it.
    void jumpListScrollsToARowByIndex()
    {
        JumpList list;
        QList<int> built;
        // The fixed height makes the length of the content independent of the font.
        list.setRowBuilder([&built](int i) {
            built << i;
            auto* row = new QLabel(QStringLiteral("line %1").arg(i));
            row->setFixedHeight(60);
            return row;
        });
        list.resize(300, 200);
        list.setCount(40);
        QCOMPARE(list.count(), 40);
        QCOMPARE(built.size(), 40);
        list.jumpToLast();  // waits until the list is shown
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());

        // Once the list is on screen a jump takes effect within the call, so the scroll bar can be
        // read on the next line.
        list.jumpTo(0);
        QCOMPARE(list.verticalScrollBar()->value(), 0);
        list.jumpTo(20);
        QWidget* row = list.row(20);
        // The row's top left corner in viewport coordinates tells whether the whole row is
        // visible: its top must not be above 0 and its bottom not below the viewport's height.
        const QPoint inView = row->mapTo(list.viewport(), QPoint(0, 0));
        QVERIFY(inView.y() >= 0 && inView.y() + row->height() <= list.viewport()->height());
        const int before = list.verticalScrollBar()->value();
        // Valid indexes here run from 0 to 39. One before and one past them must leave the scroll
        // position as it was.
        list.jumpTo(-1);
        list.jumpTo(40);
        QCOMPARE(list.verticalScrollBar()->value(), before);

        // Emptying the record of the first build leaves just what rebuildRow asks for, which must
        // be row 5 alone.
        built.clear();
        list.rebuildRow(5);
        QCOMPARE(built, QList<int>{5});
        QCOMPARE(qobject_cast<QLabel*>(list.row(5))->text(), QStringLiteral("line 5"));
        // With no rows left, asking for a row gives null rather than a stale widget.
        list.setCount(0);
        QVERIFY(!list.row(0));
    }

    // Colours are written as the decimal value of the 32 bit ARGB number. Light blue is 0xFF000000
    // + 0x03A9F4, that is 4278190080 + 240116 = 4278430196. Hexadecimal, fractions, addresses and
    // empty text are refused, while blanks at the ends are allowed.
    void argbTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<uint>("argb");
        QTest::newRow("light blue") << "4278430196" << true << 0xFF03A9F4u;
        QTest::newRow("business name colour") << "4278351805" << true << 0xFF0277BDu;
        QTest::newRow("black") << "4278190080" << true << 0xFF000000u;
        QTest::newRow("transparent") << "0" << true << 0x00000000u;
        QTest::newRow("blanks around") << " 4278430196 " << true << 0xFF03A9F4u;
        // As a 32 bit number -1 has all bits set, which reads as opaque white.
        QTest::newRow("negative wraps to 32 bits") << "-1" << true << 0xFFFFFFFFu;
        QTest::newRow("empty") << "" << false << 0u;
        QTest::newRow("an address") << "https://img/1.webp" << false << 0u;
        QTest::newRow("hex") << "0xFF03A9F4" << false << 0u;
        QTest::newRow("decimal point") << "4278430196.0" << false << 0u;
    }
    // A valid text must give the expected colour and, written out again, the same text. The colour
    // is read only for valid rows, since an invalid text leaves the optional empty.
    void argbTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(uint, argb);
        const std::optional<QColor> colour = colorFromArgbText(text);
        QCOMPARE(colour.has_value(), valid);
        if (valid) {
            QCOMPARE(colour->rgba(), QRgb(argb));
            // Negative input is left out of the way back because colours are written unsigned, so
            // -1 would not return as -1. The comparison trims the input because blanks are not
            // written back.
            if (!text.startsWith(QLatin1Char('-')))
                QCOMPARE(argbText(*colour), text.trimmed());
        }
    }

    void materialColours()
    {
        const QList<QRgb>& block = MaterialColors::blockColors();
        QCOMPARE(block.size(), 20);
        QCOMPARE(block[6], QRgb(0xFF03A9F4));
        QCOMPARE(block.last(), QRgb(0xFF000000));
        // Shades start at 50 and 100 and go on in hundreds, which puts 500 at index 5 and 800 at
        // index 8. The loop stops before the twentieth family, so the last block colour, black, is
        // not compared with a shade.
        const auto& families = MaterialColors::families();
        QCOMPARE(families.size(), 20);
        // The 500 shade of each family is the block picker's colour.
        for (int f = 0; f < 19; ++f)
            QCOMPARE(families[f][5], block[f]);
        QVERIFY(families[6].contains(0xFF0277BD));  // light blue 800
        QVERIFY(families[17].contains(0xFF424242));  // grey 800
        QVERIFY(families[6].contains(0xFFB3E5FC));  // light blue 100
    }

    // A colour outside the block gets no mark, shown as index -1, instead of the nearest swatch
    // being marked. A click reports its colour through the signal.
    void blockPickerMarksOnlyItsOwnColours()
    {
        BlockColorPicker picker;
        picker.resize(picker.sizeHint());
        picker.setCurrentColor(QColor::fromRgba(0xFF3FC6F3));
        QCOMPARE(picker.markedIndex(), -1);
        picker.setCurrentColor(QColor::fromRgba(0xFF03A9F4));
        QCOMPARE(picker.markedIndex(), 6);
        QList<QColor> picked;
        connect(&picker, &BlockColorPicker::colorPicked, this, [&](const QColor& c) { picked << c; });
        picker.show();
        // Swatch rectangles are in the picker's own coordinates, which is also what mouseClick
        // expects, so no mapping is needed.
        QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.swatchRect(0).center());
        QCOMPARE(picked.size(), 1);
        QCOMPARE(argbText(picked[0]), QStringLiteral("4294198070"));  // red 500
    }

    void colourDialogs_data()
    {
        QTest::addColumn<ColorPickerKind>("kind");
        QTest::addColumn<bool>("pick");
        QTest::newRow("block, picked") << ColorPickerKind::Block << true;
        QTest::newRow("block, left") << ColorPickerKind::Block << false;
        QTest::newRow("palette, picked") << ColorPickerKind::Palette << true;
        QTest::newRow("palette, left") << ColorPickerKind::Palette << false;
    }
    // Opens each dialog and ends it with the mouse, either by a pick or by a click beside the
    // panel. The task gives an optional colour: a value after a pick, empty when the dialog was
    // left.
    void colourDialogs()
    {
        QFETCH(ColorPickerKind, kind);
        QFETCH(bool, pick);
        QWidget window;
        window.resize(1024, 740);
        window.show();
        // The dialog is already open when this call returns, though its task is unfinished, so the
        // overlay can be looked up straight away.
        auto task = colorPanelDialog(&window, kind, QColor::fromRgba(0xFFFD625D));
        ModalOverlay* dialog = ModalOverlay::top(&window);
        QVERIFY(dialog);
        QCOMPARE(dialog->panel()->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("SELECT COLOR"));
        QVERIFY(dialog->rect().contains(dialog->panel()->geometry()));
        if (!pick) {
            // A point near the overlay's corner lies outside the panel, and clicking there ends
            // the dialog without a colour.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
            QVERIFY(!test::waitFor(std::move(task)).has_value());
            return;
        }
        if (kind == ColorPickerKind::Block) {
            auto* picker = dialog->panel()->findChild<BlockColorPicker*>();
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->swatchRect(6).center());
            // In the block picker a single click both picks and closes, so the task can finish
            // without another step.
            QCOMPARE(argbText(*test::waitFor(std::move(task))), QStringLiteral("4278430196"));
        } else {
            auto* picker = dialog->panel()->findChild<PaletteColorPicker*>();
            QCOMPARE(picker->family(), 0);  // 0xFFFD625D is in no family
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->familyRect(6).center());
            QVERIFY(ModalOverlay::top(&window));  // a family only shows its shades
            // Shade 8 of family 6 is light blue 800, 0xFF0277BD. This second click is the one that
            // ends the dialog.
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->shadeRect(8).center());
            QCOMPARE(test::waitFor(std::move(task))->rgba(), QRgb(0xFF0277BD));
        }
        QVERIFY(!ModalOverlay::top(&window));
    }

    // The keyboard alone: the picker has the focus when its dialog opens, the arrows (as seen,
    // so mirrored right to left), Home and End move a ring, Space or Enter takes the colour; in
    // the palette a family shows its shades first and Up and Down cross between the two grids.
    void colourDialogsByKeyboard_data()
    {
        QTest::addColumn<ColorPickerKind>("kind");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<quint32>("current");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<quint32>("picked");
        using K = QList<int>;
        const auto B = ColorPickerKind::Block;
        const auto P = ColorPickerKind::Palette;
        // Swatch 6 is marked, so the ring starts there and Right moves it to 7, cyan.
        QTest::newRow("block, from the marked one") << B << false << 0xFF03A9F4u << K{Qt::Key_Right, Qt::Key_Return} << 0xFF00BCD4u;
        // In a mirrored layout the swatch seen to the right of 6 is number 5, blue.
        QTest::newRow("block, right to left") << B << true << 0xFF03A9F4u << K{Qt::Key_Right, Qt::Key_Space} << 0xFF2196F3u;
        // The current colour has no swatch, so the ring starts at 0. Down goes to 5, Right to 6,
        // End to 19 and Up one row back to 14, orange.
        QTest::newRow("block, rows and ends") << B << false << 0xFF3FC6F3u
                                              << K{Qt::Key_Down, Qt::Key_Right, Qt::Key_End, Qt::Key_Up, Qt::Key_Enter} << 0xFFFF9800u;
        // Home goes to swatch 0, and Left and Up then stay there instead of wrapping round.
        QTest::newRow("block, edges hold") << B << false << 0xFF03A9F4u
                                           << K{Qt::Key_Home, Qt::Key_Left, Qt::Key_Up, Qt::Key_Return} << 0xFFF44336u;
        // Six steps right reach family 6, and Return moves the ring into its shades. End goes to
        // the last shade and Up one row back to shade 8.
        QTest::newRow("palette, family then shade") << P << false << 0xFFFD625Du
                                                    << K{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
                                                         Qt::Key_Right, Qt::Key_Return, Qt::Key_End, Qt::Key_Up, Qt::Key_Space}
                                                    << 0xFF0277BDu;
        // Mirrored, Left goes on to family 1, pink. Space shows its shades with the ring on the
        // first, and Down moves five on to shade 5, pink 500.
        QTest::newRow("palette, right to left") << P << true << 0xFFFD625Du
                                                << K{Qt::Key_Left, Qt::Key_Space, Qt::Key_Down, Qt::Key_Return} << 0xFFE91E63u;
        // Grey 800 starts the ring on shade 8 of family 17. The first Up goes to shade 3, the
        // second leaves for family 17 itself, and Left goes to 16, brown. Return and Down then
        // reach brown 500.
        QTest::newRow("palette, up out of the shades") << P << false << 0xFF424242u
                                                       << K{Qt::Key_Up, Qt::Key_Up, Qt::Key_Left, Qt::Key_Return, Qt::Key_Down,
                                                            Qt::Key_Return}
                                                       << 0xFF795548u;
    }
    void colourDialogsByKeyboard()
    {
        QFETCH(ColorPickerKind, kind);
        QFETCH(bool, rightToLeft);
        QFETCH(quint32, current);
        QFETCH(QList<int>, keys);
        QFETCH(quint32, picked);
        QWidget window;
        window.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        window.resize(1024, 740);
        window.show();
        window.activateWindow();
        // Only an active window can hold the keyboard focus, so the focus check below depends on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto task = colorPanelDialog(&window, kind, QColor::fromRgba(current));
        ModalOverlay* dialog = ModalOverlay::top(&window);
        QVERIFY(dialog);
        // Looking for the common base class finds whichever of the two pickers the dialog holds.
        auto* picker = dialog->panel()->findChild<ColorPicker*>();
        QTRY_COMPARE(QApplication::focusWidget(), picker);
        if (auto* block = qobject_cast<BlockColorPicker*>(picker))  // five to a row
            QVERIFY(block->swatchRect(4).top() == block->swatchRect(0).top()
                    && block->swatchRect(5).top() > block->swatchRect(0).top());
        for (int key : keys) {
            // A key that closed the dialog too early must stop the test here, before the next key
            // is sent to a picker that may be gone.
            QVERIFY(ModalOverlay::top(&window));
            QTest::keyClick(picker, Qt::Key(key));
        }
        QCOMPARE(test::waitFor(std::move(task))->rgba(), QRgb(picked));
        QVERIFY(!ModalOverlay::top(&window));
    }

    // The ring round the swatch the keyboard is on shows while the picker has the focus.
    void keyboardRingShowsWithTheFocus()
    {
        QWidget window;
        auto* other = new QLineEdit(&window);
        auto* picker = new BlockColorPicker(MaterialColors::blockColors(), &window);
        picker->setGeometry(0, 40, 300, 300);
        window.resize(320, 360);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        picker->setCurrentColor(QColor::fromRgba(0xFF03A9F4));
        // Samples one pixel three above the middle of the top edge of the current swatch, where
        // the ring is drawn. The swatch is looked up at each call, so the sample follows the ring
        // when a key moves it.
        const auto ringPixel = [picker] {
            const QRect r = picker->swatchRect(picker->focusedCell());
            return picker->grab().toImage().pixelColor(r.center().x(), r.top() - 3);
        };
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        const QColor none = ringPixel();
        // The ring is recognised by being clearly bluer than it is red, by more than 60, instead
        // of by an exact colour that smoothing could change.
        QVERIFY2(none.blue() <= none.red() + 60, qPrintable(none.name()));
        picker->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(picker->hasFocus());
        QTest::keyClick(picker, Qt::Key_Right);
        QCOMPARE(picker->focusedCell(), 7);
        const QColor ring = ringPixel();
        QVERIFY2(ring.blue() > ring.red() + 60, qPrintable(ring.name()));
    }

    void palettePickerOpensOnTheFamilyOfItsColour()
    {
        PaletteColorPicker picker;
        picker.setCurrentColor(QColor::fromRgba(0xFF424242));
        QCOMPARE(picker.family(), 17);
    }

    // An animation runs while its widget is visible, and the strip must also be busy. Both
    // conditions are switched separately here, so an animation that kept running in a hidden
    // widget would be noticed.
    void animationsRunOnlyWhileShown()
    {
        QWidget host;
        auto* spinner = new Spinner(Spinner::Kind::FadingCircle, 50, &host);
        auto* dots = new Spinner(Spinner::Kind::ThreeBounce, 20, &host);
        auto* strip = new ProgressStrip(&host);
        QCOMPARE(spinner->sizeHint(), QSize(50, 50));
        QVERIFY(!spinner->isRunning());
        host.show();
        QVERIFY(spinner->isRunning());
        QVERIFY(dots->isRunning());
        // The duration goes through scaledMs, so the comparison has to scale its 1200 as well.
        QCOMPARE(spinner->findChild<QVariantAnimation*>()->duration(), scaledMs(1200));
        spinner->hide();
        QVERIFY(!spinner->isRunning());

        QCOMPARE(strip->height(), 4);
        QVERIFY(!strip->isRunning());
        strip->setBusy(true);
        QVERIFY(strip->isRunning());
        // The first height is for the busy state and the second for the idle one, so the strip
        // shrinks to 1 when the work ends and grows back to 4 when it starts.
        strip->setHeights(4, 1);
        strip->setBusy(false);
        QVERIFY(!strip->isRunning());
        QCOMPARE(strip->height(), 1);
        strip->setBusy(true);
        QCOMPARE(strip->height(), 4);
        // The strip is still busy at this point. Hiding its parent alone has to stop it.
        host.hide();
        QVERIFY(!strip->isRunning());
    }
};

// Supplies main with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestSmallControls)
#include "test_small_controls.moc"
