/*
 * Moves a sale between the active basket and the held list, both kept in AppData, with a side
 * table of terms keyed by sales id. Holding stamps each line with the sales id, bill and customer,
 * records the terms, then clears the counter and appends the lines. Restoring runs the other way:
 * the lines leave the held list, the terms and customer return, and the products' stock is reduced
 * again. The sales id ties lines, buttons and terms together.
 */
#include "pos/core/held_sales.h"

#include "models/customer_list_model.h"
#include "models/product_catalog.h"
#include "platform/decimal/number_format.h"
#include "pos/core/basket.h"
#include "pos/core/checkout.h"
#include "pos/core/sale_saver.h"
#include "shell/global/app_data.h"
#include "shell/global/text_controller.h"

#include <QHash>

#include <unordered_map>

namespace nv {

namespace {

// What a held sale was made on, by its sales id.
struct HeldTerms {
    bool igstSale = false;
    bool taxInclusivePrice = false;
    QString customerType;
    QString wholesaleCategory;
    QString taxPreference;
    QString contactNo;
};

// The table lives in process memory, one per AppData address, so a held line can exist without an
// entry here; restore then falls back on the lines themselves.
QHash<QString, HeldTerms>& termsOf(const AppData& data)
{
    static std::unordered_map<const AppData*, QHash<QString, HeldTerms>> terms;
    return terms[&data];
}

// The result points into globalCustomers, so it must not be kept across a change to that list.
// Null when no customer has the id.
const CustomerListModel* customerOf(const AppData& data, const QString& id)
{
    for (const CustomerListModel& c : data.globalCustomers)
        if (c.customerId == id)
            return &c;
    return nullptr;
}

}  // namespace

QList<HeldSales::Button> HeldSales::buttons() const
{
    QList<Button> out;
    QString previous;
    for (const BasketListModel& line : m_data.globalHeldBasket) {
        // Only neighbouring lines are compared, so a sale's lines must stay together: ids A, A, B
        // give two buttons. The isEmpty test lets a first line with an empty id still get its
        // button.
        if (!out.isEmpty() && line.salesId == previous)
            continue;
        previous = line.salesId;
        Button b;
        b.salesId = line.salesId;
        // A cash customer, or one no longer in the list, leaves this null and the label shows the
        // amount instead.
        const CustomerListModel* customer = isCashCustomer(line.customerId) ? nullptr : customerOf(m_data, line.customerId);
        b.label = customer ? customer->name
                           : m_data.globalCurrency + QLatin1Char(' ') + NumberFormat::money(line.billAmt);
        out.append(b);
    }
    return out;
}

bool HeldSales::hold()
{
    AppData& d = m_data;
    if (d.globalBasket.isEmpty())
        return false;
    // Taken while the basket and its terms are still in place; every line then carries this same
    // bill, so buttons can read it from a run's first line.
    const double bill = Checkout(d).billTotal().toDouble();
    QString salesId = d.globalBasket.first().salesId;
    if (salesId.isEmpty())
        salesId = d.globalSalesId;
    for (BasketListModel& line : d.globalBasket) {
        line.salesId = salesId;
        line.taxInclusive = d.globalTaxInclusivePrice ? QStringLiteral("true") : QStringLiteral("false");
        line.billAmt = bill;
        line.customerId = d.globalCustomerId;
    }
    // Must come before clearBasket, which resets the sale these values are read from. Holding
    // again under the same id replaces the entry.
    termsOf(d).insert(salesId, HeldTerms{d.globalIgstSale, d.globalTaxInclusivePrice, d.globalCustomerType,
                                          d.globalCustomerWholesaleCategory, d.globalCustomerTaxPreference,
                                          d.globalCustomerContactNo});
    // Copied first because clearBasket empties the basket.
    const QList<BasketListModel> lines = d.globalBasket;
    clearBasket();
    d.globalHeldBasket.append(lines);
    return true;
}

bool HeldSales::restore(const QString& salesId)
{
    AppData& d = m_data;
    if (!d.globalBasket.isEmpty() || salesId.isEmpty())
        return false;
    QList<BasketListModel> lines;
    for (const BasketListModel& line : std::as_const(d.globalHeldBasket))
        if (line.salesId == salesId)
            lines.append(line);
    if (lines.isEmpty())
        return false;
    d.globalHeldBasket.removeIf([&](const BasketListModel& line) { return line.salesId == salesId; });

    d.globalSalesId = salesId;
    const auto held = termsOf(d).constFind(salesId);
    if (held != termsOf(d).cend()) {
        d.globalIgstSale = held->igstSale;
        d.globalTaxInclusivePrice = held->taxInclusivePrice;
        d.globalCustomerType = held->customerType;
        d.globalCustomerWholesaleCategory = held->wholesaleCategory;
        d.globalCustomerTaxPreference = held->taxPreference;
        d.globalCustomerContactNo = held->contactNo;
    } else {
        // Held lines of unknown terms: as their lines tell them.
        d.globalIgstSale = lines.first().iGstRate > 0;
        d.globalTaxInclusivePrice = lines.first().taxInclusive == QLatin1String("true");
    }
    if (const CustomerListModel* customer = customerOf(d, lines.first().customerId)) {
        d.globalCustomerId = customer->customerId;
        // Recorded terms win over the customer's present type, which is used only when no terms
        // were kept.
        if (held == termsOf(d).cend())
            d.globalCustomerType = customer->customerType;
        d.globalCustomerController->setText(customer->name + QStringLiteral(" - ") + customer->contactNo);
    }
    // Erasing ends the iterator's validity, so this follows its last use.
    if (held != termsOf(d).cend())
        termsOf(d).erase(held);

    Basket basket(d);
    basket.setLines(lines);
    for (const BasketListModel& line : std::as_const(d.globalBasket)) {
        InventoryListModel* product = line.productId.isEmpty() ? d.globalProducts.byBarcode(line.barcode)
                                                               : d.globalProducts.byProductId(line.productId);
        if (!product)
            continue;
        // Runs per line, so two lines of 2 and 3 units of one product take a stock of 10 to 8,
        // then 5. The picked quantity is assigned, not added, so repeating it does no harm.
        product->itemQty -= line.itemQty;
        product->pickedQty = basket.pickedQuantity(line.barcode);
    }
    d.globalProducts.touch();
    return true;
}

void HeldSales::clearBasket()
{
    Basket(m_data).clear();
    SaleSaver::resetAfterSave(m_data);
}

}  // namespace nv
