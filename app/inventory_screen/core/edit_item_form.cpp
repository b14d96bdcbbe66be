/*
 * Turns one stock record into editable texts and back into the save and delete requests. Data runs
 * productMap(), then open(), which keeps the map in `product` and fills the inherited text fields,
 * then updateRequest() after editing, and last updatedRecord(), which copies the request's values
 * onto the cached record. `product` stays as handed over, so the product id, the deletion and the
 * picture's name rest on stored values whatever is typed. open() has to run before the other
 * non-static methods, because they read `product` or the texts it fills.
 */
#include "inventory_screen/core/edit_item_form.h"

#include "inventory_screen/core/item_form_values.h"
#include "models/basket_list_model.h"
#include "platform/decimal/number_format.h"
#include "shell/api/api_conventions.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"

#include <QRegularExpression>

namespace nv {

namespace {

using F = ItemField;
using item_form_values::r2;
using item_form_values::s;
using item_form_values::textNumber;

// A missing key and a value of another type both give 0.0, so an incomplete map still opens. The
// text "5" under a number's key also counts as 0, because strings are not converted.
double mapNumber(const json::Json& map, const char* key)
{
    const auto at = map.find(key);
    return at != map.end() && at->is_number() ? at->get<double>() : 0.0;
}

}  // namespace

// The keys written here are the ones open() and stored() look up by text. A key renamed on one
// side only raises no error: the field just opens empty or as 0.
json::Json EditItemForm::productMap(const InventoryListModel& r, int index)
{
    json::Json m = json::Json::object();
    m["index"] = index;
    m["product_id"] = s(r.productId);
    m["product_image"] = s(r.productImage);
    m["category_name"] = s(r.categoryName);
    m["category_id"] = s(r.categoryId);
    m["barcode"] = s(r.barcode);
    m["item"] = s(r.item);
    m["hsn_code"] = s(r.hsnCode);
    m["rack_code"] = s(r.rackCode);
    m["reorder_qty"] = r.reorderQty;
    m["stock_level"] = r.stockLevel;
    m["expiry_date"] = s(r.expiryDate);
    m["item_qty"] = r.itemQty;
    m["unit_cost"] = r.unitCost;
    m["unit_price"] = r.unitPrice;
    m["price_discount"] = r.preUnitPriceDiscount;
    m["wholesale_price"] = r.wPrice;
    m["wholesale_price_c1"] = r.wPriceC1;
    m["wholesale_price_c2"] = r.wPriceC2;
    m["wholesale_price_c3"] = r.wPriceC3;
    m["vat_rate"] = r.vatRate;
    m["gst_rate"] = r.gstRate;
    m["cgst_rate"] = r.cgstRate;
    m["sgst_rate"] = r.sgstRate;
    m["utgst_rate"] = r.utgstRate;
    m["addl_cess_rate"] = r.addlCessRate;
    m["loyalty_points"] = r.loyaltyPoints;
    // Anything but an object is replaced by an empty one, so a reader of the map can rely on the
    // type of "extra".
    m["extra"] = r.extra.is_object() ? r.extra : json::Json::object();
    return m;
}

// Gives an empty text for a missing key or a value that is not a string, so callers need no check
// of their own. It reads the map and not the edited fields.
QString EditItemForm::stored(const char* key) const
{
    const auto at = product.find(key);
    return at != product.end() && at->is_string() ? QString::fromStdString(at->get<std::string>()) : QString();
}

// Takes the map over and derives the texts from it. `productColor`, `imageFile` and `imageId` are
// not touched here, so a colour or picture already set on the form outlives a second open().
void EditItemForm::open(json::Json map)
{
    product = std::move(map);
    // The lookups below expect an object, so any other JSON value becomes an empty one and the
    // form opens with blank texts and zero numbers.
    if (!product.is_object())
        product = json::Json::object();
    productId = stored("product_id");
    categoryId = stored("category_id");
    productImage = stored("product_image");
    text(F::Category) = stored("category_name");
    text(F::Barcode) = stored("barcode");
    text(F::Item) = stored("item");
    text(F::HsnCode) = stored("hsn_code");
    text(F::RackCode) = stored("rack_code");
    text(F::ExpiryDate) = stored("expiry_date");
    text(F::ItemQty) = NumberFormat::quantity(mapNumber(product, "item_qty"));
    text(F::ReorderQty) = NumberFormat::quantity(mapNumber(product, "reorder_qty"));
    // The CGST, SGST and UTGST rates get no text of their own: updateRequest() derives them from
    // the GST rate.
    const std::pair<ItemField, const char*> twoPlaces[] = {
        {F::StockLevel, "stock_level"}, {F::UnitCost, "unit_cost"}, {F::UnitPrice, "unit_price"},
        {F::PriceDiscount, "price_discount"}, {F::WholesalePrice, "wholesale_price"},
        {F::WholesalePriceC1, "wholesale_price_c1"}, {F::WholesalePriceC2, "wholesale_price_c2"},
        {F::WholesalePriceC3, "wholesale_price_c3"}, {F::VatRate, "vat_rate"}, {F::GstRate, "gst_rate"},
        {F::AddlCessRate, "addl_cess_rate"}, {F::LoyaltyPoints, "loyalty_points"},
    };
    for (const auto& [field, key] : twoPlaces)
        text(field) = NumberFormat::money(mapNumber(product, key));
}

// Compares product ids, not names, and stops at the first match. The text returned is the basket
// line's own item, which can differ from the name in the form.
std::optional<QString> EditItemForm::basketItem(const QList<BasketListModel>& basket) const
{
    const QString id = stored("product_id");
    for (const BasketListModel& line : basket)
        if (line.productId == id)
            return line.item;
    return std::nullopt;
}

// Takes 1 to 64 hexadecimal digits, in either case. An empty id or one with a slash or a dot is
// refused, which matters because imageFileNameFor() puts the id into a file name unchanged.
bool EditItemForm::namesFile(const QString& id)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{1,64}$"));
    return hex.match(id).hasMatch();
}

