#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace nv {

// Which first day a list opens on.
enum class DefaultFirstDate {
    Today,       // today
    MonthStart,  // the first day of the current month
};

// The period of a list screen as its fields show it and as its requests send it. Only the
// steps below change it, so `startDate` and `endDate` always follow the two fields.
struct DateRange {
    QString ctrTxtStartDate;  // "yyyy/MM/dd"
    QString ctrTxtEndDate;
    QString startDate;  // start field + " 00:00:00"; empty until setDate
    QString endDate;    // end field + " 23:59:59"

    static QString _getFirstDate(DefaultFirstDate first, QDate today);
    static QString _getCurrentDate(QDate today);
    static QString text(QDate day);
    // The date a field's text names (invalid for anything but "yyyy/MM/dd").
    static QDate parse(const QString& text);

    void setDate(DefaultFirstDate first, QDate today);
    // A pick made from the start field or the end field; nothing (cancelled) or no date
    // changes nothing. True when the period was set.
    bool pickFromStart(const std::optional<QList<QDate>>& picked);
    bool pickFromEnd(const std::optional<QList<QDate>>& picked);

private:
    void setStart(QDate day);
    void setEnd(QDate day);
};

}  // namespace nv
