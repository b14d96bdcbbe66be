#pragma once

#include "platform/json/json_writer.h"

namespace nv::service {

struct RouteRequest;

// The counter's three basket rights on the lines of a sale or an estimate, for the signed-in
// user of the request (the owner holds them all; without sessions nothing is checked). Without
// "user_change_product_name_basket" a line's "item" is the product's stored name; without
// "user_change_price_basket" its "unit_price" is one of the product's stored prices (its own or a
// wholesale price); without "user_add_discount" its discount per unit is none or the product's
// own. A line may also carry the price and discount of a line of a stored estimate of the
// product, as an estimate put into the basket does. A line of a product the business does not
// list (an item made offline and not uploaded) has nothing to be held to. Throws Forbidden (403)
// naming the record and the right.
void checkBasketRights(const RouteRequest& req, const nv::json::Json& lines);

}  // namespace nv::service
