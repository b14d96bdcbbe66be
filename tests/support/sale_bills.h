#pragma once
// Sale lines made by hand in a test, carrying the bill they make as the counter stamps it.
#include "platform/json/json_writer.h"
#include "support/exact_sums.h"

#include <cmath>
#include <map>
#include <string>

namespace nv::test {

// A number of a line as exact as its shortest decimal text ("10.1", "2.5e-05").
inline Fraction exactOf(const json::Json& line, const char* key)
{
    if (!line.contains(key))
        return {};
    const QString text = QString::fromStdString(line[key].dump());
    const qsizetype e = text.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    Fraction value = Fraction::of(e < 0 ? text : text.left(e));
    for (int power = e < 0 ? 0 : text.mid(e + 1).toInt(); power != 0; power += power > 0 ? -1 : 1)
        value = power > 0 ? value * Fraction{10, 1} : value / Fraction{10, 1};
    return value;
}

// What the test's line charges: its net price with its GST and cess (the fixtures' taxes), taxes
// on top of the price unless "tax_inclusive" is "true".
inline Fraction chargedBy(const json::Json& line)
{
    const auto number = [&](const char* key) { return exactOf(line, key); };
    const Fraction hundred{100, 1};
    const Fraction one{1, 1};
    const Fraction net = number("unit_price") * (one - number("price_discount") / hundred);
    const std::string system = line.value("tax_system", "");
    const Fraction tax = system == "GST" ? number("gst_rate") + number("igst_rate")
        : system == "VAT"                ? number("vat_rate")
                                         : Fraction{};
    const Fraction cess = number("cess_rate") + number("addl_cess_rate");
    const Fraction unit = line.value("tax_inclusive", "") == "true"
        ? net + (net - net * tax / (hundred + tax)) * cess / hundred
        : net * (one + (tax + cess) / hundred);
    return number("item_qty") * unit;
}

// A hostile line (a price of 1e300, say) is past the fractions' room: its bill is worked in
// doubles, as the service must refuse it whatever it says.
inline bool exactlyWorkable(const json::Json& line)
{
    for (const char* key : {"unit_price", "price_discount", "gst_rate", "igst_rate", "vat_rate", "cess_rate",
                            "addl_cess_rate", "item_qty"})
        if (line.contains(key) && line[key].is_number() && !(std::fabs(line[key].get<double>()) <= 1e12))
            return false;
    return true;
}

inline double roughlyChargedBy(const json::Json& line)
{
    const auto number = [&](const char* key) { return line.contains(key) ? line[key].get<double>() : 0.0; };
    const double net = number("unit_price") * (1 - number("price_discount") / 100);
    const double tax = line.value("tax_system", "") == "GST" ? number("gst_rate") + number("igst_rate")
        : line.value("tax_system", "") == "VAT"              ? number("vat_rate")
                                                             : 0.0;
    const double cess = number("cess_rate") + number("addl_cess_rate");
    return number("item_qty") * net * (1 + (tax + cess) / 100);
}

// Every sale of the lines billed what its lines make, to the paisa, and paid in full (or, with
// `onCredit`, not at all and owed); the lines as they came otherwise.
inline json::Json billed(json::Json lines, bool onCredit = false)
{
    std::map<std::string, Fraction> bills;
    std::map<std::string, double> roughBills;
    for (const json::Json& line : lines) {
        const std::string sale = line.value("sales_id", "");
        if (exactlyWorkable(line))
            bills[sale] = bills[sale] + chargedBy(line);
        else
            roughBills[sale] += roughlyChargedBy(line);
    }
    for (json::Json& line : lines) {
        const std::string sale = line.value("sales_id", "");
        const double bill = roughBills.count(sale) ? std::round(roughBills[sale] * 100) / 100
                                                   : double(bills[sale].paise()) / 100;
        line["paid_amount"] = onCredit ? 0.0 : bill;
        line["bill_amount"] = bill;
        line["balance_amount"] = onCredit ? -bill : 0.0;
    }
    return lines;
}

}  // namespace nv::test
