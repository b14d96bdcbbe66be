#pragma once

#include "shell/global/date_range.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace nv {

// What a list screen tells the date row: the first day it opens on, the reload it runs
// after a pick, and the search field (if any) that is emptied once the screen has redrawn.
struct DateRangeHost {
    DefaultFirstDate firstDate = DefaultFirstDate::Today;
    std::function<void()> reload;
    QPointer<QLineEdit> search;
};

// The period row of the list screens: two read-only fields, "Start Date" and "End Date",
// each opening the range calendar. The screen reads `range()` into its requests.
class DateRangeFilter : public QWidget {
    Q_OBJECT
public:
    using Picker = std::function<QCoro::Task<std::optional<QList<QDate>>>(QWidget*, QList<QDate>)>;

    explicit DateRangeFilter(DateRangeHost host, QWidget* parent = nullptr);

    // The default period; the host calls it once before its first load.
    void setDate();
    const DateRange& range() const { return m_range; }
    const QString& startDate() const { return m_range.startDate; }
    const QString& endDate() const { return m_range.endDate; }

    QLineEdit* startField() const { return m_start; }
    QLineEdit* endField() const { return m_end; }

    // The taps on the fields, as coroutines (tests await them).
    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();

    // Today and the calendar every filter uses (tests fix them; empty restores the defaults).
    static void setToday(std::function<QDate()> today);
    static void setPicker(Picker picker);
    static QDate today();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> pick(bool fromStart);
    void afterPick();
    void showRange();

    DateRangeHost m_host;
    DateRange m_range;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
    bool m_picking = false;
};

}  // namespace nv
