#pragma once

#include "platform/pdf/document.h"
#include "sales_report/core/collection_slip_rules.h"

#include <QList>
#include <QString>

namespace nv {

// The collection slips as 80 mm PDF pages, each as high as its content.
namespace collection_slip_pdf {

// One page: the takings of the whole period.
pdf::Document summary(const CollectionSlipTotals& totals, const SlipPeriod& period, const QString& footerText2);
// One page per user, each with the dates of the whole period.
pdf::Document userBased(const QList<UserSlip>& users, const SlipPeriod& period, const QString& footerText2);

}  // namespace collection_slip_pdf

}  // namespace nv
