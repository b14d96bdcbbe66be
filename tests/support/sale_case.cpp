/*
 * A JSON description of one sale is run through the program's own basket, checkout and saver, and
 * the result is returned in the shapes that receipts, sale lists and estimate lists read. Amounts
 * thus come from the program's code and aren't worked out a second time here. The stamped basket
 * is encoded once; receipt lines are read back from those bytes, while the service's functions
 * reshape the same lines for the lists. All of it works on the shared appData(), so a call
 * overwrites the current basket, customer and sale settings.
 */
#include "support/sale_case.h"

#include "models/inventory_list_model.h"
#include "platform/decimal/number_format.h"
#include "platform/json/json_writer.h"
#include "pos/core/basket.h"
#include "pos/core/checkout.h"
#include "pos/core/sale_saver.h"
#include "service/lib/routes/sale_lines.h"
#include "shell/global/app_data.h"

#include <stdexcept>

namespace nv::test {

namespace {

using Json = nlohmann::json;

// A missing key and a value of another type are treated alike: both give the fallback, so a number
// where text is expected is ignored.
QString text(const Json& o, const char* key, const QString& fallback = {})
{
    return o.contains(key) && o[key].is_string() ? QString::fromStdString(o[key].get<std::string>()) : fallback;
}

// Takes JSON numbers only: "5" in quotes gives the fallback.
double number(const Json& o, const char* key, double fallback = 0)
{
    return o.contains(key) && o[key].is_number() ? o[key].get<double>() : fallback;
}

// Takes only true and false; a 1 or "true" gives the fallback.
bool flag(const Json& o, const char* key, bool fallback)
{
    return o.contains(key) && o[key].is_boolean() ? o[key].get<bool>() : fallback;
}

// A product of the case as the catalogue holds it: the GST halves as the item form files them.
InventoryListModel productOf(const Json& l, int position, const QString& stateGst)
{
    InventoryListModel p;
    // The id and the default barcode come from the position: 7 gives "P0007" and "890000000007",
    // so repeated lines become products of their own.
    p.productId = QStringLiteral("P%1").arg(position, 4, 10, QLatin1Char('0'));
    p.barcode = text(l, "barcode", QStringLiteral("89000000%1").arg(position, 4, 10, QLatin1Char('0')));
    p.item = text(l, "item");
    p.hsnCode = text(l, "hsn_code");
    p.unitPrice = number(l, "unit_price");
    p.unitCost = number(l, "unit_cost");
    // Not the quantity sold, which make() sets on the basket line from "item_qty".
    p.itemQty = 1000;
    // "discount" is an amount and wins over "price_discount", a percentage: a price of 200 with 5
    // percent gives 10.
    p.preUnitPriceDiscount =
        l.contains("discount") ? number(l, "discount") : p.unitPrice * number(l, "price_discount") / 100;
    p.vatRate = number(l, "vat_rate");
    p.gstRate = number(l, "gst_rate");
    // A rate of 18 gives 9 for the centre and 9 for either the state or the union territory. When
    // stateGst names neither, both of those stay 0.
    p.cgstRate = p.gstRate / 2;
    p.sgstRate = stateGst == QLatin1String("SGST") ? p.gstRate / 2 : 0.0;
    p.utgstRate = stateGst == QLatin1String("UTGST") ? p.gstRate / 2 : 0.0;
    // "cess_rate" isn't read here: make() passes it through globalCessRate while the line is
    // added.
    p.addlCessRate = number(l, "addl_cess_rate");
    p.loyaltyPoints = number(l, "loyalty_points");
    return p;
}

QByteArray bytesOf(const nv::json::Json& value)
{
    return QByteArray::fromStdString(nv::json::dump(value));
}

}  // namespace

// Goes through four stages in a fixed order: settings, basket lines, checkout with stamping, then
// the output shapes. A case without lines throws before any shared data is touched.
SaleCase SaleCase::make(const Json& sale)
{
    if (!sale.is_object() || !sale.contains("lines") || !sale["lines"].is_array() || sale["lines"].empty())
        throw std::runtime_error("a sale needs its lines");
    AppData& d = appData();
    Basket basket(d);
    // Lines left by earlier work would otherwise be billed with this sale.
    basket.clear();
    d.globalCustomerId = text(sale, "customer_id", QStringLiteral("1001"));
    d.globalCustomerTaxPreference = text(sale, "tax_preference", QStringLiteral("taxable"));
    d.globalCustomerType = QStringLiteral("retail");
    d.globalCustomerWholesaleCategory = QStringLiteral("na");
    d.globalTaxInclusivePrice = flag(sale, "tax_inclusive", false);
    d.globalSalesDate = text(sale, "sales_date", QStringLiteral("2024/05/02 10:15:00 AM"));
    d.globalDisplayName = text(sale, "biller_name", QStringLiteral("Anita Sharma"));
    const bool interState = flag(sale, "inter_state", false);

    int position = 0;
    // Serves as the default for lines without a cess rate of their own, and is put back after the
    // loop.
    const double cessRate = d.globalCessRate;
    for (const Json& l : sale["lines"]) {
        // A line of another kind, or added while another cess rate stood, as records from
        // before a change of the settings hold them.
        d.globalIgstSale = flag(l, "inter_state", interState);
        d.globalCessRate = number(l, "cess_rate", cessRate);
        // "repeat" adds the line that many times, each with the next position: 3 on the first line
        // makes P0001 to P0003. A fraction is cut off, and 0 adds nothing.
        for (int n = static_cast<int>(number(l, "repeat", 1)); n > 0; --n) {
            const qsizetype index = basket.addProduct(productOf(l, ++position, d.globalStateGst));
            const double quantity = number(l, "item_qty", 1);
            // A quantity of 1 is left as addProduct() made it. A refused one ends the case, since
            // the sale would otherwise differ from its description.
            if (quantity != 1 && !basket.setQuantity(index, quantity))
                throw std::runtime_error("a quantity the basket refuses");
        }
    }
    // The last line may have left its own values here, so the sale's are put back before the
    // checkout and the saver work on the same data.
    d.globalIgstSale = interState;
    d.globalCessRate = cessRate;

    // The checkout: the bill as its dialog shows it, its NET paid (as a tap on the bill pays it)
    // unless the case says what was handed over.
    CheckoutValues values;
    const Checkout sums(d);
    // The order counts: the percentage and the bill text come from the discount, the default
    // payment from the bill, and the balance from the finished values.
    values.billDiscountAmount = Decimal::fromDouble(number(sale, "bill_discount"));
    values.billDiscountPercent = sums.percentOf(values.billDiscountAmount);
    values.billText = NumberFormat::money(sums.discountedBill(values.billDiscountAmount));
    // Blanks are taken out, so "Credit Card" becomes "CreditCard".
    values.paymentMethod = text(sale, "payment_method", QStringLiteral("Cash")).remove(QLatin1Char(' '));
    // Tests for the key and not for the amount, so a "paid" of 0 stands as nothing handed over
    // instead of falling back to the full NET.
    values.paidText = sale.contains("paid") ? NumberFormat::money(number(sale, "paid"))
                                            : NumberFormat::money(sums.netOf(values.bill()));
    sums.computeBalance(values);
    const QString invoiceNo = text(sale, "invoice_no", QStringLiteral("INV-0001"));
    // This one number selects the estimate; every other invoice number makes an online sale.
    const bool estimate = invoiceNo == QLatin1String("0000000");
    SaleSaver(d).stamp(estimate ? SaleSaver::Kind::Estimate : SaleSaver::Kind::Online, values, invoiceNo);
    const QString salesId = text(sale, "sales_id", QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    // Done after stamp(), so the case's id and token stand on every line whatever the saver put
    // there.
    for (BasketListModel& line : d.globalBasket) {
        line.salesId = salesId;
        line.tokenNumber = static_cast<qint64>(number(sale, "token_number", 0));
    }

    SaleCase out;
    // A copy, since the shared basket is cleared before returning; everything below works from it.
    out.basket = d.globalBasket;
    const nv::json::Json posted = BasketListModel::encodeToJson(out.basket);
    out.lastPrint = bytesOf(posted);
    // Read back from the very bytes in lastPrint, so the receipt lines have been through encoding
    // and decoding.
    out.receiptLines = models::readList<ReceiptPrintModel>(out.lastPrint);

    // As the service keeps the lines (without the access string) and lists them.
    nv::json::Json sales = nv::json::Json::array();
    nv::json::Json estimates = nv::json::Json::array();
    // Each line is copied, so erasing "auth" changes neither posted nor the bytes already taken
    // from it.
    for (nv::json::Json stored : posted) {
        stored.erase("auth");
        sales.push_back(service::sale_lines::listedSaleLine(stored));
        estimates.push_back(service::sale_lines::listedEstimateLine(stored));
    }
    out.listedLines = models::readList<SalesInvoiceListModel>(bytesOf(sales));
    out.estimateLines = models::readList<EstimateDetailsListModel>(bytesOf(estimates));
    // Values that belong to the whole sale, such as the bill and the customer, are taken from the
    // first line to make the headers.
    const BasketListModel& first = out.basket.first();
    nv::json::Json header;
    header["sales_id"] = first.salesId.toStdString();
    header["invoice_no"] = first.invoiceNo.toStdString();
    header["sales_date"] = first.salesDate.toStdString();
    header["biller_name"] = first.userDisplayName.toStdString();
    header["customer_id"] = first.customerId.toStdString();
    header["payment_method"] = first.paymentMethod.toStdString();
    header["bill_amount"] = service::sale_lines::money(Decimal::fromDouble(first.billAmt));
    // readList() is given a list, so the single header is wrapped in an array. value(0) gives an
    // empty header instead of failing if nothing could be read.
    out.header = models::readList<SalesListModel>(bytesOf(nv::json::Json::array({header}))).value(0);
    // Filled for every case, sale or estimate, with the sale's id and date under the estimate's
    // key names.
    nv::json::Json estimateHeader;
    estimateHeader["estimate_id"] = first.salesId.toStdString();
    estimateHeader["estimate_date"] = first.salesDate.toStdString();
    estimateHeader["customer_id"] = first.customerId.toStdString();
    estimateHeader["bill_amount"] = service::sale_lines::money(Decimal::fromDouble(first.billAmt));
    out.estimateHeader = models::readList<EstimateListModel>(bytesOf(nv::json::Json::array({estimateHeader}))).value(0);

    basket.clearAfterSale();
    // Reset so that whatever uses the shared data next doesn't start out as an inter-state sale.
    d.globalIgstSale = false;
    return out;
}

}  // namespace nv::test
