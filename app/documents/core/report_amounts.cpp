/*
 * Maps the amount columns of the list reports to their values, header texts and table cells. A
 * report asks taxColumns which tax columns apply, adds its own around them, and passes the one
 * resulting list to headers, row and texts, so cell n of each belongs to the same column.
 */
#include "documents/core/report_amounts.h"

#include "platform/decimal/number_format.h"

#include <QStringList>

namespace nv {

double ReportAmounts::of(AmountColumn column) const
{
    // There is no default case, so a compiler can warn when a new enumerator is not handled; a
    // value outside the enumeration yields 0.0.
    switch (column) {
    case AmountColumn::Price:
        return price;
    case AmountColumn::Cost:
        return cost;
    case AmountColumn::Vat:
        return vat;
    case AmountColumn::Gst:
        return gst;
    case AmountColumn::Igst:
        return igst;
    case AmountColumn::Cess:
        return cess;
    case AmountColumn::AddlCess:
        return addlCess;
    case AmountColumn::RoundedOff:
        return roundedOff;
    case AmountColumn::Bill:
        return bill;
    }
    return 0.0;
}

QString ReportAmounts::text(AmountColumn column) const
{
    return NumberFormat::money(of(column));
}

namespace report_amounts {

QString header(AmountColumn column)
{
    switch (column) {
    case AmountColumn::Price:
        return QStringLiteral("PRICE");
    case AmountColumn::Cost:
        return QStringLiteral("COST");
    case AmountColumn::Vat:
        return QStringLiteral("VAT");
    case AmountColumn::Gst:
        return QStringLiteral("GST");
    case AmountColumn::Igst:
        return QStringLiteral("IGST");
    case AmountColumn::Cess:
        return QStringLiteral("CESS");
    case AmountColumn::AddlCess:
        return QStringLiteral("ADD'L CESS");
    case AmountColumn::RoundedOff:
        return QStringLiteral("ROUNDED OFF");
    case AmountColumn::Bill:
        return QStringLiteral("BILL");
    }
    return {};
}

QList<AmountColumn> taxColumns(const QString& taxSystem, bool cess, bool addlCess)
{
    QList<AmountColumn> out;
    // The comparison is exact, so "gst" counts as no tax system. In that case the function returns
    // before the cess flags are looked at, and they have no effect.
    if (taxSystem == QLatin1String("GST"))
        out << AmountColumn::Gst << AmountColumn::Igst;
    else if (taxSystem == QLatin1String("VAT"))
        out << AmountColumn::Vat;
    else
        return out;
    if (cess)
        out << AmountColumn::Cess;
    if (addlCess)
        out << AmountColumn::AddlCess;
    return out;
}

QStringList headers(const QList<AmountColumn>& columns)
{
    QStringList out;
    for (AmountColumn c : columns)
        out << header(c);
    return out;
}

QStringList texts(const ReportAmounts& amounts, const QList<AmountColumn>& columns)
{
    // With no leading cells the result holds just the amounts, formatted exactly as in the body
    // rows.
    return row({}, amounts, columns);
}

QStringList row(QStringList leading, const ReportAmounts& amounts, const QList<AmountColumn>& columns)
{
    // `leading` is the function's own copy, so it is extended in place and returned.
    leading.reserve(leading.size() + columns.size());
    for (AmountColumn c : columns)
        leading << amounts.text(c);
    return leading;
}

}  // namespace report_amounts

}  // namespace nv
