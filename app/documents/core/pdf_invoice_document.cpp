/*
 * Lays out a sale's tax invoice or an estimate on A4 and renders it to PDF bytes. make calls
 * document, which works out the figures, picks the set of columns, fills the body from top to
 * bottom and attaches a header and a footer that are built page by page; render then turns the
 * result into bytes. The tables share one SaleFigures, held in paise, so that rows, totals,
 * rounding and net agree. The payment code recalculates its net from the same input by the same
 * function. Input without lines, an unreadable image or a failed render gives a reason instead of
 * a document.
 */
#include "documents/core/pdf_invoice_document.h"

#include "documents/core/invoice_paper.h"
#include "documents/core/pdf_report_layout.h"
#include "platform/decimal/number_format.h"
#include "platform/decimal/tax_halves.h"
#include "platform/pdf/pdf_render.h"
#include "platform/words/amount_in_words.h"
#include "printing/core/payment_link.h"

#include <QFile>

#include <cmath>

namespace nv {

using namespace pdf;

namespace {

// The base text size in points; most text outside the tables is a multiple of it, such as 0.8 for
// 9.6 pt and 1.4 for 16.8 pt.
constexpr double kInvoiceBase = 12.0;
using invoice_paper::kRed;
constexpr Color kFrameGrey = Color::rgb(0x9E9E9E);

// An ARGB colour as printed on white paper.
Color onPaper(quint32 argb)
{
    // Each channel is blended with white by its alpha. Black at alpha 0x80 gives 0 + (1 - 128/255)
    // x 255 = 127, a mid grey; full alpha leaves the colour alone, and alpha 0 gives white, which
    // cannot be seen on paper.
    const double a = double(argb >> 24 & 0xff) / 255.0;
    // The mask keeps the lowest byte, so the calls below can pass the shifted value with its
    // higher bits still in place. The blend lies between the channel and 255 and so fits a quint8.
    auto channel = [a](quint32 v) { return static_cast<quint8>(std::lround(a * double(v & 0xff) + (1 - a) * 255.0)); };
    return {channel(argb >> 16), channel(argb >> 8), channel(argb)};
}

// The print colours already blended for paper, worked out once per document and handed to each
// part that draws.
struct Colors {
    Color name;
    Color description;
    Color title;
    Color normal;
    Color border;
    Color headerCell;

