/*
 * Keeps the lines of the current sale, their running totals and the catalogue's stock in step.
 * Lines, totals and stock all live in AppData, while the selected index belongs to the Basket
 * object. An edit that changes a line's figures values the line before and after and moves the
 * totals by the difference, so the other lines are not summed again. Adding, removing or changing
 * a quantity then shifts stock and records the picked quantity, in that order. Replacing the whole
 * list instead rebuilds the barcode index and sums the totals anew.
 */
#include "pos/core/basket.h"

#include "models/product_catalog.h"
#include "pos/core/cart_lines.h"
#include "shell/global/app_data.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace nv {

// The match is case-sensitive, and any other string means no tax. The IGST flag counts only under
// GST; with VAT it is ignored.
TaxKind taxKindOf(const AppData& data)
{
    if (data.globalTaxSystem == QLatin1String("VAT"))
        return TaxKind::Vat;
    if (data.globalTaxSystem == QLatin1String("GST"))
        return data.globalIgstSale ? TaxKind::Igst : TaxKind::Gst;
    return TaxKind::None;
}

// --- BasketTotals --------------------------------------------------------------------------

SaleTax saleTaxOf(TaxKind kind)
{
    switch (kind) {
    case TaxKind::Vat:
        return SaleTax::Vat;
    case TaxKind::Gst:
    case TaxKind::Igst:
        // A line carries either its GST or its IGST rate, never both.
        return SaleTax::Gst;
    case TaxKind::None:
        break;
    }
    return SaleTax::None;
}

// Values the line twice: with tax on top for most figures, and with tax held in the price for the
// two cess figures that billAmount needs. The given quantity replaces the line's own. With amount
// 100, tax 18, cess 1 and additional cess 0.5, taxTotal is 19.5 and netAmount 119.5; grossTotal
// adds only the 19 of tax and cess to the gross.
BasketTotals BasketTotals::ofLine(const BasketListModel& line, TaxKind kind, double quantity)
{
    SaleFigureLine l = SaleFigureLine::of(line);
    l.itemQty = quantity;
    const SaleTax tax = saleTaxOf(kind);
    const SaleLineValues onTop = SaleLineValues::of(l, tax, false);
    const SaleLineValues held = SaleLineValues::of(l, tax, true);
    // With tax on top every figure is a decimal.
    const Decimal taxes = (onTop.vat + onTop.gst + onTop.igst).approx();
    const Decimal cess = onTop.cess.approx();
    const Decimal addl = onTop.addlCess.approx();

    BasketTotals out;
    out.subTotal = onTop.amount;
    out.taxTotal = taxes + cess + addl;
    out.netAmount = onTop.amount + out.taxTotal;
    out.cessTaxIncl = held.cess;
    out.additionalTaxInclCess = held.addlCess;
    out.discount = onTop.discount;
    out.grossTotal = onTop.gross + taxes + cess;
    out.quantity = onTop.quantity;
    return out;
}

BasketTotals BasketTotals::ofLines(const QList<BasketListModel>& lines, TaxKind kind)
{
    BasketTotals out;
    for (const BasketListModel& line : lines)
        out += ofLine(line, kind);
    return out;
}

// Reads back what storeIn writes. A field added to the totals has to appear in both, and in +=, -=
// and ==, or it drops out of the running figures.
BasketTotals BasketTotals::of(const AppData& data)
{
    BasketTotals out;
    out.subTotal = data.globalSalesSubTotal;
    out.taxTotal = data.globalSalesTaxTotal;
    out.netAmount = data.globalSalesNetAmount;
    out.cessTaxIncl = data.globalTotalCessTaxIncl;
    out.additionalTaxInclCess = data.globalAdditionalTaxInclCess;
    out.discount = data.globalSalesDiscount;
    out.grossTotal = data.globalSalesGrossTotal;
    out.quantity = data.globalBasketQuantity;
    return out;
}

void BasketTotals::storeIn(AppData& data) const
{
    data.globalSalesSubTotal = subTotal;
    data.globalSalesTaxTotal = taxTotal;
    data.globalSalesNetAmount = netAmount;
    data.globalTotalCessTaxIncl = cessTaxIncl;
    data.globalAdditionalTaxInclCess = additionalTaxInclCess;
    data.globalSalesDiscount = discount;
    data.globalSalesGrossTotal = grossTotal;
    data.globalBasketQuantity = quantity;
}

