#pragma once
// How a signed amount moves a party's balances: the payments on an account, a sale's or a
// purchase's balance and a refund on account all go by this one rule. Whoever reads a party's
// balances to write them back does both in one StateDb::book.
#include "platform/decimal/decimal.h"
#include "platform/json/json_writer.h"
#include "platform/sqlite/sqlite_db.h"

namespace nv::service {

struct RecordKey;

// Where a party's account stands: its credit and what it owes.
struct Balances {
    Decimal credit;
    Decimal due;
};

// A debit (above 0) pays the dues first and what is left stands to the party's credit; a
// credit (below 0) takes from that credit first and what is left becomes due. The amount is
// rounded to the paisa (half up) here, once, so every move is booked in whole paise.
Balances moved(Balances before, Decimal amount);

// The balances a party record holds under "credit_balance" and "due_amount" (decimal texts, or
// numbers), exactly.
Balances balancesOf(const nv::json::Json& party);
// Written back as the texts the party lists carry ("12.50").
void putBalances(nv::json::Json& party, const Balances& balances);

// The balances of the stored party moved by `amount`, on a connection held in a transaction;
// false when nothing moved (no such party, or nothing at the paisa).
bool moveBalanceIn(nv::sql::Database& db, const RecordKey& party, Decimal amount);

}  // namespace nv::service
