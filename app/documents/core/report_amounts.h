#pragma once

#include <QList>
#include <QString>

namespace nv {

// The amount columns of the list reports and their totals.
enum class AmountColumn { Price, Cost, Vat, Gst, Igst, Cess, AddlCess, RoundedOff, Bill };

// One row's amounts, or the totals of the rows.
struct ReportAmounts {
    double price = 0.0;
    double cost = 0.0;
    double vat = 0.0;
    double gst = 0.0;
    double igst = 0.0;
    double cess = 0.0;
    double addlCess = 0.0;
    double roundedOff = 0.0;
    double bill = 0.0;

    double of(AmountColumn column) const;
    // With 2 decimals.
    QString text(AmountColumn column) const;
};

namespace report_amounts {

QString header(AmountColumn column);
// The tax columns of a tax system: "GST" and "IGST" under GST, "VAT" under VAT, then "CESS"
// and "ADD'L CESS" where asked; none without a tax system.
QList<AmountColumn> taxColumns(const QString& taxSystem, bool cess, bool addlCess);
QStringList headers(const QList<AmountColumn>& columns);
QStringList texts(const ReportAmounts& amounts, const QList<AmountColumn>& columns);
// A table row: `leading` followed by the amounts of the columns.
QStringList row(QStringList leading, const ReportAmounts& amounts, const QList<AmountColumn>& columns);

}  // namespace report_amounts

}  // namespace nv