// For tax-inclusive prices only the two cess figures are added, since the subtotal already holds
// the other tax: 100 with 1 and 0.5 gives 101.5. Otherwise the net amount already has everything
// on top. Starting from ExactSum keeps the additions in that type.
ExactSum BasketTotals::billAmount(bool taxInclusivePrice) const
{
    return taxInclusivePrice ? ExactSum(subTotal) + cessTaxIncl + additionalTaxInclCess : ExactSum(netAmount);
}

BasketTotals& BasketTotals::operator+=(const BasketTotals& o)
{
    subTotal += o.subTotal;
    taxTotal += o.taxTotal;
    netAmount += o.netAmount;
    cessTaxIncl += o.cessTaxIncl;
    additionalTaxInclCess += o.additionalTaxInclCess;
    discount += o.discount;
    grossTotal += o.grossTotal;
    quantity += o.quantity;
    return *this;
}

BasketTotals& BasketTotals::operator-=(const BasketTotals& o)
{
    subTotal -= o.subTotal;
    taxTotal -= o.taxTotal;
    netAmount -= o.netAmount;
    cessTaxIncl -= o.cessTaxIncl;
    additionalTaxInclCess -= o.additionalTaxInclCess;
    discount -= o.discount;
    grossTotal -= o.grossTotal;
    quantity -= o.quantity;
    return *this;
}

bool BasketTotals::operator==(const BasketTotals& o) const
{
    return subTotal == o.subTotal && taxTotal == o.taxTotal && netAmount == o.netAmount && cessTaxIncl == o.cessTaxIncl
        && additionalTaxInclCess == o.additionalTaxInclCess && discount == o.discount && grossTotal == o.grossTotal
        && quantity == o.quantity;
}

// --- SaleTerms -----------------------------------------------------------------------------

SaleTerms SaleTerms::of(const InventoryListModel& product, const AppData& data, bool scanPath)
{
    SaleTerms t;
    const QString& category = data.globalCustomerWholesaleCategory;
    // A category price applies only when it is above 0, so a c1 customer buying a product with no
    // c1 price pays the plain unit price.
    double price = product.unitPrice;
    if (category == QLatin1String("general") && product.wPrice > 0)
        price = product.wPrice;
    else if (category == QLatin1String("c1") && product.wPriceC1 > 0)
        price = product.wPriceC1;
    else if (category == QLatin1String("c2") && product.wPriceC2 > 0)
        price = product.wPriceC2;
    else if (category == QLatin1String("c3") && product.wPriceC3 > 0)
        price = product.wPriceC3;
    t.unitPrice = price;

    const bool retail = data.globalCustomerType == QLatin1String("retail");
    t.discount = retail ? product.preUnitPriceDiscount : 0.0;
    // A price of 0 has no percentage: such a line carries no discount.
    const double base = scanPath ? product.unitPrice : price;
    // A scanned product measures its discount against its unit price, a picked one against the
    // price actually charged. For a retail customer in c1, a discount of 10 with unit price 100
    // and c1 price 80 becomes 10 percent when scanned and 12.5 percent when picked.
    t.priceDiscount = retail && base > 0 ? percentOf(Decimal::fromDouble(t.discount), Decimal::fromDouble(base)) : 0.0;

    const bool exempt = data.globalCustomerTaxPreference == QLatin1String("exempt");
    // An exempt customer's terms keep their initial rates, and their initial loyalty points too,
    // as those are filled in the same branch.
    if (!exempt) {
        t.vatRate = product.vatRate;
        t.gstRate = product.gstRate;
        t.cgstRate = product.cgstRate;
        t.sgstRate = product.sgstRate;
        t.utgstRate = product.utgstRate;
        t.cessRate = data.globalCessRate;
        t.addlCessRate = product.addlCessRate;
        t.loyaltyPoints = product.loyaltyPoints;
    }
    return t;
}

// --- Basket --------------------------------------------------------------------------------

