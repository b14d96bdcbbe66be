#pragma once

#include "platform/decimal/exact_sum.h"
#include "platform/decimal/tax_halves.h"

#include <QString>

#include <optional>
#include <vector>

namespace nv {

// One line of a sale as it is stored: what its figures are worked from. The fields carry the
// numbers as the records read them; every figure takes them by their shortest decimal form.
struct SaleFigureLine {
    double unitPrice = 0;
    double itemQty = 0;
    double priceDiscount = 0;  // per cent of the unit price
    double unitCost = 0;
    double vatRate = 0;
    double gstRate = 0;
    double igstRate = 0;
    double cessRate = 0;
    double addlCessRate = 0;

    // Of any record with the line fields of a sale (the basket's, the last print's, the
    // service's listed lines, an estimate's).
    template <class Record>
    static SaleFigureLine of(const Record& r)
    {
        SaleFigureLine l;
        l.unitPrice = r.unitPrice;
        l.itemQty = r.itemQty;
        l.priceDiscount = r.priceDiscount;
        if constexpr (requires { r.unitCost; })
            l.unitCost = r.unitCost;
        l.vatRate = r.vatRate;
        l.gstRate = r.gstRate;
        if constexpr (requires { r.iGstRate; })
            l.igstRate = r.iGstRate;
        else
            l.igstRate = r.igstRate;
        l.cessRate = r.cessRate;
        l.addlCessRate = r.addlCessRate;
        return l;
    }
    template <class List>
    static std::vector<SaleFigureLine> ofList(const List& records)
    {
        std::vector<SaleFigureLine> out;
        out.reserve(static_cast<std::size_t>(records.size()));
        for (const auto& r : records)
            out.push_back(of(r));
        return out;
    }
};

// The cess rate every line of a sale carries; none for no lines, or for lines at rates of
// their own (a paper then names no one rate).
template <class List>
std::optional<double> commonCessRate(const List& lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    const double rate = lines.first().cessRate;
    for (const auto& l : lines)
        if (l.cessRate != rate)
            return std::nullopt;
    return rate;
}

// The tax a sale's lines are charged: VAT at their VAT rate; GST at their GST rate, or IGST at
// their IGST rate on a sale to another state; none (no tax system, or a tax-exempt customer).
// Cess and additional cess are charged under each, at the lines' own rates.
enum class SaleTax { None, Vat, Gst };

// "VAT" or "GST", none for anything else or for a tax-exempt sale.
SaleTax saleTaxOf(const QString& taxSystem, const QString& taxPreference = {});

struct SaleFigureTerms {
    SaleTax tax = SaleTax::None;
    bool inclusive = false;  // the prices hold the tax (the stored text "true")
    bool roundOff = false;   // bills are rounded to whole units
    // What the sale charged before that rounding, as stored (its bill_amount); without it, or
    // 0 (a record that keeps none), the lines' own sum.
    std::optional<double> bill;
};

// The money a line's discount stands for: its price x quantity x per cent / 100, to a
// millionth of a unit (half away from zero). A discount the cashier gave in money is stored as
// the per cent of the list price that makes it (percentOf), which a double carries to 17
// digits; read back so, it gives that money again exactly, for discounts of up to six places
// and below 2 x 10^9 a line.
Decimal discountOf(Decimal gross, Decimal percent);
// The per cent of `gross` that `discount` is, as a line stores it; 0 for a gross of 0.
double percentOf(Decimal discount, Decimal gross);

// One line's exact values, by the one rule every paper and every total of a sale follows:
//   gross = price x quantity; discount = discountOf(gross, per cent); amount = gross - discount
//   tax on top:   taxable = amount; tax = amount x rate / 100; cess = amount x cess rate / 100
//   prices hold it: tax = amount x rate / (100 + rate); taxable = amount - tax;
//                   cess = taxable x cess rate / 100
//   value = taxable + taxes + cess + additional cess; profit = taxable - cost x quantity
// Each line pays its own cess and additional cess rates.
struct SaleLineValues {
    Decimal quantity;
    Decimal gross;
    Decimal discount;
    Decimal amount;
    Decimal cost;
    ExactSum taxable;
    ExactSum vat;
    ExactSum gst;
    ExactSum igst;
    ExactSum cess;
    ExactSum addlCess;
    ExactSum value;
    ExactSum profit;

    static SaleLineValues of(const SaleFigureLine& line, SaleTax tax, bool inclusive);
    // The same of `quantity` units of the line.
    static SaleLineValues of(const SaleFigureLine& line, Decimal quantity, SaleTax tax, bool inclusive);
    SaleLineValues& operator+=(const SaleLineValues& o);
};

// One line's share of the sale's figures, in paise.
struct SaleLineFigures {
    qint64 amount = 0;    // the price less the discount, times the quantity
    qint64 discount = 0;  // the discount per unit times the quantity
    qint64 tax = 0;       // its VAT, GST or IGST
    bool igst = false;    // charged IGST
    qint64 taxable = 0;   // the amount less the tax the price holds
    qint64 total = 0;     // the amount with its tax: the tax added unless the price holds it
    qint64 addlCess = 0;
    qint64 cost = 0;
    qint64 profit = 0;
};

// The figures every paper of a sale prints (the receipt in each layout, the 80 mm and A4
// invoices, the estimate, the details screens, the reports), in paise, from the lines' exact
// values (SaleLineValues) by the rules of tax_halves.h:
//
//   gross and amount are their exact sums rounded once; discount = gross - amount
//   the bill is what the sale charged as stored (its bill_amount), or the value rounded
//   taxable + vat + gst + igst + cess + addlCess = value = the bill: the parts are split from
//     the bill by the largest remainder (rule 2), each within a paisa of its exact sum
//     (with tax on top taxable = amount; with prices that hold it taxable + taxes = amount)
//   net = the bill, rounded to whole units where bills are rounded; rounding = net - value
//   profit = taxable - cost
//
// A stored bill more than a paisa off its lines' value (a record from elsewhere) is not split:
// the parts are then their own exact sums rounded, and the rounding row shows the difference.
struct SaleFigures {
    bool inclusive = false;
    std::vector<SaleLineFigures> lines;  // in the order given
    qint64 gross = 0;
    qint64 discount = 0;
    qint64 amount = 0;
    qint64 taxable = 0;
    qint64 vat = 0;
    qint64 gst = 0;
    TaxHalves halves;  // of the GST
    qint64 igst = 0;
    qint64 cess = 0;
    qint64 addlCess = 0;
    qint64 value = 0;     // the parts' sum
    qint64 rounding = 0;  // net less value
    qint64 net = 0;       // what the sale charged, rounded to whole units where bills are rounded
    qint64 cost = 0;
    qint64 profit = 0;
    Decimal quantity;

    qint64 tax() const { return vat + gst + igst; }

    // Lines whose figures go beyond what the program counts (DecimalOverflow) give zeros and
    // `outOfRange`.
    bool outOfRange = false;

    static SaleFigures of(const std::vector<SaleFigureLine>& lines, const SaleFigureTerms& terms);
};

// Whole units, half away from zero, of an amount in paise: the NET of a bill where bills are
// rounded.
qint64 wholeUnitsOf(qint64 paise);

}  // namespace nv
