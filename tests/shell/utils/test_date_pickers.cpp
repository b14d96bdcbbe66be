/*
 * Tests the choice of a day or a range of days at three levels: the selection rules alone, the
 * month calendar with its limits, and the whole dialogs driven by mouse and keyboard. A dialog
 * test starts a picker, which opens its dialog at once and returns a task, then finds the dialog
 * through the window's top overlay, taps days, closes it and only then waits for the task's
 * result. Leaving by anything but SELECT gives an empty optional, and so does SELECT without a
 * day. The loaded language is shared state and is set back to English around each test.
 */
#include "shell/l10n/app_localizations.h"
#include "shell/utils/date_picker.h"
#include "shell/utils/modal_overlay.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <QCoroTask>

using namespace nv;

namespace {

QDate march(int day)
{
    return QDate(2025, 3, day);
}

// Gives null when no dialog is open or when the top one holds another kind of panel. Tests can
// call it right after starting a picker, without running the event loop first.
DatePickerDialog* openPicker(QWidget* window)
{
    ModalOverlay* overlay = ModalOverlay::top(window);
    return overlay ? qobject_cast<DatePickerDialog*>(overlay->panel()) : nullptr;
}

// Turns the calendar to the day's month first, since the click goes to the cell the day has in the
// month on show. A failing QVERIFY leaves just this helper, so the calling test is marked as
// failed but runs on.
void tapDay(DatePickerDialog* picker, QDate day)
{
    MonthCalendar* calendar = picker->calendar();
    calendar->setMonth(day);
    const QRect cell = calendar->dayRect(day);
    QVERIFY(cell.isValid());
    QTest::mouseClick(calendar, Qt::LeftButton, {}, cell.center());
}

enum class Close { Select, Cancel, ClickOutside, BackKey };

// Leaves the dialog as a user would. The back key goes to whichever widget has the focus, so a
// test that uses it must first wait until its window is active.
void close(QWidget* window, DatePickerDialog* picker, Close how)
{
    switch (how) {
    case Close::Select:
        QTest::mouseClick(picker->selectButton(), Qt::LeftButton);
        break;
    case Close::Cancel:
        QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
        break;
    case Close::ClickOutside:
        // Clicks the corner of the overlay itself, which covers the window around the panel.
        QTest::mouseClick(ModalOverlay::top(window), Qt::LeftButton, {}, QPoint(3, 3));
        break;
    case Close::BackKey:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    }
}

}  // namespace

// Lets Close be a column of test data. It specializes a Qt template, so it has to stand outside
// the unnamed namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(Close)

