#pragma once

#include "platform/decimal/decimal.h"

#include <QtGlobal>

#include <vector>

namespace nv {

// An amount in whole paise (cents) as it is printed with 2 decimals: the decimal value of the
// number rounded half away from zero (NumberFormat::money of 1.005 is "1.01", so 101 paise).
qint64 paiseOf(double amount);
double fromPaise(qint64 paise);

// The rules by which a paper's paise add up.
//
// 1. A printed total is its exact sum rounded once: the GST of a sale is the sum of its lines'
//    unrounded GST, rounded to the paisa; never a sum of figures rounded one by one.
// 2. Shares of a printed total (CGST and SGST of the GST, each line's tax, amount or discount
//    in an item table) are split from it by `apportion`, so that they add up to it exactly.
// 3. The parts of a NET (taxable amount, each tax, each cess) are split from the bill the sale
//    charged as rule 2 splits a total, so they make it to the paisa; a rounding row stands only
//    where bills are rounded to whole units. Bills not rounded, 10.10 at 5 % GST with 5 % cess:
//    10.10 + GST 0.51 (0.505) + CESS 0.50 (0.505) = NET 11.11; rounded: ROUNDING OFF -0.11,
//    NET 11.00.

// `total` split into shares in proportion to the exact amounts `exact` (in units), by the
// largest remainder: each share is its exact value in paise rounded down, and the paise still
// missing go one each to the shares that lost most in the rounding, a tie to the earlier share
// (paise in excess are taken back from those that lost least, a tie from the later). The
// shares add up to `total`; where `total` is within a paisa of the exact sum, each is within a
// paisa of its exact value. A total below zero is split as its magnitude, the shares then
// given its sign. No shares: nothing.
std::vector<qint64> apportion(qint64 total, const std::vector<Decimal>& exact);

// The GST of a document and its two halves, as every document of a sale prints them (the
// receipt layouts, the 80 mm and A4 invoices, the estimate, the details screens and the
// reports): the GST printed is the total rounded to 2 decimals; its halves are the GST
// apportioned in two equal shares, CGST first: CGST is half of it, a half paisa rounded up
// (away from zero), and the state's half (SGST, or UTGST in a union territory) the GST printed
// less CGST. So CGST + SGST is always the GST printed, and where the GST has an odd number of
// paise CGST is one paisa more than SGST.
//
//     const TaxHalves t = TaxHalves::of(gstTotal);   // 56.21 -> 28.11 + 28.10
//     print(t.gst()); print(t.central()); print(t.state());
struct TaxHalves {
    qint64 gstPaise = 0;
    qint64 centralPaise = 0;  // CGST
    qint64 statePaise = 0;    // SGST or UTGST

    double gst() const { return fromPaise(gstPaise); }
    double central() const { return fromPaise(centralPaise); }
    double state() const { return fromPaise(statePaise); }

    // `gstTotal` unrounded (a sum of lines, or a stored total); a value that is not finite
    // counts as 0.
    static TaxHalves of(double gstTotal);
    static TaxHalves ofPaise(qint64 gstPaise);
};

}  // namespace nv
