/*
 * Builds a receipt block by block on one ESC/POS generator, whose bytes the layout takes at the
 * end. Amounts travel as whole paise and become text just before printing. Two orders of calls
 * matter: customer() finds the previous due that settlement() adds, and itemTableHeading() fixes
 * the columns that itemValues() fills. Static helpers do the padding and wrapping on plain
 * strings, apart from the generator.
 */
#include "printing/core/receipt_writer.h"

#include "platform/decimal/number_format.h"
#include "platform/escpos/font_line_raster.h"
#include "printing/core/payment_line.h"

#include <QRegularExpression>

namespace nv {

using escpos::Align;
using escpos::Font;
using escpos::Paper;
using escpos::Style;

namespace {

// These limits count characters, not bytes or UTF-16 units.
constexpr int kDescriptionLimit = 96;
constexpr int kAddressLimit = 120;
constexpr int kCustomerNameLimit = 16;

Style centred()
{
    Style s;
    s.align = Align::Center;
    return s;
}

// A surrogate pair is two units in a QString but one character, so its second half is taken off:
// "A" and an emoji have size 3 and count as 2.
qsizetype characters(const QString& text)
{
    qsizetype n = text.size();
    for (QChar c : text)
        if (c.isLowSurrogate())
            --n;
    return n;
}

// The first `count` characters, a character outside the first plane counted once.
QString firstCharacters(const QString& text, qsizetype count)
{
    // A whole pair is stepped over at once, so the cut never leaves half a character; a high
    // surrogate at the very end counts as one unit.
    qsizetype end = 0;
    for (qsizetype taken = 0; end < text.size() && taken < count; ++taken)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end);
}

}  // namespace

SaleFigures ReceiptWriter::figures(const QList<ReceiptLine>& lines, SaleTax tax, bool roundOff)
{
    SaleFigureTerms terms;
    terms.tax = tax;
    terms.roundOff = roundOff;
    // The first line speaks for the whole sale: its tax-inclusive flag and its bill amount apply
    // to all lines. An empty list keeps the defaults of the terms.
    if (!lines.isEmpty()) {
        terms.inclusive = lines.first().taxInclusive == QLatin1String("true");
        terms.bill = lines.first().billAmount;
    }
    return SaleFigures::of(SaleFigureLine::ofList(lines), terms);
}

SaleFigures ReceiptWriter::figures(SaleTax tax) const
{
    return figures(m_lines, tax, m_settings.enableRoundingOff);
}

std::optional<double> ReceiptWriter::cessRateOf(const QList<ReceiptLine>& lines)
{
    return commonCessRate(lines);
}

// The settings and the lines are held by reference, so both must outlive the writer; a temporary
// passed here would leave it dangling.
ReceiptWriter::ReceiptWriter(Paper paper, const ReceiptSettings& settings, const QList<ReceiptLine>& lines)
    : m_out(paper, &escpos::FontLineRaster::instance()),
      m_settings(settings),
      m_lines(lines),
      m_itemFont(settings.paperText == QLatin1String("58mm") ? Font::B : Font::A)
{}

QString ReceiptWriter::leftRightText(const QString& left, const QString& right, Paper paper)
{
    const int width = paper == Paper::Mm58 ? 32 : 48;
    // A left text that already ends in a blank needs no further gap. On 32 columns, "TOKEN#:" (7)
    // with a right text of 24 just fits, 7 + 1 + 24 = 32; with 25 the right text moves to the next
    // line.
    const qsizetype gap = left.isEmpty() || left.endsWith(QLatin1Char(' ')) ? 0 : 1;
    if (left.size() + gap + right.size() <= width)
        return left + right.rightJustified(width - left.size(), QLatin1Char(' '));
    return left + QLatin1Char('\n') + right.rightJustified(width, QLatin1Char(' '));
}

namespace {

// Looks only at the start of the word: "10.00", "-5" and ".5" are figures, and so is "2nd", while
// a word that starts with a currency sign is not.
bool isFigure(const QString& word)
{
    static const QRegularExpression figure(QStringLiteral("^[+-]?\\.?\\d"));
    return figure.match(word).hasMatch();
}

// Words filled greedily into lines of `width` onto `lines`, the last one left in `line`.
void fill(const QStringList& words, int width, QStringList& lines, QString& line)
{
    // Starts from whatever `line` already holds. A word longer than `width` is put on a line of
    // its own and not cut, so a result line can exceed the width.
    for (const QString& word : words) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines.append(line);
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
}

}  // namespace

