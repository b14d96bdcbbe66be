#pragma once

#include "platform/json/json_writer.h"

#include <QList>
#include <QString>

namespace nv {

class AppData;
class ProductView;
struct InventoryListModel;

// What the stock list shows of the shown products: its columns by role and tax system, the
// text of each cell, the totals, and the body of its load.
namespace stock_rules {

enum class Column { Item, Code, Category, Expiry, Rack, Qty, Price, Disc, Cost, WGeneral, WC1, WC2, WC3, Rate };

// The columns in order: COST for "Admin" only, the rate column under "GST" or "VAT" only.
QList<Column> columns(bool admin, const QString& taxSystem);
// The header in the current language ("GST%" or "VAT%" by the tax system).
QString header(Column column, const QString& taxSystem);
int width(Column column);
// Item, code and category stand at the start of their cells, the rest at the end.
bool alignedAtStart(Column column);
// The category and expiry cells filter the list when tapped.
bool tappable(Column column);
// Texts as stored, numbers with 2 decimals (the quantity too).
QString cell(const InventoryListModel& product, Column column, const QString& taxSystem);

// The row header of row `row` of `count`: the count down to 1.
inline int rowNumber(int row, qsizetype count) { return int(count) - row; }

struct Totals {
    qsizetype items = 0;  // every shown product, whatever its quantity
    double cost = 0;
    double price = 0;
    double profit = 0;
};
// A negative quantity counts as 0 in the amounts.
Totals totals(const ProductView& shown);

// "get-inventory": "auth", "user_id", "business_id", "current_count" 0, "end_count" 1000000,
// "item_name" and "barcode" empty.
json::Json loadBody(const AppData& data);

}  // namespace stock_rules

}  // namespace nv
