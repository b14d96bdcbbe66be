#pragma once

#include "platform/decimal/decimal.h"

namespace nv {

class AppData;

// A bill discount as the counter shows it: typed in the open checkout dialog, or taken into
// the running totals by its CHECKOUT or ESTIMATE (until the sale is saved or given up).
struct ShownBillDiscount {
    Decimal amount;
    bool inTotals = false;
};

// The running totals as the counter shows them under a bill discount: the gross total before
// any discount, the discounts of the lines and of the bill, and the bill as the checkout works
// it out (Checkout::discountedBill), so the strip and the bill total say what the dialog says.
struct ShownTotals {
    Decimal gross;
    Decimal discount;
    Decimal bill;  // to the paisa
};
ShownTotals shownTotals(AppData& data, const ShownBillDiscount& billDiscount);

}  // namespace nv
