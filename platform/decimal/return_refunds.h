#pragma once

#include "platform/decimal/sale_figures.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nv {

// One line of a sold or bought document as its returns draw on it.
struct RefundLine {
    std::string productId;
    // The line as stored; a purchase line with its unit cost as the unit price.
    SaleFigureLine figures;
    // The tax its sale charged (saleTaxOf its stored tax system); none for a purchase line,
    // which was charged every rate it carries on top of its cost.
    std::optional<SaleTax> saleTax;
    bool inclusive = false;

    Decimal quantity() const;
    // The price a return line restates of it: the unit price less its discount.
    Decimal stated() const;
    static Decimal statedOf(Decimal unitPrice, Decimal discountPercent);
    // What `qty` of its units were charged, exactly: a sale line's by the rule of every paper
    // of its sale (SaleLineValues), a purchase line's its cost with every rate on top.
    ExactSum chargeOf(Decimal qty) const;
};

// What all the returns of a document give back, by one rule that the return entry and the
// service both follow:
//
//   the returns so far give back, together, the exact charge of every unit they took back,
//   rounded once to the paisa (half up), never more than was paid for the document, and
//   exactly what was paid once every unit is back;
//   each return line refunds that running figure less what was refunded before it.
//
// So one return is within a paisa of what its own units were charged, and all the returns of
// a document, line by line or in one go, give back its bill to the paisa: 45 lines of 10.10 at
// 5 % GST (10.605 each, 477.225 in all) refund 10.61, 10.60, 10.61, ... and 477.23 together,
// not 45 x 10.61 = 477.45. Where the bill was rounded down to whole units, what was paid is the
// rounded NET: the return that brings the last unit back gives back no more than that.
//
// Returned units come off the document's lines as take() says: that is how a return line that
// names a product and a price is matched to the line it came from. What earlier returns
// refunded short of their figure (a return booked before this rule) is not made up by a later
// one; what they refunded beyond it is kept off the later ones (settle()).
class DocumentRefunds {
public:
    DocumentRefunds() = default;
    // What every unit back gives back in all: the lines' figure (the bill, where it is within a
    // paisa of what the lines charged, as every paper splits it; else their charge to the
    // paisa), never more than was paid for them: the bill, or its NET in whole units where it
    // was rounded (a rounding off that is not 0). What rounding added paid for no goods and is
    // not given back. A bill of 0 (a record that keeps none) stands for what the lines charged.
    DocumentRefunds(std::vector<RefundLine> lines, Decimal bill, Decimal roundingOff);

    const std::vector<RefundLine>& lines() const { return m_lines; }
    // The units of a line not taken back yet.
    Decimal left(std::size_t line) const;

    // Takes `qty` units of the product back: first off its lines whose stated price is `stated`
    // (to half a paisa, the lower such price first), then off the rest in the order sold.
    // False, and nothing taken, when its lines hold fewer units.
    bool take(const std::string& productId, Decimal qty, std::optional<Decimal> stated);

    // The exact charge of every unit taken back.
    const ExactSum& charged() const { return m_charged; }
    // What every unit back gives back in all.
    Decimal paid() const { return m_paid; }
    // What the returns so far give back together (the rule above).
    Decimal due() const;
    // What they refunded, as booked.
    Decimal refunded() const { return m_refunded; }
    void addRefunded(Decimal amount) { m_refunded += amount; }
    // The returns so far are settled: what they refunded short of due() is not owed later
    // (what they refunded beyond it is kept off later refunds).
    void settle() { m_refunded = std::max(m_refunded, due()); }
    // What may still be refunded for the units taken back: due() less refunded(), down to the
    // paisa, never below 0.
    Decimal owed() const;
    // owed(), counted as refunded: the refund of what was taken back since the last one.
    Decimal refundNext();

private:
    struct Product {
        Decimal left;
        std::deque<std::size_t> inOrder;                      // lines with units left, and some without
        std::map<Decimal, std::deque<std::size_t>> byStated;  // the same by their stated price
    };
    // Takes what it can of `left` off the lines in their order, dropping those left empty;
    // whether none of them is left.
    bool takeFrom(std::deque<std::size_t>& lines, Decimal& left);
    void takeOff(std::size_t line, Decimal qty);

    std::vector<RefundLine> m_lines;
    std::vector<Decimal> m_left;
    std::vector<Decimal> m_taken;
    std::vector<ExactSum> m_charge;  // of what was taken of each line
    std::map<std::string, Product> m_products;
    std::size_t m_linesWithUnits = 0;
    bool m_hadUnits = false;
    ExactSum m_charged;
    Decimal m_paid;  // what every unit back gives back
    Decimal m_refunded;
};

}  // namespace nv
