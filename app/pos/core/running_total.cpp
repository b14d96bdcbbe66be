#include "pos/core/running_total.h"

#include "pos/core/basket.h"
#include "pos/core/checkout.h"
#include "shell/global/app_data.h"

namespace nv {

ShownTotals shownTotals(AppData& data, const ShownBillDiscount& billDiscount)
{
    const bool included = data.globalTaxInclusivePrice;
    const Decimal a = billDiscount.amount;
    // The lines' own totals: the running ones hold the bill discount once it is in them.
    const BasketTotals own = billDiscount.inTotals && !a.isZero()
        ? BasketTotals::ofLines(data.globalBasket, taxKindOf(data))
        : BasketTotals::of(data);
    ShownTotals shown;
    shown.gross = included ? own.subTotal + own.discount : own.grossTotal;
    shown.discount = own.discount + a;
    shown.bill = Checkout(data).discountedBill(a);
    return shown;
}

}  // namespace nv
