#include "pos/core/running_total.h"

#include "pos/core/checkout.h"
#include "shell/global/app_data.h"

namespace nv {

ShownTotals shownTotals(AppData& data, const ShownBillDiscount& billDiscount)
{
    const bool included = data.globalTaxInclusivePrice;
    const double a = billDiscount.amount;
    // The lines' discounts: D holds the bill's too once it is in the totals.
    const double lines = billDiscount.inTotals ? data.globalSalesDiscount - a : data.globalSalesDiscount;
    ShownTotals shown;
    shown.gross = included ? data.globalSalesSubTotal + lines : data.globalSalesGrossTotal;
    shown.discount = lines + a;
    const Checkout sums(data);
    if (a == 0)
        shown.bill = sums.billTotal();
    else if (billDiscount.inTotals && !included)
        shown.bill = data.globalSalesNetAmount;  // N holds the discount already
    else
        shown.bill = sums.discountedBill(a, billDiscount.percent);
    return shown;
}

}  // namespace nv
