#pragma once

#include "platform/decimal/sale_figures.h"
#include "platform/escpos/escpos_generator.h"
#include "printing/core/receipt_line.h"
#include "printing/core/receipt_settings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace nv {

// Where a receipt's lines come from: the sale just made at the counter, or a stored invoice.
enum class ReceiptSource { Counter, Reprint };

// The blocks every receipt layout prints the same way, on one generator. A layout calls them
// in the receipt's order and fills the item table and the totals itself.
class ReceiptWriter {
public:
    // `lines` holds at least one line (the layouts check).
    ReceiptWriter(escpos::Paper paper, const ReceiptSettings& settings, const QList<ReceiptLine>& lines);

    escpos::Generator& out() { return m_out; }
    escpos::Paper paper() const { return m_out.paper(); }
    const ReceiptLine& first() const { return m_lines.first(); }
    const ReceiptSettings& settings() const { return m_settings; }
    // Font B for the paper text "58mm", font A for any other.
    escpos::Font itemFont() const { return m_itemFont; }

    // `left`, then `right` padded on the left to the line width less the length of `left`,
    // with a blank at least between them; where the line has no room for both, `right` stands
    // on the next line, at its end. Nothing is cut.
    static QString leftRightText(const QString& left, const QString& right, escpos::Paper paper);
    // "NET" and `value` padded on the left to 13 (58 mm) or 21 (80 mm) characters.
    static QString leftRightTextS2(const QString& value, escpos::Paper paper);
    // `text` padded on the left with blanks to `width`; a longer text stays whole.
    static QString column(const QString& text, int width);
    // `text` in lines of at most `width` characters, broken at blanks, a label with its figure
    // where they fit; a word longer than a line stands whole on a line of its own.
    static QString wrapped(const QString& text, int width);
    // The phrases of `text`, each its words up to and with a figure ("PAID: 10.00",
    // "CHANGE 0.00"); the words after the last figure make the last one.
    static QStringList phrases(const QString& text);
    // "+" before a positive difference; a negative one keeps its "-".
    static QString signedMoney(qint64 paise);
    // The title of the first line's document: an estimate (invoice "0000000") or an invoice,
    // and for a tax-exempt first line "ESTIMATE" or "BILL OF SUPPLY".
    QString title(const QString& estimate, const QString& invoice) const;
    bool isEstimate() const;
    // The cess percentage the lines share, for the cess line's label; none where their rates
    // differ (a held basket brought back after the business's cess changed).
    std::optional<double> cessRate() const { return cessRateOf(m_lines); }
    static std::optional<double> cessRateOf(const QList<ReceiptLine>& lines);
    // The sale's figures, its lines taxed by `tax`, each at its own rates: the NET the bill the
    // sale stored.
    SaleFigures figures(SaleTax tax) const;
    static SaleFigures figures(const QList<ReceiptLine>& lines, SaleTax tax, bool roundOff);

    void leftRight(const QString& left, const QString& right, const escpos::Style& style = {});
    // `text` broken at blanks into lines that fit the paper in `style`, so that the printer
    // breaks no figure.
    void wrappedText(const QString& text, const escpos::Style& style);
    // The item name text: the line's number, "." and the name as it stands (a name with a
    // character outside printable ASCII prints as a raster line).
    void itemName(int number, const QString& item);
    // The texts of one value line of the item table: price, unit discount, quantity, rate
    // with its "%" (empty without a rate column) and amount.
    struct ItemValues {
        QString price;
        QString discount;
        QString quantity;
        QString rate;
        QString amount;
    };
    // `amount` the line's share of the sale's amount; `rate` only where the table has a rate
    // column.
    static ItemValues itemValuesOf(const ReceiptLine& line, qint64 amount, std::optional<double> rate);
    // The item table's heading (bold, right-aligned, item font), a rule and a reset. The
    // discount column is shown when `withDiscount`, the rate column when `rateHeading` is set.
    // Each column is as wide as its heading and its widest value of `rows`, and 8 (MRP, DISC,
    // QTY), 5 (the rate) or 9 (AMOUNT) at least while the item font's line has room for that; a
    // table wider than the line goes on as many lines as it needs, whole columns on each, its
    // heading and its value lines alike.
    void itemTableHeading(bool withDiscount, const QString& rateHeading, const std::vector<ItemValues>& rows);
    // One value line (or lines) under that heading.
    void itemValues(const ItemValues& values);
    // Two blanks, then `prefix` and the code; the blanks alone for an empty code.
    void hsnLine(const QString& prefix, const QString& code);
    // "TAXABLE" (prices with tax) or "TAXABLE:" (tax on top).
    void taxableLine(const SaleFigures& f);
    // The cess line when the lines' rate is above 0 or there is cess ("1.00% CESS AMOUNT:", or
    // "CESS AMOUNT:" for lines at different rates), and the additional cess when there is some.
    void cessLines(std::optional<double> cessRate, const SaleFigures& f);
    // "ROUNDING OFF:" in font A.
    void roundingLine(qint64 difference);

    // The business header; `taxLine` is left out when empty.
    void header(const QString& taxLine);
    void heading(const QString& title);
    // The customer block; `placeOfSupply` (a left-right pair) is printed after the phone when set.
    void customer(const QString& placeOfSupplyLeft = {}, const QString& placeOfSupplyRight = {});
    // The net line and a reset.
    void netLine(qint64 paise);
    // The rounding line when there is a difference, the net line, and the settlement.
    void roundedNetAndSettlement(const SaleFigures& f);
    // Previous-due total, "=" rule and the payment line against the (rounded) bill total.
    void settlement(qint64 net);
    void loyalty(double points);
    // The UPI block: the payment link of the receipt's invoice for `billTotal`, the net it
    // prints; on the counter's receipt only where its checkout made a link.
    void upiBlock(const QString& paymentMode, ReceiptSource source, qint64 net);
    void closing();

    QByteArray takeBytes() { return m_out.takeBytes(); }

private:
    escpos::Style valueStyle() const;
    // Characters per line in `style` (its font, else the one in force).
    int lineWidth(const escpos::Style& style) const;
    // The item table's columns in `cells` order, joined by blanks, one line per group.
    QString itemLine(const QStringList& cells) const;

    escpos::Generator m_out;
    const ReceiptSettings& m_settings;
    const QList<ReceiptLine>& m_lines;
    escpos::Font m_itemFont;
    double m_dueAmount = 0.0;
    // The item table: whether it shows the discount and the rate, each column's width, and
    // the first column of each line after the first.
    bool m_withDiscount = false;
    bool m_withRate = false;
    std::vector<int> m_itemWidths;
    std::vector<std::size_t> m_itemBreaks;
};

}  // namespace nv
