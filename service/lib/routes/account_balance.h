#pragma once
// How a signed amount moves a party's balances: the payments on an account, a purchase's
// balance and a refund on a supplier's account all go by this one rule. Whoever reads a
// party's balances to write them back does both in one StateDb::book.
#include "platform/decimal/shortest_decimal.h"

#include <algorithm>
#include <utility>

namespace nv::service {

// A debit (above 0) pays the dues first and what is left stands to the party's credit; a
// credit (below 0) takes from that credit first and what is left becomes due. Gives the new
// credit balance and due amount, in whole paise.
inline std::pair<double, double> moved(double credit, double due, double amount)
{
    if (amount > 0) {
        const double paid = std::min(due, amount);
        due -= paid;
        credit += amount - paid;
    } else if (amount < 0) {
        const double taken = std::min(credit, -amount);
        credit -= taken;
        due += -amount - taken;
    }
    return {decimal::round(credit, 2), decimal::round(due, 2)};
}

}  // namespace nv::service
