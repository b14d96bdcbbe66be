#pragma once

#include "platform/decimal/return_refunds.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace nv {

// What the return entry needs of one line of a sale (or an estimate).
struct ReturnableLine {
    QString productId;
    double itemQty = 0.0;
    double unitPrice = 0.0;
    double priceDiscount = 0.0;  // percent
    double vatRate = 0.0;
    double gstRate = 0.0;
    double igstRate = 0.0;
    double cessRate = 0.0;
    double addlCessRate = 0.0;
    bool taxInclusive = false;
    double billAmt = 0.0;
    double roundingOff = 0.0;  // the document's, where its bill was rounded to whole units
    // The tax the line was charged: a sale line's by its sale (saleTaxOf); none for a purchase
    // line, which was charged every rate it carries on top of its cost.
    std::optional<SaleTax> saleTax;
};

// One line picked for return: which line, how much comes back and its refund.
struct ReturnPick {
    int line = -1;
    double qty = 0.0;    // as posted: rounded to 3 places, select all unrounded
    Decimal refund;      // to the paisa, as it is posted and booked
    QString returnDate;  // fixed when the line is picked
};

// One line of an earlier return of the document: what it took back and what it refunded.
struct EarlierReturnLine {
    QString productId;
    double qty = 0.0;
    Decimal stated;  // the price it restates of the line it came from (RefundLine::stated)
    Decimal refund;
};

// The picking of lines to give back, their quantities and refunds, without widgets. Each
// pick belongs to a line (two lines of one product are two picks). What a line may still
// give back is its quantity less what earlier returns took of its product. The picks refund
// by the rule of DocumentRefunds, after what the earlier returns took back and refunded.
class ItemReturnEntry {
public:
    // How a select all values its entries.
    enum class SelectAllAmount {
        Refunds,         // each entry its own refund; the total their sum
        BillOnEachEntry  // each entry and the total the document's bill
    };
    struct Options {
        SelectAllAmount selectAllAmount = SelectAllAmount::Refunds;
    };

    enum class Tap { Nothing, Picked, AskQuantity };
    enum class QtyCheck { Ok, Invalid, Excess };

    ItemReturnEntry() = default;
    explicit ItemReturnEntry(Options options)
        : m_options(options)
    {}

    void setLines(QList<ReturnableLine> lines);
    // What earlier returns took back and refunded, in the order booked.
    void setReturned(QList<EarlierReturnLine> earlier);
    const QList<ReturnableLine>& lines() const { return m_lines; }
    double remaining(int line) const;

    bool returnMode = false;
    void toggleReturnMode() { returnMode = !returnMode; }

    bool selectAll() const { return m_selectAll; }
    // What the picks refund: the sum of their refunds as they are booked.
    Decimal refundTotal() const { return m_refundTotal; }
    double returnQty() const { return m_returnQty; }
    double returnLineCount() const { return double(m_picks.size()); }
    const QList<ReturnPick>& picks() const { return m_picks; }
    bool anyPicked() const { return m_selectAll || !m_picks.isEmpty(); }
    bool isPicked(int line) const;

    // A tap on a row's tick box (or a cell) in return mode.
    Tap tapRow(int line, const QDateTime& now);
    QtyCheck checkQuantity(int line, double qty) const;
    // The return line for the entered quantity.
    void updateRtnQty(int line, double qty, const QDateTime& now);
    // The header's tick box.
    void toggleSelectAll(const QDateTime& now);
    void clear();

    // The refund of q of a line given back first and alone: what those units were charged (a
    // sale line by the rule of every paper of its sale, SaleLineValues), to the paisa half up.
    static Decimal refund(const ReturnableLine& line, double qty);
    // The lines as their returns draw on them.
    static RefundLine refundLine(const ReturnableLine& line);
    // Returned lines as listed (a sale's return lines restate its unit price and discount, a
    // purchase's its unit cost): what setReturned() takes.
    template <class Returned>
    static QList<EarlierReturnLine> earlierReturns(const QList<Returned>& lines)
    {
        QList<EarlierReturnLine> out;
        out.reserve(lines.size());
        for (const Returned& l : lines) {
            EarlierReturnLine e;
            e.productId = l.productId;
            e.qty = l.rtndQty;
            if constexpr (requires { l.priceDiscount; })
                e.stated = RefundLine::statedOf(Decimal::fromDouble(l.unitPrice), Decimal::fromDouble(l.priceDiscount));
            else
                e.stated = Decimal::fromDouble(l.unitCost);
            e.refund = Decimal::fromDouble(l.refundAmount);
            out.append(e);
        }
        return out;
    }
    static QString returnDate(const QDateTime& now);
    // A posted return line with what it takes alike from the line sold or bought and its pick:
    // the refund as posted, the quantity and date picked, the tax rates where `rates` (else 0).
    template <class Posted, class Line>
    static Posted
    postedLine(const Line& l, const ReturnPick& p, const QString& refundOnAccount, const QString& auth, bool rates)
    {
        Posted r;
        r.auth = auth;
        r.clientId = l.clientId;
        r.businessId = l.businessId;
        r.refundAmount = p.refund.toDouble();
        r.refundOnAccount = refundOnAccount;
        r.productId = l.productId;
        r.productImage = l.productImage;
        r.barcode = l.barcode;
        r.item = l.item;
        r.hsnCode = l.hsnCode;
        r.rtndQty = p.qty;
        r.unitCost = l.unitCost;
        r.unitPrice = l.unitPrice;
        r.billAmt = l.billAmt;
        if (rates) {
            r.vatRate = l.vatRate;
            r.gstRate = l.gstRate;
            r.iGstRate = l.iGstRate;
            r.cgstRate = l.cgstRate;
            r.sgstRate = l.sgstRate;
            r.utgstRate = l.utgstRate;
        }
        r.addlCessRate = l.addlCessRate;
        r.returnDate = p.returnDate;
        return r;
    }
    // The refund of a return as it is booked: the sum of its posted lines' refunds
    // (`refundAmount`). The return bar and the refund question name it.
    template <class Posted>
    static Decimal bookedRefund(const QList<Posted>& lines)
    {
        Decimal total;
        for (const Posted& l : lines)
            total += Decimal::fromDouble(l.refundAmount);
        return total.rounded(2);
    }

private:
    // The picks' refunds, in their order, after the earlier returns.
    void reprice();

    Options m_options;
    QList<ReturnableLine> m_lines;
    QList<EarlierReturnLine> m_earlier;
    DocumentRefunds m_afterEarlier;
    QList<double> m_remaining;
    QList<ReturnPick> m_picks;
    bool m_selectAll = false;
    Decimal m_refundTotal;
    double m_returnQty = 0.0;
};

}  // namespace nv
