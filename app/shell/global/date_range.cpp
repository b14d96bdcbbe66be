/*
 * Turns days into the text a list screen's fields show and the timed text its requests send. Each
 * write fills the field text first and builds the request text from it, so the two can't drift
 * apart. setDate fills both ends, while the pick methods check the whole pick before they change
 * either.
 */
#include "shell/global/date_range.h"

#include <QStringList>

namespace nv {

QString DateRange::text(QDate day)
{
    return day.toString(QStringLiteral("yyyy/MM/dd"));
}

QString DateRange::_getCurrentDate(QDate today)
{
    return text(today);
}

QString DateRange::_getFirstDate(DefaultFirstDate first, QDate today)
{
    // The digits in "01" are no date pattern and are copied as they stand, so 2024-05-17 gives
    // "2024/05/01".
    return first == DefaultFirstDate::MonthStart ? today.toString(QStringLiteral("yyyy/MM/01")) : text(today);
}

QDate DateRange::parse(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool okYear = false, okMonth = false, okDay = false;
    // Numbers alone aren't enough: "2024/02/30" converts, but QDate makes an invalid day of it.
    const QDate day(parts[0].toInt(&okYear), parts[1].toInt(&okMonth), parts[2].toInt(&okDay));
    return okYear && okMonth && okDay ? day : QDate();
}

void DateRange::setStart(QDate day)
{
    ctrTxtStartDate = text(day);
    startDate = ctrTxtStartDate + QStringLiteral(" 00:00:00");
}

void DateRange::setEnd(QDate day)
{
    ctrTxtEndDate = text(day);
    endDate = ctrTxtEndDate + QStringLiteral(" 23:59:59");
}

void DateRange::setDate(DefaultFirstDate first, QDate today)
{
    ctrTxtStartDate = _getFirstDate(first, today);
    startDate = ctrTxtStartDate + QStringLiteral(" 00:00:00");
    setEnd(today);
}

bool DateRange::pickFromStart(const std::optional<QList<QDate>>& picked)
{
    if (!picked || picked->isEmpty() || !picked->first().isValid() || !picked->last().isValid())
        return false;
    setStart(picked->first());
    setEnd(picked->last());
    return true;
}

bool DateRange::pickFromEnd(const std::optional<QList<QDate>>& picked)
{
    if (!picked || picked->isEmpty() || !picked->first().isValid() || !picked->last().isValid())
        return false;
    // A single day picked here moves the end and leaves the start, whereas pickFromStart sets both
    // to that day.
    if (picked->size() >= 2)
        setStart(picked->first());
    setEnd(picked->last());
    return true;
}

}  // namespace nv
