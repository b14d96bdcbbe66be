/*
 * Works out the money figures of a sale from its stored lines. Each line is valued exactly, the
 * exact values are summed, and only the sums are rounded to paise; the printed parts and each
 * line's shares are then split from those rounded totals. SaleFigures::of() runs this through
 * work(), which must call splitParts() before it shares out the lines, because the shares draw on
 * the parts set there. A DecimalOverflow anywhere on that path turns the whole result into zeros
 * marked out of range.
 */
#include "platform/decimal/sale_figures.h"

namespace nv {

namespace {

const Decimal kHundred = Decimal::of(100);

Decimal exactOf(double carried)
{
    return Decimal::fromDouble(carried);
}

// Each line's share of `total`, by its exact value.
template <class Field>
std::vector<qint64> sharesOf(qint64 total, const std::vector<SaleLineValues>& exact, Field field)
{
    std::vector<Decimal> parts;
    parts.reserve(exact.size());
    for (const SaleLineValues& e : exact) {
        // Decimal fields are passed on as they are; ExactSum fields go through approx(), which is
        // enough here because the values only weigh the shares: apportion() makes them add up to
        // `total` in either case.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(e.*field)>, Decimal>)
            parts.push_back(e.*field);
        else
            parts.push_back((e.*field).approx());
    }
    return apportion(total, parts);
}

}  // namespace

qint64 wholeUnitsOf(qint64 paise)
{
    const qint64 magnitude = paise < 0 ? -paise : paise;
    // Adding 50 before the integer division rounds the half up: 1050 paise give 1100 and 1049 give
    // 1000. Working on the magnitude makes -1050 give -1100.
    const qint64 rounded = (magnitude + 50) / 100 * 100;
    return paise < 0 ? -rounded : rounded;
}

Decimal discountOf(Decimal gross, Decimal percent)
{
    return (gross * percent / kHundred).rounded(6);
}

double percentOf(Decimal discount, Decimal gross)
{
    if (gross.isZero())
        return 0.0;
    return (discount * kHundred / gross).toDouble();
}

SaleTax saleTaxOf(const QString& taxSystem, const QString& taxPreference)
{
    // Tested before the tax system, so an exempt customer is charged neither VAT nor GST under any
    // system. The texts are compared with their case, so "gst" counts as no tax system.
    if (taxPreference == QLatin1String("exempt"))
        return SaleTax::None;
    if (taxSystem == QLatin1String("VAT"))
        return SaleTax::Vat;
    if (taxSystem == QLatin1String("GST"))
        return SaleTax::Gst;
    return SaleTax::None;
}

SaleLineValues SaleLineValues::of(const SaleFigureLine& l, SaleTax tax, bool inclusive)
{
    return of(l, exactOf(l.itemQty), tax, inclusive);
}

SaleLineValues SaleLineValues::of(const SaleFigureLine& l, Decimal quantity, SaleTax tax, bool inclusive)
{
    SaleLineValues v;
    v.quantity = quantity;
    v.gross = exactOf(l.unitPrice) * v.quantity;
    v.discount = discountOf(v.gross, exactOf(l.priceDiscount));
    v.amount = v.gross - v.discount;
    v.cost = exactOf(l.unitCost) * v.quantity;
    // Rates of a tax the sale does not charge are set to zero, so a line that carries both a VAT
    // and a GST rate pays only the one that applies. The cess rates below are not filtered this
    // way.
    const Decimal vatRate = tax == SaleTax::Vat ? exactOf(l.vatRate) : Decimal();
    const Decimal gstRate = tax == SaleTax::Gst ? exactOf(l.gstRate) : Decimal();
    const Decimal igstRate = tax == SaleTax::Gst ? exactOf(l.igstRate) : Decimal();
    const Decimal cessRate = exactOf(l.cessRate);
    const Decimal addlRate = exactOf(l.addlCessRate);
    if (inclusive) {
        // The tax inside a price that holds it: 105.00 at 5 % holds 105 x 5 / 105 = 5.00, which
        // leaves 100.00 taxable.
        const auto held = [&v](Decimal rate) {
            return rate.isZero() ? ExactSum() : ExactSum::quotient(v.amount * rate, kHundred + rate);
        };
        v.vat = held(vatRate);
        v.gst = held(gstRate);
        v.igst = held(igstRate);
        v.taxable = ExactSum(v.amount) - v.vat - v.gst - v.igst;
    } else {
        v.taxable = v.amount;
        v.vat = v.amount * vatRate / kHundred;
        v.gst = v.amount * gstRate / kHundred;
        v.igst = v.amount * igstRate / kHundred;
    }
    // Cess is charged on the taxable value, after any held tax is taken out, and comes on top even
    // where prices hold the tax: 105.00 holding 5 % GST, with 1 % cess, pays 1.00 and is worth
    // 106.00.
    v.cess = v.taxable * (cessRate / kHundred);
    v.addlCess = v.taxable * (addlRate / kHundred);
    v.value = v.taxable + v.vat + v.gst + v.igst + v.cess + v.addlCess;
    v.profit = v.taxable - v.cost;
    return v;
}

SaleLineValues& SaleLineValues::operator+=(const SaleLineValues& o)
{
    // Every field is added, so what holds for each line (value = taxable + taxes + cesses) holds
    // for the sum too. A new field must be added here as well.
    quantity += o.quantity;
    gross += o.gross;
    discount += o.discount;
    amount += o.amount;
    cost += o.cost;
    taxable += o.taxable;
    vat += o.vat;
    gst += o.gst;
    igst += o.igst;
    cess += o.cess;
    addlCess += o.addlCess;
    value += o.value;
    profit += o.profit;
    return *this;
}

namespace {

// The bill's parts split from it, or (a bill off its lines) each by itself.
void splitParts(SaleFigures& f, const SaleLineValues& sum, qint64 bill)
{
    const qint64 exactValue = sum.value.paise();
    const qint64 off = bill - exactValue;
    const bool anyPart = sum.vat.sign() || sum.gst.sign() || sum.igst.sign() || sum.cess.sign() || sum.addlCess.sign();
    // A bill one paisa off can be split only if some tax or cess can carry the difference. With
    // none charged, the bill must equal the amount, or the odd paisa would be handed to a tax that
    // has no rate.
    if (off >= -1 && off <= 1 && (anyPart || bill == f.amount)) {
        if (f.inclusive) {
            const std::vector<qint64> held =
                apportion(f.amount, {sum.taxable.approx(), sum.vat.approx(), sum.gst.approx(), sum.igst.approx()});
            f.taxable = held[0];
            f.vat = held[1];
            f.gst = held[2];
            f.igst = held[3];
            // The amount already holds the taxes here, so only the two cesses lie between it and
            // the bill.
            const std::vector<qint64> cesses = apportion(bill - f.amount, {sum.cess.approx(), sum.addlCess.approx()});
            f.cess = cesses[0];
            f.addlCess = cesses[1];
        } else {
            f.taxable = f.amount;
            const std::vector<qint64> parts = apportion(
                bill - f.amount,
                {sum.vat.approx(), sum.gst.approx(), sum.igst.approx(), sum.cess.approx(), sum.addlCess.approx()});
            f.vat = parts[0];
            f.gst = parts[1];
            f.igst = parts[2];
            f.cess = parts[3];
            f.addlCess = parts[4];
        }
    } else {
        f.vat = sum.vat.paise();
        f.gst = sum.gst.paise();
        f.igst = sum.igst.paise();
        f.cess = sum.cess.paise();
        f.addlCess = sum.addlCess.paise();
        // With held taxes the taxable value is what the rounded taxes leave of the amount, so the
        // two still add up to it.
        f.taxable = f.inclusive ? f.amount - f.tax() : f.amount;
    }
    f.value = f.taxable + f.tax() + f.cess + f.addlCess;
}

void work(SaleFigures& f, const std::vector<SaleFigureLine>& lines, const SaleFigureTerms& terms)
{
    std::vector<SaleLineValues> exact;
    exact.reserve(lines.size());
    SaleLineValues sum;
    for (const SaleFigureLine& l : lines) {
        exact.push_back(SaleLineValues::of(l, terms.tax, terms.inclusive));
        sum += exact.back();
    }
    f.quantity = sum.quantity;
    f.gross = sum.gross.paise();
    f.amount = sum.amount.paise();
    f.discount = f.gross - f.amount;
    // A stored bill of 0 beside lines worth more is a record that keeps none.
    qint64 bill = terms.bill ? paiseOf(*terms.bill) : 0;
    // Taken from the lines, the bill is 0 paise off their value, so splitParts() has no difference
    // to spread.
    if (bill == 0)
        bill = sum.value.paise();
    splitParts(f, sum, bill);
    f.halves = TaxHalves::ofPaise(f.gst);
    f.net = terms.roundOff ? wholeUnitsOf(bill) : bill;
    f.rounding = f.net - f.value;
    f.cost = sum.cost.paise();
    f.profit = f.taxable - f.cost;

    // Each column is split on its own and adds up to its total. Within one line the profit
    // therefore need not equal its taxable value less its cost to the paisa.
    const std::vector<qint64> amounts = sharesOf(f.amount, exact, &SaleLineValues::amount);
    const std::vector<qint64> discounts = sharesOf(f.discount, exact, &SaleLineValues::discount);
    const std::vector<qint64> vats = sharesOf(f.vat, exact, &SaleLineValues::vat);
    const std::vector<qint64> gsts = sharesOf(f.gst, exact, &SaleLineValues::gst);
    const std::vector<qint64> igsts = sharesOf(f.igst, exact, &SaleLineValues::igst);
    const std::vector<qint64> addlCesses = sharesOf(f.addlCess, exact, &SaleLineValues::addlCess);
    const std::vector<qint64> costs = sharesOf(f.cost, exact, &SaleLineValues::cost);
    const std::vector<qint64> profits = sharesOf(f.profit, exact, &SaleLineValues::profit);
    f.lines.resize(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SaleLineFigures& l = f.lines[i];
        l.amount = amounts[i];
        l.discount = discounts[i];
        l.tax = vats[i] + gsts[i] + igsts[i];
        l.igst = terms.tax == SaleTax::Gst && lines[i].igstRate > 0;
        // Worked from this line's own amount and tax, not apportioned, so that the row adds up
        // across. Neither cess is part of the line's total.
        l.taxable = terms.inclusive ? l.amount - l.tax : l.amount;
        l.total = terms.inclusive ? l.amount : l.amount + l.tax;
        l.addlCess = addlCesses[i];
        l.cost = costs[i];
        l.profit = profits[i];
    }
}

}  // namespace

SaleFigures SaleFigures::of(const std::vector<SaleFigureLine>& lines, const SaleFigureTerms& terms)
{
    SaleFigures f;
    f.inclusive = terms.inclusive;
    try {
        work(f, lines, terms);
    } catch (const DecimalOverflow&) {
        // work() fills `f` in place and may have thrown halfway, so it is started afresh. The
        // lines keep their count, so they can still be matched to the input by index.
        f = SaleFigures();
        f.inclusive = terms.inclusive;
        f.lines.resize(lines.size());
        f.outOfRange = true;
    }
    return f;
}

}  // namespace nv