namespace {

// The basket's lines by barcode.
struct BasketLines {};

// The empty BasketLines type serves only as a tag that selects this index. The index is kept apart
// from the list, so whoever adds, removes or replaces lines must update it as well.
LineIndex& lineIndexOf(const AppData& data)
{
    return LineIndex::of<BasketLines>(data);
}

QString barcodeOf(const BasketListModel& line)
{
    return line.barcode;
}

QString saleStamp()
{
    // The C locale keeps digits and the AM/PM mark the same whatever the user's language. With AP
    // in the format the hour runs on twelve: 15:04:09 is written 03:04:09 PM. The time is local.
    return QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy/MM/dd hh:mm:ss AP"));
}

}  // namespace

Basket::Basket(AppData& data) : m_data(data)
{
    // Starts on the last line of a basket that is already filled.
    if (!m_data.globalBasket.isEmpty())
        m_selected = m_data.globalBasket.size() - 1;
}

Basket::Basket() : Basket(appData()) {}

const QList<BasketListModel>& Basket::lines() const
{
    return m_data.globalBasket;
}

qsizetype Basket::size() const
{
    return m_data.globalBasket.size();
}

void Basket::reindex()
{
    lineIndexOf(m_data).rebuild(m_data.globalBasket, barcodeOf);
}

qsizetype Basket::indexOfBarcode(const QString& barcode) const
{
    return lineIndexOf(m_data).find(barcode, m_data.globalBasket, barcodeOf);
}

void Basket::select(qsizetype index)
{
    m_selected = index;
}

BasketTotals Basket::totals() const
{
    return BasketTotals::of(m_data);
}

TaxKind Basket::taxKind() const
{
    return taxKindOf(m_data);
}

// An empty BasketTotals stands for no line: as the first argument when a line is added, as the
// second when one is removed.
void Basket::apply(const BasketTotals& before, const BasketTotals& after)
{
    moveTotals(m_data, before, after);
}

void Basket::zeroTotals()
{
    BasketTotals().storeIn(m_data);
}

namespace {

// The catalogue's record of a line's or a product's product: by id, or by barcode for a record
// that has no id.
InventoryListModel* productOf(ProductCatalog& catalog, const QString& productId, const QString& barcode)
{
    // An id that the catalogue does not know is not retried by barcode; the result is then null,
    // and the callers skip the record.
    if (!productId.isEmpty())
        return catalog.byProductId(productId);
    return catalog.byBarcode(barcode);
}

}  // namespace

// A negative delta takes units out of stock and a positive one puts them back. There is no lower
// bound, so selling more than is on hand leaves a negative stock.
void Basket::moveStock(const BasketListModel& line, double delta)
{
    if (InventoryListModel* product = productOf(m_data.globalProducts, line.productId, line.barcode))
        product->itemQty += delta;
}

// Takes the line's full quantity, not the step. Callers move the stock first, so touch() comes
// after both figures have changed.
void Basket::markPicked(const BasketListModel& line, double quantity)
{
    if (InventoryListModel* product = productOf(m_data.globalProducts, line.productId, line.barcode))
        product->pickedQty = quantity;
    m_data.globalEstimateInBasket = false;
    m_data.globalProducts.touch();
}

