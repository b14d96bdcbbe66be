#pragma once
// Sale lines made by hand in a test, carrying the bill they make as the counter stamps it.
#include "platform/json/json_writer.h"

#include <cmath>
#include <map>
#include <string>

namespace nv::test {

// What the test's line charges: its net price with its GST and cess (the fixtures' taxes), taxes
// on top of the price unless "tax_inclusive" is "true".
inline double chargedBy(const json::Json& line)
{
    const auto number = [&](const char* key) { return line.contains(key) ? line[key].get<double>() : 0.0; };
    const double net = number("unit_price") * (1 - number("price_discount") / 100);
    const double tax = line.value("tax_system", "") == "GST" ? number("gst_rate") + number("igst_rate")
        : line.value("tax_system", "") == "VAT"              ? number("vat_rate")
                                                             : 0.0;
    const double cess = number("cess_rate") + number("addl_cess_rate");
    const double unit = line.value("tax_inclusive", "") == "true" ? net + (net - net * tax / (100 + tax)) * cess / 100
                                                                  : net * (1 + (tax + cess) / 100);
    return number("item_qty") * unit;
}

// Every sale of the lines billed what its lines make, to the paisa, and paid in full (or, with
// `onCredit`, not at all and owed); the lines as they came otherwise.
inline json::Json billed(json::Json lines, bool onCredit = false)
{
    std::map<std::string, double> bills;
    for (const json::Json& line : lines)
        bills[line.value("sales_id", "")] += chargedBy(line);
    for (json::Json& line : lines) {
        const double bill = std::round(bills[line.value("sales_id", "")] * 100) / 100;
        line["paid_amount"] = onCredit ? 0.0 : bill;
        line["bill_amount"] = bill;
        line["balance_amount"] = onCredit ? -bill : 0.0;
    }
    return lines;
}

}  // namespace nv::test
