/*
 * Loads a stored party record, shifts its credit and due by a signed amount and writes the whole
 * record back, so the caller's transaction must span both the read and the write.
 */
#include "service/lib/routes/account_balance.h"

#include "service/lib/record_store.h"
#include "service/lib/routes/sale_lines.h"

#include <algorithm>

namespace nv::service {

Balances moved(Balances b, Decimal amount)
{
    amount = amount.rounded(2);
    if (amount.sign() > 0) {
        // With 30.00 due and an amount of 50.00, paid is 30.00: the due falls to zero and 20.00 is
        // added to the credit.
        const Decimal paid = std::min(b.due, amount);
        b.due -= paid;
        b.credit += amount - paid;
    } else if (amount.sign() < 0) {
        const Decimal taken = std::min(b.credit, -amount);
        b.credit -= taken;
        b.due += -amount - taken;
    }
    return {b.credit.rounded(2), b.due.rounded(2)};
}

Balances balancesOf(const nv::json::Json& party)
{
    return {sale_lines::decimalOf(party, "credit_balance"), sale_lines::decimalOf(party, "due_amount")};
}

void putBalances(nv::json::Json& party, const Balances& balances)
{
    party["credit_balance"] = balances.credit.fixed(2);
    party["due_amount"] = balances.due.fixed(2);
}

bool moveBalanceIn(nv::sql::Database& db, const RecordKey& party, Decimal amount)
{
    if (party.recordId.empty() || amount.rounded(2).isZero())
        return false;
    const auto text = RecordStore::getIn(db, party);
    if (!text)
        return false;
    // Parsing without exceptions makes malformed text a discarded value, which fails the object
    // test below, so such a record stays unwritten.
    nv::json::Json record = nv::json::Json::parse(*text, nullptr, false);
    if (!record.is_object())
        return false;
    putBalances(record, moved(balancesOf(record), amount));
    RecordStore::putIn(db, party, nv::json::dump(record));
    return true;
}

}  // namespace nv::service