class TestDatePickers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { L10n::load(QLocale(QLocale::English)); }
    void cleanup() { L10n::load(QLocale(QLocale::English)); }

    void rangeSelection_data()
    {
        QTest::addColumn<QList<QDate>>("initial");
        QTest::addColumn<QList<QDate>>("taps");
        QTest::addColumn<QList<QDate>>("value");
        QTest::addColumn<QString>("count");
        // Both ends count: from 1 to 5 March is four days on, plus one, so 5. The two leading
        // spaces belong to the text.
        QTest::newRow("1 to 5 March") << QList<QDate>{} << QList<QDate>{march(1), march(5)}
                                      << QList<QDate>{march(1), march(5)} << "  5 Days";
        QTest::newRow("two days") << QList<QDate>{} << QList<QDate>{march(1), march(2)}
                                  << QList<QDate>{march(1), march(2)} << "  2 Days";
        QTest::newRow("one day has no count") << QList<QDate>{} << QList<QDate>{march(4), march(4)}
                                              << QList<QDate>{march(4), march(4)} << "";
        // A range with just its first day is a list of one date, while a range of one day tapped
        // twice is a list of two equal dates. Both show no count.
        QTest::newRow("only the first day") << QList<QDate>{} << QList<QDate>{march(7)} << QList<QDate>{march(7)}
                                            << "";
        QTest::newRow("opened on a range counts at once")
            << QList<QDate>{march(1), march(31)} << QList<QDate>{} << QList<QDate>{march(1), march(31)} << "  31 Days";
        QTest::newRow("opened on one day") << QList<QDate>{march(9), march(9)} << QList<QDate>{}
                                           << QList<QDate>{march(9), march(9)} << "";
        // Once both ends are set, the next tap begins a new range instead of moving an end: 10
        // March drops 1 to 5 March, and 12 March then closes a range of 3 days.
        QTest::newRow("a new range after a complete one")
            << QList<QDate>{march(1), march(5)} << QList<QDate>{march(10), march(12)}
            << QList<QDate>{march(10), march(12)} << "  3 Days";
        QTest::newRow("a day before the first starts again")
            << QList<QDate>{} << QList<QDate>{march(10), march(5)} << QList<QDate>{march(5)} << "";
        // 27, 28 and 29 February and 1 and 2 March make 5; without the leap day it would be 4.
        QTest::newRow("across months and a leap day")
            << QList<QDate>{} << QList<QDate>{QDate(2024, 2, 27), QDate(2024, 3, 2)}
            << QList<QDate>{QDate(2024, 2, 27), QDate(2024, 3, 2)} << "  5 Days";
        // The refused tap changes nothing, so 1 January 1970 becomes the first day. Had 31
        // December 1969 been taken, the value would hold two days.
        QTest::newRow("a day before 1970 is refused")
            << QList<QDate>{} << QList<QDate>{QDate(1969, 12, 31), QDate(1970, 1, 1)}
            << QList<QDate>{QDate(1970, 1, 1)} << "";
        QTest::newRow("a day after the last is refused")
            << QList<QDate>{} << QList<QDate>{march(3), CalendarLimits::last().addDays(1)}
            << QList<QDate>{march(3)} << "";
        QTest::newRow("the last day can be chosen")
            << QList<QDate>{} << QList<QDate>{CalendarLimits::last().addDays(-1), CalendarLimits::last()}
            << QList<QDate>{CalendarLimits::last().addDays(-1), CalendarLimits::last()} << "  2 Days";
    }
    void rangeSelection()
    {
        QFETCH(QList<QDate>, initial);
        QFETCH(QList<QDate>, taps);
        QFETCH(QList<QDate>, value);
        QFETCH(QString, count);
        // QList::value() gives an invalid date past the end of the list, so an empty initial list
        // starts a selection with no days.
        DateRangeSelection selection(initial.value(0), initial.value(1));
        for (const QDate& d : taps)
            selection.tap(d);
        QCOMPARE(selection.value(), value);
        QCOMPARE(selection.dayCountText(), count);
    }

    void limits()
    {
        QCOMPARE(CalendarLimits::first(), QDate(1970, 1, 1));
        // The last day is worked out from the date passed in: from 15 June 2025 it is the first of
        // January fifty years on, in 2075.
        QCOMPARE(CalendarLimits::last(QDate(2025, 6, 15)), QDate(2075, 1, 1));
        MonthCalendar calendar;
        // The calendar is never shown here, so it gets a size by hand for the clicks and for
        // dayRect() to work with.
        calendar.resize(325, 300);
        // A month before the limits is moved to the nearest allowed one, so May 1960 becomes
        // January 1970, where there is no previous month to go to.
        calendar.setMonth(QDate(1960, 5, 1));
        QCOMPARE(calendar.month(), QDate(1970, 1, 1));
        QVERIFY(!calendar.previousButton()->isEnabled());
        QVERIFY(calendar.nextButton()->isEnabled());
        QTest::mouseClick(calendar.nextButton(), Qt::LeftButton);
        QCOMPARE(calendar.month(), QDate(1970, 2, 1));
        calendar.setMonth(CalendarLimits::last());
        QVERIFY(!calendar.nextButton()->isEnabled());
        // Days outside the limits cannot be tapped.
        calendar.setLimits(march(10), march(20));
        calendar.setMonth(march(1));
        QList<QDate> tapped;
        connect(&calendar, &MonthCalendar::dayTapped, this, [&](QDate d) { tapped << d; });
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.dayRect(march(5)).center());
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.dayRect(march(21)).center());
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.dayRect(march(15)).center());
        // Three clicks but one signal: 5 March lies before the limit of 10 March, and 21 March is
        // the day after the last allowed one.
        QCOMPARE(tapped, QList<QDate>{march(15)});
    }

    void singlePickerGivesTheDayAtMidnight()
    {
        QWidget window;
        window.resize(1024, 740);
        window.show();
        // The dialog is already open when the call returns; the task stays unfinished until the
        // dialog closes, so the test can act on the dialog in between.
        auto task = datePicker(&window, {QDate::currentDate()});
        DatePickerDialog* picker = openPicker(&window);
        QVERIFY(picker);
        QCOMPARE(picker->size(), DatePickerDialog::preferredSize);
        QCOMPARE(picker->mode(), DatePickerDialog::Mode::Single);
        // The count of days belongs to the range mode, so in single mode the accessor gives null
        // and must be checked before use.
        QVERIFY(!picker->dayCount());
        QCOMPARE(picker->selectButton()->text(), QStringLiteral("SELECT"));
        QCOMPARE(picker->cancelButton()->text(), QStringLiteral("CANCEL"));
        QCOMPARE(picker->value(), QList<QDate>{QDate::currentDate()});
        tapDay(picker, march(3));
        QCOMPARE(picker->value(), QList<QDate>{march(3)});
        close(&window, picker, Close::Select);
        const std::optional<QDateTime> picked = test::waitFor(std::move(task));
        QVERIFY(picked.has_value());
        // The picked day comes back as its first moment in local time, not in UTC.
        QCOMPARE(*picked, QDateTime(march(3), QTime(0, 0, 0), Qt::LocalTime));
        QCOMPARE(picked->time().msec(), 0);
        QVERIFY(!ModalOverlay::top(&window));
    }

    void pickersGiveNothingWhenLeft_data()
    {
        QTest::addColumn<bool>("range");
        QTest::addColumn<Close>("how");
        QTest::newRow("single, CANCEL") << false << Close::Cancel;
        QTest::newRow("single, click outside") << false << Close::ClickOutside;
        QTest::newRow("single, back key") << false << Close::BackKey;
        QTest::newRow("range, CANCEL") << true << Close::Cancel;
        QTest::newRow("range, click outside") << true << Close::ClickOutside;
        QTest::newRow("range, back key") << true << Close::BackKey;
    }
    void pickersGiveNothingWhenLeft()
    {
        QFETCH(bool, range);
        QFETCH(Close, how);
        QWidget window;
        window.resize(1024, 740);
        window.show();
        // The back key rows need a widget with the focus, and there is none until the window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The two pickers return tasks of different types, so each branch has to hold and await
        // its own.
        if (range) {
            auto task = dateRangePicker(&window, {march(1), march(5)});
            // Tapping another day first shows that leaving drops the change and does not hand back
            // the opening value either.
            tapDay(openPicker(&window), march(9));
            close(&window, openPicker(&window), how);
            QVERIFY(!test::waitFor(std::move(task)).has_value());
        } else {
            auto task = datePicker(&window, {march(1)});
            tapDay(openPicker(&window), march(9));
            close(&window, openPicker(&window), how);
            QVERIFY(!test::waitFor(std::move(task)).has_value());
        }
        QVERIFY(!ModalOverlay::top(&window));
    }

    void singlePickerWithoutADayGivesNothing()
    {
        QWidget window;
        window.show();
        // An invalid date opens the picker with nothing chosen. SELECT still closes it then, and
        // the caller gets the same empty result as after CANCEL.
        auto task = datePicker(&window, {QDate()});
        QVERIFY(openPicker(&window)->value().isEmpty());
        close(&window, openPicker(&window), Close::Select);
        QVERIFY(!test::waitFor(std::move(task)).has_value());
    }

    void rangePickerCountsAndGivesItsDays()
    {
        QWidget window;
        window.resize(1024, 740);
        window.show();
        auto task = dateRangePicker(&window, {march(1), march(5)});
        DatePickerDialog* picker = openPicker(&window);
        QVERIFY(picker->dayCount());
        QCOMPARE(picker->dayCount()->text(), QStringLiteral("  5 Days"));
        QCOMPARE(picker->dayCount()->parentWidget()->width(), 200);
        QCOMPARE(picker->cancelButton()->parentWidget(), picker->dayCount()->parentWidget());
        QCOMPARE(picker->calendar()->month(), march(1));
        // The opening range is complete, so this tap starts a new one and the count disappears
        // until the second end is set.
        tapDay(picker, march(10));
        QCOMPARE(picker->dayCount()->text(), QString());
        tapDay(picker, march(12));
        QCOMPARE(picker->dayCount()->text(), QStringLiteral("  3 Days"));
        close(&window, picker, Close::Select);
        QCOMPARE(test::waitFor(std::move(task)), std::optional<QList<QDate>>(QList<QDate>{march(10), march(12)}));

        // Opening on the same day twice is a complete range of one day, so the tap on 20 March
        // starts anew. SELECT then gives a list of one date, so a caller cannot count on two.
        auto onlyFirst = dateRangePicker(&window, {march(1), march(1)});
        picker = openPicker(&window);
        QCOMPARE(picker->dayCount()->text(), QString());
        tapDay(picker, march(20));
        close(&window, picker, Close::Select);
        QCOMPARE(test::waitFor(std::move(onlyFirst)), std::optional<QList<QDate>>(QList<QDate>{march(20)}));
    }

    void textsFollowTheLanguage_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("select");
        const QString en[] = {QStringLiteral("CANCEL"), QStringLiteral("SELECT")};
        const QString ar[] = {QStringLiteral("إلغاء"), QStringLiteral("اختر")};
        QTest::newRow("English, 5") << QLocale::English << 5 << "  5 Days" << en[0] << en[1];
        // The Arabic rows cover the forms its number grammar needs: no count for one day, the dual
        // word without a numeral for 2, the plural for 3 to 10, and the singular form from 11 on.
        QTest::newRow("Arabic, 1") << QLocale::Arabic << 1 << "" << ar[0] << ar[1];
        QTest::newRow("Arabic, 2") << QLocale::Arabic << 2 << QStringLiteral("  يومان") << ar[0] << ar[1];
        QTest::newRow("Arabic, 10") << QLocale::Arabic << 10 << QStringLiteral("  10 أيام") << ar[0] << ar[1];
        QTest::newRow("Arabic, 31") << QLocale::Arabic << 31 << QStringLiteral("  31 يومًا") << ar[0] << ar[1];
    }
    void textsFollowTheLanguage()
    {
        QFETCH(QLocale::Language, language);
        QFETCH(int, days);
        QFETCH(QString, count);
        QFETCH(QString, cancel);
        QFETCH(QString, select);
        L10n::load(QLocale(language));
        // Both ends count, so the range ends days - 1 after its start: 5 gives 1 to 5 March, and 1
        // gives the same day twice. The language is loaded before the dialog is built, as its
        // texts are read straight away.
        DatePickerDialog picker(DatePickerDialog::Mode::Range, {march(1), march(1).addDays(days - 1)});
        QCOMPARE(picker.dayCount()->text(), count);
        QCOMPARE(picker.cancelButton()->text(), cancel);
        QCOMPARE(picker.selectButton()->text(), select);
    }

    void rightToLeftMirrorsTheWeek()
    {
        QWidget window;
        // Set on the window alone; the dialog has to take the direction over from there.
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(1024, 740);
        window.show();
        auto task = dateRangePicker(&window, {march(3), march(4)});
        DatePickerDialog* picker = openPicker(&window);
        QCOMPARE(picker->layoutDirection(), Qt::RightToLeft);
        MonthCalendar* calendar = picker->calendar();
        // 3 and 4 March 2025 are a Monday and a Tuesday in the same row, so the later day must
        // stand to the left of the earlier one.
        QCOMPARE(calendar->dayRect(march(3)).y(), calendar->dayRect(march(4)).y());
        QVERIFY(calendar->dayRect(march(3)).x() > calendar->dayRect(march(4)).x());
        QVERIFY(picker->selectButton()->x() < picker->cancelButton()->parentWidget()->x());
        // The opening range was complete, so this tap leaves 2 March as the only day in the
        // result.
        tapDay(picker, march(2));
        close(&window, picker, Close::Select);
        QCOMPARE(test::waitFor(std::move(task))->first(), march(2));
    }

    void keyboardPicksARange_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void keyboardPicksARange()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget window;
        window.setLayoutDirection(direction);
        window.resize(1024, 740);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Opened on a single complete day, so the keyboard starts from 10 March and the first
        // Space begins a new range.
        auto task = dateRangePicker(&window, {march(10), march(10)});
        DatePickerDialog* picker = openPicker(&window);
        MonthCalendar* calendar = picker->calendar();
        calendar->setFocus();
        // The arrow towards the reading direction's end goes to the next day.
        const Qt::Key ahead = direction == Qt::RightToLeft ? Qt::Key_Left : Qt::Key_Right;
        // Up and Down move by a week, the side arrows by a day, and Space taps the day reached.
        QTest::keyClick(calendar, Qt::Key_Up);  // 3 March
        QTest::keyClick(calendar, Qt::Key_Space);
        QTest::keyClick(calendar, Qt::Key_Down);  // 10 March
        QTest::keyClick(calendar, ahead);  // 11 March
        QTest::keyClick(calendar, Qt::Key_Space);
        // From 3 to 11 March with both ends counted is 9 days.
        QCOMPARE(picker->dayCount()->text(), QStringLiteral("  9 Days"));
        QTest::keyClick(calendar, Qt::Key_Return);  // SELECT
        QCOMPARE(test::waitFor(std::move(task)), std::optional<QList<QDate>>(QList<QDate>{march(3), march(11)}));
    }
};

QTEST_MAIN(TestDatePickers)
#include "test_date_pickers.moc"
