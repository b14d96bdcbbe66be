/*
 * Shows a period as two read-only date fields and lets the user change it in a calendar. A left
 * click or a key on either field starts the pick coroutine, which waits for the picker, gives the
 * answer to DateRange and, if the period changed, rewrites both fields and runs the host's reload.
 * The clock and the picker can be replaced for all filters at once through two static hooks. The
 * host calls setDate before its first load; that fills the period without running the reload.
 */
#include "shell/lists/date_range_filter.h"

#include "shell/l10n/app_localizations.h"
#include "shell/utils/date_picker.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace nv {

namespace {

// The hooks live in function statics, so they exist before the first setter call whatever the
// initialisation order, and every filter shares them.
std::function<QDate()>& todayHook()
{
    static std::function<QDate()> hook;
    return hook;
}

DateRangeFilter::Picker& pickerHook()
{
    static DateRangeFilter::Picker hook;
    return hook;
}

// Adds a caption and, under it, a field to the column. The field is read-only because its text is
// only a view of m_range, written by showRange; the parent owns both widgets.
QLineEdit* dateField(QWidget* parent, const QString& label, QVBoxLayout* column)
{
    auto* caption = new QLabel(label, parent);
    caption->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 11px;"));
    column->addWidget(caption);
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setCursor(Qt::PointingHandCursor);
    // Tab reaches it; Enter, Space or F4 opens the picker.
    field->setFocusPolicy(Qt::TabFocus);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #B0BEC5; border-radius: 6px; padding: 6px;"
                                        " background: white; } QLineEdit:focus { border: 2px solid #1E88E5; }"));
    field->addAction(QIcon(homeIcon(QStringLiteral("calendar"), 18, home_colors::primary)), QLineEdit::LeadingPosition);
    column->addWidget(field);
    return field;
}

}  // namespace

void DateRangeFilter::setToday(std::function<QDate()> today)
{
    todayHook() = std::move(today);
}

void DateRangeFilter::setPicker(Picker picker)
{
    pickerHook() = std::move(picker);
}

// Asks the hook anew at each call, so a filter that stays open past midnight gets the new day when
// setDate runs again.
QDate DateRangeFilter::today()
{
    return todayHook() ? todayHook()() : QDate::currentDate();
}

DateRangeFilter::DateRangeFilter(DateRangeHost host, QWidget* parent)
    : QWidget(parent)
    , m_host(std::move(host))
{
    setObjectName(QStringLiteral("dateRangeFilter"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(12);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    m_start = dateField(this, L10n::pick(QStringLiteral("Start Date"), QStringLiteral("تاريخ البداية")), left);
    m_end = dateField(this, L10n::pick(QStringLiteral("End Date"), QStringLiteral("تاريخ الانتهاء")), right);
    m_start->setObjectName(QStringLiteral("startDateField"));
    m_end->setObjectName(QStringLiteral("endDateField"));
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    // The fields are plain line edits, so their clicks and keys are caught here and turned into
    // picks.
    m_start->installEventFilter(this);
    m_end->installEventFilter(this);
    // The search field below the dates comes after them in the Tab order.
    if (m_host.search && m_host.search->window() == window())
        QWidget::setTabOrder(m_end, m_host.search);
}

void DateRangeFilter::setDate()
{
    m_range.setDate(m_host.firstDate, today());
    showRange();
}

// These are the display texts of the range, and pick parses the same ones back into dates.
void DateRangeFilter::showRange()
{
    m_start->setText(m_range.ctrTxtStartDate);
    m_end->setText(m_range.ctrTxtEndDate);
}

// Returning true keeps a handled event from the field and, for Enter, from its parents, where it
// could set off something else. Other keys, Tab among them, go on as usual.
bool DateRangeFilter::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_start || watched == m_end) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The task is not awaited: a QCoro task starts at once and carries on after its handle is
        // dropped.
        pick(watched == m_start);
        return true;
    }
    if ((watched == m_start || watched == m_end) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_F4) {
            pick(watched == m_start);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> DateRangeFilter::pickStart()
{
    return pick(true);
}

QCoro::Task<> DateRangeFilter::pickEnd()
{
    return pick(false);
}

QCoro::Task<> DateRangeFilter::pick(bool fromStart)
{
    // One calendar at a time: a second click or key on either field ends here while the first pick
    // is still waiting.
    if (m_picking)
        co_return;
    m_picking = true;
    // Taken before the wait, since the filter may be destroyed while the calendar is open.
    const Mounted mounted(this);
    // The calendar starts on the tapped field's day as both ends: with 5 March in the start field
    // it gets 5 March to 5 March, not the whole current period.
    const QDate shown = DateRange::parse(fromStart ? m_range.ctrTxtStartDate : m_range.ctrTxtEndDate);
    const QList<QDate> initial{shown, shown};
    std::optional<QList<QDate>> picked;
    if (pickerHook())
        picked = co_await pickerHook()(this, initial);
    else
        picked = co_await dateRangePicker(this, initial);
    // The filter is gone, so no member may be touched from here on, m_picking included.
    if (!mounted)
        co_return;
    // Cleared before the answer is judged, so a pick that changes nothing also leaves the fields
    // ready for the next one.
    m_picking = false;
    const bool changed = fromStart ? m_range.pickFromStart(picked) : m_range.pickFromEnd(picked);
    if (!changed)
        co_return;
    showRange();
    afterPick();
}

// The clearing is queued first but runs when control is back in the event loop, so a reload that
// reads the search text during its call still finds it. The field is the timer's context as well,
// so the call is dropped if the field dies first.
void DateRangeFilter::afterPick()
{
    // The reload still carries the search text; the field is emptied once the screen has redrawn.
    if (QPointer<QLineEdit> search = m_host.search)
        QTimer::singleShot(0, search, [search] {
            if (search)
                search->clear();
        });
    if (m_host.reload)
        m_host.reload();
}

}  // namespace nv

#include "moc_date_range_filter.cpp"
