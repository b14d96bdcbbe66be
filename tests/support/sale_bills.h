#pragma once
// Sale lines made by hand in a test, carrying the bill they make as the counter stamps it.
#include "platform/json/json_writer.h"
#include "support/exact_sums.h"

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

// Every sale of the lines billed what its lines make, to the paisa, and paid in full (or, with
// `onCredit`, not at all and owed); the lines as they came otherwise.
inline json::Json billed(json::Json lines, bool onCredit = false)
{
    std::map<std::string, Fraction> bills;
    for (const json::Json& line : lines)
        bills[line.value("sales_id", "")] = bills[line.value("sales_id", "")] + chargedBy(line);
    for (json::Json& line : lines) {
        const double bill = double(bills[line.value("sales_id", "")].paise()) / 100;
        line["paid_amount"] = onCredit ? 0.0 : bill;
        line["bill_amount"] = bill;
        line["balance_amount"] = onCredit ? -bill : 0.0;
    }
    return lines;
}

}  // namespace nv::test
