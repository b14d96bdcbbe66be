/*
 * Works out refunds for a document whose units come back in several steps. The constructor indexes
 * the lines by product and stated price and settles the amount paid; take() then uses up units and
 * keeps the running charge current through takeOff(). Each refund is the total due so far less
 * what was already refunded, so roundings do not pile up. Call take() for the returned units
 * before refundNext(), which records what it hands out.
 */
#include "platform/decimal/return_refunds.h"

#include <iterator>

namespace nv {

namespace {

const Decimal kPerCent = Decimal::of(100);
// 0.005, so a stated price of 10.004 still matches a line at 10.00.
const Decimal kStatedWithin = Decimal::scaled(5, 3);

}  // namespace

Decimal RefundLine::quantity() const
{
    return Decimal::fromDouble(figures.itemQty);
}

Decimal RefundLine::stated() const
{
    return statedOf(Decimal::fromDouble(figures.unitPrice), Decimal::fromDouble(figures.priceDiscount));
}

Decimal RefundLine::statedOf(Decimal unitPrice, Decimal discountPercent)
{
    return unitPrice - unitPrice * discountPercent / kPerCent;
}

ExactSum RefundLine::chargeOf(Decimal qty) const
{
    if (saleTax)
        return SaleLineValues::of(figures, qty, *saleTax, inclusive).value;
    const SaleLineValues v = SaleLineValues::of(figures, qty, SaleTax::None, false);
    const Decimal rates = Decimal::fromDouble(figures.vatRate) + Decimal::fromDouble(figures.gstRate)
        + Decimal::fromDouble(figures.igstRate) + Decimal::fromDouble(figures.cessRate)
        + Decimal::fromDouble(figures.addlCessRate);
    // Without a sale tax the rates are added together and applied once: an amount of 100 at 18 and
    // 1 per cent is charged 119.
    return v.amount + v.amount * rates / kPerCent;
}

DocumentRefunds::DocumentRefunds(std::vector<RefundLine> lines, Decimal bill, Decimal roundingOff)
    : m_lines(std::move(lines))
{
    m_left.resize(m_lines.size());
    m_taken.resize(m_lines.size());
    m_charge.resize(m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Decimal qty = m_lines[i].quantity();
        // Such a line keeps 0 units left and enters no index, so take() never reaches it.
        if (qty.sign() <= 0)
            continue;
        m_left[i] = qty;
        ++m_linesWithUnits;
        m_hadUnits = true;
        Product& product = m_products[m_lines[i].productId];
        product.left += qty;
        product.inOrder.push_back(i);
        product.byStated[m_lines[i].stated()].push_back(i);
    }
    ExactSum all;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        all += m_lines[i].chargeOf(m_left[i]);
    const Decimal linesFigure = Decimal::fromPaise(all.paise());
    bill = bill.isZero() ? linesFigure : bill.rounded(2);
    // The bill stands for its lines within a paisa, as every paper of the document splits it.
    const Decimal figure = (bill - linesFigure).abs() <= Decimal::fromPaise(1) ? bill : linesFigure;
    // A bill rounded to whole units was paid its NET, whether the bill keeps the rounding apart
    // (as the counter stamps it) or holds it already.
    const Decimal net = roundingOff.rounded(2).isZero() ? bill : bill.rounded(0);
    // The lower figure wins: with whole-unit rounding, a bill of 100.40 that matches its lines
    // pays 100, while one of 100.60 stays 100.60 although its net is 101.
    m_paid = std::max(Decimal(), std::min(figure, net));
}

Decimal DocumentRefunds::left(std::size_t line) const
{
    return line < m_left.size() ? m_left[line] : Decimal();
}

void DocumentRefunds::takeOff(std::size_t line, Decimal qty)
{
    m_left[line] -= qty;
    m_taken[line] += qty;
    m_products[m_lines[line].productId].left -= qty;
    m_charged -= m_charge[line];
    // Recharges the line for all units taken so far and replaces the old charge, so taking 1 and
    // then 2 costs the same as taking 3 at once.
    m_charge[line] = m_lines[line].chargeOf(m_taken[line]);
    m_charged += m_charge[line];
    if (m_left[line].sign() <= 0)
        --m_linesWithUnits;
}

bool DocumentRefunds::takeFrom(std::deque<std::size_t>& lines, Decimal& left)
{
    while (!lines.empty()) {
        const std::size_t line = lines.front();
        // Lines used up through the other index are still queued here, so the loop keeps dropping
        // them even when nothing is left to take.
        if (left.sign() <= 0 && m_left[line].sign() > 0)
            return false;
        const Decimal taken = std::min(m_left[line], left);
        if (taken.sign() > 0) {
            takeOff(line, taken);
            left -= taken;
        }
        if (m_left[line].sign() > 0)
            return false;
        lines.pop_front();
    }
    return true;
}

bool DocumentRefunds::take(const std::string& productId, Decimal qty, std::optional<Decimal> stated)
{
    if (qty.sign() <= 0)
        return true;
    const auto at = m_products.find(productId);
    // Refuses before anything changes, so a failed take leaves the counts as they were.
    if (at == m_products.end() || at->second.left < qty)
        return false;
    Product& product = at->second;
    Decimal left = qty;
    // Lines near the stated price go first; an entry whose queue has run empty is erased on the
    // way.
    if (stated)
        for (auto s = product.byStated.lower_bound(*stated - kStatedWithin);
             left.sign() > 0 && s != product.byStated.end() && s->first <= *stated + kStatedWithin;)
            s = takeFrom(s->second, left) ? product.byStated.erase(s) : std::next(s);
    // Whatever the price match did not cover comes from the product's lines in document order.
    takeFrom(product.inOrder, left);
    return true;
}

Decimal DocumentRefunds::due() const
{
    // Once the last unit is back, the whole amount paid is due, whatever the line charges add up
    // to.
    if (m_linesWithUnits == 0 && m_hadUnits)
        return m_paid;
    return std::min(std::max(Decimal::fromPaise(m_charged.paise()), Decimal()), m_paid);
}

Decimal DocumentRefunds::owed() const
{
    return std::max(Decimal(), (due() - m_refunded).floored(2));
}

Decimal DocumentRefunds::refundNext()
{
    // Asking again without another take() in between yields 0.
    const Decimal refund = owed();
    m_refunded += refund;
    return refund;
}

}  // namespace nv
