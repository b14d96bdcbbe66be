/*
 * Keeps posted purchases in local storage under one key and brings the signed-in business's one
 * back into the cart. Reads go through stored(), which tells an outbox that cannot be read from an
 * empty one; writes change the record of a single purchase id through keepChange(). restore()
 * copies the lines into AppData, where the basket, the totals and the supplier choice live.
 */
#include "purchases/core/purchase_outbox.h"

#include "models/vendor_list_model.h"
#include "purchases/core/purchase_cart.h"
#include "purchases/core/purchase_checkout.h"
#include "purchases/core/purchase_supplier.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/stored_value.h"

#include <algorithm>

namespace nv {

const QString PurchaseOutbox::kKey = QStringLiteral("purchase_outbox");

namespace {

// No value means the text could not be read or parsed, which callers must not take for "nothing in
// doubt". A blank text skips the parser and counts as an empty list.
std::optional<QList<PurchaseModel>> stored(QString* problem)
{
    const std::optional<QString> text = keptText(localStorage(), PurchaseOutbox::kKey, problem);
    if (!text)
        return std::nullopt;
    QList<PurchaseModel> lines;
    if (!text->trimmed().isEmpty() && !models::tryReadList(*text, lines, problem))
        return std::nullopt;
    return lines;
}

}  // namespace

std::optional<QList<PurchaseModel>> PurchaseOutbox::inDoubt(const AppData& data, QString* problem)
{
    const std::optional<QList<PurchaseModel>> all = stored(problem);
    if (!all)
        return std::nullopt;
    QList<PurchaseModel> ours;
    // The first line of this account and business picks the purchase; after that only the purchase
    // id is compared. With lines P1 of another business, then P2, P2 and P3 of ours, the result is
    // the two P2 lines, and P3 is found once P2 has been dropped.
    for (const PurchaseModel& line : *all) {
        if (ours.isEmpty() && line.clientId == data.globalClientId && line.businessId == data.globalBusinessId)
            ours.append(line);
        else if (!ours.isEmpty() && line.purchaseID == ours.first().purchaseID)
            ours.append(line);
    }
    return ours;
}

bool PurchaseOutbox::holds(const QString& purchaseId)
{
    const std::optional<QList<PurchaseModel>> all = stored(nullptr);
    return all
        && std::any_of(all->cbegin(), all->cend(), [&](const PurchaseModel& l) { return l.purchaseID == purchaseId; });
}

bool PurchaseOutbox::keep(const QList<PurchaseModel>& lines, QString* problem)
{
    // Without a line there is no id to file the record under, so this succeeds and storage stays
    // untouched.
    if (lines.isEmpty())
        return true;
    // The first line's id stands for the whole list, so the lines must all belong to one purchase.
    const QString id = lines.first().purchaseID;
    const QByteArray text = QByteArray::fromStdString(json::dump(PurchaseModel::encodeToJson(lines)));
    return keepChange(localStorage(), StoreChange().put(kKey, QueueRecord{id, text}), problem);
}

bool PurchaseOutbox::drop(const QString& purchaseId, QString* problem)
{
    return keepChange(localStorage(), StoreChange().drop(kKey, purchaseId), problem);
}

std::optional<bool> PurchaseOutbox::restore(AppData& data, QString* problem)
{
    const std::optional<QList<PurchaseModel>> lines = inDoubt(data, problem);
    if (!lines)
        return std::nullopt;
    if (lines->isEmpty())
        return false;
    const PurchaseModel& first = lines->first();
    // A cart in use is not overwritten; the answer then only tells whether it already holds this
    // purchase.
    if (!data.globalPurchaseBasket.isEmpty())
        return data.globalPurchaseId == first.purchaseID;
    data.globalPurchaseBasket = *lines;
    PurchaseTotals::ofLines(*lines).storeIn(data);
    data.globalPurchaseId = first.purchaseID;
    data.globalPurchaseDate = first.purchaseDate;
    data.globalVendorId = first.vendorId;
    // The cash supplier is built here, so it is found even when globalVendors lacks it. The loop
    // below still runs, and a listed supplier with the same id replaces this choice.
    if (purchase_checkout::isCashSupplier(first.vendorId))
        purchase_supplier::choose(data, purchase_supplier::cashSupplier(data));
    for (const VendorListModel& v : std::as_const(data.globalVendors))
        if (v.vendorId == first.vendorId) {
            purchase_supplier::choose(data, v);
            break;
        }
    PurchaseCart(data).reindex();
    return true;
}

}  // namespace nv
