/*
 * Turns a list of sales into what its screen shows and asks for: the columns, headers and cell
 * texts, the totals row, and the JSON bodies of its requests. The user's role and the tax system
 * decide which figures appear, in columns() for the table and in summary() for the totals, so a
 * change of visibility usually concerns both. Totals run from SalesListTotals::of() through
 * summary() to summaryHtml(), which other lists' summary cells can use as well. The requests take
 * the signed-in account from appData() when they are built.
 */
#include "sales_report/core/sales_list_rules.h"

#include "sales_report/core/list_request.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "platform/decimal/number_format.h"
#include "shell/l10n/left_to_right.h"

#include <QStringList>

#include <algorithm>

namespace nv {

QString summaryHtml(const QList<SummaryCell>& cells)
{
    QStringList parts;
    // Both texts go into one arg() call, which fills the places in a single pass, so a "%2" inside
    // a header stays as text. The value gets its reading direction first and is escaped last,
    // which keeps characters such as "<" from being read as markup.
    for (const SummaryCell& c : cells)
        parts << QStringLiteral("<td style='padding: 0 10px; text-align: center;'><span style='color:#607D8B;"
                                " font-size: 11px;'>%1</span><br><b>%2</b></td>")
                     .arg(c.header.toHtmlEscaped(), leftToRight(c.value).toHtmlEscaped());
    if (L10n::isArabic())
        std::reverse(parts.begin(), parts.end());  // a rich-text table is not mirrored
    return QStringLiteral("<table><tr>%1</tr></table>").arg(parts.join(QString()));
}

// Adds the doubles as they are, without rounding; the sums become text in summary(). An empty list
// gives all zeros.
SalesListTotals SalesListTotals::of(const QList<SalesListModel>& sales)
{
    SalesListTotals t;
    for (const SalesListModel& s : sales) {
        t.totalBill += s.billAmt;
        t.totalPrice += s.totalPrice;
        t.totalDiscount += s.totalDiscount;
        t.totalCost += s.totalCost;
        t.totalGst += s.totalGst;
        t.totaliGst += s.totaliGst;
        t.totalVat += s.totalVat;
        t.totalCess += s.totalCess;
        t.totalAddlCess += s.totalAddlCess;
        t.totalRoundingOff += s.roundingOff;
        t.totalLoyaltyPoints += s.totalLoyaltyPoints;
        t.totalProfit += s.totalProfit;
    }
    return t;
}

QList<SalesColumn> SalesListRules::columns(const QString& role, const QString& taxSystem)
{
    // The comparisons are exact and case-sensitive: "admin" does not count as "Admin", and a tax
    // system other than these two shows no tax columns.
    const bool admin = role == QLatin1String("Admin");
    const bool gst = taxSystem == QLatin1String("GST");
    const bool vat = taxSystem == QLatin1String("VAT");
    // The order of insertion is the order on screen. An Admin under GST gets 12 columns: these
    // six, Cost, Gst, Igst, Cess, AddlCess and Profit. Another role under VAT gets 8: these six,
    // AddlCess and Vat.
    QList<SalesColumn> out{SalesColumn::Invoice, SalesColumn::Biller, SalesColumn::Customer,
                           SalesColumn::Date,    SalesColumn::Bill,   SalesColumn::Price};
    if (admin)
        out << SalesColumn::Cost;
    if (gst)
        out << SalesColumn::Gst << SalesColumn::Igst << SalesColumn::Cess;
    if (gst || vat)
        out << SalesColumn::AddlCess;
    if (vat)
        out << SalesColumn::Vat;
    if (admin)
        out << SalesColumn::Profit;
    return out;
}

// summary() takes most of its headers from here too, so a new wording shows both in the table and
// in the totals row.
QString SalesListRules::header(SalesColumn column)
{
    // Without a default branch the compiler can warn when a new column has no text; the return
    // below is for values outside the enum.
    switch (column) {
    case SalesColumn::Invoice: return L10n::pick(QStringLiteral("INVOICE#"), QStringLiteral("رقم الفاتورة"));
    case SalesColumn::Biller: return L10n::pick(QStringLiteral("BILLER"), QStringLiteral("الفاتور"));
    case SalesColumn::Customer: return L10n::pick(QStringLiteral("CUSTOMER"), QStringLiteral("العميل"));
    case SalesColumn::Date: return L10n::pick(QStringLiteral("DATE"), QStringLiteral("تاريخ"));
    case SalesColumn::Bill: return L10n::pick(QStringLiteral("BILL"), QStringLiteral("الفاتورة"));
    case SalesColumn::Price: return L10n::pick(QStringLiteral("PRICE"), QStringLiteral("سعر"));
    case SalesColumn::Cost: return L10n::pick(QStringLiteral("COST"), QStringLiteral("كلفة"));
    case SalesColumn::Gst: return L10n::pick(QStringLiteral("GST"), QStringLiteral("الضريبة"));
    case SalesColumn::Igst: return L10n::pick(QStringLiteral("IGST"), QStringLiteral("الضريبة الكلية"));
    case SalesColumn::Cess: return L10n::pick(QStringLiteral("CESS"), QStringLiteral("الرسم"));
    case SalesColumn::AddlCess: return L10n::pick(QStringLiteral("ADD'L CESS"), QStringLiteral("الضريبة الإضافية"));
    case SalesColumn::Vat: return L10n::pick(QStringLiteral("VAT"), QStringLiteral("القيمة المضافة"));
    case SalesColumn::Profit: return L10n::pick(QStringLiteral("PROFIT"), QStringLiteral("ربح"));
    }
    return {};
}

QString SalesListRules::cell(const SalesListModel& sale, SalesColumn column)
{
    switch (column) {
    case SalesColumn::Invoice: return sale.invoiceNo;
    case SalesColumn::Biller: return sale.billerName;
    // A sale without a customer name is listed as CASH; other names are put in upper case for
    // display, while the sale itself is left as it was.
    case SalesColumn::Customer: return sale.customerName.isEmpty() ? QStringLiteral("CASH") : sale.customerName.toUpper();
    case SalesColumn::Date: return sale.salesDate;
    case SalesColumn::Bill: return NumberFormat::money(sale.billAmt);
    case SalesColumn::Price: return NumberFormat::money(sale.totalPrice);
    case SalesColumn::Cost: return NumberFormat::money(sale.totalCost);
    case SalesColumn::Gst: return NumberFormat::money(sale.totalGst);
    case SalesColumn::Igst: return NumberFormat::money(sale.totaliGst);
    case SalesColumn::Cess: return NumberFormat::money(sale.totalCess);
    case SalesColumn::AddlCess: return NumberFormat::money(sale.totalAddlCess);
    case SalesColumn::Vat: return NumberFormat::money(sale.totalVat);
    case SalesColumn::Profit: return NumberFormat::money(sale.totalProfit);
    }
    return {};
}

// Cells are added from left to right as they are shown. Cost and profit need the Admin role, as in
// columns().
QList<SummaryCell> SalesListRules::summary(const SalesListTotals& t, int count, const QString& role,
                                           const QString& taxSystem, double cessRate)
{
    const bool admin = role == QLatin1String("Admin");
    const auto money = [](double v) { return NumberFormat::money(v); };
    QList<SummaryCell> out{{L10n::pick(QStringLiteral("INVS"), QStringLiteral("الفواتير")), QString::number(count)},
                           {header(SalesColumn::Price), money(t.totalPrice)}};
    if (admin)
        out << SummaryCell{header(SalesColumn::Cost), money(t.totalCost)};
    if (taxSystem == QLatin1String("GST"))
        out << SummaryCell{header(SalesColumn::Gst), money(t.totalGst)}
            << SummaryCell{header(SalesColumn::Igst), money(t.totaliGst)};
    if (taxSystem == QLatin1String("VAT"))
        out << SummaryCell{header(SalesColumn::Vat), money(t.totalVat)};
    // Decided by the rate, not by the tax system or the sum: with a rate of 1 and no cess charged
    // the cell still appears, showing zero. The additional cess below is decided by its sum
    // instead.
    if (cessRate > 0)
        out << SummaryCell{header(SalesColumn::Cess), money(t.totalCess)};
    if (t.totalAddlCess > 0)
        out << SummaryCell{header(SalesColumn::AddlCess), money(t.totalAddlCess)};
    if (t.totalRoundingOff > 0)
        out << SummaryCell{L10n::pick(QStringLiteral("ROUNDED OFF"), QStringLiteral("مدور")), money(t.totalRoundingOff)};
    out << SummaryCell{header(SalesColumn::Bill), money(t.totalBill)};
    if (admin)
        out << SummaryCell{header(SalesColumn::Profit), money(t.totalProfit)};
    return out;
}

QList<SalesListModel> SalesListRules::byBiller(const QList<SalesListModel>& sales,
                                               const std::optional<UserListModel>& user)
{
    if (!user)
        return sales;
    // Lowered once before the loop. The match is on a part of the name, so "sam" also keeps the
    // sales of "Samuel", and an empty display name keeps all sales.
    const QString name = user->displayName.toLower();
    QList<SalesListModel> out;
    for (const SalesListModel& sale : sales)
        if (sale.billerName.toLower().contains(name))
            out << sale;
    return out;
}

// Shared start of salesBody() and salesByIdBody(), which add their own keys to the object
// returned.
json::Json businessRequest()
{
    const AppData& data = appData();
    json::Json body = json::Json::object();
    body["auth"] = data.globalAuth.toStdString();
    body["user_id"] = data.globalClientId.toStdString();
    body["business_id"] = data.globalBusinessId.toStdString();
    return body;
}

// The filters are sent even when empty, as empty strings. The search text travels under
// "invoice_id".
json::Json SalesListRules::salesBody(const QString& search, const QString& startDate, const QString& endDate,
                                     const QString& customerId)
{
    json::Json body = businessRequest();
    body["invoice_id"] = search.toStdString();
    body["start_date"] = startDate.toStdString();
    body["end_date"] = endDate.toStdString();
    body["customer_id"] = customerId.toStdString();
    return body;
}

// Not built on businessRequest(): here the client id goes under "client_id" instead of "user_id",
// and no business id is sent.
json::Json SalesListRules::usersBody()
{
    const AppData& data = appData();
    json::Json body = json::Json::object();
    body["auth"] = data.globalAuth.toStdString();
    body["client_id"] = data.globalClientId.toStdString();
    return body;
}

// Uses the same "invoice_id" key as the search in salesBody(), but with a sale's id and without
// dates or customer.
json::Json SalesListRules::salesByIdBody(const QString& salesId)
{
    json::Json body = businessRequest();
    body["invoice_id"] = salesId.toStdString();
    return body;
}

// The text must match exactly, so "58 mm" gives nothing and the caller has to handle the missing
// paper.
std::optional<escpos::Paper> SalesListRules::paper(const QString& paperSize)
{
    if (paperSize == QLatin1String("58mm"))
        return escpos::Paper::Mm58;
    if (paperSize == QLatin1String("80mm"))
        return escpos::Paper::Mm80;
    return std::nullopt;
}

}  // namespace nv