QString ReceiptWriter::wrapped(const QString& text, int width)
{
    // A text that fits stays as it was, its blanks with it.
    if (text.size() <= width)
        return text;
    // Its phrases, each a label and its figure ("PAID: 10.00", "CHANGE 0.00"), stay whole on a
    // line where they fit; a longer one breaks at its blanks.
    QStringList lines;
    QString line;
    // At width 16, "PAID: 10.00 CHANGE 0.00" gives two phrases of 11 characters; 11 + 1 + 11 = 23
    // is too wide, so each gets its own line. Runs of blanks shrink to one here, and a text of
    // blanks alone that is too long becomes empty.
    for (const QString& joined : phrases(text)) {
        if (!line.isEmpty() && line.size() + 1 + joined.size() > width) {
            lines.append(line);
            line.clear();
        }
        // The step above has emptied `line` if the phrase did not fit behind it, so the else
        // branch is reached only by a phrase that is too long for a whole line.
        if (line.size() + (line.isEmpty() ? 0 : 1) + joined.size() <= width)
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + joined;
        else
            fill(joined.split(QLatin1Char(' ')), width, lines, line);
    }
    lines.append(line);
    return lines.join(QLatin1Char('\n'));
}

QStringList ReceiptWriter::phrases(const QString& text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList phrases;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // A new phrase begins where a word follows a figure; figures in a row stay together. The
        // test for an empty list comes first, which keeps words[i - 1] from being read at index 0.
        if (phrases.isEmpty() || (!isFigure(words[i]) && isFigure(words[i - 1])))
            phrases.append(words[i]);
        else
            phrases.last() += QLatin1Char(' ') + words[i];
    }
    return phrases;
}

QString ReceiptWriter::leftRightTextS2(const QString& value, Paper paper)
{
    // With "NET" this makes 16 or 24 characters, half of the 32 or 48 columns, because the line is
    // meant for double width. A value that fills the padding leaves no blank after "NET", which
    // netLine checks for.
    return QStringLiteral("NET") + value.rightJustified(paper == Paper::Mm58 ? 13 : 21, QLatin1Char(' '));
}

QString ReceiptWriter::column(const QString& text, int width)
{
    return text.rightJustified(width, QLatin1Char(' '));
}

QString ReceiptWriter::signedMoney(qint64 paise)
{
    const QString text = NumberFormat::ofPaise(paise);
    // Zero gets no sign.
    return paise > 0 ? QLatin1Char('+') + text : text;
}

bool ReceiptWriter::isEstimate() const
{
    return first().invoiceNo == QLatin1String("0000000");
}

QString ReceiptWriter::title(const QString& estimate, const QString& invoice) const
{
    if (first().taxPreference == QLatin1String("exempt"))
        return isEstimate() ? QStringLiteral("ESTIMATE") : QStringLiteral("BILL OF SUPPLY");
    return isEstimate() ? estimate : invoice;
}

void ReceiptWriter::leftRight(const QString& left, const QString& right, const Style& style)
{
    m_out.text(leftRightText(left, right, paper()), style);
}

int ReceiptWriter::lineWidth(const Style& style) const
{
    // The style's own font wins, then the one in force on the generator, then font A. Wider
    // characters take up more columns: a line of 32 holds 16 at double width.
    const Font font = style.font ? *style.font : m_out.style().font.value_or(Font::A);
    return escpos::charsPerLine(paper(), font) / std::max(1, style.width);
}

void ReceiptWriter::wrappedText(const QString& text, const Style& style)
{
    m_out.text(wrapped(text, lineWidth(style)), style);
}

void ReceiptWriter::itemName(int number, const QString& item)
{
    Style s;
    s.font = m_itemFont;
    // A name with any character outside printable ASCII prints as a raster line, whole.
    m_out.text(QString::number(number) + QLatin1Char('.') + item, s);
}

// The amount is passed in because it is the line's share of figures worked out over the whole
// sale, not price times quantity taken here. The rate is printed without decimals and stays empty
// when none is given.
ReceiptWriter::ItemValues
ReceiptWriter::itemValuesOf(const ReceiptLine& line, qint64 amount, std::optional<double> rate)
{
    ItemValues v;
    v.price = NumberFormat::money(line.unitPrice);
    v.discount =
        NumberFormat::money(discountOf(Decimal::fromDouble(line.unitPrice), Decimal::fromDouble(line.priceDiscount)));
    v.quantity = NumberFormat::quantity(line.itemQty);
    if (rate)
        v.rate = NumberFormat::fixed(*rate, 0) + QLatin1Char('%');
    v.amount = NumberFormat::ofPaise(amount);
    return v;
}

