#include "service/lib/returned_goods.h"

#include "service/lib/body_fields.h"
#include "service/lib/state_db.h"

namespace nv::service {

namespace {

double lineNumber(const nv::json::Json& line, const char* key)
{
    const auto at = line.find(key);
    if (at == line.end())
        return 0.0;
    if (at->is_number())
        return at->get<double>();
    return at->is_string() ? parseDecimalText(at->get_ref<const std::string&>()).value_or(0.0) : 0.0;
}

}  // namespace

void ReturnedGoods::add(const nv::json::Json& line)
{
    const double refunded = lineNumber(line, "refund_amount");
    qty += lineNumber(line, "rtnd_qty");
    refund += refunded;
    const auto onAccountAt = line.find("refund_on_account");
    if (onAccountAt != line.end() && onAccountAt->is_string() && onAccountAt->get_ref<const std::string&>() == "yes")
        onAccount += refunded;
    ++lines;
}

std::map<std::string, ReturnedGoods> returnedGoodsIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, std::string_view kind,
    std::string_view idKey, const std::string& id)
{
    std::map<std::string, ReturnedGoods> out;
    for (const DbRow& row : db.query(
             "SELECT body FROM records WHERE account = ? AND business_id = ? AND kind = ?"
             " AND json_extract(body, ?) = ?",
             {account, businessId, std::string(kind), "$." + std::string(idKey), id})) {
        const nv::json::Json line = nv::json::Json::parse(storedText(row.at(0)), nullptr, false);
        if (!line.is_object())
            continue;
        const auto product = line.find("product_id");
        out[product != line.end() && product->is_string() ? product->get<std::string>() : std::string()].add(line);
    }
    return out;
}

}  // namespace nv::service
