/*
 * Holds the logic behind the add and edit item forms: the field texts indexed by ItemField, the
 * rules for showing, typing, checking and formatting them, and their conversion into records. On a
 * save applyDefaults() has to come before request(), whose JSON then feeds queuedListing(),
 * savedRecord() and queuedRecord(). The two listing records and recordLastProduct() also read the
 * form's own texts, so they have to be made before reset() empties them. Numbers stay text until
 * request(), where number() turns a field hidden by the tax system into 0. recalled() hands back
 * what recordLastProduct() left in AppData.
 */
#include "inventory_screen/core/add_item_form.h"

#include "inventory_screen/core/item_form_values.h"
#include "models/product_catalog.h"
#include "platform/decimal/number_format.h"
#include "platform/ids/time_ordered_id.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"
#include "shell/l10n/app_localizations.h"

#include <QRegularExpression>

namespace nv {

namespace {

using F = ItemField;
using item_form_values::r2;
using item_form_values::s;
using item_form_values::textNumber;

// The literals are UTF-8 and must be decoded as such; read as Latin-1, each Arabic letter would
// become two wrong characters.
QString t(const char* en, const char* ar)
{
    return L10n::pick(QString::fromUtf8(en), QString::fromUtf8(ar));
}

// The empty alternative lets a field be cleared, and the fraction may stop at the point, so "12."
// passes on the way to "12.5". Extra leading zeros and a bare point fail: "0.5" matches, "05" and
// ".5" do not. The largest quantity is 99999.999.
const QString kQuantity = QStringLiteral("^$|^(0|([1-9][0-9]{0,4}))(\\.[0-9]{0,3})?$");
// Nine digits before the point and two after it, up to 999999999.99; "1.234" fails.
const QString kMoney = QStringLiteral("^$|^(0|([1-9][0-9]{0,8}))(\\.[0-9]{0,2})?$");
const QString kRate = QStringLiteral("^$|^(0|([1-9][0-9]{0,4}))(\\.[0-9]{0,2})?$");

// The comparison is exact, so "gst" or an empty tax system counts as neither.
bool isGstOrVat(const QString& taxSystem)
{
    return taxSystem == QLatin1String("GST") || taxSystem == QLatin1String("VAT");
}

QString q(const json::Json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

}  // namespace

bool AddItemForm::shown(ItemField field, const QString& taxSystem)
{
    // The answer decides amounts as well as layout: number() gives 0 for a field refused here, so
    // hiding one more numeric field also takes its value out of the request.
    switch (field) {
    case F::GstRate: return taxSystem == QLatin1String("GST");
    case F::VatRate: return taxSystem == QLatin1String("VAT");
    case F::AddlCessRate:
    case F::HsnCode: return isGstOrVat(taxSystem);
    default: return true;
    }
}

QString AddItemForm::label(ItemField field, ItemFormKind kind)
{
    // The one label that differs between the forms, so it is settled before the switch; the
    // ExpiryDate case below serves the add form.
    if (field == F::ExpiryDate && kind == ItemFormKind::Edit)
        return t("Expiry Date", "تاريخ الانتهاء");
    switch (field) {
    case F::Category: return t("Select category", "اختر الفئة");
    case F::Barcode: return t("Barcode or Item Code", "الباركود أو رمز العنصر");
    case F::Item: return t("Item Name and Description", "اسم العنصر والوصف");
    case F::ItemQty: return t("Open Quantity", "الكمية المفتوحة");
    case F::ExpiryDate: return t("Date", "تاريخ");
    case F::UnitCost: return t("Unit Cost", "تكلفة الوحدة");
    case F::UnitPrice: return t("R. Unit Price", "سعر الوحدة الحقيقي");
    case F::GstRate: return t("GST Rate %", "نسبة ضريبة السلعة والخدمات");
    case F::VatRate: return t("VAT Rate %", "نسبة الضريبة على القيمة المضافة");
    case F::PriceDiscount: return t("R. Discount", "الخصم الحقيقي");
    case F::AddlCessRate: return t("Additional Cess Rate Percentage", "نسبة الضريبة الإضافية %");
    case F::LoyaltyPoints: return t("Loyalty Points", "نقاط الولاء");
    case F::HsnCode: return t("HSN/SAC", "رمز إتشإسإن/ ساك");
    case F::RackCode: return t("Rack/Batch No", "رقم الرف/الدفعة");
    case F::WholesalePrice: return t("W. General Price", "سعر الجملة العام");
    case F::WholesalePriceC1: return t("W. C1 Price", "سعر الجملة C1");
    case F::WholesalePriceC2: return t("W. C2 Price", "سعر الجملة C2");
    case F::WholesalePriceC3: return t("W. C3 Price", "سعر الجملة C3");
    case F::ReorderQty: return t("Reorder Point", "نقطة إعادة الطلب");
    case F::StockLevel: return t("Stock Level", "مستوى المخزون");
    }
    // Every enumerator returns above. This line only covers a value outside the enum, and the
    // switch has no default so that a compiler can warn about a new field without a label.
    return {};
}

QString AddItemForm::pattern(ItemField field)
{
    switch (field) {
    case F::ItemQty:
    case F::ReorderQty:
    case F::StockLevel: return kQuantity;
    case F::UnitCost:
    case F::UnitPrice:
    case F::PriceDiscount:
    case F::AddlCessRate:
    case F::LoyaltyPoints:
    case F::WholesalePrice:
    case F::WholesalePriceC1:
    case F::WholesalePriceC2:
    case F::WholesalePriceC3: return kMoney;
    case F::GstRate:
    case F::VatRate: return kRate;
    // Category, Barcode, Item, ExpiryDate, HsnCode and RackCode have no pattern. The empty string
    // means "no rule" and is not an expression to match against.
    default: return {};
    }
}

int AddItemForm::inputLimit(ItemField field, ItemFormKind kind)
{
    const bool edit = kind == ItemFormKind::Edit;
    switch (field) {
    // 20, as the check allows: an EAN-13 or a longer code is kept whole in both forms.
    case F::Barcode:
        return 20;
    case F::Item: return edit ? 512 : 256;
    case F::HsnCode:
    case F::RackCode: return edit ? 12 : 6;
    // Number fields land here too; pattern() already bounds their length, a quantity for instance
    // to nine characters.
    default: return -1;
    }
}

QString AddItemForm::namePattern()
{
    // Works the other way round from pattern(): a match marks text to refuse. Apart from the
    // leading blank nothing is anchored, so one listed character anywhere is enough.
    return QStringLiteral("^\\s|[\\s]{2}|[#@!$^&,.?:|<>]");
}

std::optional<QString> AddItemForm::problem(ItemField field, const QString& text, ItemFormKind kind)
{
    // The first failing check gives the message, and nullopt means the field passes. The tax
    // system is not known here, so ask only about fields that shown() accepts: an empty VatRate is
    // a problem even when the business is under GST.
    switch (field) {
    case F::Barcode:
        // Only the length counts, letters are accepted. Empty text is caught here, which leaves
        // the next message for codes of one to three characters.
        if (text.isEmpty() || text.size() > 20)
            return t("Please enter a valid barcode or item code", "الرجاء إدخال رمز الباركود أو رمز العنصر الصحيح");
        if (text.size() < 4)
            return t("Please enter at least 4 digits", "الرجاء إدخال على الأقل 4 أرقام");
        return std::nullopt;
    case F::Item:
        if (text.size() < 2)
            return t("Please enter the item name and description", "الرجاء إدخال اسم العنصر والوصف");
        return std::nullopt;
    case F::ItemQty:
        if (text.isEmpty())
            return t("Quantity is empty", "الكمية فارغة");
        return std::nullopt;
    case F::UnitCost:
        // In the add form any cost below 1 gets this message; in the edit form only empty text
        // does. "0.5" therefore reads "Unit cost is empty" when adding and "Please enter a valid
        // cost" when editing. Text that is no number converts to 0 and is refused as well.
        if (text.isEmpty() || (kind == ItemFormKind::Add && text.toDouble() < 1))
            return t("Unit cost is empty", "تكلفة الوحدة فارغة");
        if (text.toDouble() < 1)
            return t("Please enter a valid cost", "الرجاء إدخال تكلفة صحيحة");
        return std::nullopt;
    case F::UnitPrice:
        if (text.isEmpty())
            return t("Price is empty", "السعر فارغ");
        if (text.toDouble() < 0.01)
            return t("Please enter a valid price", "الرجاء إدخال سعر صحيح");
        return std::nullopt;
    case F::GstRate:
        if (text.isEmpty())
            return t("Enter the GST rate", "أدخل نسبة ضريبة السلعة والخدمات");
        // Zero is an accepted rate; only an empty or a negative one is refused.
        if (text.toDouble() < 0)
            return t("Enter a valid GST rate", "أدخل نسبة ضريبة السلعة والخدمات الصحيحة");
        return std::nullopt;
    case F::VatRate:
        if (text.isEmpty())
            return t("Enter the VAT rate", "أدخل نسبة ضريبة القيمة المضافة");
        if (text.toDouble() < 0)
            return t("Enter a valid VAT rate", "أدخل نسبة ضريبة القيمة المضافة الصحيحة");
        return std::nullopt;
    default: return std::nullopt;
    }
}

QString AddItemForm::formatOnFocusLoss(ItemField field, const QString& text)
{
    if (text.isEmpty())
        return text;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text that is no number stays as it is, so the user can correct it instead of finding a 0.
    if (!ok)
        return text;
    switch (field) {
    case F::ItemQty: return NumberFormat::quantity(value);
    case F::UnitCost:
    case F::UnitPrice:
    case F::PriceDiscount:
    case F::WholesalePrice:
    case F::WholesalePriceC1:
    case F::WholesalePriceC2:
    case F::WholesalePriceC3:
    case F::GstRate:
    case F::VatRate: return NumberFormat::money(value);
    // ReorderQty, StockLevel, AddlCessRate and LoyaltyPoints also stay as typed, although they are
    // numbers.
    default: return text;
    }
}

std::optional<ItemField> AddItemForm::next(ItemField field)
{
    // The chain is fixed and takes no tax system, so the field it names can be one that shown()
    // refuses. Both rates lead on to PriceDiscount.
    switch (field) {
    case F::Barcode: return F::Item;
    case F::Item: return F::ItemQty;
    case F::ItemQty: return F::ExpiryDate;
    case F::ExpiryDate: return F::UnitCost;
    case F::UnitCost: return F::UnitPrice;
    case F::UnitPrice: return F::GstRate;
    case F::GstRate:
    case F::VatRate: return F::PriceDiscount;
    case F::PriceDiscount: return F::AddlCessRate;
    case F::AddlCessRate: return F::LoyaltyPoints;
    case F::LoyaltyPoints: return F::HsnCode;
    case F::HsnCode: return F::RackCode;
    case F::RackCode: return F::WholesalePrice;
    case F::WholesalePrice: return F::WholesalePriceC1;
    case F::WholesalePriceC1: return F::WholesalePriceC2;
    case F::WholesalePriceC2: return F::WholesalePriceC3;
    case F::WholesalePriceC3: return F::ReorderQty;
    case F::ReorderQty: return F::StockLevel;
    // StockLevel ends the chain. Category comes here too: it is outside the chain, and no field
    // leads to it.
    default: return std::nullopt;
    }
}

QString AddItemForm::nextItemCode(const ProductView& list, const QString& current)
{
    // at(0) below needs at least one row.
    if (list.isEmpty())
        return current;
    const QString barcode = list.at(0).barcode;
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    // Only short whole numbers are counted up: "1041" gives "1042", "0041" gives "42" because
    // leading zeros are lost in the conversion, and "99999" gives "100000", whose six characters
    // stop the counting once it is the first row. An empty barcode fails the expression. The
    // length limit also keeps toLongLong() far from overflow.
    if (barcode.size() >= 6 || !whole.match(barcode).hasMatch())
        return current;
    return QString::number(barcode.toLongLong() + 1);
}

QString AddItemForm::recalled(ItemField field, const AppData& d) const
{
    switch (field) {
    case F::Category: return d.globalLastProductCategory;
    // The barcode is not among the recorded values. It is worked out from the first row of
    // inventoryList(), so the result depends on that list's order.
    case F::Barcode: return nextItemCode(d.globalProducts.inventoryList(), text(F::Barcode));
    case F::Item: return d.globalLastProductItem;
    case F::ItemQty: return d.globalLastProductItemQty;
    case F::ExpiryDate: return d.globalLastProductExpiryDate;
    case F::UnitCost: return d.globalLastProductUnitCost;
    case F::UnitPrice: return d.globalLastProductUnitPrice;
    case F::GstRate: return d.globalLastProductGstRate;
    case F::VatRate: return d.globalLastProductVatRate;
    case F::PriceDiscount: return d.globalLastProductPriceDiscount;
    case F::AddlCessRate:
    // recordLastProduct() does not store these two, so recalling them gives empty text.
    case F::LoyaltyPoints: return {};
    case F::HsnCode: return d.globalLastProductHsnCode;
    case F::RackCode: return d.globalLastProductRackCode;
    case F::WholesalePrice: return d.globalLastProductWholesalePrice;
    case F::WholesalePriceC1: return d.globalLastProductWholesalePriceC1;
    case F::WholesalePriceC2: return d.globalLastProductWholesalePriceC2;
    case F::WholesalePriceC3: return d.globalLastProductWholesalePriceC3;
    case F::ReorderQty: return d.globalLastProductReorderQty;
    case F::StockLevel: return d.globalLastProductStockLevel;
    }
    return {};
}

void AddItemForm::recordLastProduct(AppData& d) const
{
    // An empty wholesale price is recorded as the unit price, the same substitution wholesale()
    // makes for the request. With a unit price of 120 and C1 left empty, the next recall of C1
    // gives 120. A typed "0" is not empty and stays "0".
    const auto orPrice = [this](ItemField f) {
        return text(f).isEmpty() ? text(F::UnitPrice) : text(f);
    };
    d.globalLastProductImage = imageFile;
    d.globalLastProductColor = productImage;
    d.globalLastProductCategory = text(F::Category);
    d.globalLastProductExpiryDate = text(F::ExpiryDate);
    d.globalLastProductItem = text(F::Item);
    d.globalLastProductHsnCode = text(F::HsnCode);
    d.globalLastProductRackCode = text(F::RackCode);
    d.globalLastProductItemQty = text(F::ItemQty);
    d.globalLastProductUnitCost = text(F::UnitCost);
    d.globalLastProductUnitPrice = text(F::UnitPrice);
    d.globalLastProductGstRate = text(F::GstRate);
    d.globalLastProductVatRate = text(F::VatRate);
    d.globalLastProductPriceDiscount = text(F::PriceDiscount);
    d.globalLastProductWholesalePrice = orPrice(F::WholesalePrice);
    d.globalLastProductWholesalePriceC1 = orPrice(F::WholesalePriceC1);
    d.globalLastProductWholesalePriceC2 = orPrice(F::WholesalePriceC2);
    d.globalLastProductWholesalePriceC3 = orPrice(F::WholesalePriceC3);
    d.globalLastProductReorderQty = text(F::ReorderQty);
    d.globalLastProductStockLevel = text(F::StockLevel);
}

bool AddItemForm::barcodeListed(const ProductCatalog& catalog) const
{
    const QString wanted = text(F::Barcode).toLower();
    // The lookup by the exact text comes first; the walk through the whole list runs only when
    // that finds nothing, and catches codes differing in case, such as "ab12" against "AB12".
    if (catalog.byBarcode(text(F::Barcode)))
        return true;
    for (const InventoryListModel& product : catalog.inventoryList())
        if (product.barcode.toLower() == wanted)
            return true;
    return false;
}

void AddItemForm::applyDefaults()
{
    if (productImage.isEmpty())
        productImage = QString::fromLatin1(kDefaultColor);
    // An emptied category text overrides an id left from an earlier choice. request() writes the
    // name "General" for the same empty text, so id and name agree.
    if (categoryId.isEmpty() || text(F::Category).isEmpty())
        categoryId = QString::fromLatin1(kGeneralCategoryId);
}

QString AddItemForm::imageAddress(const AppData& d) const
{
    // Nothing is put between the store URL and "product_images/", so the URL has to end with its
    // own slash. productId must be set before this is called, as it names the file.
    return ProgramSettings::instance().imageStoreUrl() + QStringLiteral("product_images/") + d.globalClientId
        + QLatin1Char('/') + d.globalBusinessId + QLatin1Char('/') + productId + QStringLiteral(".webp");
}

double AddItemForm::number(ItemField field, const QString& taxSystem) const
{
    // A hidden field may still hold text, and that text must not count: a GST rate of "18" yields
    // 0 once the tax system is "VAT".
    return shown(field, taxSystem) ? textNumber(text(field)) : 0.0;
}

double AddItemForm::wholesale(ItemField field) const
{
    // The test is for empty text, not for zero, so a typed "0" remains a wholesale price of 0.
    return textNumber(text(field).isEmpty() ? text(F::UnitPrice) : text(field));
}

json::Json AddItemForm::request(const AppData& d, const QString& taxSystem) const
{
    // This is 0 unless the tax system is "GST", which makes all the GST parts below 0 as well.
    const double gst = number(F::GstRate, taxSystem);
    // At most one of the two flags is true, so the second half of the rate goes either to
    // sgst_rate or to utgst_rate.
    const bool sgst = d.globalStateGst == QLatin1String("SGST");
    const bool utgst = d.globalStateGst == QLatin1String("UTGST");
    QString item = text(F::Item).toUpper();
    // The item name is sent with commas in place of points; queuedListing() takes the name from
    // the field instead and does not make this change.
    item.replace(QLatin1Char('.'), QLatin1Char(','));
    json::Json r = json::Json::object();
    r["auth"] = s(d.globalAuth);
    r["client_id"] = s(d.globalClientId);
    r["business_id"] = s(d.globalBusinessId);
    r["product_id"] = s(productId);
    r["category_id"] = s(categoryId);
    r["category_name"] = text(F::Category).isEmpty() ? std::string("General") : s(text(F::Category));
    // A prepared image wins over the tile colour. The one key carries either an address or a
    // colour number, and the records copy it unchanged.
    r["product_image"] = imageFile.isEmpty() ? s(productImage) : s(imageAddress(d));
    r["barcode"] = s(text(F::Barcode));
    r["item"] = s(item);
    r["hsn_code"] = s(text(F::HsnCode));
    r["rack_code"] = s(text(F::RackCode));
    r["item_qty"] = textNumber(text(F::ItemQty));
    r["expiry_date"] = s(text(F::ExpiryDate));
    r["reorder_qty"] = number(F::ReorderQty, taxSystem);
    r["stock_level"] = number(F::StockLevel, taxSystem);
    r["reorder_qty_rate"] = 0.0;
    r["unit_cost"] = r2(number(F::UnitCost, taxSystem));
    r["unit_price"] = r2(number(F::UnitPrice, taxSystem));
    r["price_discount"] = r2(number(F::PriceDiscount, taxSystem));
    r["wholesale_price"] = r2(wholesale(F::WholesalePrice));
    r["wholesale_price_c1"] = r2(wholesale(F::WholesalePriceC1));
    r["wholesale_price_c2"] = r2(wholesale(F::WholesalePriceC2));
    r["wholesale_price_c3"] = r2(wholesale(F::WholesalePriceC3));
    r["vat_rate"] = r2(number(F::VatRate, taxSystem));
    r["gst_rate"] = r2(gst);
    // The halves come from the rate as typed, not from the value written to gst_rate. With "18"
    // and the state "SGST", cgst_rate and sgst_rate are 9 and utgst_rate is 0.
    r["cgst_rate"] = r2(gst / 2);
    r["sgst_rate"] = sgst ? r2(gst / 2) : 0.0;
    r["utgst_rate"] = utgst ? r2(gst / 2) : 0.0;
    // Cess, loyalty points and the quantities are sent without r2, which is why savedRecord() has
    // no need to replace them.
    r["addl_cess_rate"] = number(F::AddlCessRate, taxSystem);
    r["loyalty_points"] = number(F::LoyaltyPoints, taxSystem);
    r["extra"] = json::Json::object();
    return r;
}

InventoryListModel AddItemForm::queuedListing(const json::Json& r, const AppData& d) const
{
    // Expects the JSON made by request() from this same form, still unchanged: every key read here
    // is written there, while barcode, HSN code, rack code and name come from the field texts.
    InventoryListModel p;
    // The record carries the user's id here, whereas the request's client_id is globalClientId.
    p.clientId = d.globalUserId;
    p.businessId = d.globalBusinessId;
    p.productId = q(r["product_id"]);
    p.categoryId = q(r["category_id"]);
    p.categoryName = q(r["category_name"]);
    p.productImage = q(r["product_image"]);
    p.expiryDate = q(r["expiry_date"]);
    p.extra = r["extra"];
    p.barcode = text(F::Barcode);
    p.hsnCode = text(F::HsnCode);
    p.rackCode = text(F::RackCode);
    p.item = text(F::Item).toUpper();
    p.itemQty = r["item_qty"].get<double>();
    p.reorderQty = r["reorder_qty"].get<double>();
    p.stockLevel = r["stock_level"].get<double>();
    p.unitCost = r["unit_cost"].get<double>();
    p.unitPrice = r["unit_price"].get<double>();
    p.preUnitPriceDiscount = r["price_discount"].get<double>();
    p.wPrice = r["wholesale_price"].get<double>();
    p.wPriceC1 = r["wholesale_price_c1"].get<double>();
    p.wPriceC2 = r["wholesale_price_c2"].get<double>();
    p.wPriceC3 = r["wholesale_price_c3"].get<double>();
    p.vatRate = r["vat_rate"].get<double>();
    p.gstRate = r["gst_rate"].get<double>();
    p.cgstRate = r["cgst_rate"].get<double>();
    p.sgstRate = r["sgst_rate"].get<double>();
    p.utgstRate = r["utgst_rate"].get<double>();
    p.addlCessRate = r["addl_cess_rate"].get<double>();
    p.loyaltyPoints = r["loyalty_points"].get<double>();
    return p;
}

InventoryListModel AddItemForm::savedRecord(const json::Json& r, const AppData& d, const QString& taxSystem) const
{
    // Starts from the listing of the sent values and then replaces those that went through r2 with
    // the ones computed from the texts. taxSystem has to be the one given to request(), or the
    // rates would not belong to the same product.
    InventoryListModel p = queuedListing(r, d);
    const double gst = number(F::GstRate, taxSystem);
    const bool sgst = d.globalStateGst == QLatin1String("SGST");
    const bool utgst = d.globalStateGst == QLatin1String("UTGST");
    p.unitCost = number(F::UnitCost, taxSystem);
    p.unitPrice = number(F::UnitPrice, taxSystem);
    p.preUnitPriceDiscount = number(F::PriceDiscount, taxSystem);
    p.wPrice = wholesale(F::WholesalePrice);
    p.wPriceC1 = wholesale(F::WholesalePriceC1);
    p.wPriceC2 = wholesale(F::WholesalePriceC2);
    p.wPriceC3 = wholesale(F::WholesalePriceC3);
    p.vatRate = number(F::VatRate, taxSystem);
    p.gstRate = gst;
    // The split follows the same state rule as in request(); a change to one has to be made in the
    // other.
    p.cgstRate = gst / 2;
    p.sgstRate = sgst ? gst / 2 : 0.0;
    p.utgstRate = utgst ? gst / 2 : 0.0;
    return p;
}

OfflineNewInventoryList AddItemForm::queuedRecord(const json::Json& r, const AppData& d)
{
    // Static, and built from the request and AppData alone, so unlike the listing records it does
    // not depend on the form's texts. The name is therefore the one with commas.
    OfflineNewInventoryList o;
    // auth and the business id are read from AppData again, so it should still hold the values the
    // request was built with.
    o.auth = d.globalAuth;
    o.clientId = d.globalUserId;
    o.businessId = d.globalBusinessId;
    o.productId = q(r["product_id"]);
    o.categoryId = q(r["category_id"]);
    o.categoryName = q(r["category_name"]);
    o.productImage = q(r["product_image"]);
    o.barcode = q(r["barcode"]);
    o.item = q(r["item"]);
    o.hsnCode = q(r["hsn_code"]);
    o.itemQty = r["item_qty"].get<double>();
    o.reorderQty = r["reorder_qty"].get<double>();
    o.stockLevel = r["stock_level"].get<double>();
    o.reorderQtyRate = 0.0;
    o.unitCost = r["unit_cost"].get<double>();
    o.unitPrice = r["unit_price"].get<double>();
    o.preUnitPriceDiscount = r["price_discount"].get<double>();
    o.wPrice = r["wholesale_price"].get<double>();
    o.wPriceC1 = r["wholesale_price_c1"].get<double>();
    o.wPriceC2 = r["wholesale_price_c2"].get<double>();
    o.wPriceC3 = r["wholesale_price_c3"].get<double>();
    o.vatRate = r["vat_rate"].get<double>();
    o.gstRate = r["gst_rate"].get<double>();
    o.cgstRate = r["cgst_rate"].get<double>();
    o.sgstRate = r["sgst_rate"].get<double>();
    o.utgstRate = r["utgst_rate"].get<double>();
    o.addlCessRate = r["addl_cess_rate"].get<double>();
    o.loyaltyPoints = r["loyalty_points"].get<double>();
    o.listedDate = QString();
    o.expiryDate = q(r["expiry_date"]);
    o.rackCode = q(r["rack_code"]);
    o.extra = r["extra"];
    return o;
}

bool AddItemForm::reset()
{
    // productId, imageFileName and imagePath are not touched, so the next product needs a fresh id
    // from newProductId() to be told apart from this one.
    imageFile.clear();
    productImage.clear();
    categoryId.clear();
    for (ItemField f : {F::Category, F::ExpiryDate, F::Barcode, F::Item, F::ItemQty, F::UnitCost, F::UnitPrice,
                        F::PriceDiscount, F::WholesalePrice, F::WholesalePriceC1, F::WholesalePriceC2,
                        F::WholesalePriceC3})
        text(f).clear();
    // The rates are only reported here, not cleared. On true the caller is to follow with
    // clearRatesWithoutDefault(), which decides for each rate.
    return !text(F::VatRate).isEmpty() || !text(F::GstRate).isEmpty();
}

void AddItemForm::clearRatesWithoutDefault(const AppData& d)
{
    // Where a default exists the field keeps its present text; the default is not written back
    // into it.
    if (d.globalVatRate.isEmpty())
        text(F::VatRate).clear();
    if (d.globalGstRate.isEmpty())
        text(F::GstRate).clear();
}

QString AddItemForm::newProductId()
{
    // The id is made locally, so imageAddress() and the offline records can use it before the
    // service has answered.
    return ids::next128(ids::Case::Lower);
}

}  // namespace nv
