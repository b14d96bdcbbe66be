/*
 * Edits the current purchase, which lives in AppData; the cart object itself adds only the
 * selected line. Adding, changing or removing a line works out its totals before and after and
 * moves the running totals by the difference, so the whole basket is not summed again. Changes in
 * quantity also move the stock of the catalogue product at once, and removing or clearing lines
 * takes that stock back. Lines are found through an index by product key, which has to follow each
 * insertion and removal in the basket.
 */
#include "purchases/core/purchase_cart.h"

#include "models/product_catalog.h"
#include "platform/ids/time_ordered_id.h"
#include "pos/core/cart_lines.h"
#include "shell/global/app_data.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace nv {

// --- PurchaseTotals ------------------------------------------------------------------------

PurchaseTotals PurchaseTotals::ofLine(const PurchaseModel& line, double quantity)
{
    const Decimal q = Decimal::fromDouble(quantity);
    const Decimal amount = Decimal::fromDouble(line.unitCost) * q;
    // The rates are added up and applied to the same amount, so no tax is charged on another. The
    // cgst, sgst, utgst and cess rates of the line are not part of this sum.
    const Decimal rates = Decimal::fromDouble(line.vatRate) + Decimal::fromDouble(line.gstRate)
        + Decimal::fromDouble(line.iGstRate) + Decimal::fromDouble(line.addlCessRate);
    PurchaseTotals t;
    // Two units at 50 with a gstRate of 18 give an amount of 100, a tax of 18 and a net amount of
    // 118.
    t.taxTotal = amount * rates / Decimal::of(100);
    t.netAmount = amount + t.taxTotal;
    t.quantity = q;
    return t;
}

PurchaseTotals PurchaseTotals::ofLines(const QList<PurchaseModel>& lines)
{
    PurchaseTotals t;
    for (const PurchaseModel& line : lines)
        t += ofLine(line);
    return t;
}

PurchaseTotals PurchaseTotals::of(const AppData& data)
{
    return {data.globalPurchaseNetAmount, data.globalPurchaseTaxTotal, data.globalPurchaseQuantity};
}

void PurchaseTotals::storeIn(AppData& data) const
{
    data.globalPurchaseNetAmount = netAmount;
    data.globalPurchaseTaxTotal = taxTotal;
    data.globalPurchaseQuantity = quantity;
}

PurchaseTotals& PurchaseTotals::operator+=(const PurchaseTotals& o)
{
    netAmount += o.netAmount;
    taxTotal += o.taxTotal;
    quantity += o.quantity;
    return *this;
}

PurchaseTotals& PurchaseTotals::operator-=(const PurchaseTotals& o)
{
    netAmount -= o.netAmount;
    taxTotal -= o.taxTotal;
    quantity -= o.quantity;
    return *this;
}

QString purchaseStamp(const QDateTime& at)
{
    // The C locale keeps digits and the AM/PM mark the same whatever the user's language; 14:05:09
    // is written as 02:05:09 PM.
    return QLocale::c().toString(at, QStringLiteral("yyyy/MM/dd hh:mm:ss AP"));
}

// --- PurchaseCart --------------------------------------------------------------------------

namespace {

// The key of a line: its product id (a product without one, which the catalogue cannot hold,
// by its barcode).
QString keyOf(const QString& productId, const QString& barcode)
{
    // The control character in front keeps a barcode from being taken for a product id with the
    // same text: barcode 123 without an id does not collide with product id 123.
    return productId.isEmpty() ? QStringLiteral("\x1f") + barcode : productId;
}

QString keyOfLine(const PurchaseModel& line)
{
    return keyOf(line.productId, line.barcode);
}

// The cart's lines by product.
struct CartLines {};

// CartLines is an empty type that serves only as the tag choosing this index for the given
// AppData.
LineIndex& lineIndexOf(const AppData& data)
{
    return LineIndex::of<CartLines>(data);
}

InventoryListModel* stockedOf(ProductCatalog& catalog, const QString& productId)
{
    // Null for a line without a product id, in which case moveStock changes nothing.
    return productId.isEmpty() ? nullptr : catalog.byProductId(productId);
}

}  // namespace

PurchaseCart::PurchaseCart(AppData& data)
    : m_data(data)
{
    if (!m_data.globalPurchaseBasket.isEmpty())
        m_selected = m_data.globalPurchaseBasket.size() - 1;
}

PurchaseCart::PurchaseCart()
    : PurchaseCart(appData())
{}

const QList<PurchaseModel>& PurchaseCart::lines() const
{
    return m_data.globalPurchaseBasket;
}

qsizetype PurchaseCart::size() const
{
    return m_data.globalPurchaseBasket.size();
}

PurchaseTotals PurchaseCart::totals() const
{
    return PurchaseTotals::of(m_data);
}

void PurchaseCart::reindex()
{
    lineIndexOf(m_data).rebuild(m_data.globalPurchaseBasket, keyOfLine);
}

qsizetype PurchaseCart::indexOfKey(const QString& key) const
{
    return lineIndexOf(m_data).find(key, m_data.globalPurchaseBasket, keyOfLine);
}

