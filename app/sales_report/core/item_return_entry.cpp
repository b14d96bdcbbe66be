#include "sales_report/core/item_return_entry.h"

#include "platform/decimal/number_format.h"

#include <QLocale>

#include <algorithm>

namespace nv {

void ItemReturnEntry::setLines(QList<ReturnableLine> lines)
{
    m_lines = std::move(lines);
    m_remaining.clear();
    for (const ReturnableLine& line : m_lines)
        m_remaining << line.itemQty;
    clear();
}

void ItemReturnEntry::setReturned(const QList<std::pair<QString, double>>& returnedByProduct)
{
    for (int i = 0; i < m_lines.size(); ++i)
        m_remaining[i] = m_lines[i].itemQty;
    for (const auto& [productId, returned] : returnedByProduct) {
        double left = returned;
        for (int i = 0; i < m_lines.size() && left > 0; ++i) {
            if (m_lines[i].productId != productId)
                continue;
            const double taken = std::min(m_remaining[i], left);
            m_remaining[i] -= taken;
            left -= taken;
        }
    }
    for (double& r : m_remaining)
        r = NumberFormat::round(std::max(r, 0.0), 3);
}

double ItemReturnEntry::remaining(int line) const
{
    return line >= 0 && line < m_remaining.size() ? m_remaining[line] : 0.0;
}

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

Decimal ItemReturnEntry::refund(const ReturnableLine& l, double q)
{
    SaleFigureLine back = SaleFigureLine::of(l);
    back.itemQty = q;
    if (l.saleTax)
        return Decimal::fromPaise(SaleLineValues::of(back, *l.saleTax, l.taxInclusive).value.paise());
    const SaleLineValues v = SaleLineValues::of(back, SaleTax::None, false);
    const Decimal rates = Decimal::fromDouble(l.vatRate) + Decimal::fromDouble(l.gstRate)
        + Decimal::fromDouble(l.igstRate) + Decimal::fromDouble(l.cessRate) + Decimal::fromDouble(l.addlCessRate);
    return (v.amount + v.amount * rates / Decimal::of(100)).rounded(2);
}

ItemReturnEntry::Tap ItemReturnEntry::tapRow(int line, const QDateTime& now)
{
    if (!returnMode || line < 0 || line >= m_lines.size() || isPicked(line))
        return Tap::Nothing;
    const double left = remaining(line);
    if (left <= 0)
        return Tap::Nothing;
    if (left > 1)
        return Tap::AskQuantity;
    updateRtnQty(line, left, now);
    return Tap::Picked;
}

ItemReturnEntry::QtyCheck ItemReturnEntry::checkQuantity(int line, double qty) const
{
    if (!(qty >= 1))
        return QtyCheck::Invalid;
    if (qty > remaining(line))
        return QtyCheck::Excess;
    return QtyCheck::Ok;
}

void ItemReturnEntry::updateRtnQty(int line, double qty, const QDateTime& now)
{
    if (line < 0 || line >= m_lines.size() || isPicked(line))
        return;
    const double posted = NumberFormat::round(qty, 3);
    const Decimal amount = refund(m_lines[line], posted);
    m_refundTotal += amount;
    m_returnQty += qty;
    m_picks << ReturnPick{line, posted, amount, returnDate(now)};
}

void ItemReturnEntry::toggleSelectAll(const QDateTime& now)
{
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
        const Decimal amount = m_options.selectAllAmount == SelectAllAmount::BillOnEachEntry
            ? Decimal::fromDouble(m_lines[i].billAmt).rounded(2)
            : refund(m_lines[i], qty);
        m_picks << ReturnPick{i, qty, amount, date};
        m_returnQty += qty;
        m_refundTotal += amount;
    }
    if (m_options.selectAllAmount == SelectAllAmount::BillOnEachEntry && !m_lines.isEmpty())
        m_refundTotal = Decimal::fromDouble(m_lines.first().billAmt).rounded(2);
}

void ItemReturnEntry::clear()
{
    m_picks.clear();
    m_selectAll = false;
    m_refundTotal = Decimal();
    m_returnQty = 0.0;
}

}  // namespace nv
