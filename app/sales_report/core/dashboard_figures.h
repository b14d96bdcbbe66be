#pragma once

#include "models/sales_list_model.h"
#include "platform/json/json_writer.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QPointF>
#include <QString>

#include <optional>
#include <utility>

namespace nv {

enum class DashboardTerm { Weekly, Monthly, Yearly };

// The six tiles: today's and the current month's invoices, sales and profit. A sale counts
// for today when its date text contains today's "yyyy/MM/dd", for the month when it contains
// "yyyy/MM".
struct DashboardTiles {
    int invoicesToday = 0;
    int invoicesMonth = 0;
    double salesToday = 0.0;
    double salesMonth = 0.0;
    double profitToday = 0.0;
    double profitMonth = 0.0;

    static DashboardTiles of(const QList<SalesListModel>& sales, QDate today);
};

// The chart's lines, each point the sum of the sales of one step of the date axis: a day
// (Weekly), a month (Monthly) or a year (Yearly), placed at the step's first moment (local
// time, milliseconds since the epoch), in time order. A tax line exists under "VAT" or "GST".
struct DashboardSeries {
    QList<QPointF> sales;
    QList<QPointF> cost;
    QList<QPointF> profit;
    QList<QPointF> tax;
    QString taxLabel;  // "VAT", "GST" or empty: no tax line
    bool readable = true;  // false: a sale date did not read and the lines are empty

    static DashboardSeries of(const QList<SalesListModel>& sales, DashboardTerm term, const QString& taxSystem);
};

struct DashboardRules {
    // The first moment of the chart: 31 days before `now` (Weekly), 1 November 2020 (the others).
    static QDateTime chartStart(DashboardTerm term, const QDateTime& now);
    // "start_date" and "end_date" of the term's request.
    static QString rangeStart(DashboardTerm term, const QDateTime& now);
    static QString rangeEnd(const QDateTime& now);
    static json::Json salesBody(DashboardTerm term, const QDateTime& now);
    // The value axis carries a label every 10 000, 100 000 or 1 000 000.
    static double labelStep(DashboardTerm term);
    // The first moment of the axis step that holds `at`.
    static QDateTime stepStart(DashboardTerm term, const QDateTime& at);
    // Money on a tile: two places, no grouping of thousands.
    static QString money(double value);
    // The date axis's labels from the first moment of the axis to `end`: a week apart (Weekly),
    // a year apart (Monthly, from the first month; Yearly, from January). Month names come from
    // `names`, digits are always the Latin ones the screen's other numbers use.
    static QList<std::pair<QDateTime, QString>>
    axisLabels(DashboardTerm term, const QDateTime& start, const QDateTime& end, const QLocale& names);
    // A sales date "yyyy/MM/dd hh:mm:ss AM|PM" as a local date-time; nothing when it does not read.
    static std::optional<QDateTime> readSalesDate(const QString& text);
};

}  // namespace nv
