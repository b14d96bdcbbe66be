/*
 * Lets the user pick one day or a range of days from a month grid in a modal dialog. MonthCalendar
 * draws the grid and reports a tapped day by signal, but does not change the selection itself.
 * DatePickerDialog applies the tap to its single day or its DateRangeSelection and pushes the
 * result back to the calendar for painting. The two coroutines at the end show the dialog, wait
 * for its result and turn it into dates, or into nullopt when nothing was chosen. Limits are
 * checked both in the calendar and in the range selection.
 */
#include "shell/utils/date_picker.h"

#include "shell/l10n/app_localizations.h"
#include "shell/utils/dialog_keys.h"
#include "shell/utils/modal_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {
namespace {

constexpr int kHeaderHeight = 44;
constexpr int kWeekdayHeight = 28;
constexpr int kArrowSize = 28;

// The widget's direction, not the language setting, chooses the locale. Week start and names both
// come from here, so the header row and the day cells agree on the columns.
QLocale calendarLocale(const QWidget* w)
{
    return w->layoutDirection() == Qt::RightToLeft ? QLocale(QLocale::Arabic, QLocale::SaudiArabia)
                                                   : QLocale(QLocale::English, QLocale::UnitedStates);
}

QIcon chevron(bool pointsLeft, const QColor& colour)
{
    // Drawn at twice the size, 56 by 56 real pixels for a 28 arrow. The ratio is set only after
    // painting, so the coordinates and the pen width of 5 are in real pixels.
    QPixmap pm(kArrowSize * 2, kArrowSize * 2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal s = pm.width();
    QPainterPath path;
    if (pointsLeft) {
        path.moveTo(s * 0.6, s * 0.25);
        path.lineTo(s * 0.35, s * 0.5);
        path.lineTo(s * 0.6, s * 0.75);
    } else {
        path.moveTo(s * 0.4, s * 0.25);
        path.lineTo(s * 0.65, s * 0.5);
        path.lineTo(s * 0.4, s * 0.75);
    }
    p.drawPath(path);
    p.end();
    pm.setDevicePixelRatio(2);
    return QIcon(pm);
}

QPushButton* boxButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #9E9E9E; border-radius: 5px; padding: 5px 10px;"
                                    " background: white; color: #465866; font-weight: bold; }"
                                    "QPushButton:pressed { background: #E3F2FD; }"));
    return b;
}

}  // namespace

// ---- DateRangeSelection ----

DateRangeSelection::DateRangeSelection(QDate first, QDate last, QDate minimum, QDate maximum)
    : m_first(first)
    , m_last(first.isValid() ? last : QDate())
    , m_minimum(minimum)
    , m_maximum(maximum)
{
}

// The first tap starts a range and the next one ends it, if it isn't earlier. After 3 and 7 a tap
// on 5 starts anew with 5 alone; with only 3 set, a tap on 1 moves the start to 1. Tapping the
// start again gives a range of one day. A day outside the limits changes nothing and returns
// false.
bool DateRangeSelection::tap(QDate day)
{
    if (!day.isValid() || day < m_minimum || day > m_maximum)
        return false;
    if (m_first.isValid() && !m_last.isValid() && day >= m_first) {
        m_last = day;
    } else {
        m_first = day;
        m_last = QDate();
    }
    return true;
}

int DateRangeSelection::dayCount() const
{
    if (!m_first.isValid() || !m_last.isValid())
        return 0;
    // Both ends count: 3 to 7 is 4 days apart, so 5 days.
    return static_cast<int>(m_first.daysTo(m_last)) + 1;
}

QString DateRangeSelection::dayCountText() const
{
    const int n = dayCount();
    // One day or an unfinished range shows no text.
    if (n < 2)
        return {};
    if (!L10n::isArabic())
        return QStringLiteral("  %1 Days").arg(n);
    // Arabic counts two days, three to ten days and eleven or more each its own way.
    if (n == 2)
        return QStringLiteral("  يومان");
    return (n <= 10 ? QStringLiteral("  %1 أيام") : QStringLiteral("  %1 يومًا")).arg(n);
}