namespace {

// The cells of the item table that it shows, in order.
QStringList itemCells(const ReceiptWriter::ItemValues& v, bool withDiscount, bool withRate)
{
    // The heading, the least widths and the value rows all pass through here, so their columns
    // agree in order and number. A column added here needs an entry in each of them.
    QStringList cells{v.price};
    if (withDiscount)
        cells.append(v.discount);
    cells.append(v.quantity);
    if (withRate)
        cells.append(v.rate);
    cells.append(v.amount);
    return cells;
}

}  // namespace

// Must run before itemValues, with every row that will be printed: a value missing from `rows`
// could be wider than its column and push the line out of step.
void ReceiptWriter::itemTableHeading(bool withDiscount, const QString& rateHeading, const std::vector<ItemValues>& rows)
{
    m_withDiscount = withDiscount;
    m_withRate = !rateHeading.isEmpty();
    const QStringList head = itemCells(
        {QStringLiteral("MRP"), QStringLiteral("DISC"), QStringLiteral("QTY"), rateHeading, QStringLiteral("AMOUNT")},
        m_withDiscount,
        m_withRate);
    // Only the lengths of these blanks count; as strings they go through itemCells, which drops
    // the least width of a hidden column too.
    const QStringList least = itemCells(
        {QString(8, u' '), QString(8, u' '), QString(8, u' '), QString(5, u' '), QString(9, u' ')},
        m_withDiscount,
        m_withRate);
    // As wide as the heading and the widest value: where the table's usual widths leave no
    // room for that, only as wide.
    std::vector<int> content(std::size_t(head.size()), 0);
    for (qsizetype i = 0; i < head.size(); ++i)
        content[std::size_t(i)] = int(head[i].size());
    for (const ItemValues& row : rows) {
        const QStringList cells = itemCells(row, m_withDiscount, m_withRate);
        for (qsizetype i = 0; i < cells.size(); ++i)
            content[std::size_t(i)] = std::max(content[std::size_t(i)], int(cells[i].size()));
    }
    const int room = escpos::charsPerLine(paper(), m_itemFont);
    m_itemWidths = content;
    // Starts with the blanks between the columns, one fewer than there are columns. With all five
    // and short values the sum is 4 + 8 + 8 + 8 + 5 + 9 = 42.
    int usual = int(content.size()) - 1;
    for (qsizetype i = 0; i < head.size(); ++i)
        usual += std::max(content[std::size_t(i)], int(least[i].size()));
    // All columns are widened or none, so a table one character over the line falls back to its
    // content widths throughout.
    if (usual <= room)
        for (qsizetype i = 0; i < head.size(); ++i)
            m_itemWidths[std::size_t(i)] = std::max(content[std::size_t(i)], int(least[i].size()));
    // Whole columns on each line of the item font.
    m_itemBreaks.clear();
    int used = 0;
    // Widths 10, 10, 10, 6 and 12 on a line of 42 use 10, 21, 32 and 39; the last would need 52,
    // so a break is noted at index 4 and counting restarts at 12. A column wider than the line
    // gets no break before it when it stands first.
    for (std::size_t i = 0; i < m_itemWidths.size(); ++i) {
        const int need = m_itemWidths[i] + (used > 0 ? 1 : 0);
        if (used > 0 && used + need > room) {
            m_itemBreaks.push_back(i);
            used = m_itemWidths[i];
        } else {
            used += need;
        }
    }
    m_out.text(itemLine(head), valueStyle());
    m_out.rule();
    m_out.reset();
}

void ReceiptWriter::itemValues(const ItemValues& values)
{
    m_out.text(itemLine(itemCells(values, m_withDiscount, m_withRate)), valueStyle());
}

QString ReceiptWriter::itemLine(const QStringList& cells) const
{
    QString line;
    std::size_t next = 0;
    // A break takes the place of the blank between two columns. Before itemTableHeading has run
    // there are no widths, and the line comes out empty.
    for (std::size_t i = 0; i < m_itemWidths.size() && i < std::size_t(cells.size()); ++i) {
        if (next < m_itemBreaks.size() && m_itemBreaks[next] == i) {
            line += QLatin1Char('\n');
            ++next;
        } else if (i > 0) {
            line += QLatin1Char(' ');
        }
        line += column(cells[qsizetype(i)], m_itemWidths[i]);
    }
    return line;
}

