/*
 * Decides what the stock list shows: which columns, their headings, widths and cell texts, the
 * sums, and the body that loads the products. columns() picks the set from the user's role and the
 * tax system, and the other column functions answer for one column at a time. header() and cell()
 * get the same tax system text, which has to be the one given to columns(), or the rate heading
 * and its numbers could disagree.
 */
#include "inventory_screen/core/stock_rules.h"

#include "models/inventory_list_model.h"
#include "models/product_catalog.h"
#include "platform/decimal/number_format.h"
#include "shell/api/api_conventions.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"

#include <algorithm>

namespace nv::stock_rules {

namespace {

constexpr int kEndCount = 1000000;

// The match is exact and case-sensitive, so another spelling counts as untaxed and the rate column
// is left out.
bool isTaxed(const QString& taxSystem)
{
    return taxSystem == QLatin1String("GST") || taxSystem == QLatin1String("VAT");
}

}  // namespace

// The list's order is the order of display. A user who is not an admin and has no tax gets 12
// columns; an admin under GST gets 14, with the cost between the discount and the wholesale
// prices.
QList<Column> columns(bool admin, const QString& taxSystem)
{
    QList<Column> out{Column::Item, Column::Code, Column::Category, Column::Expiry,
                      Column::Rack, Column::Qty,  Column::Price,    Column::Disc};
    if (admin)
        out.append(Column::Cost);
    out.append({Column::WGeneral, Column::WC1, Column::WC2, Column::WC3});
    if (isTaxed(taxSystem))
        out.append(Column::Rate);
    return out;
}

QString header(Column column, const QString& taxSystem)
{
    // There is no default case, so a compiler that checks enum switches can point out a column
    // added without a heading. cell() is built the same way.
    switch (column) {
    case Column::Item: return TextPair{"ITEM & DESCRIPTION", "الصنف والوصف"};
    case Column::Code: return TextPair{"CODE", "الرمز"};
    case Column::Category: return TextPair{"CATEGORY", "الفئة"};
    case Column::Expiry: return TextPair{"Expiry", "الانتهاء"};
    case Column::Rack: return TextPair{"RACK / BATCH NO", "الرف / رقم الدفعة"};
    case Column::Qty: return TextPair{"QTY", "الكمية"};
    case Column::Price: return TextPair{"PRICE", "السعر"};
    case Column::Disc: return TextPair{"DISC", "الخصم"};
    case Column::Cost: return TextPair{"COST", "التكلفة"};
    case Column::WGeneral: return TextPair{"W.GNRL PRICE", "سعر الجملة العام"};
    case Column::WC1: return TextPair{"W.C1 PRICE", "سعر الجملة ف1"};
    case Column::WC2: return TextPair{"W.C2 PRICE", "سعر الجملة ف2"};
    case Column::WC3: return TextPair{"W.C3 PRICE", "سعر الجملة ف3"};
    case Column::Rate:
        // Anything but "VAT" is headed as GST. That works because columns() offers the rate for
        // these two systems only.
        return taxSystem == QLatin1String("VAT") ? TextPair{"VAT%", "ضريبة القيمة المضافة%"}.text()
                                                 : TextPair{"GST%", "ضريبة السلع والخدمات%"}.text();
    }
    return {};
}

// The 12 columns everyone gets add up to 1860; the cost adds 100 and the rate 120. A new column
// gets 100 through the default until it is given a case.
int width(Column column)
{
    switch (column) {
    case Column::Item: return 600;
    case Column::Code: return 150;
    case Column::Rack: return 130;
    case Column::Category:
    case Column::Expiry:
    case Column::Qty:
    case Column::Disc:
    case Column::Rate: return 120;
    default: return 100;
    }
}

bool alignedAtStart(Column column)
{
    return column == Column::Item || column == Column::Code || column == Column::Category;
}

bool tappable(Column column)
{
    return column == Column::Category || column == Column::Expiry;
}

// Quantities are written with two places like the prices, while the edit form opens them with
// three. The rate must be chosen by the same test as in header().
QString cell(const InventoryListModel& p, Column column, const QString& taxSystem)
{
    switch (column) {
    case Column::Item: return p.item;
    case Column::Code: return p.barcode;
    case Column::Category: return p.categoryName;
    case Column::Expiry: return p.expiryDate;
    case Column::Rack: return p.rackCode;
    case Column::Qty: return NumberFormat::money(p.itemQty);
    case Column::Price: return NumberFormat::money(p.unitPrice);
    case Column::Disc: return NumberFormat::money(p.preUnitPriceDiscount);
    case Column::Cost: return NumberFormat::money(p.unitCost);
    case Column::WGeneral: return NumberFormat::money(p.wPrice);
    case Column::WC1: return NumberFormat::money(p.wPriceC1);
    case Column::WC2: return NumberFormat::money(p.wPriceC2);
    case Column::WC3: return NumberFormat::money(p.wPriceC3);
    case Column::Rate: return NumberFormat::money(taxSystem == QLatin1String("VAT") ? p.vatRate : p.gstRate);
    }
    return {};
}

// Negative stock counts as 0 in the sums but still as an item. Quantity 5 at cost 6 and price 10,
// beside quantity -2 at cost 3 and price 4, gives 2 items, cost 30, price 50 and profit 20.
Totals totals(const ProductView& shown)
{
    Totals t;
    t.items = shown.size();
    for (const InventoryListModel& p : shown) {
        const double qty = std::max(0.0, p.itemQty);
        t.cost += p.unitCost * qty;
        t.price += p.unitPrice * qty;
    }
    // Taken from the finished sums, so it leaves out negative stock as they do. An empty view
    // gives zero sums.
    t.profit = t.price - t.cost;
    return t;
}

// The counts are fixed, so the caller cannot ask for a part of the list. The client id goes under
// "user_id", as in the edit form's delete request.
json::Json loadBody(const AppData& data)
{
    json::Json body = requestBody(data.globalAuth, "user_id", data.globalClientId, data.globalBusinessId);
    body["current_count"] = 0;
    body["end_count"] = kEndCount;
    body["item_name"] = "";
    body["barcode"] = "";
    return body;
}

}  // namespace nv::stock_rules
