#pragma once

#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QList>

#include <QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace nv {

// The days both calendars offer: 1 January 1970 up to 1 January of the year 50 years on.
struct CalendarLimits {
    static QDate first() { return QDate(1970, 1, 1); }
    static QDate last(QDate today = QDate::currentDate()) { return QDate(today.year() + 50, 1, 1); }
};

// What the range calendar has chosen so far. A tap starts a new range unless exactly its
// first day is chosen and the tapped day is not before it; then it ends the range.
class DateRangeSelection {
public:
    DateRangeSelection(QDate first = {}, QDate last = {}, QDate minimum = CalendarLimits::first(),
                       QDate maximum = CalendarLimits::last());

    // False (and nothing changes) for a day outside the limits.
    bool tap(QDate day);

    QDate first() const { return m_first; }
    QDate last() const { return m_last; }
    // Whole days from the first to the last day plus one; 0 until both are chosen.
    int dayCount() const;
    // "  N Days" for two days or more, else empty.
    QString dayCountText() const;
    // The chosen days, first to last, without empty entries.
    QList<QDate> value() const;

private:
    QDate m_first;
    QDate m_last;
    QDate m_minimum;
    QDate m_maximum;
};

// One month of days with arrows to the months before and after. Days outside the limits
// show greyed and cannot be tapped.
class MonthCalendar : public QWidget {
    Q_OBJECT
public:
    explicit MonthCalendar(QWidget* parent = nullptr);

    void setLimits(QDate minimum, QDate maximum);
    QDate minimum() const { return m_minimum; }
    QDate maximum() const { return m_maximum; }
    // The month shown (any day of it).
    void setMonth(QDate day);
    QDate month() const { return m_month; }
    // Days shown in the selection circle; with a range, the days between its ends are banded.
    void setSelection(const QList<QDate>& days, bool range);
    void setToday(QDate today);

    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QLabel* title() const { return m_title; }
    // Where the day's cell is, in this widget; empty when the day is not in the shown month.
    QRect dayRect(QDate day) const;

Q_SIGNALS:
    void dayTapped(QDate day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Arrows, Page Up/Down, Home and End move the day in focus; Space taps it.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void moveCursor(QDate day);
    QRect gridRect() const;
    QDate dayAt(QPoint pos) const;
    int columnOf(QDate day) const;
    void updateHeader();

    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QLabel* m_title = nullptr;
    QDate m_month;
    QDate m_minimum = CalendarLimits::first();
    QDate m_maximum = CalendarLimits::last();
    QDate m_today = QDate::currentDate();
    QList<QDate> m_selection;
    bool m_range = false;
    QDate m_pressed;
    QDate m_cursor;
};

// The panel of both calendar dialogs: a month calendar and the buttons "CANCEL" and
// "SELECT"; the range kind shows the day count beside "CANCEL".
class DatePickerDialog : public QFrame {
    Q_OBJECT
public:
    enum class Mode { Single, Range };
    DatePickerDialog(Mode mode, const QList<QDate>& initial, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    QList<QDate> value() const;
    MonthCalendar* calendar() const { return m_calendar; }
    QPushButton* selectButton() const { return m_select; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The day count beside "CANCEL" (range kind only).
    QLabel* dayCount() const { return m_count; }

    static constexpr QSize preferredSize{325, 370};

private:
    void onDayTapped(QDate day);
    void refresh();

    Mode m_mode;
    QList<QDate> m_single;
    DateRangeSelection m_range;
    MonthCalendar* m_calendar = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_count = nullptr;
};

// The single-day calendar dialog opened on the first valid initial date. Gives the chosen
// day at 00:00:00 local time, or nothing (CANCEL, a click outside, the back key, no day).
QCoro::Task<std::optional<QDateTime>> datePicker(QWidget* context, QList<QDate> initialDates);

// The range calendar dialog opened on [first, last]. Gives the chosen days (first and last,
// or only the first when no last was chosen), or nothing.
QCoro::Task<std::optional<QList<QDate>>> dateRangePicker(QWidget* context, QList<QDate> initialRange);

}  // namespace nv
