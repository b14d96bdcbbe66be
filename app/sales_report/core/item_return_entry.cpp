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

double ItemReturnEntry::postedRefund(double refund)
{
    return NumberFormat::round(refund, 2);
}

double ItemReturnEntry::refund(const ReturnableLine& l, double q)
{
    const double net = l.unitPrice - l.unitPrice * l.priceDiscount / 100;
    if (l.taxInclusive) {
        const double base = net
                            - (net * l.vatRate / (100 + l.vatRate) + net * l.gstRate / (100 + l.gstRate)
                               + net * l.igstRate / (100 + l.igstRate));
        return (net + base * l.cessRate / 100 + base * l.addlCessRate / 100) * q;
    }
    const double a = net * q;
    return a + a * l.gstRate / 100 + a * l.igstRate / 100 + a * l.vatRate / 100 + a * l.cessRate / 100
           + a * l.addlCessRate / 100;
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
    const double amount = refund(m_lines[line], qty);
    m_refundTotal += amount;
    m_returnQty += qty;
    m_picks << ReturnPick{line, NumberFormat::round(qty, 3), NumberFormat::round(amount, 2), returnDate(now)};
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
        const double amount = m_options.selectAllAmount == SelectAllAmount::BillOnEachEntry ? m_lines[i].billAmt
                                                                                            : refund(m_lines[i], qty);
        m_picks << ReturnPick{i, qty, amount, date};
        m_returnQty += qty;
        m_refundTotal += amount;
    }
    if (m_options.selectAllAmount == SelectAllAmount::BillOnEachEntry && !m_lines.isEmpty())
        m_refundTotal = m_lines.first().billAmt;
}

void ItemReturnEntry::clear()
{
    m_picks.clear();
    m_selectAll = false;
    m_refundTotal = 0.0;
    m_returnQty = 0.0;
}

}  // namespace nv
