/*
 * Holds the state of a return while it is entered: the sale's lines, what is left of each after
 * earlier returns, the picks and their refund total. Setting the lines or the earlier returns
 * works out the remaining quantities again and drops the picks. Each pick made by hand then
 * reprices the whole list, starting from the state the earlier returns left.
 */
#include "sales_report/core/item_return_entry.h"

#include "platform/decimal/number_format.h"

#include <QLocale>

#include <algorithm>

namespace nv {

namespace {

Decimal qtyOf(double qty)
{
    return Decimal::fromDouble(qty);
}

}  // namespace

RefundLine ItemReturnEntry::refundLine(const ReturnableLine& l)
{
    RefundLine r;
    r.productId = l.productId.toStdString();
    r.figures = SaleFigureLine::of(l);
    r.saleTax = l.saleTax;
    r.inclusive = l.saleTax && l.taxInclusive;
    return r;
}

// The lines and the earlier returns may arrive in either order, since the returns already held are
// applied again to the new lines. setReturned takes its list by value, so it gets a copy of
// m_earlier to move back.
void ItemReturnEntry::setLines(QList<ReturnableLine> lines)
{
    m_lines = std::move(lines);
    setReturned(m_earlier);
}

void ItemReturnEntry::setReturned(QList<EarlierReturnLine> earlier)
{
    m_earlier = std::move(earlier);
    std::vector<RefundLine> lines;
    lines.reserve(std::size_t(m_lines.size()));
    for (const ReturnableLine& l : m_lines)
        lines.push_back(refundLine(l));
    // Bill and rounding belong to the whole sale, so one line supplies them; value(0) gives a
    // default line when there are none.
    const ReturnableLine first = m_lines.value(0);
    m_remaining.clear();
    try {
        m_afterEarlier = DocumentRefunds(std::move(lines), qtyOf(first.billAmt), qtyOf(first.roundingOff));
        for (const EarlierReturnLine& e : m_earlier) {
            m_afterEarlier.take(e.productId.toStdString(), qtyOf(e.qty), e.stated);
            m_afterEarlier.addRefunded(e.refund);
        }
        m_afterEarlier.settle();
        // A line returned beyond what was sold counts as 0 left, not below. Three places match the
        // rounding of a picked quantity.
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            m_remaining << NumberFormat::round(std::max(m_afterEarlier.left(std::size_t(i)).toDouble(), 0.0), 3);
    } catch (const DecimalOverflow&) {
        // Figures beyond what the program counts: nothing to give back.
        m_afterEarlier = DocumentRefunds();
        // Keeps one entry per line; at 0 left, neither a tap nor select-all picks anything.
        m_remaining = QList<double>(m_lines.size(), 0.0);
    }
    clear();
}

double ItemReturnEntry::remaining(int line) const
{
    return line >= 0 && line < m_remaining.size() ? m_remaining[line] : 0.0;
}

// After select-all every line counts as picked, even one skipped because nothing was left of it.
bool ItemReturnEntry::isPicked(int line) const
{
    if (m_selectAll)
        return true;
    return std::any_of(m_picks.begin(), m_picks.end(), [line](const ReturnPick& p) { return p.line == line; });
}

QString ItemReturnEntry::returnDate(const QDateTime& now)
{
    return QLocale::c().toString(now, QStringLiteral("yyyy/MM/dd hh:mm:ss AP"));
}

// Prices one line by itself, without regard to earlier returns or other picks, which reprice()
// does take into account.
Decimal ItemReturnEntry::refund(const ReturnableLine& l, double q)
{
    return Decimal::fromPaise(refundLine(l).chargeOf(qtyOf(q)).paise());
}

// Works on a copy, so m_afterEarlier stays the starting point for the next run. Picks are priced
// in order, each after those before it. On overflow every refund goes to 0, so no half-priced list
// remains.
void ItemReturnEntry::reprice()
{
    m_refundTotal = Decimal();
    DocumentRefunds run = m_afterEarlier;
    try {
        for (ReturnPick& p : m_picks) {
            const ReturnableLine& l = m_lines[p.line];
            run.take(l.productId.toStdString(), qtyOf(p.qty), refundLine(l).stated());
            p.refund = run.refundNext();
            m_refundTotal += p.refund;
        }
    } catch (const DecimalOverflow&) {
        for (ReturnPick& p : m_picks)
            p.refund = Decimal();
        m_refundTotal = Decimal();
    }
}

ItemReturnEntry::Tap ItemReturnEntry::tapRow(int line, const QDateTime& now)
{
    if (!returnMode || line < 0 || line >= m_lines.size() || isPicked(line))
        return Tap::Nothing;
    const double left = remaining(line);
    if (left <= 0)
        return Tap::Nothing;
    // With 3 left the user is asked; with 1 or 0.5 left the rest is picked at once.
    if (left > 1)
        return Tap::AskQuantity;
    updateRtnQty(line, left, now);
    return Tap::Picked;
}

ItemReturnEntry::QtyCheck ItemReturnEntry::checkQuantity(int line, double qty) const
{
    // Written as a negation so that NaN is refused as well.
    if (!(qty >= 1))
        return QtyCheck::Invalid;
    if (qty > remaining(line))
        return QtyCheck::Excess;
    return QtyCheck::Ok;
}

// Does not compare the quantity with what is left; a typed one has to pass checkQuantity first.
void ItemReturnEntry::updateRtnQty(int line, double qty, const QDateTime& now)
{
    if (line < 0 || line >= m_lines.size() || isPicked(line))
        return;
    const double posted = NumberFormat::round(qty, 3);
    m_returnQty += qty;
    m_picks << ReturnPick{line, posted, Decimal(), returnDate(now)};
    reprice();
}

void ItemReturnEntry::toggleSelectAll(const QDateTime& now)
{
    // Works as a toggle: with even one line picked, the first call clears and the next selects.
    if (anyPicked()) {
        clear();
        return;
    }
    m_selectAll = true;
    const QString date = returnDate(now);
    for (int i = 0; i < m_lines.size(); ++i) {
        const double qty = remaining(i);
        if (qty <= 0)
            continue;  // given back already
        m_picks << ReturnPick{i, qty, Decimal(), date};
        m_returnQty += qty;
    }
    // Each pick carries the full bill, but the total counts it once: three picks on a bill of 500
    // show 500 each and 500 in total. reprice() is skipped, as it would overwrite these amounts.
    if (m_options.selectAllAmount == SelectAllAmount::BillOnEachEntry) {
        for (ReturnPick& p : m_picks)
            p.refund = Decimal::fromDouble(m_lines[p.line].billAmt).rounded(2);
        m_refundTotal = m_lines.isEmpty() ? Decimal() : Decimal::fromDouble(m_lines.first().billAmt).rounded(2);
        return;
    }
    reprice();
}

// Drops the picks alone; the lines, the earlier returns and the remaining quantities stay for a
// new start.
void ItemReturnEntry::clear()
{
    m_picks.clear();
    m_selectAll = false;
    m_refundTotal = Decimal();
    m_returnQty = 0.0;
}

}  // namespace nv