void ReceiptWriter::hsnLine(const QString& prefix, const QString& code)
{
    Style s;
    s.font = m_itemFont;
    m_out.text(code.isEmpty() ? QStringLiteral("  ") : QStringLiteral("  ") + prefix + code, s);
}

void ReceiptWriter::taxableLine(const SaleFigures& f)
{
    leftRight(f.inclusive ? QStringLiteral("TAXABLE") : QStringLiteral("TAXABLE:"), NumberFormat::ofPaise(f.taxable));
}

void ReceiptWriter::cessLines(std::optional<double> cessRate, const SaleFigures& f)
{
    // A cess amount prints even where the shared rate is 0, and a rate above 0 prints its line
    // even where the amount is 0.
    if ((cessRate && *cessRate > 0) || f.cess != 0)
        leftRight(
            cessRate ? NumberFormat::money(*cessRate) + QStringLiteral("% CESS AMOUNT:")
                     : QStringLiteral("CESS AMOUNT:"),
            NumberFormat::ofPaise(f.cess));
    if (f.addlCess != 0)
        leftRight(QStringLiteral("ADDITIONAL CESS:"), NumberFormat::ofPaise(f.addlCess));
}

void ReceiptWriter::roundingLine(qint64 difference)
{
    Style fontA;
    fontA.font = Font::A;
    leftRight(QStringLiteral("ROUNDING OFF:"), signedMoney(difference), fontA);
}

// The heading and the value lines share this style; a different font or alignment in one of them
// would break the columns.
Style ReceiptWriter::valueStyle() const
{
    Style s;
    s.align = Align::Right;
    s.bold = true;
    s.font = m_itemFont;
    return s;
}

void ReceiptWriter::header(const QString& taxLine)
{
    const ReceiptSettings& s = m_settings;
    if (s.printBusinessName && !s.businessName.isEmpty()) {
        // Half the columns of the paper, as a double-width character takes two. The comparison is
        // strict: on "58mm" a name of 15 characters is set double, one of 16 single.
        const int limit = s.paperText == QLatin1String("58mm") ? 16 : 24;
        Style name = centred();
        name.bold = true;
        name.height = 2;
        name.width = characters(s.businessName) < limit ? 2 : 1;
        m_out.text(s.businessName, name);
    }
    if (!s.businessDescription.isEmpty())
        m_out.text(firstCharacters(s.businessDescription, kDescriptionLimit), centred());
    m_out.reset();
    if (!s.businessAddress.isEmpty()) {
        Style address = centred();
        address.font = m_itemFont;
        m_out.text(firstCharacters(s.businessAddress, kAddressLimit), address);
    }
    if (!s.contactNumber.isEmpty())
        m_out.text(QStringLiteral("Contact: ") + s.contactNumber, centred());
    if (!taxLine.isEmpty())
        m_out.text(taxLine, centred());
    m_out.reset();
    m_out.rule();
}

void ReceiptWriter::heading(const QString& titleText)
{
    Style t = centred();
    t.bold = true;
    t.width = 2;
    m_out.text(titleText, t);
    m_out.reset();
    m_out.rule();
    if (isEstimate())
        leftRight(QStringLiteral("Estimate ID: "), first().salesId.mid(6, 9));
    else
        leftRight(QStringLiteral("Invoice#: "), first().invoiceNo);
    leftRight(QStringLiteral("Date: "), first().salesDate);
    m_out.rule();
}

void ReceiptWriter::customer(const QString& placeOfSupplyLeft, const QString& placeOfSupplyRight)
{
    QString name;
    QString contact;
    // Cleared first, so that a customer who is not in the list carries no due into settlement().
    // The first entry with a matching id wins.
    m_dueAmount = 0.0;
    for (const CustomerListModel& c : m_settings.customers) {
        if (c.customerId == first().customerId) {
            name = c.name;
            contact = c.contactNo;
            m_dueAmount = c.dueAmount;
            break;
        }
    }
    if (m_settings.tokenNumber > 0)
        leftRight(QStringLiteral("TOKEN#:"), QString::number(m_settings.tokenNumber));
    // The name needs a contact number beside it to be printed. The contacts "1001" and "1002"
    // satisfy that but are not themselves printed as a phone.
    if (!contact.isEmpty() && !name.isEmpty())
        leftRight(QStringLiteral("CUSTOMER:"), firstCharacters(name, kCustomerNameLimit).toUpper());
    if (!contact.isEmpty() && contact != QLatin1String("1001") && contact != QLatin1String("1002"))
        leftRight(QStringLiteral("PHONE:"), contact);
    if (!placeOfSupplyLeft.isEmpty())
        leftRight(placeOfSupplyLeft, placeOfSupplyRight);
    if (!first().paymentMethod.isEmpty())
        leftRight(QStringLiteral("PAYMENT MODE:"), first().paymentMethod.toUpper());
    if (m_dueAmount > 0) {
        Style bold;
        bold.bold = true;
        leftRight(QStringLiteral("PREV DUE:"), NumberFormat::money(m_dueAmount), bold);
    }
    m_out.rule();
}

