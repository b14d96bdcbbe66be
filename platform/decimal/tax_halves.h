#pragma once

#include <QtGlobal>

namespace nv {

// An amount in whole paise (cents) as it is printed with 2 decimals: the decimal value of the
// number rounded half away from zero (NumberFormat::money of 1.005 is "1.01", so 101 paise).
qint64 paiseOf(double amount);
double fromPaise(qint64 paise);

// The GST of a document and its two halves, as every document of a sale prints them (the
// receipt layouts, the 80 mm and A4 invoices, the estimate, the details screens and the
// reports): the GST printed is the total rounded to 2 decimals; in whole paise, CGST is half
// of it, a half paisa rounded up (away from zero); the state's half (SGST, or UTGST in a union
// territory) is the GST printed less CGST. So CGST + SGST is always the GST printed, and where
// the GST has an odd number of paise CGST is one paisa more than SGST.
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
