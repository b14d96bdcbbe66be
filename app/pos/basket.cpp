/*
 * Derives the kind of tax from the settings in AppData and gives access to the basket's lines,
 * which live in AppData as well. A Basket holds a reference to that data and its own selected
 * index, so two Basket objects over the same AppData share the lines but not the selection.
 */
#include "pos/basket.h"

#include "shell/global/app_data.h"

namespace nv {

// The names are compared exactly, capitals included: "VAT" gives Vat, while "vat" or an empty text
// gives None.
TaxKind taxKindOf(const AppData& data)
{
    if (data.globalTaxSystem == QLatin1String("VAT"))
        return TaxKind::Vat;
    // The IGST flag counts only under GST; with "VAT" it is never looked at.
    if (data.globalTaxSystem == QLatin1String("GST"))
        return data.globalIgstSale ? TaxKind::Igst : TaxKind::Gst;
    return TaxKind::None;
}

BasketTotals BasketTotals::ofLine(const BasketListModel&, TaxKind, double) { return {}; }
BasketTotals BasketTotals::ofLines(const QList<BasketListModel>&, TaxKind) { return {}; }
BasketTotals BasketTotals::of(const AppData&) { return {}; }
void BasketTotals::storeIn(AppData&) const {}
double BasketTotals::billAmount(bool) const { return 0.0; }
BasketTotals& BasketTotals::operator+=(const BasketTotals&) { return *this; }
BasketTotals& BasketTotals::operator-=(const BasketTotals&) { return *this; }

SaleTerms SaleTerms::of(const InventoryListModel&, const AppData&, bool) { return {}; }

// Only a reference is kept, so the AppData must outlive the Basket.
Basket::Basket(AppData& data) : m_data(data) {}
Basket::Basket() : Basket(appData()) {}

// AppData's own list, not a copy: a later change of globalBasket shows through this reference.
const QList<BasketListModel>& Basket::lines() const { return m_data.globalBasket; }
qsizetype Basket::size() const { return m_data.globalBasket.size(); }
qsizetype Basket::indexOfBarcode(const QString&) const { return -1; }
// The index is stored as given, without a check against the number of lines.
void Basket::select(qsizetype index) { m_selected = index; }
BasketTotals Basket::totals() const { return BasketTotals::of(m_data); }
TaxKind Basket::taxKind() const { return taxKindOf(m_data); }
qsizetype Basket::addProduct(const InventoryListModel&) { return -1; }
qsizetype Basket::addScanned(const InventoryListModel&) { return -1; }
qsizetype Basket::addProductId(const QString&) { return -1; }
void Basket::removeLine(qsizetype) {}
bool Basket::setQuantity(qsizetype, double) { return false; }
bool Basket::setQuantityText(qsizetype, const QString&) { return false; }
bool Basket::setDiscount(qsizetype, double) { return false; }
bool Basket::setPrice(qsizetype, double) { return false; }
bool Basket::setName(qsizetype, const QString&) { return false; }
void Basket::clear() {}
void Basket::clearAfterSale() {}
void Basket::setLines(QList<BasketListModel>) {}
void Basket::reindex() {}
double Basket::pickedQuantity(const QString&) const { return 0.0; }

}  // namespace nv