qsizetype PurchaseCart::indexOfProduct(const QString& productId) const
{
    // keyOf never yields an empty key, so an empty id cannot belong to a line.
    return productId.isEmpty() ? -1 : indexOfKey(productId);
}

void PurchaseCart::select(qsizetype index)
{
    m_selected = index;
}

void PurchaseCart::open()
{
    // The IGST choice is reset only for an empty cart; existing lines already carry rates made
    // under the current choice.
    if (isEmpty())
        m_data.globalIgstPurchase = false;
    else
        m_selected = size() - 1;
    // An id already present is kept, so reopening a started purchase does not change its number.
    if (m_data.globalPurchaseId.isEmpty())
        generatePurchaseId();
    reindex();
}

void PurchaseCart::apply(const PurchaseTotals& before, const PurchaseTotals& after)
{
    moveTotals(m_data, before, after);
}

// A positive delta raises the stock, since purchased goods come in. Callers follow it with touch()
// on the catalogue, once after all lines have been moved.
void PurchaseCart::moveStock(const PurchaseModel& line, double delta)
{
    if (InventoryListModel* product = stockedOf(m_data.globalProducts, line.productId))
        product->itemQty += delta;
}

PurchaseModel PurchaseCart::lineOf(const InventoryListModel& product, bool scanned) const
{
    const bool gst = m_data.globalTaxSystem == QLatin1String("GST");
    const bool vat = m_data.globalTaxSystem == QLatin1String("VAT");
    const bool igst = gst && m_data.globalIgstPurchase;
    PurchaseModel line;
    line.auth = m_data.globalAuth;
    line.purchaseID = m_data.globalPurchaseId;
    line.clientId = m_data.globalClientId;
    line.userId = m_data.globalUserId;
    // A scanned line takes the business of the product, a picked one that of the session.
    line.businessId = scanned ? product.businessId : m_data.globalBusinessId;
    takeProduct(line, product);
    line.itemQty = 1;
    // Read before addWith moves the stock, so it leaves out the unit being added: with 10 in stock
    // the line records 10 and the product then goes to 11.
    line.onHandQty = product.itemQty;
    line.unitCost = product.unitCost;
    line.unitPrice = product.unitPrice;
    // Each tax belongs to its own tax system; additional cess counts under every one.
    line.vatRate = vat ? product.vatRate : 0.0;
    // GST and IGST exclude each other. A product with gstRate 18 gives gstRate 18 and iGstRate 0,
    // or 0 and 18 when IGST is on, so the tax total is the same; under VAT both are 0.
    line.gstRate = gst && !igst ? product.gstRate : 0.0;
    line.iGstRate = igst ? product.gstRate : 0.0;
    line.cgstRate = gst && !igst ? product.cgstRate : 0.0;
    line.sgstRate = gst && !igst ? product.sgstRate : 0.0;
    line.utgstRate = gst && !igst ? product.utgstRate : 0.0;
    line.cessRate = 0.0;
    line.addlCessRate = product.addlCessRate;
    line.purchaseDate = purchaseStamp(QDateTime::currentDateTime());
    return line;
}

qsizetype PurchaseCart::addWith(const InventoryListModel& product, bool scanned)
{
    // A product already in the cart gets a larger quantity instead of a second line, which keeps
    // one line per key.
    qsizetype index = indexOfKey(keyOf(product.productId, product.barcode));
    if (index < 0) {
        m_data.globalPurchaseBasket.append(lineOf(product, scanned));
        index = m_data.globalPurchaseBasket.size() - 1;
        lineIndexOf(m_data).appended(keyOf(product.productId, product.barcode), index);
        // A new line has no earlier share in the totals, so zero totals stand for its state
        // before.
        apply(PurchaseTotals(), PurchaseTotals::ofLine(m_data.globalPurchaseBasket[index], 1));
    } else {
        // One more unit at the line's own cost and rates.
        PurchaseModel& line = m_data.globalPurchaseBasket[index];
        // Must be taken before the quantity changes, because line refers to the basket entry
        // itself.
        const PurchaseTotals before = PurchaseTotals::ofLine(line);
        line.itemQty += 1;
        apply(before, PurchaseTotals::ofLine(line));
    }
    moveStock(m_data.globalPurchaseBasket[index], 1);
    m_data.globalProducts.touch();
    m_selected = index;
    return index;
}

ScanOutcome PurchaseCart::findBarcodeItem(const QString& code)
{
    ScanOutcome out;
    out.code = code;
    const InventoryListModel* product = m_data.globalProducts.byBarcode(code);
    if (!product) {
        out.kind = ScanOutcome::Kind::NotFound;
        return out;
    }
    out.lineIndex = addScanned(*product);
    out.kind = ScanOutcome::Kind::Added;
    return out;
}

qsizetype PurchaseCart::addScanned(const InventoryListModel& product)
{
    return addWith(product, true);
}

qsizetype PurchaseCart::addProduct(const InventoryListModel& product)
{
    return addWith(product, false);
}

qsizetype PurchaseCart::addProductId(const QString& productId)
{
    const InventoryListModel* product = m_data.globalProducts.byProductId(productId);
    return product ? addWith(*product, false) : -1;
}

