/*
 * Gives the counter tests a common start: a product with known stock and a clean global state.
 * freshCounter() returns a reference to the one shared AppData, so a second call also changes what
 * earlier references see; flags, products and other customers are set after it.
 */
#pragma once

#include "models/inventory_list_model.h"
#include "shell/global/app_data.h"

#include <QString>

namespace nv::test {

// A product with the fields the counter reads.
inline InventoryListModel product(const QString& id, const QString& barcode, const QString& item, double price,
                                  double discount = 0, double vat = 0, double gst = 0, double addlCess = 0)
{
    InventoryListModel p;
    p.clientId = QStringLiteral("9000000001");
    p.businessId = QStringLiteral("b-1");
    p.productId = id;
    p.barcode = barcode;
    p.item = item;
    p.unitPrice = price;
    p.unitCost = price / 2;
    p.preUnitPriceDiscount = discount;
    p.vatRate = vat;
    p.gstRate = gst;
    // The GST rate is split in half, so 18 gives 9 + 9. A UTGST product has to have its sgstRate
    // and utgstRate changed afterwards.
    p.cgstRate = gst / 2;
    p.sgstRate = gst / 2;
    p.addlCessRate = addlCess;
    p.itemQty = 10;
    p.loyaltyPoints = 1;
    return p;
}

// AppData back to its defaults with a taxable retail walk-in customer chosen.
inline AppData& freshCounter(const QString& taxSystem = QString())
{
    AppData& d = appData();
    d.reset();
    d.globalTaxSystem = taxSystem;
    d.globalCustomerId = QStringLiteral("1001");
    d.globalCustomerType = QStringLiteral("retail");
    d.globalCustomerWholesaleCategory = QStringLiteral("na");
    d.globalCustomerTaxPreference = QStringLiteral("taxable");
    return d;
}

}  // namespace nv::test