    explicit Colors(const InvoiceDocumentPrint& p)
        : name(onPaper(p.businessNameColor)),
          description(onPaper(p.descriptionColor)),
          title(onPaper(p.titleColor)),
          normal(onPaper(p.normalColor)),
          border(onPaper(p.borderColor)),
          headerCell(onPaper(p.headerCellColor))
    {}
};

// Chooses the columns of the item and totals tables. The cess variants have the same item columns
// as their partners and differ in the totals.
enum class Variant { VatCess, Vat, GstCess, Gst, Plain };

// Exact match on the first line's preference, which stands for the whole sale.
bool exempt(const InvoiceDocumentInput& in)
{
    return in.header.taxPreference == QLatin1String("exempt");
}

Variant variantOf(const InvoiceDocumentInput& in, const SaleFigures& f)
{
    const QString& system = in.business.taxSystem;
    // The cess columns show where any line carries cess (not the first line only), so that the
    // totals hold every amount the bill adds.
    const bool cess = f.cess > 0;
    // Has to come before the tax systems: an exempt sale of a GST business would otherwise get tax
    // columns.
    if (exempt(in))
        return Variant::Plain;
    if (system == QLatin1String("VAT"))
        return cess ? Variant::VatCess : Variant::Vat;
    if (system == QLatin1String("GST"))
        return cess ? Variant::GstCess : Variant::Gst;
    // Reached with no tax system, or with one other than VAT and GST.
    return Variant::Plain;
}

Paragraph
text(const QString& t, double size, Color color, Align align = Align::Start, bool bold = false, bool underline = false)
{
    Paragraph p(t, TextStyle(size, bold, color, underline), align);
    return p;
}

Row ends(Paragraph start, Paragraph end)
{
    return PdfReportLayout::ends(std::move(start), std::move(end));
}

// The common look of the tables in this document; a change here shows in the party, item, totals,
// cess and amount tables alike.
TableStyle tableStyle(const Colors& c, double headerSize = 11)
{
    TableStyle s;
    s.borderWidth = 0.5;
    s.borderColor = c.border;
    s.padding = 5;
    s.header = TextStyle(headerSize, false, c.title);
    s.body = TextStyle(11, false, c.normal);
    s.headerFill = c.headerCell;
    s.keepFixed = true;
    return s;
}

// An empty text still makes a cell, which keeps the later cells under their own columns; the
// totals heading starts with one.
TableRow cells(const QStringList& texts)
{
    TableRow r;
    r.cells.reserve(std::size_t(texts.size()));
    for (const QString& t : texts)
        r.cells.emplace_back(t);
    return r;
}

// Takes whole currency units, while the overload brought in below takes paise. The argument's type
// decides: 250.0 is an amount of 250, but a qint64 of 250 is 2.50. Changing a figure's type
// therefore changes the printed amount a hundredfold.
QString money(double v)
{
    return NumberFormat::money(v);
}
using invoice_paper::money;

// The rounding figure, "+" in front above 0.
QString signedRounding(qint64 r)
{
    return r > 0 ? QStringLiteral("+") + money(r) : money(r);
}

// A file that cannot be opened and an empty one give the same result, so callers have a single
// failure to handle. Whether the bytes form an image is not checked here.
std::optional<QByteArray> readImage(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// Takes pointers so that the texts are not copied into the list; callers pass the addresses of
// customer fields that outlive the call.
QString joined(std::initializer_list<const QString*> parts)
{
    QStringList out;
    for (const QString* p : parts)
        out.append(*p);
    return out.join(QLatin1Char(' '));
}

// One cell of the party table: its title, a rule and its lines.
TableCell partyCell(const QString& title, const std::vector<Paragraph>& lines, const Colors& c)
{
    TableCell cell;
    cell.blocks.push_back(text(title, kInvoiceBase * 0.8, c.title, Align::Start, true));
    cell.blocks.push_back(Rule(0.5, c.border, 5));
    for (const Paragraph& p : lines)
        cell.blocks.push_back(p);
    return cell;
}

std::optional<Table> partyTable(const InvoiceDocumentInput& in, const Colors& c)
{
    // No customer, no table: document then adds only the spacing.
    if (!in.customer)
        return std::nullopt;
    const InvoiceDocumentCustomer& k = *in.customer;
    const double size = kInvoiceBase * 0.8;
    auto line = [&](const QString& t, Color color) { return text(t, size, color); };
    // Drops the label together with an empty value, so callers can pass optional fields without
    // testing them first. Labels are read as Latin-1.
    auto add = [&](std::vector<Paragraph>& out, const char* label, const QString& value) {
        if (!value.isEmpty())
            out.push_back(line(QString::fromLatin1(label) + value, c.normal));
    };

    std::vector<Paragraph> details;
    // A customer record without a name is printed as a cash customer, in black and not in the
    // configured text colour.
    if (k.name.isEmpty())
        details.push_back(line(QStringLiteral("Customer: CASH"), kBlack));
    else
        details.push_back(line(QStringLiteral("Name: ") + k.name, c.normal));
    add(details, "Company: ", k.companyName);
    add(details, "Phone: ", k.contactNo);
    add(details, "Email: ", k.email);
    if (!k.placeOfSupply.isEmpty() && !k.shippingState.isEmpty())
        add(details, "Place of supply: ", k.shippingState);
    // The country code only selects the label; without a registration number neither label is
    // printed.
    add(details, in.business.countryCode == QLatin1String("91") ? "GSTIN: " : "TRN: ", k.taxRegistrationNumber);
    if (k.dueAmount > 0)
        add(details, "PREVIOUS DUE: ", money(k.dueAmount));

    std::vector<Paragraph> bill;
    add(bill, "Recipient: ", k.billingRecipientName);
    add(bill, "Address: ", k.address);
    // The joined text is empty only when all four fields are, so one filled field is enough to
    // print the line.
    if (!(k.billingCity + k.billingState + k.billingCountry + k.billingPinCode).isEmpty())
        bill.push_back(line(joined({&k.billingCity, &k.billingState, &k.billingCountry, &k.billingPinCode}), c.normal));
    if (!k.billingPhone.isEmpty())
        bill.push_back(line(joined({&k.billingPhone, &k.billingFax, &k.billingEmail}), c.normal));

    Table t;
    t.style = tableStyle(c);
    // The titles stand inside the cells, so the single row is content and not a heading.
    t.headerRows = 0;
    TableRow row;
    row.cells.push_back(partyCell(QStringLiteral("Customer details:"), details, c));
    row.cells.push_back(partyCell(QStringLiteral("Bill to:"), bill, c));
    // Only an address field opens this third cell; a recipient or phone on its own does not.
    if (!(k.shippingAddress + k.shippingCity + k.shippingState + k.shippingCountry + k.shippingPinCode).isEmpty()) {
        std::vector<Paragraph> ship;
        add(ship, "Recipient: ", k.shippingRecipientName);
        add(ship, "Address: ", k.shippingAddress);
        if (!(k.shippingCity + k.shippingState + k.shippingCountry + k.shippingPinCode).isEmpty())
            ship.push_back(
                line(joined({&k.shippingCity, &k.shippingState, &k.shippingCountry, &k.shippingPinCode}), c.normal));
        if (!k.shippingPhone.isEmpty())
            ship.push_back(line(joined({&k.shippingPhone, &k.shippingFax, &k.shippingEmail}), c.normal));
        row.cells.push_back(partyCell(QStringLiteral("Ship to:"), ship, c));
    }
    // Equal shares of the width: halves with two cells, thirds when there is a shipping cell. The
    // loop must run before the row is moved into the table, because it counts the row's cells.
    for (std::size_t i = 0; i < row.cells.size(); ++i)
        t.columns.push_back(TableColumn::part(1, Align::Start));
    t.rows.push_back(std::move(row));
    return t;
}

// Needs at least one line, and f must come from the same input: f.lines is read by the same index
// as in.lines.
Table itemTable(const InvoiceDocumentInput& in, const SaleFigures& f, Variant v, const Colors& c)
{
    const bool plain = v == Variant::Plain;
    const bool vat = v == Variant::Vat || v == Variant::VatCess;
    // Sets only the two tax headings, going by the first line. The rate in each row is picked from
    // that row's own line further down.
    const bool interState = !vat && !plain && in.lines.front().igstRate > 0;
    Table t;
    t.style = tableStyle(c, v == Variant::Gst ? 12 : 11);
    // Numbers, codes and headings keep to one line: the item names give room first.
    const TableColumn figure = TableColumn::content(Align::Right, true);
    // Columns and cells are matched by position, so a new column needs an entry in the column
    // list, in the heading and in the rows of the same branch.
    if (plain) {
        t.columns = {
            TableColumn::content(Align::Center, true),
            TableColumn::content(Align::Left),
            figure,
            figure,
            figure,
            figure};
        t.rows.push_back(cells({"SL#", "ITEM", "PRICE", "QTY", "DISC", "AMT"}));
    } else {
        // HSN codes have up to 8 digits: 8 x 0.572 em of the table's 11 pt face and 5 pt of padding
        // each side need 61 pt.
        t.columns = {
            TableColumn::content(Align::Center, true),
            TableColumn::fixed(110, Align::Left),
            TableColumn::fixed(62, Align::Center, true),
            figure,
            figure,
            figure,
            figure,
            figure,
            figure};
        const QString rate = vat ? QStringLiteral("VAT%")
            : interState         ? QStringLiteral("IGST%")
                                 : QStringLiteral("GST%");
        const QString tax = vat ? QStringLiteral("VAT") : interState ? QStringLiteral("IGST") : QStringLiteral("GST");
        t.rows.push_back(cells({"SL#", "ITEM", "HSN", "PRICE", "QTY", "DISC", rate, tax, "AMT"}));
    }
    // One more than the lines, for the heading row.
    t.rows.reserve(in.lines.size() + 1);
    // Each row's discount, tax and amount: its share of the sale's.
    for (std::size_t i = 0; i < in.lines.size(); ++i) {
        const InvoiceDocumentLine& l = in.lines[i];
        const SaleLineFigures& share = f.lines[i];
        const QString sl = QString::number(i + 1);
        const QString amt = money(share.total);
        if (plain) {
            t.rows.push_back(
                cells({sl, l.item, money(l.unitPrice), NumberFormat::quantity(l.itemQty), money(share.discount), amt}));
            continue;
        }
        // Outside VAT, an IGST rate above 0 wins over the GST rate: a line with IGST 18 and GST 0
        // shows 18, one with IGST 0 and GST 12 shows 12. The price and the rate are doubles, while
        // the shares are paise, so they go through different money overloads.
        const double rate = vat ? l.vatRate : l.igstRate > 0 ? l.igstRate : l.gstRate;
        t.rows.push_back(cells(
            {sl,
             l.item,
             l.hsnCode,
             money(l.unitPrice),
             NumberFormat::quantity(l.itemQty),
             money(share.discount),
             money(rate),
             money(share.tax),
             amt}));
    }
    return t;
}

// Builds one heading row and one figure row. Needs at least one line, like itemTable.
Table totalsTable(const InvoiceDocumentInput& in, const SaleFigures& f, Variant v, const Colors& c)
{
    QStringList head{
        QString(), QStringLiteral("ITEMS"), QStringLiteral("PRICE"), QStringLiteral("QTY"), QStringLiteral("DISC")};
    QStringList row{
        QStringLiteral("TOTAL"),
        QString::number(in.lines.size()),
        money(f.gross),
        NumberFormat::quantity(f.quantity),
        money(f.discount)};
    // Heading and figure are added together, so the two rows cannot drift apart in length.
    auto add = [&](const QString& h, qint64 value) {
        head.append(h);
        row.append(money(value));
    };
    const bool interState = in.lines.front().igstRate > 0;
    // The halves of the GST printed, by the one rule of every document.
    const TaxHalves& halves = f.halves;
    switch (v) {
    case Variant::VatCess:
    case Variant::Vat:
        add(QStringLiteral("VAT"), f.vat);
        if (v == Variant::VatCess)
            add(QStringLiteral("CESS"), f.cess);
        break;
    case Variant::GstCess:
    case Variant::Gst:
        // CGST and SGST are the halves of the GST column before them, not further taxes: reading
        // across, GST plus IGST is the tax of the sale.
        if (f.gst > 0 && f.igst > 0) {
            // Lines of both kinds: each tax in its own column, so the totals hold them all.
            add(QStringLiteral("GST"), f.gst);
            add(QStringLiteral("CGST"), halves.centralPaise);
            add(QStringLiteral("SGST"), halves.statePaise);
            add(QStringLiteral("IGST"), f.igst);
        } else if (v == Variant::GstCess) {
            // With only one of the two taxes present, the amount follows whichever is above 0. The
            // halves are then shown only when there is something in them, unlike in the Gst
            // variant, which prints them even at 0.
            add(interState ? QStringLiteral("IGST") : QStringLiteral("GST"), f.igst > 0 ? f.igst : f.gst);
            if (halves.centralPaise > 0)
                add(QStringLiteral("CGST"), halves.centralPaise);
            if (halves.statePaise > 0)
                add(QStringLiteral("SGST"), halves.statePaise);
        } else {
            add(interState ? QStringLiteral("IGST") : QStringLiteral("GST"), interState ? f.igst : f.gst);
            add(QStringLiteral("CGST"), halves.centralPaise);
            add(QStringLiteral("SGST"), halves.statePaise);
        }
        if (v == Variant::GstCess)
            add(QStringLiteral("CESS"), f.cess);
        break;
    case Variant::Plain:
        // A sale without tax may still carry cess (a business with cess and no tax system).
        if (f.cess != 0)
            add(QStringLiteral("CESS"), f.cess);
        break;
    }
    // Stands outside the switch because it can occur with any variant; variantOf looks at the
    // ordinary cess alone.
    if (f.addlCess != 0)
        add(QStringLiteral("ADD'L CESS"), f.addlCess);
    // What the parts make; the rounding row takes it to the NET.
    add(QStringLiteral("NET AMT"), f.value);

    Table t;
    t.style = tableStyle(c);
    t.columns.push_back(TableColumn::content(Align::Center, true));
    t.columns.push_back(TableColumn::content(Align::Left, true));
    // The number of columns follows from the headings gathered above. A VAT sale without any cess
    // has the five fixed ones, VAT and NET AMT, so seven.
    while (t.columns.size() < std::size_t(head.size()))
        t.columns.push_back(TableColumn::content(Align::Right, true));
    t.rows.push_back(cells(head));
    t.rows.push_back(cells(row));
    return t;
}

// The rounding is one figure for the whole sale. Each entry's row repeats it, so the column is not
// to be added up.
Table cessTable(const InvoiceDocumentInput& in, const Colors& c, qint64 rounding, bool round)
{
    Table t;
    t.style = tableStyle(c);
    t.columns = {TableColumn::content(Align::Center), TableColumn::content(Align::Center, true)};
    TableRow head = cells({"CESS NAME", "RATE"});
    // The heading and the rows below test the same flag, which keeps their cell counts equal to
    // the columns.
    if (round) {
        t.columns.push_back(TableColumn::content(Align::Right, true));
        head.cells.emplace_back("ROUNDING OFF");
    }
    t.rows.push_back(std::move(head));
    for (const InvoiceDocumentCess& e : in.cess) {
        TableRow r = cells({e.name, money(e.rate) + QLatin1Char('%')});
        if (round)
            r.cells.emplace_back(signedRounding(rounding));
        t.rows.push_back(std::move(r));
    }
    return t;
}

// Starts a table with its heading only; the caller appends the value rows, usually through
// styledRow so that each can have its own size.
Table oneColumn(const QString& header, const Colors& c, bool oneLine = false)
{
    Table t;
    t.style = tableStyle(c);
    t.columns = {TableColumn::part(1, Align::Center, oneLine)};
    t.rows.push_back(cells({header}));
    return t;
}

TableRow styledRow(const QString& value, TextStyle style)
{
    TableRow r = cells({value});
    r.style = style;
    return r;
}

// The letterhead of the first page. It may come out empty when there is no logo and the name and
// description are missing or switched off.
Blocks pageOneHeader(const InvoiceDocumentInput& in, const std::optional<QByteArray>& logo, const Colors& c)
{
    Blocks out;
    if (logo) {
        const QString& a = in.print.logoAlign;
        // Anything other than "left" or "center", an empty setting included, puts the logo on the
        // right.
        const Align align = a == QLatin1String("left") ? Align::Left
            : a == QLatin1String("center")             ? Align::Center
                                                       : Align::Right;
        out.push_back(pdf::Image(*logo, 210, 60, align));
    }
    if (!in.business.name.isEmpty() && in.print.printBusinessName)
        out.push_back(text(in.business.name, kInvoiceBase * 1.4, c.name, Align::Left, true));
    if (!in.business.description.isEmpty() && in.print.printBusinessDescription)
        out.push_back(text(in.business.description, kInvoiceBase * 1.2, c.description, Align::Left));
    return out;
}

// Called again for each page, since the page number changes; the rest of the content is the same
// throughout.
Blocks footer(const InvoiceDocumentBusiness& b, const QString& footerText, const Colors& c, const PageContext& page)
{
    Blocks out;
    out.push_back(ends(
        text(footerText, kInvoiceBase, c.border),
        text(
            QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount),
            kInvoiceBase,
            c.border,
            Align::End)));
    out.push_back(Rule(0.5, c.border, 0.5));
    if (!b.address.isEmpty())
        out.push_back(text(PdfReportLayout::singleBlanks(b.address), kInvoiceBase, c.normal, Align::Center));
    // The contact details are spans of one paragraph so that they run on together in a centred
    // line instead of taking a line each.
    Paragraph contact;
    contact.align = Align::Center;
    if (!b.contactNumber.isEmpty())
        contact.spans.push_back(
            {QStringLiteral("Phone: ") + b.contactNumber + QStringLiteral(", "),
             TextStyle(kInvoiceBase, false, c.normal)});
    if (!b.email.isEmpty())
        contact.spans.push_back(
            {QStringLiteral("Email: ") + b.email + QStringLiteral(", "), TextStyle(kInvoiceBase, false, c.normal)});
    if (!b.website.isEmpty())
        contact.spans.push_back(
            {QStringLiteral("Website: ") + b.website, TextStyle(kInvoiceBase * 0.9, false, c.normal)});
    // A business without contact details gets no empty paragraph, which would take up height on
    // each page.
    if (!contact.spans.empty())
        out.push_back(std::move(contact));
    out.push_back(Spacer{cm(1)});
    return out;
}

}  // namespace

// Depends on the kind alone, so documents of one kind share a name and a caller saving several
// into one folder has to tell them apart itself. It also serves as the PDF's title.
QString PdfInvoiceDocument::fileName(InvoiceDocumentKind kind)
{
    return kind == InvoiceDocumentKind::Estimate ? QStringLiteral("Sales-Estimate.pdf")
                                                 : QStringLiteral("Sales-Invoice.pdf");
}

QString PdfInvoiceDocument::title(const InvoiceDocumentInput& in)
{
    const bool estimate = in.kind == InvoiceDocumentKind::Estimate;
    const QString& system = in.business.taxSystem;
    // Must be tested first: the next condition also accepts GST and would turn a bill of supply
    // into a tax invoice.
    if (system == QLatin1String("GST") && exempt(in))
        return estimate ? QStringLiteral("ESTIMATE OF SUPPLY") : QStringLiteral("BILL OF SUPPLY");
    if (system == QLatin1String("VAT") || system == QLatin1String("GST") || exempt(in)) {
        // A customer with a tax registration number makes it B2B: a GST sale to one is headed "TAX
        // INVOICE (B2B)", the same sale without the number "TAX INVOICE".
        const bool b2b = in.customer && !in.customer->taxRegistrationNumber.isEmpty();
        if (estimate)
            return b2b ? QStringLiteral("TAX ESTIMATE (B2B)") : QStringLiteral("TAX ESTIMATE");
        return b2b ? QStringLiteral("TAX INVOICE (B2B)") : QStringLiteral("TAX INVOICE");
    }
    return estimate ? QStringLiteral("ESTIMATE") : QStringLiteral("INVOICE");
}

// The one place where this document's figures are calculated. The tax preference, inclusive flag
// and stored bill come from the first line, the rounding from the print settings.
SaleFigures PdfInvoiceDocument::figures(const InvoiceDocumentInput& in)
{
    SaleFigureTerms terms;
    terms.tax = saleTaxOf(in.business.taxSystem, in.header.taxPreference);
    terms.inclusive = in.header.taxInclusive;
    terms.roundOff = in.print.roundOff;
    terms.bill = in.header.firstBillAmount;
    // Building a vector of the base type keeps just the figures part of each line and leaves out
    // item and HSN code. The order is kept, which itemTable relies on.
    return SaleFigures::of(std::vector<SaleFigureLine>(in.lines.begin(), in.lines.end()), terms);
}

// Recalculates the figures on each call; code that already holds a SaleFigures can read its net
// directly.
double PdfInvoiceDocument::netAmount(const InvoiceDocumentInput& in)
{
    return fromPaise(figures(in).net);
}

QString PdfInvoiceDocument::paymentText(const InvoiceDocumentInput& in)
{
    // The code asks for the net the document prints.
    const PaymentPayee payee{in.business.upiId, in.business.name, in.business.currency, in.print.roundOff};
    const double net = netAmount(in);
    if (in.kind == InvoiceDocumentKind::TaxInvoice)
        return paymentLink(payee, net, QStringLiteral("Invoice No. "), in.header.reference);
    // The short number the estimate screens show; a shorter id as it is.
    const QString& id = in.header.reference;
    // Skips six characters and takes nine, so 15 is the shortest id that yields a full nine:
    // "ABCDEF123456789" becomes "123456789".
    return paymentLink(payee, net, QStringLiteral("Estimate ID. "), id.size() >= 15 ? id.mid(6, 9) : id);
}

std::optional<Document> PdfInvoiceDocument::document(const InvoiceDocumentInput& in, DocumentFailure* why)
{
    // Lets each check below fail in one statement. The reason is stored only if the caller passed
    // somewhere to put it.
    auto fail = [why](DocumentFailure f) -> std::optional<Document> {
        if (why)
            *why = std::move(f);
        return std::nullopt;
    };
    // Comes before any layout because itemTable and totalsTable read the first line without
    // checking.
    if (in.lines.empty())
        return fail({QStringLiteral("the document has no lines"), QStringLiteral("المستند بلا أسطر")});
    std::optional<QByteArray> logo;
    // The image is read inside the condition: an empty path skips the read and leaves the logo
    // unset, and only a path that yields no bytes fails.
    if (!in.print.logoPath.isEmpty() && !(logo = readImage(in.print.logoPath)))
        return fail({QStringLiteral("the logo could not be read"), QStringLiteral("تعذرت قراءة الشعار")});
    std::optional<QByteArray> seal;
    if (!in.print.sealPath.isEmpty() && !(seal = readImage(in.print.sealPath)))
        return fail({QStringLiteral("the seal could not be read"), QStringLiteral("تعذرت قراءة الختم")});

    const bool estimate = in.kind == InvoiceDocumentKind::Estimate;
    const Colors c(in.print);
    // Worked out once and passed to the tables, so that they print the same paise.
    const SaleFigures f = figures(in);
    const Variant variant = variantOf(in, f);
    const InvoiceDocumentBusiness& b = in.business;
    const QString numberLabel = estimate ? QStringLiteral("Estimate# ") : QStringLiteral("Invoice# ");
    const double small = kInvoiceBase * 0.8;

    Document d;
    d.title = fileName(in.kind);
    d.format.width = kA4Width;
    d.format.height = kA4Height;
    d.format.margins = Edges{cm(1), cm(1.5), cm(1), cm(1)};
    Blocks& body = d.body;

    // 1. Heading row.
    Row heading;
    heading.columns.resize(2);
    Blocks& left = heading.columns[0].blocks;
    left.push_back(Spacer{5});
    // Only the tax system, tax id and country code matter for this line; the other places of
    // ReportBusiness are left empty and must stay in its order.
    const QString taxLine =
        PdfReportLayout::taxLine(ReportBusiness{{}, {}, {}, b.taxSystem, b.taxId, b.countryCode, {}, {}, {}});
    if (!taxLine.isEmpty())
        left.push_back(text(taxLine, small, c.normal));
    // An estimate has no biller or payment yet, and its input never sets them.
    if (!estimate) {
        left.push_back(text(QStringLiteral("Biller name: ") + in.header.billerName, small, c.normal));
        left.push_back(text(QStringLiteral("Payment method: ") + in.header.paymentMethod, small, kRed));
    }
    Blocks& right = heading.columns[1].blocks;
    right.push_back(text(title(in), kInvoiceBase * 1.3, c.description, Align::End));
    right.push_back(text(numberLabel + in.header.number, small, c.normal, Align::End));
    right.push_back(text(QStringLiteral("Date: ") + in.header.date, small, c.normal, Align::End));
    body.push_back(std::move(heading));
    body.push_back(Spacer{5});

    // 3. Parties.
    if (std::optional<Table> parties = partyTable(in, c))
        body.push_back(std::move(*parties));
    body.push_back(Spacer{10});

    // 5 to 8. Items, totals, cess.
    body.push_back(itemTable(in, f, variant, c));
    body.push_back(Spacer{10});
    body.push_back(totalsTable(in, f, variant, c));
    // The rounding shows where bills are rounded, and wherever the parts leave one.
    const bool rounding = in.print.roundOff || f.rounding != 0;
    // The cess table holds the business's entries (and the rounding beside them); with no entry
    // there is none, and the rounding stands under the net.
    const bool withCess = !in.cess.empty() && (!estimate || f.cess > 0);
    // An invoice lists the business's entries even if this sale carries no cess; an estimate lists
    // them only when it charges some.
    if (withCess) {
        body.push_back(Spacer{10});
        body.push_back(cessTable(in, c, f.rounding, rounding));
    }
    body.push_back(Spacer{10});

    // 10. Amount row.
    Table words = oneColumn(QStringLiteral("NET AMT (IN WORDS)"), c);
    // An amount beyond the words' range stands in figures only.
    words.rows.push_back(styledRow(
        amountInWordsLine(fromPaise(f.net), wordsCurrencyOf(b.countryCode, b.taxSystem)),
        TextStyle(11, false, c.normal)));
    if (!estimate && in.header.loyaltyPoints > 0)
        words.rows.push_back(styledRow(
            QStringLiteral("LOYALTY POINTS: ") + money(in.header.loyaltyPoints), TextStyle(10, false, c.description)));
    Table netTable = oneColumn(QStringLiteral("NET AMT"), c, true);
    // The net after rounding: parts that make 99960 paise with a rounding of 40 give 100000 here,
    // while the totals table still shows 99960.
    netTable.rows.push_back(styledRow(money(f.net), TextStyle(20, true, c.normal)));
    // The exact counterpart of the cess table's condition, so the rounding is printed in one of
    // the two places and never in both.
    if (rounding && !withCess)
        netTable.rows.push_back(
            styledRow(QStringLiteral("ROUNDING OFF: ") + signedRounding(f.rounding), TextStyle(10, false, c.normal)));
    // The middle column gets no blocks and only keeps the words and the net apart.
    Row amounts;
    amounts.columns.resize(3);
    amounts.columns[0].width = 285;
    amounts.columns[0].blocks.push_back(std::move(words));
    amounts.columns[2].width = 175;
    amounts.columns[2].blocks.push_back(std::move(netTable));
    // The stored due is in currency units and is turned into paise before adding: a due of 250 and
    // a net of 100000 paise give 125000 paise.
    if (in.customer && in.customer->dueAmount > 0) {
        amounts.columns[2].blocks.push_back(Spacer{5});
        // What the customer owes: the previous due and what this sale charges.
        amounts.columns[2].blocks.push_back(text(
            QStringLiteral("INCLUDING PREV DUE: ") + money(f.net + paiseOf(in.customer->dueAmount)),
            small,
            estimate ? kBlack : kRed));
    }
    body.push_back(std::move(amounts));
    body.push_back(Spacer{10});

    // 12. Declaration.
    Paragraph declaration(
        estimate ? QStringLiteral("DECLARATION: We declare that this estimate shows the actual price of the goods "
                                  "described and that all particulars are true and correct (E&OE).")
                 : QStringLiteral("DECLARATION: We declare that this invoice shows the actual price of the goods "
                                  "described and that all particulars are true and correct (E&OE)."),
        TextStyle(10, false, c.normal));
    declaration.lineSpacing = 1;
    body.push_back(std::move(declaration));

    // 13. Closing row: bank details, the UPI code, the signature.
    Row closing;
    // Added even when bank details are switched off, so that the signature is never the row's
    // first column.
    RowColumn bank;
    if (in.print.printBankDetails)
        bank.blocks.push_back(text(QStringLiteral("BANK TRANSFER DETAILS:"), small, c.title, Align::Start, true, true));
    bank.blocks.push_back(Spacer{2});
    if (in.print.printBankDetails) {
        // The pointers lead into the input's business record, which outlives this loop; empty
        // fields are skipped with their labels.
        const std::pair<const char*, const QString*> rows[] = {
            {"Bank: ", &b.bankName},
            {"Account Name: ", &b.bankAccountHolder},
            {"Account #: ", &b.bankAccountNumber},
            {"Branch: ", &b.bankBranch},
            {"IFSC: ", &b.bankIfsc}};
        for (const auto& [label, value] : rows)
            if (!value->isEmpty())
                bank.blocks.push_back(text(QString::fromLatin1(label) + *value, small, c.normal));
    }
    closing.columns.push_back(std::move(bank));
    // No code without a UPI id: it would pay nobody.
    const QString payment = paymentText(in);
    // An invoice shows the code only if its payment method contains "upi" in any letter case, such
    // as "Cash + UPI". An estimate has no method yet, so the setting and a payment text are
    // enough.
    const bool upi = in.print.printQrCode && !payment.isEmpty()
        && (estimate || in.header.paymentMethod.toLower().contains(QLatin1String("upi")));
    if (upi) {
        RowColumn code;
        code.blocks.push_back(
            text(QStringLiteral("UPI QRCODE"), small, estimate ? kBlack : c.title, Align::Center, true, true));
        code.blocks.push_back(Spacer{5});
        code.blocks.push_back(pdf::QrCode(payment.toUtf8(), 60, estimate ? kBlack : c.normal));
        closing.columns.push_back(std::move(code));
    }
    RowColumn sign;
    sign.blocks.push_back(text(QStringLiteral("For ") + b.name, kInvoiceBase * 1.2, c.description, Align::End));
    // Leaves room to sign by hand when there is no seal; an estimate keeps that room above its
    // seal as well.
    if (!seal || estimate)
        sign.blocks.push_back(Spacer{20});
    if (seal)
        sign.blocks.push_back(pdf::Image(*seal, 200, 110, Align::End));
    sign.blocks.push_back(text(QStringLiteral("Authorised Signatory"), kInvoiceBase * 1.1, c.normal, Align::End));
    closing.columns.push_back(std::move(sign));
    body.push_back(std::move(closing));

    // Built once here, since the first page's header does not depend on the page context.
    const Blocks first = pageOneHeader(in, logo, c);
    const QString number = numberLabel + in.header.number;
    const QString date = QStringLiteral("Date: ") + in.header.date;
    const Color border = c.border;
    // Everything is captured by value because the renderer calls this after document has returned,
    // when the local variables are gone. From the second page on, a framed line with number and
    // date replaces the letterhead, so that loose pages can be matched.
    d.header = [first, number, date, border](const PageContext& page) -> Blocks {
        if (page.pageNumber == 1)
            return first;
        Box box;
        box.border = 0.5;
        box.borderColor = kFrameGrey;
        box.blocks.push_back(
            ends(text(number, kInvoiceBase * 1.25, border), text(date, kInvoiceBase * 1.25, border, Align::End)));
        return {std::move(box), Spacer{cm(1)}};
    };
    // Although b is a reference, capturing it by value copies the business record, so the footer
    // does not depend on the input staying alive.
    d.footer = [b, footerText = in.print.footerText2, c](const PageContext& page) {
        return footer(b, footerText, c, page);
    };
    return d;
}

// The result holds either the bytes with their page count or a failure. Both stages can fail:
// document on its input and images, render on the finished layout.
InvoiceDocumentBytes PdfInvoiceDocument::make(const InvoiceDocumentInput& input)
{
    InvoiceDocumentBytes out;
    DocumentFailure why;
    const std::optional<Document> d = document(input, &why);
    if (!d) {
        out.failure = why;
        return out;
    }
    RenderResult r = render(*d);
    if (!r.ok()) {
        out.failure = DocumentFailure::of(r);
        return out;
    }
    // The bytes are moved out to avoid copying the whole PDF; the page count can still be read
    // from r afterwards.
    out.bytes = std::move(r.bytes);
    out.pageCount = r.pageCount;
    return out;
}

}  // namespace nv
