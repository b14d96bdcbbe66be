#pragma once

#include "platform/decimal/tax_halves.h"

#include <QString>

#include <optional>
#include <vector>

namespace nv {

// One line of a sale as it is stored: what its figures are worked from.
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
// invoices, the estimate, the details screens), in paise, by the rules of tax_halves.h. Each
// total is its lines' exact sum rounded once; the lines' shares are apportioned from it.
//
//   gross = amount + discount
//   taxable + vat + gst + igst + cess + addlCess = value
//   value + rounding = net
//   with tax on top amount = taxable; with prices that hold it amount = taxable + the taxes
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
    qint64 profit = 0;    // taxable less cost, its exact sum rounded once
    double quantity = 0;

    qint64 tax() const { return vat + gst + igst; }

    // The lines' exact amounts follow one order of operations (that of the stored totals the
    // service lists), so a total here is the one listed for the same lines.
    static SaleFigures of(const std::vector<SaleFigureLine>& lines, const SaleFigureTerms& terms);
};

}  // namespace nv