QList<QDate> DateRangeSelection::value() const
{
    // Holds no date, the start alone, or start and end in that order.
    QList<QDate> days;
    if (m_first.isValid())
        days << m_first;
    if (m_last.isValid())
        days << m_last;
    return days;
}

// ---- MonthCalendar ----

MonthCalendar::MonthCalendar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MonthCalendar"));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 0, 0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("monthTitle"));
    QFont f = m_title->font();
    f.setPixelSize(15);
    f.setBold(true);
    m_title->setFont(f);
    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("previousMonth"));
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("nextMonth"));
    for (QToolButton* b : {m_previous, m_next}) {
        b->setAutoRaise(true);
        b->setIconSize(QSize(kArrowSize, kArrowSize));
        b->setFixedSize(kHeaderHeight, kHeaderHeight);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::TabFocus);
    }
    header->addWidget(m_title);
    header->addStretch();
    header->addWidget(m_previous);
    header->addWidget(m_next);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addStretch();

    connect(m_previous, &QToolButton::clicked, this, [this] { setMonth(m_month.addMonths(-1)); });
    connect(m_next, &QToolButton::clicked, this, [this] { setMonth(m_month.addMonths(1)); });
    // Room for 7 columns of 36 and 6 rows of 34 under header and weekday row: 252 by 276.
    setMinimumSize(7 * 36, kHeaderHeight + kWeekdayHeight + 6 * 34);
    setFocusPolicy(Qt::StrongFocus);
    setMonth(QDate::currentDate());
}

void MonthCalendar::setLimits(QDate minimum, QDate maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // Brings the shown month inside the new limits and sets the arrows' enabled state again.
    setMonth(m_month);
}

// Shows the month of `day`, after an invalid day is replaced by today and the result is brought
// inside the limits. m_month is kept as the first of the month, which the arrows and the grid rely
// on. The cursor moves to `day` only when it lies in another month, so moveCursor can set it first
// and not have it overwritten.
void MonthCalendar::setMonth(QDate day)
{
    if (!day.isValid())
        day = m_today;
    if (day < m_minimum)
        day = m_minimum;
    if (day > m_maximum)
        day = m_maximum;
    m_month = QDate(day.year(), day.month(), 1);
    if (!m_cursor.isValid() || m_cursor.year() != day.year() || m_cursor.month() != day.month())
        m_cursor = day;
    updateHeader();
    update();
}

void MonthCalendar::setSelection(const QList<QDate>& days, bool range)
{
    m_selection = days;
    m_range = range;
    update();
}

void MonthCalendar::setToday(QDate today)
{
    m_today = today;
    update();
}

void MonthCalendar::updateHeader()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor ink = palette().color(QPalette::WindowText);
    // The arrow to earlier months points against the reading direction.
    m_previous->setIcon(chevron(!rtl, ink));
    m_next->setIcon(chevron(rtl, ink));
    // Compared by month, not by day: with a minimum of 15 March the arrow back is off throughout
    // March, though 1 March lies before the minimum.
    m_previous->setEnabled(m_month > QDate(m_minimum.year(), m_minimum.month(), 1));
    m_next->setEnabled(m_month < QDate(m_maximum.year(), m_maximum.month(), 1));
    // Month names follow the language; digits stay the program's own everywhere.
    m_title->setText(calendarLocale(this).standaloneMonthName(m_month.month()) + QLatin1Char(' ')
                     + QString::number(m_month.year()));
}

QRect MonthCalendar::gridRect() const
{
    return QRect(0, kHeaderHeight + kWeekdayHeight, width(), height() - kHeaderHeight - kWeekdayHeight);
}

int MonthCalendar::columnOf(QDate day) const
{
    const int firstDow = static_cast<int>(calendarLocale(this).firstDayOfWeek());
    // Qt counts Monday as 1 and Sunday as 7. In a week that starts on Sunday, Monday gives (1 - 7
    // + 7) % 7 = 1 and Sunday 0; adding 7 keeps the remainder from going negative. Right to left
    // the columns are mirrored, so 0 becomes 6.
    const int col = (day.dayOfWeek() - firstDow + 7) % 7;
    return layoutDirection() == Qt::RightToLeft ? 6 - col : col;
}

