#pragma once

#include "platform/json/json_writer.h"
#include "platform/sqlite/sqlite_db.h"

#include <map>
#include <string>
#include <string_view>

namespace nv::service {

// What came back of one product of a sale or a purchase over all its returns: the units, the
// refunds on them, the part of those refunds that went on the party's account, and the
// return lines they came in.
struct ReturnedGoods {
    double qty = 0.0;
    double refund = 0.0;
    double onAccount = 0.0;
    int lines = 0;
    void add(const nv::json::Json& line);
};

// The return lines (records of `kind`) whose `idKey` is `id`, compared whole, summed up by
// their product ids.
std::map<std::string, ReturnedGoods> returnedGoodsIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, std::string_view kind,
    std::string_view idKey, const std::string& id);

}  // namespace nv::service
