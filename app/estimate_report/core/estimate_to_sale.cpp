/*
 * Turns the lines of a stored estimate into the counter's basket. check looks up the products and
 * the customer in the AppData caches without changing them, and convert runs it again before its
 * first write, so a refusal leaves everything as it was. convert then builds the lines, lowers the
 * cached stock, hands the lines to Basket, refreshes the picked quantities, selects the customer
 * and sets globalEstimateInBasket last. A basket that already holds lines has to be cleared before
 * convert.
 */
#include "estimate_report/core/estimate_to_sale.h"

#include "models/basket_list_model.h"
#include "pos/core/basket.h"
#include "pos/core/customer_choice.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"

#include <QLocale>

namespace nv {

namespace {

// The pointer leads into globalCustomers and is good only until that list changes; null when no
// customer has the id.
const CustomerListModel* cachedCustomer(const AppData& data, const QString& id)
{
    for (const CustomerListModel& c : data.globalCustomers)
        if (c.customerId == id)
            return &c;
    return nullptr;
}

// These two ids need no record in the customer cache; convert fills in their details from fixed
// values.
bool walkIn(const QString& id)
{
    return id == QLatin1String(CustomerListModel::kCashCustomerId)
           || id == QLatin1String(CustomerListModel::kExemptCashCustomerId);
}

}  // namespace

// NoLines gives an empty text although nothing was converted, so an empty notice does not prove
// success; test converted() for that.
QString EstimateToSale::Result::notice() const
{
    switch (outcome) {
    case Outcome::Converted:
    case Outcome::NoLines:
        return {};
    case Outcome::MissingProduct:
        return L10n::pick(QStringLiteral("Not in the item list: "), QStringLiteral("غير موجود في قائمة الأصناف: ")) + name;
    case Outcome::MissingCustomer:
        return L10n::pick(QStringLiteral("Customer not found: "), QStringLiteral("العميل غير موجود: ")) + name;
    }
    return {};
}

QString EstimateToSale::basketHasItemsText()
{
    return L10n::pick(QStringLiteral("The basket has items. Clear them and load this estimate?"),
                      QStringLiteral("السلة تحتوي على أصناف. هل تريد مسحها وتحميل عرض السعر هذا؟"));
}

// Keeps a reference to data, which must outlive this object, also across a wait in a coroutine.
EstimateToSale::EstimateToSale(AppData& data, QString customerId, QString customerName)
    : m_data(data)
    , m_customerId(std::move(customerId))
    , m_customerName(std::move(customerName))
{
}

// Stops at the first obstacle, products before the customer, so one name is reported at a time. An
// empty name falls back to the id, and the default Result at the end means Converted.
EstimateToSale::Result EstimateToSale::check(const QList<EstimateDetailsListModel>& lines) const
{
    if (lines.isEmpty())
        return {Outcome::NoLines, {}};
    for (const EstimateDetailsListModel& line : lines)
        if (!m_data.globalProducts.byProductId(line.productId))
            return {Outcome::MissingProduct, line.item.isEmpty() ? line.productId : line.item};
    if (!walkIn(m_customerId) && !cachedCustomer(m_data, m_customerId))
        return {Outcome::MissingCustomer, m_customerName.isEmpty() ? m_customerId : m_customerName};
    return {};
}

EstimateToSale::Result EstimateToSale::convert(const QList<EstimateDetailsListModel>& lines, const QDateTime& now)
{
    const Result checked = check(lines);
    if (!checked.converted())
        return checked;
    AppData& d = m_data;
    // An inter-state estimate carries its rate in igst_rate; the flag decides how the basket
    // taxes every line, so it is set before the lines go in.
    d.globalIgstSale = lines.first().iGstRate > 0;
    // The C locale keeps the digits and AM/PM the same in any interface language. With AP the hour
    // runs to twelve: 15:04:05 becomes 03:04:05 PM.
    const QString date = QLocale::c().toString(now, QStringLiteral("yyyy/MM/dd hh:mm:ss AP"));

    QList<BasketListModel> basket;
    basket.reserve(lines.size());
    for (const EstimateDetailsListModel& l : lines) {
        // Not null, since check found a product for every line. It points at the cached product
        // itself, whose stock is lowered further down.
        InventoryListModel* product = d.globalProducts.byProductId(l.productId);
        const bool exempt = l.taxPreference == QLatin1String("exempt");
        const bool igst = l.iGstRate > 0;
        BasketListModel b;
        b.auth = d.globalAuth;
        b.salesId = l.estimateID;
        b.userId = d.globalUserId;
        b.userDisplayName = d.globalDisplayName;
        b.clientId = d.globalClientId;
        b.businessId = l.businessId;
        b.tokenNumber = 0;
        b.paymentMethod = QStringLiteral("CASH");
        b.customerId = l.customerId;
        b.productId = product->productId;
        b.productImage = product->productImage;
        b.barcode = l.barcode;
        b.item = product->item;
        b.hsnCode = product->hsnCode;
        b.rackCode = product->rackCode;
        b.itemQty = l.itemQty;
        // Taken before this line's own quantity is subtracted. With a stock of 10 and two lines of
        // 3 and 2 for one product, the lines record 10 and 7, and 5 remain.
        b.onHandQty = product->itemQty;
        // Cost, price and discount come from the estimate, so the quoted price holds even if the
        // product's has changed since.
        b.unitCost = l.unitCost;
        b.unitPrice = l.unitPrice;
        b.priceDiscount = l.priceDiscount;
        // An exempt line keeps the model's default rates here. Otherwise an IGST rate displaces
        // the GST group: a line with an IGST rate of 18 gets 0 for gst, cgst, sgst and utgst.
        if (!exempt) {
            b.vatRate = product->vatRate;
            b.gstRate = igst ? 0.0 : product->gstRate;
            b.cgstRate = igst ? 0.0 : product->cgstRate;
            b.sgstRate = igst ? 0.0 : product->sgstRate;
            b.utgstRate = igst ? 0.0 : product->utgstRate;
            b.addlCessRate = product->addlCessRate;
            b.loyaltyPoints = product->loyaltyPoints;
        }
        b.iGstRate = l.iGstRate;
        b.cessRate = l.cessRate;
        b.salesDate = date;
        b.taxPreference = l.taxPreference;
        product->itemQty -= l.itemQty;
        basket << std::move(b);
    }

    Basket counter(d);
    counter.setLines(std::move(basket));
    d.globalSalesId = lines.last().estimateID;
    // Has to wait for setLines, because the picked quantity is asked of the counter, by barcode,
    // and not of the local list.
    for (const BasketListModel& line : d.globalBasket)
        if (InventoryListModel* product = d.globalProducts.byProductId(line.productId))
            product->pickedQty = counter.pickedQuantity(line.barcode);
    d.globalProducts.touch();

    // check lets the cash ids pass without a cached record, so their fields are written out here,
    // with the id doubling as contact number.
    if (m_customerId == QLatin1String(CustomerListModel::kCashCustomerId)) {
        d.globalCustomerController->setText(QStringLiteral("CASH CUSTOMER - 1001"));
        d.globalCustomerType = QStringLiteral("retail");
        d.globalCustomerTaxPreference = QStringLiteral("taxable");
        d.globalCustomerWholesaleCategory = QStringLiteral("na");
        d.globalCustomerContactNo = m_customerId;
        d.globalCustomerId = m_customerId;
    } else if (m_customerId == QLatin1String(CustomerListModel::kExemptCashCustomerId)) {
        d.globalCustomerController->setText(QStringLiteral("TAX EXEMPT (CASH) - 1002"));
        d.globalCustomerType = QStringLiteral("retail");
        d.globalCustomerTaxPreference = QStringLiteral("exempt");
        d.globalCustomerWholesaleCategory = QStringLiteral("na");
        d.globalCustomerContactNo = m_customerId;
        d.globalCustomerId = m_customerId;
    } else {
        // check made sure the record exists. The copy stays valid even if setting the text leads
        // to a change in the customer list.
        const CustomerListModel c = *cachedCustomer(d, m_customerId);
        d.globalCustomerController->setText(customer_choice::fieldText(c));
        d.globalCustomerType = c.customerType;
        d.globalCustomerTaxPreference = c.taxPreference;
        d.globalCustomerWholesaleCategory = c.wholesaleCustomerCategory;
        d.globalCustomerContactNo = c.contactNo;
        d.globalCustomerId = c.customerId;
    }
    d.globalEstimateInBasket = true;
    return {};
}

}  // namespace nv