// The cell of a day of the shown month, or an empty rectangle for a day of another month. Painting
// and hit testing both use it, so a tap lands on the cell that was drawn.
QRect MonthCalendar::dayRect(QDate day) const
{
    if (!day.isValid() || day.year() != m_month.year() || day.month() != m_month.month())
        return {};
    const QRect g = gridRect();
    const int firstDow = static_cast<int>(calendarLocale(this).firstDayOfWeek());
    const int offset = (m_month.dayOfWeek() - firstDow + 7) % 7;
    // The offset is the number of blank cells before the 1st. With the largest offset, 6, the 31st
    // falls in row (6 + 30) / 7 = 5, so six rows hold every month.
    const int row = (offset + day.day() - 1) / 7;
    const qreal cw = g.width() / 7.0;
    const qreal rh = g.height() / 6.0;
    const int col = columnOf(day);
    return QRectF(g.left() + col * cw, g.top() + row * rh, cw, rh).toRect();
}

QDate MonthCalendar::dayAt(QPoint pos) const
{
    // Tries the days one by one, so blank cells, the header and the weekday row give an invalid
    // date.
    for (int d = 1; d <= m_month.daysInMonth(); ++d) {
        const QDate day(m_month.year(), m_month.month(), d);
        if (dayRect(day).contains(pos))
            return day;
    }
    return {};
}

void MonthCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QLocale locale = calendarLocale(this);
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor ink = palette().color(QPalette::WindowText);
    QColor band = accent;
    band.setAlpha(45);
    const QColor greyed(0xBD, 0xBD, 0xBD);

    // Weekday initials.
    QFont small = font();
    small.setPixelSize(12);
    p.setFont(small);
    p.setPen(QColor(0x75, 0x75, 0x75));
    const qreal cw = width() / 7.0;
    const int firstDow = static_cast<int>(locale.firstDayOfWeek());
    for (int i = 0; i < 7; ++i) {
        // Steps through the week from its first day and wraps within 1 to 7: starting at 7, i = 0
        // gives 7 and i = 1 gives 1.
        const int dow = (firstDow - 1 + i) % 7 + 1;
        const int col = layoutDirection() == Qt::RightToLeft ? 6 - i : i;
        const QRectF cell(col * cw, kHeaderHeight, cw, kWeekdayHeight);
        p.drawText(cell, Qt::AlignCenter, locale.dayName(dow, QLocale::NarrowFormat));
    }

    QDate first, last;
    // The band needs two different days in order; a range of one day is drawn as a circle alone.
    // Otherwise `first` stays invalid and the loop below skips the band.
    if (m_range && m_selection.size() == 2 && m_selection[0] < m_selection[1]) {
        first = m_selection[0];
        last = m_selection[1];
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QFont dayFont = font();
    dayFont.setPixelSize(14);
    p.setFont(dayFont);
    for (int d = 1; d <= m_month.daysInMonth(); ++d) {
        const QDate day(m_month.year(), m_month.month(), d);
        // The order of painting matters: the band lies under the circle and the number is drawn
        // last, with the pen that the selected or plain branch has left set.
        const QRectF cell = dayRect(day);
        const qreal diameter = std::min(cell.width(), cell.height()) - 4;
        QRectF circle(0, 0, diameter, diameter);
        circle.moveCenter(cell.center());
        const bool selected = m_selection.contains(day);
        const bool enabled = day >= m_minimum && day <= m_maximum;

        if (first.isValid() && day >= first && day <= last) {
            QRectF strip(cell.left(), circle.top(), cell.width(), circle.height());
            // The ends are banded towards the inside of the range only.
            const bool startsHere = day == first;
            const bool endsHere = day == last;
            if (startsHere != endsHere) {
                // Left to right, the start's band runs right from the cell's centre and the end's
                // runs left; right to left it is the other way round. Days in between keep the
                // full width, so the strips join.
                const bool bandToRight = startsHere != rtl;
                if (bandToRight)
                    strip.setLeft(cell.center().x());
                else
                    strip.setRight(cell.center().x());
            }
            p.fillRect(strip, band);
        }
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(circle);
            p.setPen(Qt::white);
        } else {
            if (day == m_today) {
                p.setPen(QPen(accent, 1.2));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(circle);
            }
            p.setPen(enabled ? (day == m_today ? accent : ink) : greyed);
        }
        p.drawText(cell, Qt::AlignCenter, QString::number(d));
        if (day == m_cursor && hasFocus()) {
            p.setPen(QPen(ink, 1.5, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle.adjusted(-1.5, -1.5, 1.5, 1.5));
        }
    }
}

