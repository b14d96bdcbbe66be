#pragma once

#include "documents/core/pdf_report_layout.h"
#include "inventory_screen/core/stock_rules.h"

#include <QDateTime>

namespace nv {

class ProductView;

// "Product-Reports.pdf": the shown products of the stock list, numbered from 1, with their
// amounts, the totals and a signature block, on an A4 landscape page.
namespace stock_report {

struct Heading {
    QString businessName;
    QString businessDescription;
    QString appName;
    QDateTime when;
};

// "yyyy-MM-dd hh:mm AM" in English.
QString stamp(const QDateTime& when);

// The rows are made now; `totals` are the shown products' (negative quantities left out).
PdfReport report(const ProductView& shown, const stock_rules::Totals& totals, const Heading& heading);

}  // namespace stock_report

}  // namespace nv
