#include "platform/decimal/sale_figures.h"

#include <cmath>

namespace nv {

namespace {

// A line's unrounded amounts.
struct Exact {
    double gross = 0;
    double discount = 0;
    double amount = 0;
    double vat = 0;
    double gst = 0;
    double igst = 0;
    double cess = 0;
    double addlCess = 0;
    double cost = 0;
    double profit = 0;
};

Exact exactOf(const SaleFigureLine& l, const SaleFigureTerms& terms)
{
    const double q = l.itemQty;
    const double p = l.unitPrice;
    const double unitDiscount = p * l.priceDiscount / 100;
    const double net = p - unitDiscount;
    const double V = terms.tax == SaleTax::Vat ? l.vatRate : 0.0;
    const double G = terms.tax == SaleTax::Gst ? l.gstRate : 0.0;
    const double I = terms.tax == SaleTax::Gst ? l.igstRate : 0.0;
    const double S = l.cessRate;
    const double A = l.addlCessRate;
    Exact e;
    e.gross = p * q;
    e.discount = unitDiscount * q;
    e.amount = net * q;
    e.cost = l.unitCost * q;
    if (terms.inclusive) {
        const double vat = net * V / (100 + V), gst = net * G / (100 + G), igst = net * I / (100 + I);
        const double base = net - vat - gst - igst;
        e.vat = vat * q;
        e.gst = gst * q;
        e.igst = igst * q;
        e.cess = base * S / 100 * q;
        e.addlCess = base * A / 100 * q;
        e.profit = (base - l.unitCost) * q;
    } else {
        e.vat = net * V / 100 * q;
        e.gst = net * G / 100 * q;
        e.igst = net * I / 100 * q;
        e.cess = net * S / 100 * q;
        e.addlCess = net * A / 100 * q;
        e.profit = (net - l.unitCost) * q;
    }
    return e;
}

// Each line's share of `total`, by its exact value.
template <class Field>
std::vector<qint64> shares(qint64 total, const std::vector<Exact>& exact, Field field)
{
    std::vector<double> parts;
    parts.reserve(exact.size());
    for (const Exact& e : exact)
        parts.push_back(e.*field * 100.0);
    return apportion(total, parts);
}

qint64 wholeUnits(qint64 paise)
{
    const qint64 magnitude = paise < 0 ? -paise : paise;
    const qint64 rounded = (magnitude + 50) / 100 * 100;
    return paise < 0 ? -rounded : rounded;
}

}  // namespace

SaleTax saleTaxOf(const QString& taxSystem, const QString& taxPreference)
{
    if (taxPreference == QLatin1String("exempt"))
        return SaleTax::None;
    if (taxSystem == QLatin1String("VAT"))
        return SaleTax::Vat;
    if (taxSystem == QLatin1String("GST"))
        return SaleTax::Gst;
    return SaleTax::None;
}

SaleFigures SaleFigures::of(const std::vector<SaleFigureLine>& lines, const SaleFigureTerms& terms)
{
    SaleFigures f;
    f.inclusive = terms.inclusive;
    std::vector<Exact> exact;
    exact.reserve(lines.size());
    Exact sum;
    for (const SaleFigureLine& l : lines) {
        const Exact e = exactOf(l, terms);
        exact.push_back(e);
        sum.gross += e.gross;
        sum.discount += e.discount;
        sum.vat += e.vat;
        sum.gst += e.gst;
        sum.igst += e.igst;
        sum.cess += e.cess;
        sum.addlCess += e.addlCess;
        sum.cost += e.cost;
        sum.profit += e.profit;
        f.quantity += l.itemQty;
    }
    f.gross = paiseOf(sum.gross);
    f.discount = paiseOf(sum.discount);
    f.amount = f.gross - f.discount;
    f.vat = paiseOf(sum.vat);
    f.gst = paiseOf(sum.gst);
    f.halves = TaxHalves::ofPaise(f.gst);
    f.igst = paiseOf(sum.igst);
    f.cess = paiseOf(sum.cess);
    f.addlCess = paiseOf(sum.addlCess);
    f.cost = paiseOf(sum.cost);
    f.profit = paiseOf(sum.profit);
    f.taxable = terms.inclusive ? f.amount - f.tax() : f.amount;
    f.value = f.taxable + f.tax() + f.cess + f.addlCess;
    // A stored bill of 0 beside lines worth more is a record that keeps none.
    qint64 charged = terms.bill ? paiseOf(*terms.bill) : f.value;
    if (charged == 0)
        charged = f.value;
    f.net = terms.roundOff ? wholeUnits(charged) : charged;
    f.rounding = f.net - f.value;

    const std::vector<qint64> amounts = shares(f.amount, exact, &Exact::amount);
    const std::vector<qint64> discounts = shares(f.discount, exact, &Exact::discount);
    const std::vector<qint64> vats = shares(f.vat, exact, &Exact::vat);
    const std::vector<qint64> gsts = shares(f.gst, exact, &Exact::gst);
    const std::vector<qint64> igsts = shares(f.igst, exact, &Exact::igst);
    const std::vector<qint64> addlCesses = shares(f.addlCess, exact, &Exact::addlCess);
    const std::vector<qint64> costs = shares(f.cost, exact, &Exact::cost);
    const std::vector<qint64> profits = shares(f.profit, exact, &Exact::profit);
    f.lines.resize(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SaleLineFigures& l = f.lines[i];
        l.amount = amounts[i];
        l.discount = discounts[i];
        l.tax = vats[i] + gsts[i] + igsts[i];
        l.igst = terms.tax == SaleTax::Gst && lines[i].igstRate > 0;
        l.taxable = terms.inclusive ? l.amount - l.tax : l.amount;
        l.total = terms.inclusive ? l.amount : l.amount + l.tax;
        l.addlCess = addlCesses[i];
        l.cost = costs[i];
        l.profit = profits[i];
    }
    return f;
}

}  // namespace nv