void ReceiptWriter::netLine(qint64 paise)
{
    Style net;
    net.bold = true;
    net.height = 2;
    net.width = 2;
    const QString value = NumberFormat::ofPaise(paise);
    const QString line = leftRightTextS2(value, paper());
    // Index 3 is the place right after "NET". On 58 mm a value of up to 12 characters leaves it
    // blank; one of 13 fills it, and the line is then set again at single width but still double
    // height.
    if (line.size() <= lineWidth(net) && line.at(3) == QLatin1Char(' ')) {
        m_out.text(line, net);
    } else {
        // A figure that leaves no blank after "NET" at double width is set at single width.
        net.width = 1;
        m_out.text(leftRightText(QStringLiteral("NET"), value, paper()), net);
    }
    m_out.reset();
}

void ReceiptWriter::roundedNetAndSettlement(const SaleFigures& f)
{
    // The rounding goes above the net, which already includes it.
    if (f.rounding != 0)
        roundingLine(f.rounding);
    netLine(f.net);
    settlement(f.net);
}

void ReceiptWriter::settlement(qint64 net)
{
    // The previous due is added for this line only: a net of 50000 paise with a due of 120.00
    // prints 620.00, while the payment line below is still worked out against the net alone.
    if (m_dueAmount > 0) {
        m_out.rule();
        Style due = centred();
        due.bold = true;
        wrappedText(QStringLiteral("INCLUDING PREV DUE: ") + NumberFormat::ofPaise(net + paiseOf(m_dueAmount)), due);
    }
    m_out.rule('=');
    const ReceiptLine& f = first();
    const SalePayment payment{f.paidAmount, f.billAmount, f.balanceAmount, f.paymentMethod};
    wrappedText(PaymentLine::of(payment, net).text(), centred());
}

void ReceiptWriter::loyalty(double points)
{
    // Written as a negation so that NaN is turned away along with zero and negative points.
    if (!(points > 0))
        return;
    m_out.rule();
    Style s = centred();
    s.bold = true;
    wrappedText(QStringLiteral("*LOYALTY POINTS: ") + NumberFormat::money(points), s);
}

void ReceiptWriter::upiBlock(const QString& paymentMode, ReceiptSource source, qint64 net)
{
    // The mode is searched without regard to case, so a mixed one such as "Cash+UPI" counts too.
    if (!paymentMode.toLower().contains(QLatin1String("upi")) || !m_settings.printUpiQrCode)
        return;
    // The counter's receipt prints a code where its checkout made one; either asks for the net
    // this receipt prints.
    if (source == ReceiptSource::Counter && m_settings.upiPayload.isEmpty())
        return;
    // The checkout's link served only as a condition; the code carries this new one. It is tested
    // before anything is printed, so that no caption stands without a code.
    const QString payload = paymentLink(m_settings.payee, fromPaise(net), first().invoiceNo);
    if (payload.isEmpty())
        return;
    m_out.reset();
    Style caption = centred();
    caption.bold = true;
    caption.font = m_itemFont;
    m_out.text(QStringLiteral("SCAN TO PAY"), caption);
    m_out.reset();
    m_out.qrCode(escpos::encodeText(payload));
}

void ReceiptWriter::closing()
{
    const ReceiptSettings& s = m_settings;
    // The rule is printed even when all four texts are empty.
    m_out.rule();
    if (!s.businessWebsite.isEmpty())
        m_out.text(QStringLiteral("Web: ") + s.businessWebsite, centred());
    if (!s.businessEmail.isEmpty())
        m_out.text(QStringLiteral("Email: ") + s.businessEmail, centred());
    if (!s.footerText1.isEmpty())
        m_out.text(s.footerText1, centred());
    if (!s.footerText2.isEmpty())
        m_out.text(s.footerText2, centred());
}

}  // namespace nv
