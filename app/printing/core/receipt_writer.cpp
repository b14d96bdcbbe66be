#include "printing/core/receipt_writer.h"

#include "platform/decimal/number_format.h"
#include "platform/escpos/font_line_raster.h"
#include "printing/core/payment_line.h"

namespace nv {

using escpos::Align;
using escpos::Font;
using escpos::Paper;
using escpos::Style;

namespace {

constexpr int kDescriptionLimit = 96;
constexpr int kAddressLimit = 120;
constexpr int kCustomerNameLimit = 16;

Style centred()
{
    Style s;
    s.align = Align::Center;
    return s;
}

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
    if (lines.isEmpty())
        return std::nullopt;
    const double rate = lines.first().cessRate;
    for (const ReceiptLine& l : lines)
        if (l.cessRate != rate)
            return std::nullopt;
    return rate;
}

ReceiptWriter::ReceiptWriter(Paper paper, const ReceiptSettings& settings, const QList<ReceiptLine>& lines)
    : m_out(paper, &escpos::FontLineRaster::instance())
    , m_settings(settings)
    , m_lines(lines)
    , m_itemFont(settings.paperText == QLatin1String("58mm") ? Font::B : Font::A)
{
}

QString ReceiptWriter::leftRightText(const QString& left, const QString& right, Paper paper)
{
    const int width = paper == Paper::Mm58 ? 32 : 48;
    return left + right.rightJustified(width - left.size(), QLatin1Char(' '));
}

QString ReceiptWriter::leftRightTextS2(const QString& value, Paper paper)
{
    return QStringLiteral("NET") + value.rightJustified(paper == Paper::Mm58 ? 13 : 21, QLatin1Char(' '));
}

QString ReceiptWriter::column(const QString& text, int width)
{
    return text.rightJustified(width, QLatin1Char(' '));
}

QString ReceiptWriter::signedMoney(qint64 paise)
{
    const QString text = NumberFormat::money(fromPaise(paise));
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

void ReceiptWriter::itemName(int number, const QString& item)
{
    Style s;
    s.font = m_itemFont;
    // A name with any character outside printable ASCII prints as a raster line, whole.
    m_out.text(QString::number(number) + QLatin1Char('.') + item, s);
}

void ReceiptWriter::itemTableHeading(bool withDiscount, const QString& rateHeading)
{
    QString head = column(QStringLiteral("MRP"), 8);
    if (withDiscount)
        head += QLatin1Char(' ') + column(QStringLiteral("DISC"), 8);
    head += QLatin1Char(' ') + column(QStringLiteral("QTY"), 8);
    if (!rateHeading.isEmpty())
        head += QLatin1Char(' ') + column(rateHeading, 5);
    head += QLatin1Char(' ') + column(QStringLiteral("AMOUNT"), 9);
    m_out.text(head, valueStyle());
    m_out.rule();
    m_out.reset();
}

void ReceiptWriter::itemValues(bool withDiscount, const ReceiptLine& line, qint64 amount, std::optional<double> rate)
{
    QString row = column(NumberFormat::money(line.unitPrice), 8);
    if (withDiscount)
        row += QLatin1Char(' ') + column(NumberFormat::money(line.unitPrice * line.priceDiscount / 100), 8);
    row += QLatin1Char(' ') + column(NumberFormat::quantity(line.itemQty), 8);
    if (rate)
        row += QLatin1Char(' ') + column(NumberFormat::fixed(*rate, 0), 4) + QStringLiteral("% ");
    else
        row += QLatin1Char(' ');
    row += column(NumberFormat::money(fromPaise(amount)), 9);
    m_out.text(row, valueStyle());
}

void ReceiptWriter::hsnLine(const QString& prefix, const QString& code)
{
    Style s;
    s.font = m_itemFont;
    m_out.text(code.isEmpty() ? QStringLiteral("  ") : QStringLiteral("  ") + prefix + code, s);
}

void ReceiptWriter::taxableLine(const SaleFigures& f)
{
    leftRight(f.inclusive ? QStringLiteral("TAXABLE") : QStringLiteral("TAXABLE:"), NumberFormat::money(fromPaise(f.taxable)));
}

void ReceiptWriter::cessLines(std::optional<double> cessRate, const SaleFigures& f)
{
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

void ReceiptWriter::netLine(double billTotal)
{
    Style net;
    net.bold = true;
    net.height = 2;
    net.width = 2;
    m_out.text(leftRightTextS2(NumberFormat::money(billTotal), paper()), net);
    m_out.reset();
}

void ReceiptWriter::roundedNetAndSettlement(const SaleFigures& f)
{
    if (f.rounding != 0)
        roundingLine(f.rounding);
    netLine(fromPaise(f.net));
    settlement(fromPaise(f.net));
}

void ReceiptWriter::settlement(double billTotal)
{
    if (m_dueAmount > 0) {
        m_out.rule();
        Style due = centred();
        due.bold = true;
        m_out.text(QStringLiteral("INCLUDING PREV DUE: ") + NumberFormat::money(billTotal + m_dueAmount), due);
    }
    m_out.rule('=');
    const ReceiptLine& f = first();
    const SalePayment payment{f.paidAmount, f.billAmount, f.balanceAmount, f.paymentMethod};
    m_out.text(PaymentLine::of(payment, billTotal).text(), centred());
}

void ReceiptWriter::loyalty(double points)
{
    if (!(points > 0))
        return;
    m_out.rule();
    Style s = centred();
    s.bold = true;
    m_out.text(QStringLiteral("*LOYALTY POINTS: ") + NumberFormat::money(points), s);
}

void ReceiptWriter::upiBlock(const QString& paymentMode, ReceiptSource source, double billTotal)
{
    if (!paymentMode.toLower().contains(QLatin1String("upi")) || !m_settings.printUpiQrCode)
        return;
    // The counter's receipt prints a code where its checkout made one; either asks for the net
    // this receipt prints.
    if (source == ReceiptSource::Counter && m_settings.upiPayload.isEmpty())
        return;
    const QString payload = paymentLink(m_settings.payee, billTotal, first().invoiceNo);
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