// Keeps one line per barcode: a product already in the basket gains a unit and its terms are not
// worked out again, so an edited price or discount survives. For a new line scanPath decides the
// base of the discount percentage and whether the client and business ids come from the product or
// from AppData.
qsizetype Basket::addWith(const InventoryListModel& product, bool scanPath)
{
    const TaxKind kind = taxKind();
    const qsizetype existing = indexOfBarcode(product.barcode);
    qsizetype index = existing;
    if (existing < 0) {
        const SaleTerms terms = SaleTerms::of(product, m_data, scanPath);
        const bool igst = kind == TaxKind::Igst;
        const bool gst = kind == TaxKind::Gst;
        BasketListModel line;
        line.auth = m_data.globalAuth;
        line.salesId = m_data.globalSalesId;
        line.clientId = scanPath ? product.clientId : m_data.globalClientId;
        line.userId = m_data.globalUserId;
        line.userDisplayName = m_data.globalDisplayName;
        line.businessId = scanPath ? product.businessId : m_data.globalBusinessId;
        line.paymentMethod = QStringLiteral("CASH");
        line.customerId = m_data.globalCustomerId;
        takeProduct(line, product);
        line.itemQty = 1;
        // Read before moveStock below, so it is the stock without this sale's unit taken off: with
        // 5 in stock the line records 5 and the catalogue then drops to 4.
        const InventoryListModel* stocked = productOf(m_data.globalProducts, product.productId, product.barcode);
        line.onHandQty = stocked ? stocked->itemQty : product.itemQty;
        line.unitCost = product.unitCost;
        line.unitPrice = terms.unitPrice;
        line.priceDiscount = terms.priceDiscount;
        line.vatRate = terms.vatRate;
        // The product's single GST rate lands in one of two fields. A rate of 18 gives gstRate 18
        // and iGstRate 0 under GST, the reverse under IGST, and 0 in both under VAT or no tax.
        line.gstRate = gst ? terms.gstRate : 0.0;
        line.iGstRate = igst ? terms.gstRate : 0.0;
        line.cgstRate = gst ? terms.cgstRate : 0.0;
        line.sgstRate = gst ? terms.sgstRate : 0.0;
        line.utgstRate = gst ? terms.utgstRate : 0.0;
        line.cessRate = terms.cessRate;
        line.addlCessRate = terms.addlCessRate;
        line.loyaltyPoints = terms.loyaltyPoints;
        line.salesDate = saleStamp();
        line.taxPreference = m_data.globalCustomerTaxPreference;
        m_data.globalBasket.append(std::move(line));
        index = m_data.globalBasket.size() - 1;
        // The local line has been moved from by now, so the barcode comes from the product and the
        // figures from the stored line.
        lineIndexOf(m_data).appended(product.barcode, index);
        apply(BasketTotals(), BasketTotals::ofLine(m_data.globalBasket[index], kind, 1));
    } else {
        BasketListModel& line = m_data.globalBasket[existing];
        // One more unit on the line's own price, discount and rates.
        const BasketTotals before = BasketTotals::ofLine(line, kind);
        line.itemQty += 1;
        apply(before, BasketTotals::ofLine(line, kind));
    }
    // Taken only after the append, which may reallocate the list and would leave an earlier
    // reference dangling.
    const BasketListModel& line = m_data.globalBasket[index];
    moveStock(line, -1);
    markPicked(line, line.itemQty);
    m_selected = index;
    return index;
}

qsizetype Basket::addProduct(const InventoryListModel& product)
{
    return addWith(product, false);
}

qsizetype Basket::addScanned(const InventoryListModel& product)
{
    return addWith(product, true);
}

qsizetype Basket::addProductId(const QString& productId)
{
    const InventoryListModel* product = m_data.globalProducts.byProductId(productId);
    if (!product)
        return -1;
    // addWith changes the catalogue's record of this product; the copy keeps its input steady
    // meanwhile.
    const InventoryListModel copy = *product;
    return addWith(copy, false);
}

void Basket::removeLine(qsizetype index)
{
    if (index < 0 || index >= size())
        return;
    const TaxKind kind = taxKind();
    // A copy, because the barcode is still needed after removeAt has destroyed the element.
    const BasketListModel line = m_data.globalBasket[index];
    apply(BasketTotals::ofLine(line, kind), BasketTotals());
    moveStock(line, line.itemQty);
    markPicked(line, 0.0);
    m_data.globalBasket.removeAt(index);
    // Runs after removeAt, as the index is handed the shortened list.
    lineIndexOf(m_data).removed(line.barcode, index, m_data.globalBasket, barcodeOf);
    if (m_data.globalBasket.isEmpty()) {
        // Set to zero outright, which also drops anything the totals held beyond the lines' own
        // figures.
        zeroTotals();
        m_data.globalEstimateInBasket = false;
        m_data.globalProducts.clearPickedQuantities();
        m_selected = 0;
    } else {
        // Selection goes to the last line whichever one was removed: taking index 1 out of four
        // lines selects index 2.
        m_selected = m_data.globalBasket.size() - 1;
    }
}