bool PurchaseCart::setQuantity(qsizetype index, double quantity)
{
    // Written as !(quantity > 0) so that NaN, which fails every comparison, is refused along with
    // zero and negative numbers.
    if (index < 0 || index >= size() || !(quantity > 0) || !std::isfinite(quantity))
        return false;
    PurchaseModel& line = m_data.globalPurchaseBasket[index];
    // Stock moves by the difference only: going from 3 to 5 adds 2, going from 5 to 1 takes 4
    // back. It has to be worked out before the line is overwritten.
    const double change = quantity - line.itemQty;
    const PurchaseTotals before = PurchaseTotals::ofLine(line);
    line.itemQty = quantity;
    apply(before, PurchaseTotals::ofLine(line));
    moveStock(line, change);
    m_data.globalProducts.touch();
    m_selected = index;
    return true;
}

bool PurchaseCart::setQuantityText(qsizetype index, const QString& text)
{
    double quantity = 0.0;
    return readQuantity(text, &quantity) && setQuantity(index, quantity);
}

bool PurchaseCart::setCost(qsizetype index, double cost)
{
    // A cost of zero is refused too. Only the totals move afterwards, as the quantity and
    // therefore the stock stay the same.
    if (index < 0 || index >= size() || !(cost > 0) || !std::isfinite(cost))
        return false;
    PurchaseModel& line = m_data.globalPurchaseBasket[index];
    const PurchaseTotals before = PurchaseTotals::ofLine(line);
    line.unitCost = cost;
    apply(before, PurchaseTotals::ofLine(line));
    m_selected = index;
    return true;
}

PurchaseCart::Discount PurchaseCart::takeDiscount(qsizetype index, const QString& amountText)
{
    if (index < 0 || index >= size())
        return Discount::Unchanged;
    bool ok = false;
    // Text that is no number counts as 0 and ends as Unchanged, not as an error.
    double amount = amountText.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        amount = 0.0;
    const double cost = m_data.globalPurchaseBasket[index].unitCost;
    if (amount > cost)
        return Discount::TooHigh;
    if (amount <= 0)
        return Discount::Unchanged;
    // The discount is per unit and lowers the current cost, so repeated discounts add up: 80 less
    // 15 gives 65, and 15 more gives 50. A discount equal to the cost would leave 0, which setCost
    // refuses, so the result is Unchanged.
    return setCost(index, cost - amount) ? Discount::Applied : Discount::Unchanged;
}

void PurchaseCart::removeLine(qsizetype index)
{
    if (index < 0 || index >= size())
        return;
    // A copy, because its key is still needed for the index after the entry has left the basket.
    const PurchaseModel line = m_data.globalPurchaseBasket[index];
    apply(PurchaseTotals::ofLine(line), PurchaseTotals());
    moveStock(line, -line.itemQty);
    m_data.globalProducts.touch();
    m_data.globalPurchaseBasket.removeAt(index);
    lineIndexOf(m_data).removed(keyOfLine(line), index, m_data.globalPurchaseBasket, keyOfLine);
    if (m_data.globalPurchaseBasket.isEmpty()) {
        // Sets the totals to exactly zero instead of relying on the differences to cancel out.
        PurchaseTotals().storeIn(m_data);
        m_selected = 0;
    } else {
        m_selected = m_data.globalPurchaseBasket.size() - 1;
    }
}

void PurchaseCart::clear()
{
    // The stock has to be taken back while the lines still exist, as reset() empties the basket.
    for (const PurchaseModel& line : std::as_const(m_data.globalPurchaseBasket))
        moveStock(line, -line.itemQty);
    m_data.globalProducts.touch();
    reset();
}

// Starts a new purchase without touching the stock, so quantities already added to the products
// stay there; clear() is the way to drop a purchase and undo them. The IGST choice is also left
// alone here.
void PurchaseCart::reset()
{
    PurchaseTotals().storeIn(m_data);
    m_data.globalPurchaseBasket.clear();
    // Rebuilt right after the basket is emptied, so that no key still points to a line that is
    // gone.
    reindex();
    m_data.globalPurchaseDate.clear();
    m_data.globalVendorId.clear();
    m_data.globalVendorController->clear();
    m_data.globalPurchaseDateText.clear();
    m_data.globalPurchaseId.clear();
    generatePurchaseId();
}

void PurchaseCart::generatePurchaseId()
{
    m_data.globalPurchaseId = ids::next64(ids::Case::Upper);
}

void PurchaseCart::renewPurchaseId()
{
    // Each line holds its own copy of the purchase id, so all of them are rewritten together with
    // the new one.
    generatePurchaseId();
    for (PurchaseModel& line : m_data.globalPurchaseBasket)
        line.purchaseID = m_data.globalPurchaseId;
}

bool PurchaseCart::setIgst(bool on)
{
    // Refused while there are lines, because lineOf fixes the rates when a line is added and they
    // are not worked out again here.
    if (!isEmpty())
        return false;
    m_data.globalIgstPurchase = on;
    return true;
}

}  // namespace nv
