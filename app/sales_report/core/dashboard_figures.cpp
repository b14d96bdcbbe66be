/*
 * Turns a list of sales into dashboard figures: running totals for one day and its month, and
 * chart lines that sum the sales per day, month or year. The tiles search the sales date as text,
 * while the chart reads it field by field and is dropped as a whole at the first date that does
 * not read. The rules build the request for the chart's period and the start, steps and labels of
 * its axis. Chart points and axis starts both go through stepDate, so a point falls on the first
 * moment of the axis step that holds it.
 */
#include "sales_report/core/dashboard_figures.h"

#include "platform/decimal/number_format.h"
#include "sales_report/core/list_request.h"

#include <QHash>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <vector>

namespace nv {

namespace {

// Takes plain digits, no sign or space. `ok` is cleared on failure and left alone otherwise, so
// one flag can serve a row of calls and be tested once after them. The caller has to make sure
// that `count` characters exist at `at`.
int digits(const QChar* at, int count, bool& ok)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = at[i].unicode();
        if (c < u'0' || c > u'9') {
            ok = false;
            return 0;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

struct Stamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "yyyy/MM/dd hh:mm:ss AP" read without a date parser: the chart reads one per sale.
std::optional<Stamp> readStamp(const QString& text)
{
    // 10 characters of date, 8 of time, 2 of AP and 2 spaces. This check comes first because it
    // keeps the fixed positions read below inside the text.
    if (text.size() != 22)
        return std::nullopt;
    const QChar* s = text.constData();
    if (s[4] != u'/' || s[7] != u'/' || s[10] != u' ' || s[13] != u':' || s[16] != u':' || s[19] != u' ')
        return std::nullopt;
    bool ok = true;
    Stamp t;
    t.year = digits(s, 4, ok);
    t.month = digits(s + 5, 2, ok);
    t.day = digits(s + 8, 2, ok);
    t.hour = digits(s + 11, 2, ok);
    t.minute = digits(s + 14, 2, ok);
    t.second = digits(s + 17, 2, ok);
    const QChar a = s[20].toUpper();
    const QChar m = s[21].toUpper();
    // The hour is still on the 12-hour clock here, so 0 and 13 are refused. digits() gives no
    // negative numbers, so minute and second need an upper bound alone. The calendar check refuses
    // dates such as 2023/02/29.
    if (!ok || (a != u'A' && a != u'P') || m != u'M' || t.hour < 1 || t.hour > 12 || t.minute > 59 || t.second > 59
        || !QDate::isValid(t.year, t.month, t.day))
        return std::nullopt;
    // To the 24-hour clock: 03 PM becomes 15, 12 PM stays 12 and 12 AM becomes 0.
    if (a == u'P' && t.hour < 12)
        t.hour += 12;
    else if (a == u'A' && t.hour == 12)
        t.hour = 0;
    return t;
}

// The first day of the step that holds a date: 2024/05/17 gives itself (Weekly), 2024/05/01
// (Monthly) or 2024/01/01 (Yearly).
QDate stepDate(DashboardTerm term, int year, int month, int day)
{
    switch (term) {
    case DashboardTerm::Weekly: return QDate(year, month, day);
    case DashboardTerm::Monthly: return QDate(year, month, 1);
    case DashboardTerm::Yearly: return QDate(year, 1, 1);
    }
    return {};
}

}  // namespace

DashboardTiles DashboardTiles::of(const QList<SalesListModel>& sales, QDate today)
{
    const QString day = QLocale::c().toString(today, QStringLiteral("yyyy/MM/dd"));
    const QString month = QLocale::c().toString(today, QStringLiteral("yyyy/MM"));
    DashboardTiles t;
    for (const SalesListModel& s : sales) {
        // Two separate tests, as a sale of today has to count in both groups: a text that holds
        // "2024/05/17" also holds "2024/05".
        if (s.salesDate.contains(day)) {
            ++t.invoicesToday;
            t.salesToday += s.billAmt;
            t.profitToday += s.totalProfit;
        }
        if (s.salesDate.contains(month)) {
            ++t.invoicesMonth;
            t.salesMonth += s.billAmt;
            t.profitMonth += s.totalProfit;
        }
    }
    return t;
}

DashboardSeries DashboardSeries::of(const QList<SalesListModel>& sales, DashboardTerm term, const QString& taxSystem)
{
    DashboardSeries out;
    const bool vat = taxSystem == QLatin1String("VAT");
    const bool gst = taxSystem == QLatin1String("GST");
    if (vat)
        out.taxLabel = QStringLiteral("VAT");
    else if (gst)
        out.taxLabel = QStringLiteral("GST");

    struct Bucket {
        qint64 julian = 0;
        double sales = 0, cost = 0, profit = 0, tax = 0;
    };
    // The sums stand in the order their steps first turn up, and `at` maps a step's Julian day to
    // its position. Positions are kept rather than pointers because push_back can move the
    // buckets.
    std::vector<Bucket> buckets;
    QHash<qint64, qsizetype> at;
    // The last step is remembered so that a run of sales in one step skips the hash lookup. No
    // date that reads has Julian day -1, so the first sale goes through the lookup and sets
    // lastIndex before it is used.
    qint64 lastDay = -1;
    qsizetype lastIndex = -1;
    for (const SalesListModel& s : sales) {
        const std::optional<Stamp> stamp = readStamp(s.salesDate);
        if (!stamp) {
            // No point has been added yet, so the lines are still empty here, though the tax label
            // may be set.
            out.readable = false;
            return out;
        }
        const qint64 key = stepDate(term, stamp->year, stamp->month, stamp->day).toJulianDay();
        qsizetype index = lastIndex;
        if (key != lastDay) {
            const auto found = at.constFind(key);
            if (found == at.cend()) {
                index = qsizetype(buckets.size());
                at.insert(key, index);
                buckets.push_back(Bucket{key});
            } else {
                index = found.value();
            }
            lastDay = key;
            lastIndex = index;
        }
        Bucket& b = buckets[size_t(index)];
        b.sales += s.billAmt;
        b.cost += s.totalCost;
        b.profit += s.totalProfit;
        b.tax += vat ? s.totalVat : gst ? s.totalGst : 0.0;
    }
    // Sorting has to wait until the last sale is added: it moves the buckets, and the positions in
    // `at` no longer hold after it.
    std::sort(buckets.begin(), buckets.end(), [](const Bucket& a, const Bucket& b) { return a.julian < b.julian; });
    out.sales.reserve(qsizetype(buckets.size()));
    out.cost.reserve(qsizetype(buckets.size()));
    out.profit.reserve(qsizetype(buckets.size()));
    for (const Bucket& b : buckets) {
        const double x = double(QDate::fromJulianDay(b.julian).startOfDay().toMSecsSinceEpoch());
        out.sales << QPointF(x, b.sales);
        out.cost << QPointF(x, b.cost);
        out.profit << QPointF(x, b.profit);
        if (!out.taxLabel.isEmpty())
            out.tax << QPointF(x, b.tax);
    }
    return out;
}

QDateTime DashboardRules::chartStart(DashboardTerm term, const QDateTime& now)
{
    // -31 days is -2,678,400,000 ms, beyond a 32-bit int, hence the LL. These are days of 24
    // hours, so the time of day can shift by an hour across a clock change.
    if (term == DashboardTerm::Weekly)
        return now.addMSecs(-31LL * 24 * 60 * 60 * 1000);
    return QDate(2020, 11, 1).startOfDay();
}

// The time of chartStart is dropped, so a Weekly request begins at midnight of that day. The fixed
// date has to stay the same as the one in chartStart, or the request and the axis would cover
// different periods.
QString DashboardRules::rangeStart(DashboardTerm term, const QDateTime& now)
{
    const QString day = term == DashboardTerm::Weekly
                            ? QLocale::c().toString(chartStart(term, now).date(), QStringLiteral("yyyy/MM/dd"))
                            : QStringLiteral("2020/11/01");
    return day + QStringLiteral(" 00:00:00");
}

QString DashboardRules::rangeEnd(const QDateTime& now)
{
    return QLocale::c().toString(now.date(), QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 23:59:59");
}

json::Json DashboardRules::salesBody(DashboardTerm term, const QDateTime& now)
{
    json::Json body = businessRequest();
    body["invoice_id"] = "";
    body["start_date"] = rangeStart(term, now).toStdString();
    body["end_date"] = rangeEnd(now).toStdString();
    body["customer_id"] = "";
    return body;
}

double DashboardRules::labelStep(DashboardTerm term)
{
    switch (term) {
    case DashboardTerm::Weekly: return 10'000;
    case DashboardTerm::Monthly: return 100'000;
    case DashboardTerm::Yearly: return 1'000'000;
    }
    return 10'000;
}

QDateTime DashboardRules::stepStart(DashboardTerm term, const QDateTime& at)
{
    const QDate d = at.date();
    return stepDate(term, d.year(), d.month(), d.day()).startOfDay();
}

QString DashboardRules::money(double value)
{
    return NumberFormat::money(value);
}

QList<std::pair<QDateTime, QString>>
DashboardRules::axisLabels(DashboardTerm term, const QDateTime& start, const QDateTime& end, const QLocale& names)
{
    QList<std::pair<QDateTime, QString>> out;
    const QDate last = end.date();
    // An `end` before the first step gives no labels. A Monthly axis from 2020/11/01 to 2024/05/17
    // gets Nov 20, Nov 21, Nov 22 and Nov 23. Without isValid() an invalid start would compare as
    // earlier than `last` and stay invalid at each step, so the loop would not end.
    for (QDate d = stepStart(term, start).date(); d.isValid() && d <= last;
         d = term == DashboardTerm::Weekly ? d.addDays(7) : d.addYears(1)) {
        const QString month = names.monthName(d.month(), QLocale::ShortFormat);
        QString label;
        switch (term) {
        case DashboardTerm::Weekly:
            label = QStringLiteral("%1 %2").arg(d.day(), 2, 10, QLatin1Char('0')).arg(month);
            break;
        case DashboardTerm::Monthly:
            label = QStringLiteral("%1 %2").arg(month).arg(d.year() % 100, 2, 10, QLatin1Char('0'));
            break;
        case DashboardTerm::Yearly:
            label = QString::number(d.year());
            break;
        }
        out.append({d.startOfDay(), label});
    }
    return out;
}

// Shares readStamp with the chart, so both accept and refuse the same texts.
std::optional<QDateTime> DashboardRules::readSalesDate(const QString& text)
{
    const std::optional<Stamp> t = readStamp(text);
    if (!t)
        return std::nullopt;
    return QDateTime(QDate(t->year, t->month, t->day), QTime(t->hour, t->minute, t->second));
}

}  // namespace nv
