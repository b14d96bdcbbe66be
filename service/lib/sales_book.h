#pragma once

#include "platform/decimal/decimal.h"
#include "platform/json/json_writer.h"
#include "platform/sqlite/sqlite_db.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace nv::service {

class StateDb;

// The sales of every business, as "nv-post-sales", "nv-sales-item-return" and
// "nv-sales-invoice-delete" keep them: the lines of a sale (its "sales_id") are kept once, as
// first stored, and a deleted sale stays known as deleted; no two sales of a business share an
// invoice number; a new sale's lines make its bill; a sale stored takes its quantities off the
// products' "item_qty" and its balance onto its customer's account (a credit sale's due), a
// return puts its quantities back and its refund on account onto the sale's own customer's
// account (the due first), within what the sale's lines charged and what was paid for it; a
// sale deleted puts back what was not returned and takes its balance and its returns' refunds on
// account back off that customer. Each call is one transaction.
class SalesBook {
public:
    explicit SalesBook(StateDb& db)
        : m_db(db)
    {}

    struct Posted {
        enum class Kind { Stored, AllKnown, InvoiceTaken } kind = Kind::Stored;
        size_t added = 0;       // lines stored
        std::string invoiceNo;  // the number taken, for InvoiceTaken
    };
    // The lines of one or more sales (a sale's lines next to each other or not). A batch in
    // which a new sale carries a number another sale holds is refused whole. Throws BadRequest
    // for a sales id holding "/" and for amounts the counter cannot hold.
    Posted post(const std::string& account, const std::string& businessId, const nv::json::Json& lines);

    enum class Returned {
        Booked,
        Known,    // the same lines were booked before (a Retry)
        NoSale,   // never stored, or deleted
        TooMuch,  // more of a product than the sale has left
    };
    // The return lines of one sale (checked already), under their return id. Throws BadRequest
    // naming the line when a refund is more than the returned units sold for by the lines they
    // come from, less what was refunded on that product before, or more than is left of what was
    // paid for the sale.
    Returned takeBack(
        const std::string& account, const std::string& businessId, const std::string& salesId,
        const std::string& returnId, const nv::json::Json& lines);

    // false when a sales id was never stored (nothing is deleted then).
    bool remove(const std::string& account, const std::string& businessId, const std::vector<std::string>& salesIds);

    // Moves a product's on-hand quantity on a connection the caller holds (StateDb::withDatabase),
    // inside its transaction; a product the business does not list is left alone.
    static void moveStockIn(
        nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& productId,
        Decimal change);

    // The stock moves of one request, by product, each product moved once (to the 3 places
    // stock keeps, each change rounded as moveStockIn rounds it).
    class StockMoves {
    public:
        void add(const std::string& productId, Decimal change);
        void bookIn(nv::sql::Database& db, const std::string& account, const std::string& businessId) const;

    private:
        std::map<std::string, Decimal> m_changes;
    };

    static constexpr const char* kSales = "sales";
    static constexpr const char* kReturns = "sales_returns";
    static constexpr const char* kDeleted = "deleted_sales";
    // What a sale's balance moved on its customer's account, by sales id.
    static constexpr const char* kBalances = "sale_balances";
    static constexpr const char* kProducts = "inventory";
    static constexpr const char* kCustomers = "customers";

private:
    StateDb& m_db;
};

// What a booking of the sales keeps: stored sales and booked returns; nothing of a refusal.
inline bool keeps(const SalesBook::Posted& posted)
{
    return posted.kind == SalesBook::Posted::Kind::Stored;
}
inline bool keeps(SalesBook::Returned returned)
{
    return returned == SalesBook::Returned::Booked;
}

}  // namespace nv::service
