#pragma once

#include "models/basket_list_model.h"
#include "models/inventory_list_model.h"
#include "platform/decimal/exact_sum.h"
#include "platform/decimal/sale_figures.h"

#include <QHash>
#include <QList>
#include <QString>

namespace nv {

class AppData;
class ProductCatalog;

// The tax kind of a sale: VAT when the business's tax system is "VAT"; GST or IGST when it is
// "GST" (IGST for an inter-state sale); none when it is empty (or anything else).
enum class TaxKind { None, Vat, Gst, Igst };

TaxKind taxKindOf(const AppData& data);
// The tax the sale's figures charge for a tax kind (IGST is GST at the lines' IGST rates).
SaleTax saleTaxOf(TaxKind kind);

// The running totals of a basket, or what some lines add to them, worked exactly by the rule
// of every paper of a sale (SaleLineValues): the same lines make the same bill at the counter,
// at the checkout and on paper.
//
// One line (its amount N = price x quantity less its discount, t its VAT, GST or IGST rate by
// the tax kind, c its cess rate, A its additional cess rate; B(x) = x - x*t/(100+t)) adds:
//   subTotal N; taxTotal N*(t + c + A)/100; netAmount N + taxTotal's share;
//   cessTaxIncl B(N)*c/100; additionalTaxInclCess B(N)*A/100; discount its discount;
//   grossTotal N + N*(t + c)/100; quantity its quantity.
// The line's own rates count, never the sale's current setting: a line keeps the taxes it was
// added with (an exempt customer's line carries cess 0 and so pays none).
struct BasketTotals {
    Decimal subTotal;
    Decimal taxTotal;
    Decimal netAmount;
    ExactSum cessTaxIncl;
    ExactSum additionalTaxInclCess;
    Decimal discount;
    Decimal grossTotal;
    Decimal quantity;

    // What `quantity` units of `line` add, by the line's own price, discount and rates.
    static BasketTotals ofLine(const BasketListModel& line, TaxKind kind, double quantity);
    static BasketTotals ofLine(const BasketListModel& line, TaxKind kind) { return ofLine(line, kind, line.itemQty); }
    // The totals of these lines added afresh.
    static BasketTotals ofLines(const QList<BasketListModel>& lines, TaxKind kind);

    // The totals as AppData holds them, and back.
    static BasketTotals of(const AppData& data);
    void storeIn(AppData& data) const;

    // The bill: subTotal + cessTaxIncl + additionalTaxInclCess with tax-inclusive prices, else
    // netAmount; exact.
    ExactSum billAmount(bool taxInclusivePrice) const;

    BasketTotals& operator+=(const BasketTotals& o);
    BasketTotals& operator-=(const BasketTotals& o);
    bool operator==(const BasketTotals& o) const;
};

// The terms a product is sold on to the chosen customer: the unit price by the wholesale
// category, the retail discount per unit, the rates (0 for a tax-exempt customer), the cess.
struct SaleTerms {
    double unitPrice = 0.0;
    double discount = 0.0;         // an amount per unit
    double priceDiscount = 0.0;    // the same as a percentage of unitPrice (the line's field)
    double vatRate = 0.0;
    double gstRate = 0.0;
    double cgstRate = 0.0;
    double sgstRate = 0.0;
    double utgstRate = 0.0;
    double cessRate = 0.0;
    double addlCessRate = 0.0;
    double loyaltyPoints = 0.0;

