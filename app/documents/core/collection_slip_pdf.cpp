/*
 * Lays out takings that were summed beforehand as narrow slips; the total and the bank figure are
 * printed as given, not added up here. Both public functions start from the same page format and
 * let addSlip append the blocks of one slip, once for the whole period or once for each user.
 */
#include "documents/core/collection_slip_pdf.h"

#include "platform/decimal/number_format.h"

namespace nv::collection_slip_pdf {

using namespace pdf;

namespace {

constexpr double kBase = 12.0;

Paragraph centred(const QString& text, double scale, bool bold = false, int maxLines = 0)
{
    // The scale multiplies the base size, so 1.3 gives a heading of 15.6 points.
    Paragraph p(text, TextStyle(kBase * scale, bold), Align::Center);
    p.maxLines = maxLines;
    return p;
}

// The label at the left, the figure at the right on one line (set smaller where the line has
// no room for it).
Table amount(const QString& label, double value, TextStyle style = TextStyle(kBase))
{
    Table t;
    // Without a heading row the single row takes the body style, which is where the caller's style
    // goes.
    t.headerRows = 0;
    t.style.lines = TableLines::none();
    t.style.padding = 0;
    t.style.body = style;
    t.columns = {TableColumn::content(Align::Left), TableColumn::content(Align::Right, true)};
    t.rows.push_back(TableRow({label, NumberFormat::money(value)}));
    return t;
}

Document page()
{
    Document d;
    d.format.width = mm(80);
    // Height 0 lets the page grow with its content. The 5 mm margins leave 70 mm of the width for
    // it.
    d.format.height = 0;
    d.format.margins = Edges::all(mm(5));
    return d;
}

// The payment modes are printed even at zero, so slips keep the same rows and can be compared line
// by line. Just the third heading line and the footer are left out when empty.
void addSlip(
    Blocks& b, const QString& second, const QString& third, const CollectionSlipTotals& t, const SlipPeriod& period,
    const QString& footerText2)
{
    b.push_back(centred(QStringLiteral("COLLECTION SLIP"), 1.3, true, 2));
    b.push_back(centred(second, 1.2, true));
    if (!third.isEmpty())
        b.push_back(centred(third, 1.2));
    b.push_back(centred(QStringLiteral("FROM: ") + period.from, 1.0));
    b.push_back(centred(QStringLiteral("TO: ") + period.to, 1.0));
    b.push_back(Rule(0.5, kBlack, 8));
    b.push_back(amount(QStringLiteral("CASH: "), t.cash));
    b.push_back(amount(QStringLiteral("UPI: "), t.upi));
    b.push_back(amount(QStringLiteral("CARD: "), t.card));
    b.push_back(amount(QStringLiteral("NETBANK: "), t.netbank));
    b.push_back(amount(QStringLiteral("CHEQUE: "), t.cheque));
    b.push_back(amount(QStringLiteral("DD: "), t.dd));
    b.push_back(Rule(0.5, kBlack, 8));
    b.push_back(amount(QStringLiteral("TO BANK A/C: "), t.toBank));
    b.push_back(Rule(0.5, kBlack, 8));
    // Set at 16 points and bold against the 12 of the other amounts, so the total stands out.
    b.push_back(amount(QStringLiteral("TOTAL: "), t.total, TextStyle(16, true)));
    b.push_back(Rule(0.5, kBlack, 8));
    if (!footerText2.isEmpty())
        b.push_back(centred(footerText2, 0.9));
}

}  // namespace

Document summary(const CollectionSlipTotals& totals, const SlipPeriod& period, const QString& footerText2)
{
    Document d = page();
    d.title = QString::fromLatin1(CollectionSlipRules::kSummaryFile);
    // The empty third line is skipped by addSlip, so the dates follow directly.
    addSlip(d.body, QStringLiteral("(SUMMERY)"), QString(), totals, period, footerText2);
    return d;
}

Document userBased(const QList<UserSlip>& users, const SlipPeriod& period, const QString& footerText2)
{
    Document d = page();
    d.title = QString::fromLatin1(CollectionSlipRules::kUserBasedFile);
    for (const UserSlip& u : users) {
        // The break goes before each slip but the first: three users make two breaks and no blank
        // page at the end. With no users the body stays empty.
        if (!d.body.empty())
            d.body.push_back(PageBreak{});
        addSlip(
            d.body,
            QStringLiteral("USER: ") + u.displayName.toUpper(),
            u.mobile.toUpper(),
            u.totals,
            period,
            footerText2);
    }
    return d;
}

}  // namespace nv::collection_slip_pdf