// With the stored id "a1f" and the id "07c" this gives "a1f-07c.webp". A new id for each pick
// therefore gives a new name, and the address changes with the picture.
QString EditItemForm::imageFileNameFor(const QString& id) const
{
    return stored("product_id") + QLatin1Char('-') + id + QStringLiteral(".webp");
}

// No slash is put between the store's base address and "product_images/", so the base has to end
// in one.
QString EditItemForm::pickedImageAddress(const AppData& d) const
{
    return ProgramSettings::instance().imageStoreUrl() + QStringLiteral("product_images/") + d.globalClientId
        + QLatin1Char('/') + d.globalBusinessId + QLatin1Char('/') + imageFileNameFor(imageId);
}

// The order decides: a prepared picture wins over a colour chosen in the same visit, and the text
// from open() is used only when neither is set.
QString EditItemForm::imageText(const AppData& d) const
{
    if (!imageFile.isEmpty())
        return pickedImageAddress(d);
    if (!productColor.isEmpty())
        return productColor;
    return productImage;
}

// Builds the whole body from the current texts, while the product id comes from the stored map.
// Number texts pass through textNumber(), so an empty or unreadable one is sent as 0.
json::Json EditItemForm::updateRequest(const AppData& d) const
{
    const double price = textNumber(text(F::UnitPrice));
    // A wholesale price left empty or at "0.00" follows the unit price: with a price of 12.50,
    // "0.00" sends 12.5 and "9.00" sends 9. The test is on the text, and "0.00" is how open()
    // writes a stored zero.
    const auto wholesale = [&](ItemField f) {
        const QString& t = text(f);
        return t.isEmpty() || t == QLatin1String("0.00") ? price : t.toDouble();
    };
    // Rounded to two places before it is halved, so the parts belong to the rate that is sent. A
    // rate of 18 gives cgst 9, plus sgst 9 under "SGST" or utgst 9 under "UTGST". With another
    // state value both of those are 0.
    const double gst = r2(textNumber(text(F::GstRate)));
    const bool sgst = d.globalStateGst == QLatin1String("SGST");
    const bool utgst = !sgst && d.globalStateGst == QLatin1String("UTGST");
    QString item = text(F::Item).toUpper();
    // Only the request gets commas for dots: "Tea 2.5kg" is sent as "TEA 2,5KG", while
    // updatedRecord() keeps "TEA 2.5KG".
    item.replace(QLatin1Char('.'), QLatin1Char(','));
    // An empty category text moves the product to the general category even if `categoryId` still
    // holds an old id. A category text without an id keeps its name but is sent with the general
    // id.
    const bool general = text(F::Category).isEmpty();
    json::Json r = requestBody(d.globalAuth, "client_id", d.globalClientId, d.globalBusinessId);
    r["product_id"] = s(stored("product_id"));
    r["category_id"] = general || categoryId.isEmpty() ? std::string(kGeneralCategoryId) : s(categoryId);
    r["category_name"] = general ? std::string("General") : s(text(F::Category));
    r["product_image"] = s(imageText(d));
    r["barcode"] = s(text(F::Barcode));
    r["item"] = s(item);
    r["hsn_code"] = s(text(F::HsnCode));
    r["rack_code"] = s(text(F::RackCode));
    r["item_qty"] = textNumber(text(F::ItemQty));
    r["expiry_date"] = s(text(F::ExpiryDate));
    r["reorder_qty"] = textNumber(text(F::ReorderQty));
    r["stock_level"] = textNumber(text(F::StockLevel));
    r["reorder_qty_rate"] = 0.0;
    r["unit_cost"] = textNumber(text(F::UnitCost));
    r["unit_price"] = price;
    r["price_discount"] = textNumber(text(F::PriceDiscount));
    r["wholesale_price"] = wholesale(F::WholesalePrice);
    r["wholesale_price_c1"] = wholesale(F::WholesalePriceC1);
    r["wholesale_price_c2"] = wholesale(F::WholesalePriceC2);
    r["wholesale_price_c3"] = wholesale(F::WholesalePriceC3);
    r["vat_rate"] = textNumber(text(F::VatRate));
    r["gst_rate"] = gst;
    r["cgst_rate"] = gst / 2;
    r["sgst_rate"] = sgst ? gst / 2 : 0.0;
    r["utgst_rate"] = utgst ? gst / 2 : 0.0;
    r["addl_cess_rate"] = textNumber(text(F::AddlCessRate));
    r["loyalty_points"] = textNumber(text(F::LoyaltyPoints));
    r["extra"] = json::Json::object();
    return r;
}