    // The search path's terms. With `scanPath`, the discount percentage is the product's discount
    // over its own unit price (even when a wholesale price is charged), as the scan path makes it.
    static SaleTerms of(const InventoryListModel& product, const AppData& data, bool scanPath = false);
};

// The counter's basket: the lines of AppData::globalBasket and the running totals in AppData
// (globalSalesSubTotal, globalSalesTaxTotal, globalSalesNetAmount, globalTotalCessTaxIncl,
// globalAdditionalTaxInclCess, globalSalesDiscount, globalSalesGrossTotal, globalBasketQuantity),
// with the live stock of the products in AppData::globalProducts.
//
// AppData stays the holder of every field (other screens read them there); this class is the
// only code that moves them line by line. Every operation moves each total by the difference it
// causes to the lines' fresh sum, so after any sequence the totals equal the lines added afresh,
// exactly; when the last line leaves, every total is 0. Nothing is rounded here.
//
// A line's product is found by its product id in the catalogue, never by its place in a list.
// A line whose product is no longer in the catalogue (a reloaded list) still changes; only the
// stock is then not moved.
//
// Indexes are positions in AppData::globalBasket. Out-of-range indexes change nothing.
// Cost: each operation is O(1) in the number of lines (a line found by barcode through a hash),
// except a removal, which shifts the lines after it.
//
// Code that replaces AppData::globalBasket wholesale (a held sale restored, an estimate taken
// over) uses setLines(), or calls reindex() after changing the list itself.
class Basket {
public:
    explicit Basket(AppData& data);
    Basket();  // on appData()

    AppData& data() { return m_data; }
    const QList<BasketListModel>& lines() const;
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }

    // The index of the first line with this barcode (exact text), or -1. O(1).
    qsizetype indexOfBarcode(const QString& barcode) const;

    // The line last added to, or after a removal the last line; 0 for an empty basket.
    qsizetype selectedLineIndex() const { return m_selected; }
    void select(qsizetype index);

    // The running totals as they stand (read from AppData).
    BasketTotals totals() const;
    TaxKind taxKind() const;

    // --- Adding ------------------------------------------------------------------------------

    // One more unit of a product on the search path's terms for the chosen customer. A new line
    // is appended (stamped with AppData's ids, customer and the sale date); an existing line with
    // the barcode gains one unit at its own price, discount and rates. The product's stock goes
    // down by one (also below 0). Returns the index of the line, which becomes selected.
    qsizetype addProduct(const InventoryListModel& product);
    // The same on the scan path's terms (a new line takes client and business id from the
    // product, and its discount percentage over the product's own unit price).
    qsizetype addScanned(const InventoryListModel& product);
    // The product by id; -1 when the catalogue does not hold it.
    qsizetype addProductId(const QString& productId);

    // --- Changing a line ---------------------------------------------------------------------

    // Drops the line and gives its stock back; the last line left is selected.
    void removeLine(qsizetype index);
    // Sets the quantity; a quantity not above 0 (or not finite) changes nothing and answers false.
    bool setQuantity(qsizetype index, double quantity);
    // The row's text form: an empty text or one that is no number changes nothing.
    bool setQuantityText(qsizetype index, const QString& text);
    // Sets the discount per unit to `amount` (0 <= amount <= the unit price; else false).
    bool setDiscount(qsizetype index, double amount);
    // Sets the unit price (above 0; else false) and removes the line's discount.
    bool setPrice(qsizetype index, double price);
    // Renames the line (not the product); an empty name changes nothing.
    bool setName(qsizetype index, const QString& name);

    // --- The whole basket --------------------------------------------------------------------

    // Empties the basket, gives every line's stock back, zeroes the totals, clears the estimate
    // mark and the picked quantities.
    void clear();
    // Empties the basket after a completed sale: the stock stays taken.
    void clearAfterSale();
    // Takes `lines` as the basket (a held sale, an estimate): totals become their fresh sum.
    // Stock is not moved here; callers that take units off do so themselves.
    void setLines(QList<BasketListModel> lines);
    // Rebuilds the barcode index from AppData::globalBasket.
    void reindex();

    // The quantity of the first line with this barcode, 0 when none.
    double pickedQuantity(const QString& barcode) const;

private:
    qsizetype addWith(const InventoryListModel& product, bool scanPath);
    void apply(const BasketTotals& before, const BasketTotals& after);
    void zeroTotals();
    void markPicked(const BasketListModel& line, double quantity);
    void moveStock(const BasketListModel& line, double delta);

    AppData& m_data;
    qsizetype m_selected = 0;
};

}  // namespace nv