bool Basket::setQuantity(qsizetype index, double quantity)
{
    // Written as !(quantity > 0) so that NaN is refused too. Zero is refused as well; taking a
    // line out is removeLine's work.
    if (index < 0 || index >= size() || !(quantity > 0) || !std::isfinite(quantity))
        return false;
    const TaxKind kind = taxKind();
    BasketListModel& line = m_data.globalBasket[index];
    const double old = line.itemQty;
    // Must be worked out while the line still holds its old quantity, or the totals would not
    // move.
    const BasketTotals before = BasketTotals::ofLine(line, kind);
    line.itemQty = quantity;
    apply(before, BasketTotals::ofLine(line, kind));
    // Going from 5 to 2 returns 3 units to stock; going from 2 to 5 takes 3.
    moveStock(line, old - quantity);
    markPicked(line, quantity);
    return true;
}

bool Basket::setQuantityText(qsizetype index, const QString& text)
{
    double quantity = 0.0;
    return readQuantity(text, &quantity) && setQuantity(index, quantity);
}

bool Basket::setDiscount(qsizetype index, double amount)
{
    if (index < 0 || index >= size())
        return false;
    BasketListModel& line = m_data.globalBasket[index];
    // The amount is money off one unit and may reach the full price. NaN fails the first test,
    // infinity the second.
    if (!(amount >= 0) || amount > line.unitPrice || line.unitPrice <= 0)
        return false;
    const TaxKind kind = taxKind();
    const BasketTotals before = BasketTotals::ofLine(line, kind);
    // Stored as a percentage of the line's price: 5 off 40 becomes 12.5. An amount of 0 removes
    // the discount.
    line.priceDiscount = percentOf(Decimal::fromDouble(amount), Decimal::fromDouble(line.unitPrice));
    apply(before, BasketTotals::ofLine(line, kind));
    return true;
}

bool Basket::setPrice(qsizetype index, double price)
{
    if (index < 0 || index >= size() || !(price > 0) || !std::isfinite(price))
        return false;
    const TaxKind kind = taxKind();
    BasketListModel& line = m_data.globalBasket[index];
    const BasketTotals before = BasketTotals::ofLine(line, kind);
    line.unitPrice = price;
    // The old percentage was set against the old price, so a new price starts without a discount.
    // Both fields change before the line is valued again.
    line.priceDiscount = 0.0;
    apply(before, BasketTotals::ofLine(line, kind));
    return true;
}

bool Basket::setName(qsizetype index, const QString& name)
{
    if (index < 0 || index >= size() || name.isEmpty())
        return false;
    m_data.globalBasket[index].item = name;
    return true;
}

// For an abandoned basket: the units go back to stock first, while the lines still exist to say
// how many.
void Basket::clear()
{
    for (const BasketListModel& line : std::as_const(m_data.globalBasket))
        moveStock(line, line.itemQty);
    clearAfterSale();
}

// Leaves stock as it is, because the units were taken off when they entered the basket and have
// now been sold.
void Basket::clearAfterSale()
{
    m_data.globalBasket.clear();
    reindex();
    zeroTotals();
    m_data.globalEstimateInBasket = false;
    m_data.globalProducts.clearPickedQuantities();
    m_selected = 0;
}

// Takes over ready-made lines without moving stock or picked quantities. The totals are
// overwritten rather than adjusted, so nothing of the earlier basket remains in them.
void Basket::setLines(QList<BasketListModel> lines)
{
    m_data.globalBasket = std::move(lines);
    reindex();
    if (m_data.globalBasket.isEmpty()) {
        zeroTotals();
        m_selected = 0;
        return;
    }
    BasketTotals::ofLines(m_data.globalBasket, taxKind()).storeIn(m_data);
    m_selected = m_data.globalBasket.size() - 1;
}

// Answers from the basket line, not from the catalogue's pickedQty; a barcode with no line gives
// 0.
double Basket::pickedQuantity(const QString& barcode) const
{
    const qsizetype i = indexOfBarcode(barcode);
    return i < 0 ? 0.0 : m_data.globalBasket[i].itemQty;
}

}  // namespace nv
