/*
 * Lays out a sale or an estimate as one 80 mm wide page that grows with its content. The settings
 * are copied from the global data first, then the sale's figures are worked out once by
 * ReceiptWriter, and document turns lines, figures and settings into blocks from the logo down to
 * the website. The figures must come from the same lines in the same order, because amounts are
 * matched to lines by index. Cell widths are settled over the whole sale before the first item is
 * laid out, which keeps the headings above their figures.
 */
#include "documents/core/invoice_80mm.h"

#include "documents/core/invoice_paper.h"
#include "documents/core/pdf_report_layout.h"
#include "platform/decimal/number_format.h"
#include "platform/decimal/tax_halves.h"
#include "platform/pdf/pdf_render.h"
#include "pos/core/vat_invoice_qr.h"
#include "printing/core/payment_line.h"
#include "printing/core/receipt_line.h"
#include "printing/core/receipt_writer.h"
#include "shell/global/app_data.h"

#include <QFile>

namespace nv {

using namespace pdf;

namespace {

constexpr Color kAccent = Color::rgb(0x429EF5);
using invoice_paper::kRed;
constexpr Color kAmber = Color::rgb(0xFFC107);
constexpr Color kGrey = Color::rgb(0x9E9E9E);
// The page's default text size, and the size of the sale and item lines.
constexpr double kDefault = 12;
constexpr double kLines = 10;
// The blank a scanner needs around a QR code.
constexpr double kQuietZone = 8;

Paragraph centred(const QString& text, double size = kDefault, bool bold = false, Color color = kBlack)
{
    return Paragraph(text, TextStyle(size, bold, color), Align::Center);
}

// `text` centred in the 70 mm between the margins, where it is wider in lines that each hold
// whole label-and-figure phrases ("PAID: 10.00", "CHANGE 0.00").
void centredPhrases(Blocks& b, const QString& text, Color color = kBlack)
{
    const TextStyle style(kDefault, false, color);
    // The 70 mm are the 80 mm page less its two side margins of 5 mm, so a change of the margins
    // in document must be made here too.
    if (pdf::textWidth(text, style) <= mm(70)) {
        b.push_back(centred(text, kDefault, false, color));
        return;
    }
    QString line;
    for (const QString& phrase : ReceiptWriter::phrases(text)) {
        const QString longer = line.isEmpty() ? phrase : line + QLatin1Char(' ') + phrase;
        // Phrases are joined as long as they fit: of three phrases 30 mm wide, two share a line
        // and the third starts the next. The check for an empty line keeps a single phrase wider
        // than the page from pushing an empty paragraph before it.
        if (!line.isEmpty() && pdf::textWidth(longer, style) > mm(70)) {
            b.push_back(centred(line, kDefault, false, color));
            line = phrase;
        } else {
            line = longer;
        }
    }
    // The loop leaves its last line pending, so it is added here.
    b.push_back(centred(line, kDefault, false, color));
}

// A label at the start of the line and its value at the end.
Row labelled(const QString& label, const QString& value, Color color = kBlack)
{
    Row row;
    row.columns.resize(2);
    row.columns[0].share = 0;
    row.spacing = 4;
    row.columns[0].blocks.push_back(Paragraph(label, TextStyle(kLines, false, color)));
    // Aligned to the end and not to the right, so that label and value change sides on a
    // right-to-left page.
    row.columns[1].blocks.push_back(Paragraph(value, TextStyle(kLines, false, color), Align::End));
    return row;
}

TableStyle accentTable(double padding)
{
    TableStyle s;
    s.borderWidth = 0.5;
    s.borderColor = kAccent;
    s.padding = padding;
    s.header = TextStyle(kDefault);
    s.body = TextStyle(kDefault);
    return s;
}

QStringList titleLines(const ReceiptPrintModel& first, const Invoice80mmSettings& s, bool estimate)
{
    // Exemption is tested before the tax system, so an exempt sale under GST is a bill of supply
    // and not a tax invoice. The first line's preference speaks for the whole sale.
    const bool exempt = first.taxPreference == QLatin1String("exempt");
    if (exempt)
        return {estimate ? QStringLiteral("ESTIMATE") : QStringLiteral("BILL OF SUPPLY")};
    if (s.taxSystem == QLatin1String("GST"))
        return {estimate ? QStringLiteral("ESTIMATE") : QStringLiteral("TAX INVOICE")};
    if (s.taxSystem == QLatin1String("VAT"))
        return {estimate ? QStringLiteral("ESTIMATE") : QStringLiteral("SIMPLIFIED TAX INVOICE")};
    return {estimate ? QStringLiteral("ESTIMATE") : QStringLiteral("INVOICE")};
}

// Padding of the item header's cells and of the figure cells under them.
constexpr double kHeaderPadding = 3;
constexpr double kFigurePadding = 2;

// The value cells of an item row at the end of the row.
std::vector<TableColumn> figureColumns(const std::vector<double>& widths)
{
    // Heading and item rows both take their columns from here, so the cells stand exactly under
    // one another. The last argument lets a figure too wide for its cell be set smaller.
    std::vector<TableColumn> columns;
    for (double w : widths)
        columns.push_back(TableColumn::fixed(w, Align::Right, true));
    return columns;
}

// The value texts of a line: price, discount, quantity and amount (its share of the sale's).
QStringList figureTexts(const ReceiptPrintModel& line, qint64 amount)
{
    // The order must be that of kFigureHeadings. The amount is handed in from the computed sale
    // and not multiplied out again here, where rounding could make it differ from the totals.
    return {
        NumberFormat::money(line.unitPrice),
        NumberFormat::money(discountOf(Decimal::fromDouble(line.unitPrice), Decimal::fromDouble(line.priceDiscount))),
        NumberFormat::quantity(line.itemQty),
        NumberFormat::ofPaise(amount)};
}

const QStringList kFigureHeadings{
    QStringLiteral("PRICE"), QStringLiteral("DISC"), QStringLiteral("QTY"), QStringLiteral("AMT")};

// The widths of the value cells: 18, 15, 17 and 20 mm (70 mm, the width of the page between
// its margins) where the figures fit them; else the 70 mm shared out so that each holds its
// widest figure, the others giving their room, and where that is not enough the widest cut
// (their figures set smaller).
std::vector<double> figureWidths(const QList<QStringList>& rows)
{
    const std::vector<double> usual{mm(18), mm(15), mm(17), mm(20)};
    std::vector<double> need(usual.size(), 0.0);
    // The headings set the least widths, measured in bold as itemHeader prints them, so short
    // figures cannot squeeze a heading.
    for (std::size_t i = 0; i < usual.size(); ++i)
        need[i] = pdf::textWidth(kFigureHeadings[qsizetype(i)], TextStyle(kLines, true)) + 2 * kHeaderPadding;
    // A figure 46 points wide needs 46 + 4 of padding + 0.5 = 50.5 points, which fits the 18 mm
    // (about 51 points) of the price cell.
    for (const QStringList& row : rows)
        for (std::size_t i = 0; i < usual.size() && i < std::size_t(row.size()); ++i)
            need[i] =
                std::max(need[i], pdf::textWidth(row[qsizetype(i)], TextStyle(kLines)) + 2 * kFigurePadding + 0.5);
    double total = 0;
    double needed = 0;
    bool fits = true;
    for (std::size_t i = 0; i < usual.size(); ++i) {
        total += usual[i];
        needed += need[i];
        fits = fits && need[i] <= usual[i];
    }
    // One cell over its usual width is enough to give up the usual layout for the whole sale,
    // since the rows share one set of widths.
    if (fits)
        return usual;
    // Even without spare room the cells cannot hold their widest figures, so they are narrowed to
    // the page.
    if (needed > total)
        return narrowedWidths(need, total);
    // The room left over goes to the cells by their usual shares.
    for (std::size_t i = 0; i < usual.size(); ++i)
        need[i] += (total - needed) * usual[i] / total;
    return need;
}

// One heading over each value cell of the item rows: price, discount, quantity, amount.
Table itemHeader(const std::vector<double>& widths)
{
    Table t;
    t.style = accentTable(kHeaderPadding);
    t.style.headerFill = kAccent;
    t.style.header = TextStyle(kLines, true, kWhite);
    // Not stretched and set at the end, just like the figures table in itemRow. A change to one of
    // them alone would shift the headings off their figures.
    t.style.stretch = false;
    t.style.align = Align::End;
    t.columns = figureColumns(widths);
    t.rows.push_back(TableRow({kFigureHeadings[0], kFigureHeadings[1], kFigureHeadings[2], kFigureHeadings[3]}));
    return t;
}

// One line of the sale: its number and name, and under them price, discount, quantity and
// amount in the value cells at the end of the row.
TableRow itemRow(
    int number, const ReceiptPrintModel& line, const QStringList& texts, const std::vector<double>& widths,
    const Invoice80mmSettings& s)
{
    const TextStyle style(kLines, false, kAccent);
    QString name = QStringLiteral("%1. ").arg(number, 3, 10, QLatin1Char('0')) + line.item + QStringLiteral(" - ");
    // The tax the line is charged: IGST on a sale to another state.
    if (s.taxSystem == QLatin1String("GST"))
        name += line.iGstRate > 0 ? QStringLiteral("IGST@") + NumberFormat::fixed(line.iGstRate, 0) + QLatin1Char('%')
                                  : QStringLiteral("GST@") + NumberFormat::fixed(line.gstRate, 0) + QLatin1Char('%');
    Box nameBox;
    nameBox.padding = Edges{2, 2, 2, 1};
    // The side is set from the settings, because item names may be in either script.
    nameBox.blocks.push_back(Paragraph(name, style, s.rightToLeft ? Align::Right : Align::Left));

    Table figures;
    figures.style = accentTable(kFigurePadding);
    figures.style.lines = TableLines{true, false, false, true, false, true};
    figures.style.stretch = false;
    figures.style.align = Align::End;
    figures.style.body = style;
    // The figures are body cells, so they take the item style and not the heading style of
    // accentTable.
    figures.headerRows = 0;
    figures.columns = figureColumns(widths);
    figures.rows.push_back(TableRow({texts[0], texts[1], texts[2], texts[3]}));
    TableCell cell;
    // Name and figures are stacked in one cell, which lets a long name use the full width of the
    // page.
    cell.blocks = {nameBox, figures};
    return TableRow({cell});
}

using invoice_paper::money;
QString padded(qint64 paise)
{
    // A five-character figure gets three blanks in front; one of eight characters or more is left
    // as it is.
    return money(paise).rightJustified(8, QLatin1Char(' '));
}

Table receiptTotalsTable(const SaleFigures& f, const Invoice80mmSettings& s, double cessRate)
{
    Table t;
    t.style = accentTable(3);
    t.headerRows = 0;
    // The labels wrap at their blanks before a figure is set smaller.
    t.columns = {TableColumn::content(Align::Start), TableColumn::content(Align::Right, true)};
    // Added to the labels of taxes that the prices already contain, so a reader does not add them
    // to the subtotal again.
    const QString incl = f.inclusive ? QStringLiteral(" (INCL)") : QString();
    auto add = [&](const QString& label, const QString& value) { t.rows.push_back(TableRow({label, value})); };
    // Without a discount the first two rows are left out and the table starts at the subtotal.
    if (f.discount > 0) {
        add(QStringLiteral("PRICE TOTAL"), padded(f.gross));
        add(QStringLiteral("DISCOUNT"), padded(f.discount));
    }
    add(QStringLiteral("SUB TOTAL"), money(f.amount));
    const bool gst = s.taxSystem == QLatin1String("GST");
    if (gst) {
        // A sale with lines of both kinds shows both taxes, so that the rows make the NET.
        if (f.gst > 0)
            add(QStringLiteral("GST") + incl, padded(f.gst));
        if (f.igst > 0)
            add(QStringLiteral("IGST") + incl, padded(f.igst));
        // When neither tax applies, an empty row holds the place of the tax row.
        if (f.gst <= 0 && f.igst <= 0)
            add(QString(), QString());
    } else if (s.taxSystem == QLatin1String("VAT")) {
        // VAT is shown even at zero, unlike the GST rows, which need an amount.
        add(QStringLiteral("VAT") + incl, padded(f.vat));
    } else {
        add(QString(), QString());
    }
    // These rows split the GST row above and do not add to it: a GST of 18.00 is followed by 9.00
    // for the state and 9.00 for the centre. IGST has no such halves.
    if (gst) {
        const bool territory = s.stateGst == QLatin1String("UTGST");
        if (f.halves.statePaise > 0)
            add((territory ? QStringLiteral("UTGST") : QStringLiteral("SGST")) + incl, padded(f.halves.statePaise));
        if (f.halves.centralPaise > 0)
            add(QStringLiteral("CGST") + incl, padded(f.halves.centralPaise));
    }
    // A sale with a cess rate shows the row even when the amount comes to zero. Testing for
    // unequal to zero also lets a negative amount through.
    if (cessRate > 0 || f.cess != 0)
        add(QStringLiteral("CESS"), money(f.cess));
    if (f.addlCess != 0)
        add(QStringLiteral("ADDITIONAL CESS"), money(f.addlCess));
    // A bill rounded down shows its (negative) rounding as well as one rounded up.
    if (f.rounding != 0)
        add(QStringLiteral("ROUNDING OFF"), money(f.rounding));
    return t;
}

Table netTable(const SaleFigures& f, const Invoice80mmSettings& s)
{
    Table t;
    t.style = accentTable(3);
    t.headerRows = 0;
    t.columns = {TableColumn::part(45, Align::Start), TableColumn::part(55, Align::Right, true)};
    const bool taxed = s.taxSystem == QLatin1String("GST") || s.taxSystem == QLatin1String("VAT");
    // Outside GST and VAT the label stays blank and the figure stands alone.
    TableCell label(taxed ? QStringLiteral("NET AMT") : QString());
    label.style = TextStyle(s.taxSystem == QLatin1String("VAT") ? 14 : 16);
    TableCell value(money(f.net));
    value.style = TextStyle(18, true);
    TableRow row({label, value});
    // A fill on the row itself, so the net amount stands on white whatever the table's style.
    row.fill = kWhite;
    t.rows.push_back(std::move(row));
    return t;
}

}  // namespace

// Takes a snapshot: document and its helpers read these settings and not the global data, so a
// later change there does not reach an invoice already under way. The payment method is the one
// value the caller supplies.
Invoice80mmSettings Invoice80mmSettings::fromAppData(const QString& selectedPaymentMethod)
{
    const AppData& d = appData();
    Invoice80mmSettings s;
    s.taxSystem = d.globalTaxSystem;
    s.countryCode = d.globalBusinessCountryCode;
    s.stateGst = d.globalStateGst;
    s.cessRate = d.globalCessRate;
    s.roundOff = d.globalEnableRoundingOff;
    s.rightToLeft = d.globalIsArabic;
    s.businessName = d.globalBusinessName;
    s.businessDescription = d.globalBusinessDescription;
    s.businessAddress = d.globalBusinessAddress;
    s.contactNumber = d.globalContactNumber;
    s.taxId = d.globalTaxId;
    s.email = d.globalBusinessEmail;
    s.website = d.globalBusinessWebsite;
    s.currency = d.globalCurrency;
    s.printBusinessName = d.globalPrintBusinessName;
    s.printBusinessDescription = d.globalPrintBusinessDescription;
    s.headerLogoPath = d.globalHeaderLogoPath;
    s.printBankDetails = d.globalPrintBankDetailsInInvoice;
    s.bankName = d.globalBusinessBankName;
    s.bankAccountHolder = d.globalBusinessBankAccountHolderName;
    s.bankAccountNumber = d.globalBusinessBankAccountNumber;
    s.bankBranch = d.globalBusinessBankBranch;
    s.bankIfsc = d.globalBusinessBankIfsc;
    s.printQrCode = d.globalPrintQrCodeInInvoice;
    s.upiPayload = d.globalUpiPayload;
    s.selectedPaymentMethod = selectedPaymentMethod;
    s.tokenNumber = d.globalTokenNumber;
    s.footerText1 = d.globalFooterText1;
    s.footerText2 = d.globalFooterText2;
    s.customers = d.globalCustomers;
    return s;
}

// Looks the customer up by the id on the first line, which stands for the whole sale. With no
// lines or no match the result keeps its initial values, and document then leaves out the
// customer's rows.
Invoice80mmCustomer
Invoice80mmCustomer::of(const QList<ReceiptPrintModel>& lines, const QList<CustomerListModel>& customers)
{
    Invoice80mmCustomer c;
    if (lines.isEmpty())
        return c;
    for (const CustomerListModel& m : customers) {
        if (m.customerId == lines.first().customerId) {
            c.name = m.name;
            c.address = m.address;
            c.contactNo = m.contactNo;
            c.dueAmount = m.dueAmount;
            // The first match wins if an id occurs twice in the list.
            break;
        }
    }
    return c;
}

Invoice80mmFigures Invoice80mmFigures::of(const QList<ReceiptPrintModel>& lines, const Invoice80mmSettings& s)
{
    Invoice80mmFigures f;
    // Figures of an empty sale have no line amounts, so they cannot be used with a list that has
    // lines.
    if (lines.isEmpty())
        return f;
    const QList<ReceiptLine> receiptLines = ReceiptLine::fromList(lines);
    // One tax treatment is chosen for the whole sale, from the tax system and the first line's
    // preference.
    f.sale = ReceiptWriter::figures(receiptLines, saleTaxOf(s.taxSystem, lines.first().taxPreference), s.roundOff);
    f.lineCount = static_cast<int>(lines.size());
    // Points are per unit: 2 points on a quantity of 3 count 6.
    for (const ReceiptPrintModel& l : lines)
        f.loyalty += l.loyaltyPoints * l.itemQty;
    return f;
}

QString Invoice80mm::fileName(const QString& invoiceNo)
{
    QString kept;
    // Separators and path characters are dropped: "INV/24-07" gives "INVOICE_INV2407.pdf". Letters
    // of other scripts are kept.
    for (QChar c : invoiceNo)
        if (c.isLetterOrNumber() || c == u'_')
            kept.append(c);
    // The cut to 120 characters bounds the length of the file name.
    return QStringLiteral("INVOICE_") + kept.left(120) + QStringLiteral(".pdf");
}

bool Invoice80mm::isEstimate(const QList<ReceiptPrintModel>& lines)
{
    // Seven zeros as the invoice number mark an estimate. An empty list is not one, and the check
    // also keeps first() from being called on it.
    return !lines.isEmpty() && lines.first().invoiceNo == QLatin1String("0000000");
}

QString
Invoice80mm::vatQrText(const QList<ReceiptPrintModel>& lines, const Invoice80mmFigures& f, const Invoice80mmSettings& s)
{
    // The order of the fields is part of the code's format: seller, tax number, date, amount
    // charged, VAT. Both amounts come from the computed sale, so they agree with the printed ones.
    return encodeToB64(
        s.businessName,
        s.taxId,
        lines.isEmpty() ? QString() : lines.first().salesDate,
        NumberFormat::ofPaise(f.sale.net),
        NumberFormat::ofPaise(f.sale.vat));
}

// Needs at least one line, and figures made from these same lines. Without a value returned, `why`
// holds the reason if the caller passed one.
std::optional<Document> Invoice80mm::document(
    const QList<ReceiptPrintModel>& lines, const Invoice80mmFigures& f, const Invoice80mmSettings& s,
    DocumentFailure* why)
{
    const ReceiptPrintModel& first = lines.first();
    const bool estimate = isEstimate(lines);
    const Invoice80mmCustomer customer = Invoice80mmCustomer::of(lines, s.customers);
    Document d;
    // The document's title is also its file name, so the two cannot drift apart.
    d.title = fileName(first.invoiceNo);
    d.format.width = mm(80);
    d.format.height = 0;
    d.format.margins = Edges{mm(5), mm(10), mm(5), mm(10)};
    d.direction = s.rightToLeft ? Direction::RightToLeft : Direction::LeftToRight;
    Blocks& b = d.body;

    if (!s.headerLogoPath.isEmpty()) {
        QFile logo(s.headerLogoPath);
        QByteArray bytes;
        if (logo.open(QIODevice::ReadOnly))
            bytes = logo.readAll();
        // A missing file and an empty one end alike. The invoice is refused and not printed
        // without the logo that the settings ask for.
        if (bytes.isEmpty()) {
            if (why)
                *why = {QStringLiteral("the logo could not be read"), QStringLiteral("تعذرت قراءة الشعار")};
            return std::nullopt;
        }
        b.push_back(pdf::Image(bytes, 210, 60));
    }
    if (!s.businessName.isEmpty() && s.printBusinessName) {
        Paragraph name = centred(s.businessName, kDefault * 1.3, true, kAccent);
        // A long business name is held to two lines, so that it cannot push the sale far down the
        // roll.
        name.maxLines = 2;
        b.push_back(name);
    }
    if (!s.businessDescription.isEmpty() && s.printBusinessDescription)
        b.push_back(centred(s.businessDescription, kDefault, true, kAccent));
    if (!s.businessAddress.isEmpty())
        b.push_back(centred(PdfReportLayout::singleBlanks(s.businessAddress)));
    if (!s.contactNumber.isEmpty())
        b.push_back(centred(s.contactNumber));
    if (!s.taxId.isEmpty())
        b.push_back(centred(
            (s.countryCode == QLatin1String("91") ? QStringLiteral("GSTIN: ") : QStringLiteral("TRN: ")) + s.taxId
                + QLatin1Char(' '),
            kDefault * 0.9));
    for (const QString& title : titleLines(first, s, estimate))
        b.push_back(centred(title, kDefault * 1.3, true, kRed));

    // A customer's name brings two rules with it, one above the sale's data and one below. Address
    // and phone depend on their own values, not on the name.
    const bool named = !customer.name.isEmpty();
    if (named)
        b.push_back(Rule(0.5, kAccent, 4));
    b.push_back(labelled(QStringLiteral("Date: "), first.salesDate));
    b.push_back(labelled(QStringLiteral("Bill ID: "), first.salesId));
    b.push_back(labelled(QStringLiteral("Invoice No: "), first.invoiceNo));
    if (named) {
        b.push_back(Rule(0.5, kAccent, 4));
        b.push_back(labelled(QStringLiteral("CUSTOMER:"), customer.name.toUpper()));
    }
    if (!customer.address.isEmpty()) {
        Paragraph address(customer.address.toUpper(), TextStyle(kLines), Align::Justify);
        address.maxLines = 3;
        b.push_back(address);
    }
    if (!customer.contactNo.isEmpty() && customer.contactNo != QLatin1String("1001")
        && customer.contactNo != QLatin1String("1002"))
        b.push_back(labelled(QStringLiteral("PHONE: "), customer.contactNo));
    if (!first.paymentMethod.isEmpty())
        b.push_back(labelled(QStringLiteral("PAYMENT MODE: "), first.paymentMethod.toUpper(), kRed));
    // An estimate charges nothing yet, so no earlier debt is shown on it, here or under the net
    // amount.
    if (customer.dueAmount > 0 && !estimate)
        b.push_back(labelled(QStringLiteral("PREVIOUS DUE: "), NumberFormat::money(customer.dueAmount)));

    QList<QStringList> texts;
    // The line's amount is found by position, which is why the figures must match the list.
    for (int i = 0; i < lines.size(); ++i)
        texts.append(figureTexts(lines[i], f.sale.lines[std::size_t(i)].amount));
    const std::vector<double> widths = figureWidths(texts);
    b.push_back(itemHeader(widths));
    Table items;
    // With no padding the nested figure cells reach the edge of the page's content, where the
    // heading cells end too. Any padding here would set them off against each other.
    items.style = accentTable(0);
    items.headerRows = 0;
    for (int i = 0; i < lines.size(); ++i)
        items.rows.push_back(itemRow(i + 1, lines[i], texts[i], widths, s));
    b.push_back(std::move(items));
    // Lines without a cess rate count as rate 0, and the row then appears only for an amount other
    // than zero.
    b.push_back(receiptTotalsTable(f.sale, s, ReceiptWriter::cessRateOf(ReceiptLine::fromList(lines)).value_or(0)));
    b.push_back(netTable(f.sale, s));

    // What the customer owes: the previous due and what this sale charges.
    if (customer.dueAmount > 0 && !estimate)
        centredPhrases(
            b, QStringLiteral("INCLUDING PREV DUE: ") + money(f.sale.net + paiseOf(customer.dueAmount)), kRed);
    // Paid amount, bill, balance and method are read from the first line alone, as they belong to
    // the sale and not to an item.
    const ReceiptLine paidLine = ReceiptLine::from(first);
    const SalePayment payment{paidLine.paidAmount, paidLine.billAmount, paidLine.balanceAmount, paidLine.paymentMethod};
    centredPhrases(b, PaymentLine::of(payment, f.sale.net).text());
    // A single unit needs no count. Two pieces of one article print one item and a quantity of 2.
    if (f.sale.quantity > Decimal::of(1))
        centredPhrases(
            b,
            QStringLiteral("ITEMS: ") + QString::number(f.lineCount) + QStringLiteral("  QTY: ")
                + NumberFormat::quantity(f.sale.quantity));
    if (f.loyalty > 0)
        centredPhrases(b, QStringLiteral("LOYALTY POINTS: ") + NumberFormat::money(f.loyalty), kAmber);

    b.push_back(Spacer{5});
    if (s.printBankDetails) {
        b.push_back(centred(QStringLiteral("BANK TRANSFER DETAILS"), kDefault, true));
        // Pairing each label with a pointer to its setting lets one loop print the details in this
        // order and pass over the empty ones.
        const std::pair<const char*, const QString*> bank[] = {
            {"Bank: ", &s.bankName},
            {"Account Name: ", &s.bankAccountHolder},
            {"Account #: ", &s.bankAccountNumber},
            {"Branch: ", &s.bankBranch},
            {"IFSC: ", &s.bankIfsc}};
        for (const auto& [label, value] : bank)
            if (!value->isEmpty())
                b.push_back(centred(QString::fromLatin1(label) + *value, kDefault * 0.8));
    }
    // The method is compared in lower case and by part, so "UPI" within a longer name counts as
    // well. The code needs the setting switched on and a payload to encode.
    if (s.selectedPaymentMethod.toLower().contains(QLatin1String("upi")) && s.printQrCode && !s.upiPayload.isEmpty()) {
        b.push_back(centred(QStringLiteral("SCAN TO PAY"), kDefault, true, kAccent));
        b.push_back(Spacer{kQuietZone});
        b.push_back(pdf::QrCode(s.upiPayload.toUtf8(), 80, kAccent));
        b.push_back(Spacer{kQuietZone});
    }
    // This code depends on country and tax system alone; the setting for the payment code does not
    // switch it off.
    if (s.countryCode == QLatin1String("966") && s.taxSystem == QLatin1String("VAT")) {
        // Its own label, so that it is not taken for the payment code above it.
        b.push_back(centred(QStringLiteral("VAT INVOICE QR"), kDefault, true, kAccent));
        b.push_back(Spacer{kQuietZone});
        // Base64 text is plain ASCII, so the conversion to Latin-1 loses nothing.
        b.push_back(pdf::QrCode(vatQrText(lines, f, s).toLatin1(), 75, kAccent));
        b.push_back(Spacer{kQuietZone});
    }
    b.push_back(Spacer{5});
    if (s.tokenNumber > 0)
        b.push_back(centred(QStringLiteral("TOKEN# ") + QString::number(first.tokenNumber), 18, false, kRed));
    if (!s.footerText1.isEmpty())
        b.push_back(centred(s.footerText1, kDefault * 0.9, false, kAccent));
    if (!s.footerText2.isEmpty())
        b.push_back(centred(s.footerText2, kDefault * 0.9, false, kGrey));
    if (!s.email.isEmpty())
        b.push_back(centred(s.email, kDefault, false, kAccent));
    if (!s.website.isEmpty())
        b.push_back(centred(s.website, kDefault, false, kAccent));
    // So far the blocks merely describe the page. A broken image or a QR text that is too long
    // comes to light when it is rendered, as an error that DocumentFailure::of puts into words.
    return d;
}

}  // namespace nv