void MonthCalendar::mousePressEvent(QMouseEvent* event)
{
    m_pressed = dayAt(event->position().toPoint());
    event->accept();
}

void MonthCalendar::mouseReleaseEvent(QMouseEvent* event)
{
    const QDate day = dayAt(event->position().toPoint());
    // A tap needs press and release on the same day. The pressed day is cleared first, so a later
    // release without its own press can't match.
    const QDate pressed = m_pressed;
    m_pressed = QDate();
    event->accept();
    if (day.isValid() && day == pressed && day >= m_minimum && day <= m_maximum)
        Q_EMIT dayTapped(day);
}

void MonthCalendar::moveCursor(QDate day)
{
    if (!day.isValid())
        return;
    // Days beyond the limits stop at the limit, so PageDown near the end lands on the last allowed
    // day.
    day = std::clamp(day, m_minimum, m_maximum);
    m_cursor = day;
    // In another month setMonth also renews the title and arrows; within the month a repaint is
    // enough.
    if (day.year() != m_month.year() || day.month() != m_month.month())
        setMonth(day);
    else
        update();
}

void MonthCalendar::keyPressEvent(QKeyEvent* event)
{
    // Left and Right follow what is seen: on a right-to-left grid the next day lies to the left,
    // so Left adds a day there.
    const int ahead = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    switch (event->key()) {
    case Qt::Key_Left: moveCursor(m_cursor.addDays(-ahead)); break;
    case Qt::Key_Right: moveCursor(m_cursor.addDays(ahead)); break;
    case Qt::Key_Up: moveCursor(m_cursor.addDays(-7)); break;
    case Qt::Key_Down: moveCursor(m_cursor.addDays(7)); break;
    // addMonths shortens the day where needed: 31 January goes to the last day of February.
    case Qt::Key_PageUp: moveCursor(m_cursor.addMonths(-1)); break;
    case Qt::Key_PageDown: moveCursor(m_cursor.addMonths(1)); break;
    case Qt::Key_Home: moveCursor(QDate(m_month.year(), m_month.month(), 1)); break;
    case Qt::Key_End: moveCursor(QDate(m_month.year(), m_month.month(), m_month.daysInMonth())); break;
    case Qt::Key_Space:
        // setMonth can leave the cursor on a day outside the limits when they change within its
        // month, so this is checked again before the tap.
        if (m_cursor >= m_minimum && m_cursor <= m_maximum)
            Q_EMIT dayTapped(m_cursor);
        break;
    // Other keys go to the base class, which leaves them unaccepted so that the dialog around the
    // calendar can handle them. The return skips the accept below.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void MonthCalendar::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The dotted ring around the cursor is drawn only with focus, so gaining or losing it needs a
    // repaint.
    update();
}

void MonthCalendar::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

// ---- DatePickerDialog ----

DatePickerDialog::DatePickerDialog(Mode mode, const QList<QDate>& initial, QWidget* parent)
    : QFrame(parent)
    , m_mode(mode)
    , m_range(initial.value(0), initial.value(1))
{
    setObjectName(QStringLiteral("DatePickerDialog"));
    setStyleSheet(QStringLiteral("QFrame#DatePickerDialog { background: white; border-radius: 10px; }"));
    if (mode == Mode::Single) {
        // Takes the first valid date of the list and ignores the rest.
        for (const QDate& d : initial) {
            if (d.isValid()) {
                m_single = {d};
                break;
            }
        }
    }

    m_calendar = new MonthCalendar(this);
    // The limits come before the month, so that the initial date is brought inside them when it is
    // shown.
    m_calendar->setLimits(CalendarLimits::first(), CalendarLimits::last());
    const QList<QDate> shown = value();
    m_calendar->setMonth(shown.isEmpty() ? QDate::currentDate() : shown.first());
    connect(m_calendar, &MonthCalendar::dayTapped, this, &DatePickerDialog::onDayTapped);

    m_cancel = boxButton(L10n::pick(QStringLiteral("CANCEL"), QStringLiteral("إلغاء")), this);
    m_select = boxButton(L10n::pick(QStringLiteral("SELECT"), QStringLiteral("اختر")), this);
    setMainButton(m_select);  // Enter
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    if (mode == Mode::Range) {
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("dayCountBox"));
        // The fixed width keeps Cancel in its place while the day count beside it changes or is
        // empty.
        box->setFixedWidth(200);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        m_count = new QLabel(box);
        m_count->setObjectName(QStringLiteral("dayCount"));
        QFont f = m_count->font();
        f.setBold(true);
        m_count->setFont(f);
        boxLayout->addWidget(m_count, 1);
        boxLayout->addWidget(m_cancel);
        buttons->addWidget(box);
    } else {
        buttons->addWidget(m_cancel);
    }
    buttons->addWidget(m_select);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 10);
    layout->addWidget(m_calendar, 1);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (auto* overlay = ModalOverlay::of(this))
            overlay->dismiss();
    });
    connect(m_select, &QPushButton::clicked, this, [this] {
        // Sends the current value even when it is empty; the coroutines below turn that into
        // nullopt.
        if (auto* overlay = ModalOverlay::of(this))
            overlay->done(QVariant::fromValue(value()));
    });
    resize(preferredSize);
    // Hands the initial selection to the calendar and fills the day count, which exists by now in
    // range mode.
    refresh();
}

