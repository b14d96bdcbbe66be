#pragma once

#include "platform/json/json_writer.h"
#include "platform/sqlite/sqlite_db.h"

#include <ctime>
#include <string>

namespace nv::service {

class Migrations;
struct RouteRequest;

// The counter's three basket rights on the lines of a sale or an estimate, for the signed-in
// user of the request (the owner holds them all; without sessions nothing is checked). A line
// without the rights carries the product as it stood at the line's "sales_date" or at any time
// since (or in the week before it: a till that was offline sells from the list it loaded last):
// without "user_change_product_name_basket" its "item" is that product's name, without
// "user_change_price_basket" its "unit_price" one of its prices (its own or a wholesale price),
// without "user_add_discount" its discount per unit none or the product's own. The product's
// earlier names and prices are kept for 30 days, so a sale dated further back is held to those
// of the last 30 days. A line may also carry the price and discount of a line of a stored
// estimate of the product, as an estimate put into the basket does. A line of a product the
// business does not list (an item made offline and not uploaded) has nothing to be held to.
// Throws Forbidden (403) naming the record and the right.
void checkBasketRights(const RouteRequest& req, const nv::json::Json& lines);

// An edit of a product keeps the name, prices and discount it replaced (when it changed any),
// with the time, on a connection held in the edit's transaction.
void keepReplacedProductIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& productId,
    const nv::json::Json& before, const nv::json::Json& after, std::time_t at);

// The replaced products, and the lookup of a product's estimate lines.
void addBasketRightsMigrations(Migrations& all);

}  // namespace nv::service
