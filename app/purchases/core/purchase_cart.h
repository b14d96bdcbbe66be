#pragma once

#include "models/inventory_list_model.h"
#include "models/purchase_model.h"
#include "platform/decimal/decimal.h"
#include "pos/core/scan_lookup.h"

#include <QList>
#include <QString>

namespace nv {

class AppData;

// The running totals of a purchase cart, or what some lines add to them, in exact decimals. A
// line of quantity q (C its unit cost; V, G, I, A its VAT, GST, IGST and additional cess rates;
// its cess rate is never counted) adds tax C*q*(V + G + I + A)/100 and bill C*q plus that tax.
struct PurchaseTotals {
    Decimal netAmount;
    Decimal taxTotal;
    Decimal quantity;

    static PurchaseTotals ofLine(const PurchaseModel& line, double quantity);
    static PurchaseTotals ofLine(const PurchaseModel& line) { return ofLine(line, line.itemQty); }
    static PurchaseTotals ofLines(const QList<PurchaseModel>& lines);

    static PurchaseTotals of(const AppData& data);
    void storeIn(AppData& data) const;

    PurchaseTotals& operator+=(const PurchaseTotals& o);
    PurchaseTotals& operator-=(const PurchaseTotals& o);
    bool operator==(const PurchaseTotals& o) const = default;
};

// The purchase being entered on the Purchase tab: the lines of AppData::globalPurchaseBasket,
// the totals AppData::globalPurchaseNetAmount, globalPurchaseTaxTotal and globalPurchaseQuantity,
// the purchase id, the IGST switch, with the stock of the products in AppData::globalProducts.
//
// AppData holds every field (the cart outlives the tab); this class is the only code that moves
// them line by line. Each operation moves the totals by the difference it makes to the lines'
// fresh sum; the last line leaving sets them to exactly 0. Stock moves at once: a unit added is
// a unit more on the product's figure, so every stock shown counts the cart.
//
// A line belongs to a product id: a scan finds its product by barcode, a search by id, and two
// products that share a barcode (or have none) never meet on one line. A line whose product is
// no longer in the catalogue (a reloaded list) still changes; only its stock is then not moved.
// Lines are found through an index of the cart, so every operation but a removal costs the
// same whatever the number of lines.
//
// Indexes are positions in AppData::globalPurchaseBasket; out-of-range ones change nothing.
class PurchaseCart : public ScanHandler {
public:
    explicit PurchaseCart(AppData& data);
    PurchaseCart();  // on appData()

    AppData& data() { return m_data; }
    const QList<PurchaseModel>& lines() const;
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    PurchaseTotals totals() const;

    // The line of this product, or -1.
    qsizetype indexOfProduct(const QString& productId) const;

    qsizetype selectedLineIndex() const { return m_selected; }
    void select(qsizetype index);

    // What opening the tab does: the IGST switch off while the cart is empty, the last line
    // selected, a purchase id made when there is none.
    void open();

    // --- Adding ------------------------------------------------------------------------------

    // A scanned code: the first product with exactly this barcode gains a unit (its line, or a
    // new one taking the product's business id). NotFound leaves the cart as it was.
    ScanOutcome findBarcodeItem(const QString& code) override;
    // One more unit of a product; a new line takes the product's business id when scanned, the
    // signed-in business's otherwise. Returns the line's index, which becomes selected.
    qsizetype addScanned(const InventoryListModel& product);
    qsizetype addProduct(const InventoryListModel& product);
    // A product chosen from the search by id; -1 when the catalogue does not hold it.
    qsizetype addProductId(const QString& productId);

    // --- Changing a line ---------------------------------------------------------------------

    // A quantity above 0 (finite); anything else changes nothing and answers false.
    bool setQuantity(qsizetype index, double quantity);
    // The text of a field or dialog: empty or not a number changes nothing.
    bool setQuantityText(qsizetype index, const QString& text);
    // A unit cost above 0 (finite); anything else changes nothing.
    bool setCost(qsizetype index, double cost);

    enum class Discount { Applied, Unchanged, TooHigh };
    // An amount off one unit's cost, as typed (empty or unreadable is 0). Above the unit cost it
    // is too high; equal to it asks for a cost of 0, which is refused.
    Discount takeDiscount(qsizetype index, const QString& amountText);

    // Drops the line and the stock it added; the last line left is selected.
    void removeLine(qsizetype index);

    // --- The whole cart ----------------------------------------------------------------------

    // The confirmed clear: every line's stock given back, then reset().
    void clear();
    // Empties the cart after a saved purchase (the stock stays): totals 0, supplier, dates and
    // purchase id cleared, a new purchase id made. The IGST switch keeps its state.
    void reset();
    void generatePurchaseId();
    // A new purchase id on the cart and each of its lines: the service refused the purchase
    // under the old one, and an id is only ever posted with one set of lines.
    void renewPurchaseId();

    // The IGST switch may turn only while the cart is empty; false when it was refused.
    bool setIgst(bool on);

    // The index rebuilt from AppData::globalPurchaseBasket (after code that changed the list).
    void reindex();

private:
    qsizetype addWith(const InventoryListModel& product, bool scanned);
    PurchaseModel lineOf(const InventoryListModel& product, bool scanned) const;
    void apply(const PurchaseTotals& before, const PurchaseTotals& after);
    void moveStock(const PurchaseModel& line, double delta);
    qsizetype indexOfKey(const QString& key) const;

    AppData& m_data;
    qsizetype m_selected = 0;
};

// The stamp of a purchase line: the local time as "yyyy/MM/dd hh:mm:ss AM".
QString purchaseStamp(const QDateTime& at);

}  // namespace nv