QList<QDate> DatePickerDialog::value() const
{
    return m_mode == Mode::Single ? m_single : m_range.value();
}

void DatePickerDialog::onDayTapped(QDate day)
{
    if (m_mode == Mode::Single)
        m_single = {day};
    else
        m_range.tap(day);
    refresh();
}

void DatePickerDialog::refresh()
{
    // The calendar holds a copy of the selection for painting, so each change has to pass through
    // here to be seen.
    m_calendar->setSelection(value(), m_mode == Mode::Range);
    // The label is created in range mode only.
    if (m_count)
        m_count->setText(m_range.dayCountText());
}

// ---- the two dialogs ----

QCoro::Task<std::optional<QDateTime>> datePicker(QWidget* context, QList<QDate> initialDates)
{
    auto* panel = new DatePickerDialog(DatePickerDialog::Mode::Single, initialDates);
    const DialogResult result = co_await showDialog(context, panel);
    if (!result)
        co_return std::nullopt;
    // The value is read from the result, not from `panel`, which is not touched after the wait.
    const auto days = result->value<QList<QDate>>();
    if (days.isEmpty() || !days.first().isValid())
        co_return std::nullopt;
    // The chosen day as local time at midnight.
    co_return QDateTime(days.first(), QTime(0, 0, 0), Qt::LocalTime);
}

QCoro::Task<std::optional<QList<QDate>>> dateRangePicker(QWidget* context, QList<QDate> initialRange)
{
    auto* panel = new DatePickerDialog(DatePickerDialog::Mode::Range, initialRange);
    const DialogResult result = co_await showDialog(context, panel);
    if (!result)
        co_return std::nullopt;
    // May hold one date only, when Select is pressed after the start was tapped but no end;
    // callers must not count on two.
    QList<QDate> days;
    for (const QDate& d : result->value<QList<QDate>>())
        if (d.isValid())
            days << d;
    if (days.isEmpty())
        co_return std::nullopt;
    co_return days;
}

}  // namespace nv

#include "moc_date_picker.cpp"
