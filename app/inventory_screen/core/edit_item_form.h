#pragma once

#include "inventory_screen/core/add_item_form.h"

#include <QList>

namespace nv {

struct BasketListModel;

// The edit item form without widgets: the product as the stock list hands it over (the stored
// values, never changed), the texts it opens with, the request of "nv-update-inventory", the
// cached record it patches, the picture's file name and the deletion's request.
//
// `productImage` is the current image text (empty, an address or a colour), `productColor` a
// colour chosen in this visit, `imageFile` a picture prepared in this visit.
class EditItemForm : public AddItemForm {
public:
    json::Json product;   // the map handed over
    QString productColor;
    QString imageId;      // a new one at opening and for every pick

    // The map the stock list hands over for a product at a row: "index", then the record's
    // keys, numbers as JSON numbers, "extra" as the record's object.
    static json::Json productMap(const InventoryListModel& record, int index);

    // Fills the texts and ids from the map (quantities with 3 places, amounts and rates with 2).
    void open(json::Json map);
    QString stored(const char* key) const;

    // The item of the basket's first line of this product, or none.
    std::optional<QString> basketItem(const QList<BasketListModel>& basket) const;

    // Only a plain hexadecimal product id may name a picture's file.
    static bool namesFile(const QString& productId);
    // `productId` + "-" + `id` + ".webp".
    QString imageFileNameFor(const QString& id) const;
    // The image-store address of the picture prepared in this visit.
    QString pickedImageAddress(const AppData& data) const;
    // The image text sent: the picked picture's address, else a chosen colour, else the
    // current image text.
    QString imageText(const AppData& data) const;

    // The request of "nv-update-inventory" (31 keys). Fields the tax system hides go with the
    // values they were opened with.
    json::Json updateRequest(const AppData& data) const;
    // The cached record after a save: the values sent, the item in capitals as typed.
    InventoryListModel updatedRecord(const InventoryListModel& cached, const json::Json& request) const;

    // The request of "nv-delete-product": the stored id, barcode and item.
    json::Json deleteRequest(const AppData& data) const;
};

}  // namespace nv
