#pragma once

#include "models/inventory_list_model.h"
#include "models/offline_new_inventory_list.h"
#include "platform/json/json_writer.h"

#include <QString>

#include <array>
#include <optional>

namespace nv {

class AppData;
class ProductView;
class ProductCatalog;

// The twenty fields of the add item form, in screen order.
enum class ItemField {
    Category,
    Barcode,
    Item,
    ItemQty,
    ExpiryDate,
    UnitCost,
    UnitPrice,
    GstRate,
    VatRate,
    PriceDiscount,
    AddlCessRate,
    LoyaltyPoints,
    HsnCode,
    RackCode,
    WholesalePrice,
    WholesalePriceC1,
    WholesalePriceC2,
    WholesalePriceC3,
    ReorderQty,
    StockLevel,
};
inline constexpr int kItemFieldCount = 20;

// The two item forms share their fields; these differ: the expiry label, the input limits,
// the unit cost's message and the right-drag recall (the add form only).
enum class ItemFormKind { Add, Edit };

// The add item form without widgets: the field texts and the picture, the checks, the
// shortcuts, the request of "nv-add-inventory" and the records made from it.
class AddItemForm {
public:
    static constexpr const char* kGeneralCategoryId = "gen_cat_id_1001";
    static constexpr const char* kDefaultColor = "4278430196";  // 0xFF03A9F4

    QString productId;
    QString categoryId;
    QString productImage;   // tile colour as decimal ARGB text; "" for none
    QString imageFile;      // the prepared image; "" for none
    QString imageFileName;  // productId + ".webp", set by a pick
    QString imagePath;      // support folder + "/product_images/" + imageFileName

    QString& text(ItemField field) { return m_texts[static_cast<size_t>(field)]; }
    const QString& text(ItemField field) const { return m_texts[static_cast<size_t>(field)]; }

    // Whether the field is on the form under the tax system ("GST", "VAT" or "").
    static bool shown(ItemField field, const QString& taxSystem);
    // English and Arabic label.
    static QString label(ItemField field, ItemFormKind kind = ItemFormKind::Add);
    // The whole-text pattern of a number field; empty for the others.
    static QString pattern(ItemField field);
    // Most characters typing may enter; -1 for none.
    static int inputLimit(ItemField field, ItemFormKind kind = ItemFormKind::Add);
    // The item name's filter: a leading blank, two blanks in a row, # @ ! $ ^ & , . ? : | < >.
    static QString namePattern();
    // The check of a shown field at ADD ITEM: its message, or none.
    static std::optional<QString> problem(ItemField field, const QString& text, ItemFormKind kind = ItemFormKind::Add);
    // The text a field takes when it loses the focus (number fields written with fixed places).
    static QString formatOnFocusLoss(ItemField field, const QString& text);
    // The field Enter moves to; none at the end of the chain.
    static std::optional<ItemField> next(ItemField field);

    // The barcode after a recall: the first listed product's whole-number barcode shorter than
    // six characters plus one; otherwise `current`.
    static QString nextItemCode(const ProductView& list, const QString& current);
    // What a right drag puts into the field.
    QString recalled(ItemField field, const AppData& data) const;

    // The texts as typed into AppData's last-product values (the picture too).
    void recordLastProduct(AppData& data) const;
    // A listed product has this barcode, in any letter case.
    bool barcodeListed(const ProductCatalog& catalog) const;
    // The default colour and category, written into productImage and categoryId.
    void applyDefaults();
    // The image-store address of this product's image.
    QString imageAddress(const AppData& data) const;
    // The request of "nv-add-inventory" (31 keys), after applyDefaults().
    json::Json request(const AppData& data, const QString& taxSystem) const;

    // The record listed after "success": the numbers before their rounding.
    InventoryListModel savedRecord(const json::Json& request, const AppData& data, const QString& taxSystem) const;
    // The record listed after an offline save: the numbers as sent.
    InventoryListModel queuedListing(const json::Json& request, const AppData& data) const;
    // The record of the offline queue (32 keys); its client id is the signed-in user's.
    static OfflineNewInventoryList queuedRecord(const json::Json& request, const AppData& data);

    // Clears the form for the next product; the HSN, rack, reorder, stock level, cess and
    // loyalty fields stay. True when the VAT or GST rate is to be cleared a frame later.
    bool reset();
    // Clears the VAT and GST rates where the business has no default rate.
    void clearRatesWithoutDefault(const AppData& data);

    // A new 32-digit lower-case time-ordered id.
    static QString newProductId();

protected:
    double number(ItemField field, const QString& taxSystem) const;
    double wholesale(ItemField field) const;
    std::array<QString, kItemFieldCount> m_texts;
};

}  // namespace nv