// Expects the body made by updateRequest(). The two readers below take each key as present and of
// the right type, without the fallbacks of stored() and mapNumber(), so a key dropped from the
// request must be dropped here too.
InventoryListModel EditItemForm::updatedRecord(const InventoryListModel& cached, const json::Json& r) const
{
    const auto q = [&r](const char* key) { return QString::fromStdString(r[key].get<std::string>()); };
    const auto n = [&r](const char* key) { return r[key].get<double>(); };
    // Starting from a copy keeps what the form does not edit, such as the product id and "extra",
    // although the request sends "extra" empty.
    InventoryListModel p = cached;
    p.categoryId = q("category_id");
    p.categoryName = q("category_name");
    p.barcode = q("barcode");
    p.item = text(F::Item).toUpper();
    p.productImage = q("product_image");
    p.hsnCode = q("hsn_code");
    p.expiryDate = q("expiry_date");
    p.rackCode = q("rack_code");
    p.itemQty = n("item_qty");
    p.reorderQty = n("reorder_qty");
    p.stockLevel = n("stock_level");
    p.unitCost = n("unit_cost");
    p.unitPrice = n("unit_price");
    p.preUnitPriceDiscount = n("price_discount");
    p.wPrice = n("wholesale_price");
    p.wPriceC1 = n("wholesale_price_c1");
    p.wPriceC2 = n("wholesale_price_c2");
    p.wPriceC3 = n("wholesale_price_c3");
    p.vatRate = n("vat_rate");
    p.gstRate = n("gst_rate");
    p.cgstRate = n("cgst_rate");
    p.sgstRate = n("sgst_rate");
    p.utgstRate = n("utgst_rate");
    p.addlCessRate = n("addl_cess_rate");
    p.loyaltyPoints = n("loyalty_points");
    return p;
}

// Names the product by its stored texts, so edits not yet saved do not change what is deleted. The
// client id goes under "user_id" here, but under "client_id" in updateRequest().
json::Json EditItemForm::deleteRequest(const AppData& d) const
{
    json::Json r = requestBody(d.globalAuth, "user_id", d.globalClientId, d.globalBusinessId);
    r["product_id"] = s(stored("product_id"));
    r["barcode"] = s(stored("barcode"));
    r["item"] = s(stored("item"));
    return r;
}

}  // namespace nv
