/*
 * Supplies the wording, column choice, sums and request bodies for the list of estimates and for
 * the page of one estimate. It keeps no state: results come from the arguments, the current
 * language and, for request bodies, the session values. EstimateListTotals::of sums a list and
 * summary turns the sums into cells, while columns picks the fields that header and cell can
 * render. Role and tax system are compared as exact strings, so an unknown value just adds no
 * extra columns. returnLines turns picked lines into the entries that the details page posts.
 */
#include "estimate_report/core/estimate_rules.h"

#include "platform/decimal/number_format.h"
#include "sales_report/core/list_request.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"

namespace nv {

namespace {

// Decodes both texts as UTF-8 before the language is chosen; the Arabic literals are multi-byte
// and would be garbled if read as Latin-1.
QString pick(const char* english, const char* arabic)
{
    return L10n::pick(QString::fromUtf8(english), QString::fromUtf8(arabic));
}

QString money(double v)
{
    return NumberFormat::money(v);
}

}  // namespace

// One pass adds up ten amounts, and an empty list leaves the zeros of the struct's defaults. Bills
// of 100 and 50 give a totalBill of 150. A sum added to the struct needs its own line here.
EstimateListTotals EstimateListTotals::of(const QList<EstimateListModel>& estimates)
{
    EstimateListTotals t;
    for (const EstimateListModel& e : estimates) {
        t.totalBill += e.billAmt;
        t.totalPrice += e.totalPrice;
        t.totalDiscount += e.totalDiscount;
        t.totalCost += e.totalCost;
        t.totalProfit += e.totalProfit;
        t.totalGst += e.totalGst;
        t.totaliGst += e.totaliGst;
        t.totalVat += e.totalVat;
        t.totalCess += e.totalCess;
        t.totalAddlCess += e.totalAddlCess;
    }
    return t;
}

// Five columns are fixed; cost and profit need the role Admin. An Admin under GST gets eleven
// columns, another role under VAT gets seven: the five, AddlCess and Vat.
QList<EstimateColumn> EstimateListRules::columns(const QString& role, const QString& taxSystem)
{
    const bool admin = role == QLatin1String("Admin");
    const bool gst = taxSystem == QLatin1String("GST");
    const bool vat = taxSystem == QLatin1String("VAT");
    QList<EstimateColumn> out{EstimateColumn::Customer, EstimateColumn::Estimate, EstimateColumn::Date,
                              EstimateColumn::Bill, EstimateColumn::Price};
    if (admin)
        out << EstimateColumn::Cost;
    if (gst)
        out << EstimateColumn::Gst << EstimateColumn::Igst << EstimateColumn::Cess;
    // Both tax systems share this column, so it is added between their own: after Cess for GST,
    // before Vat for VAT.
    if (gst || vat)
        out << EstimateColumn::AddlCess;
    if (vat)
        out << EstimateColumn::Vat;
    if (admin)
        out << EstimateColumn::Profit;
    return out;
}

// There is no default case, so a compiler can point out an enumerator added without a header.
// summary reuses several of these texts, so a change here shows there too.
QString EstimateListRules::header(EstimateColumn column)
{
    switch (column) {
    case EstimateColumn::Customer: return pick("CUSTOMER", "العميل");
    case EstimateColumn::Estimate: return pick("ESTIMATE#", "تقدير #");
    case EstimateColumn::Date: return pick("DATE", "تاريخ");
    case EstimateColumn::Bill: return pick("BILL", "الفاتورة");
    case EstimateColumn::Price: return pick("PRICE", "سعر");
    case EstimateColumn::Cost: return pick("COST", "كلفة");
    case EstimateColumn::Gst: return pick("GST", "الضريبة");
    case EstimateColumn::Igst: return pick("IGST", "الضريبة الكلية");
    case EstimateColumn::Cess: return pick("CESS", "الرسم");
    case EstimateColumn::AddlCess: return pick("ADD'L CESS", "الضريبة الإضافية");
    case EstimateColumn::Vat: return pick("VAT", "القيمة المضافة");
    case EstimateColumn::Profit: return pick("PROFIT", "ربح");
    }
    return {};
}

// An estimate without a customer name reads CASH. The id is shortened and the amounts are
// formatted, so the result is for display and not for looking an estimate up.
QString EstimateListRules::cell(const EstimateListModel& e, EstimateColumn column)
{
    switch (column) {
    case EstimateColumn::Customer: return e.customerName.isEmpty() ? QStringLiteral("CASH") : e.customerName.toUpper();
    case EstimateColumn::Estimate: return shortId(e.estimateID);
    case EstimateColumn::Date: return e.estimateDate;
    case EstimateColumn::Bill: return money(e.billAmt);
    case EstimateColumn::Price: return money(e.totalPrice);
    case EstimateColumn::Cost: return money(e.totalCost);
    case EstimateColumn::Gst: return money(e.totalGst);
    case EstimateColumn::Igst: return money(e.totaliGst);
    case EstimateColumn::Cess: return money(e.totalCess);
    case EstimateColumn::AddlCess: return money(e.totalAddlCess);
    case EstimateColumn::Vat: return money(e.totalVat);
    case EstimateColumn::Profit: return money(e.totalProfit);
    }
    return {};
}

// Cells come in reading order, with the bill after the taxes and, for an Admin, the profit last.
// GST and IGST share one cell: 90 and 18 show as 108.
QList<SummaryCell> EstimateListRules::summary(const EstimateListTotals& t, int count, const QString& role,
                                              const QString& taxSystem, double cessRate)
{
    const bool admin = role == QLatin1String("Admin");
    QList<SummaryCell> out{{pick("INVS", "الفواتير"), QString::number(count)},
                           {header(EstimateColumn::Price), money(t.totalPrice)}};
    if (admin)
        out << SummaryCell{header(EstimateColumn::Cost), money(t.totalCost)};
    if (taxSystem == QLatin1String("GST"))
        out << SummaryCell{pick("GST / IGST", "جيستي / آيجي إستي"), money(t.totalGst + t.totaliGst)};
    if (taxSystem == QLatin1String("VAT"))
        out << SummaryCell{header(EstimateColumn::Vat), money(t.totalVat)};
    // The two cess cells do not look at the tax system. This one follows the rate, so it appears
    // even with a zero sum; the next follows the sum itself and stays out at zero.
    if (cessRate > 0)
        out << SummaryCell{header(EstimateColumn::Cess), money(t.totalCess)};
    if (t.totalAddlCess > 0)
        out << SummaryCell{header(EstimateColumn::AddlCess), money(t.totalAddlCess)};
    out << SummaryCell{header(EstimateColumn::Bill), money(t.totalBill)};
    if (admin)
        out << SummaryCell{header(EstimateColumn::Profit), money(t.totalProfit)};
    return out;
}

// Nine characters from index 6 need a length of at least 15, which is why shorter ids stay whole.
// "ABCDEF123456789XYZ" gives "123456789"; a 14-character id comes back unchanged.
QString EstimateListRules::shortId(const QString& estimateId)
{
    return estimateId.size() < 15 ? estimateId : estimateId.mid(6, 9);
}

// Estimates are asked for with the same body as sales, so a change in salesBody reaches this list
// as well.
json::Json EstimateListRules::listBody(const QString& search, const QString& startDate, const QString& endDate,
                                       const QString& customerId)
{
    return SalesListRules::salesBody(search, startDate, endDate, customerId);
}

// Reads the session values at the moment of the call. The common keys are set by hand here,
// whereas linesBody and customerBody start from businessRequest.
json::Json EstimateListRules::deleteBody(const QString& estimateId)
{
    const AppData& data = appData();
    json::Json body = json::Json::object();
    body["auth"] = data.globalAuth.toStdString();
    body["client_id"] = data.globalClientId.toStdString();
    body["business_id"] = data.globalBusinessId.toStdString();
    body["estimate_id"] = estimateId.toStdString();
    return body;
}

// EstimateDetails sends this body to fetch the lines of one estimate.
json::Json EstimateListRules::linesBody(const QString& estimateId)
{
    json::Json body = businessRequest();
    body["estimate_id"] = estimateId.toStdString();
    return body;
}

json::Json EstimateListRules::customerBody(const QString& customerId)
{
    json::Json body = businessRequest();
    body["customer_id"] = customerId.toStdString();
    return body;
}

QString EstimateListRules::waitingUploadText()
{
    return pick("Saved estimates are waiting to be uploaded.", "عروض الأسعار المحفوظة بانتظار الرفع.");
}

// The service's words are appended as they came, untranslated, after a prefix in the user's
// language.
QString EstimateListRules::refusedUploadText(const QString& said)
{
    return pick(
               "The service did not take the saved estimates; they wait on this device: ",
               "لم تقبل الخدمة عروض الأسعار المحفوظة؛ تبقى على هذا الجهاز: ")
        + said;
}

QString EstimateListRules::unreadableQueueText()
{
    return pick("The saved estimates cannot be read; they are kept as they are.",
                "تعذّرت قراءة عروض الأسعار المحفوظة؛ بقيت كما هي.");
}

// The first line speaks for the whole estimate on tax. With no lines yet, as while they load, the
// text is the number alone.
QString EstimateDetailsRules::numberLine(const QString& estimateId, const QList<EstimateDetailsListModel>& lines)
{
    QString text =
        pick("Estimate#", "تقدير #") + QLatin1Char(' ') + leftToRight(EstimateListRules::shortId(estimateId));
    if (!lines.isEmpty() && lines.first().taxInclusive == QLatin1String("true"))
        text += QLatin1Char(' ') + pick(" (Tax inclusive)", "(شامل الضريبة)");
    return text;
}

// ReturnPick::line is an index into lines, so the picks must belong to this very list. An index
// outside it is skipped: with three lines, picks 2, 0 and 7 give entries for 2 and 0.
QList<EstimateReturnListModel> EstimateDetailsRules::returnLines(const QList<EstimateDetailsListModel>& lines,
                                                                 const QList<ReturnPick>& picks, const QString& auth)
{
    QList<EstimateReturnListModel> out;
    for (const ReturnPick& p : picks) {
        if (p.line < 0 || p.line >= lines.size())
            continue;
        const EstimateDetailsListModel& l = lines.at(p.line);
        EstimateReturnListModel e;
        e.auth = auth;
        e.estimateID = l.estimateID;
        e.clientId = l.clientId;
        e.businessId = l.businessId;
        e.customerId = l.customerId;
        e.refundAmount = p.refund.toDouble();
        e.refundOnAccount = QStringLiteral("no");
        e.productId = l.productId;
        e.productImage = l.productImage;
        e.barcode = l.barcode;
        e.item = l.item;
        e.hsnCode = l.hsnCode;
        // The sold quantity and the bill amount stay those of the whole line; the returned
        // quantity and the refund tell the picked part. Striking 3 of 10 sends 10 and 3.
        e.soldQty = l.itemQty;
        e.rtndQty = NumberFormat::round(p.qty, 3);
        e.unitCost = l.unitCost;
        e.unitPrice = l.unitPrice;
        e.priceDiscount = l.priceDiscount;
        e.billAmt = l.billAmt;
        e.vatRate = l.vatRate;
        e.gstRate = l.gstRate;
        e.iGstRate = l.iGstRate;
        e.cgstRate = l.cgstRate;
        e.sgstRate = l.sgstRate;
        e.utgstRate = l.utgstRate;
        e.cessRate = l.cessRate;
        e.addlCessRate = l.addlCessRate;
        e.taxInclusive = l.taxInclusive;
        e.returnDate = p.returnDate;
        out << e;
    }
    return out;
}

}  // namespace nv
