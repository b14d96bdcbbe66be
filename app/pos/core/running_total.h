#pragma once

namespace nv {

class AppData;

// A bill discount as the counter shows it: typed in the open checkout dialog, or taken into
// the running totals by its CHECKOUT or ESTIMATE (until the sale is saved or given up).
struct ShownBillDiscount {
    double amount = 0.0;
    double percent = 0.0;  // of the sub-total
    bool inTotals = false;
};

// The running totals as the counter shows them under a bill discount: the gross total before
// any discount, the discounts of the lines and of the bill, and the bill as the checkout works
// it out (Checkout::discountedBill), so the strip and the bill total say what the dialog says.
struct ShownTotals {
    double gross = 0.0;
    double discount = 0.0;
    double bill = 0.0;
};
ShownTotals shownTotals(AppData& data, const ShownBillDiscount& billDiscount);

}  // namespace nv
