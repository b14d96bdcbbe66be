/*
 * Builds offline records for one owner and writes them to local storage under the keys the upload
 * chain reads. The line builders fill in fixed defaults that a test may change before storeQueue
 * encodes the list as JSON. Local storage must be open before anything is stored.
 */
#pragma once

#include "models/offline_new_inventory_list.h"
#include "models/offline_sales_model.h"
#include "models/saved_estimate_model.h"
#include "shell/global/shared_preferences_helper.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace nv::test {

// Who the queued records belong to.
struct QueueOwner {
    QString auth;
    QString clientId;
    QString businessId;
};

// One line of an offline sale, as the counter queues it.
inline OfflineSalesModel saleLine(
    const QueueOwner& owner, const QString& salesId, const QString& productId,
    const QString& customerId = QStringLiteral("1001"))
{
    // The defaults agree with each other: 1 at 10.0 bills 10.0. A caller that changes quantity or
    // price has to set billAmt as well, or pass the lines through billedTogether.
    OfflineSalesModel line;
    line.auth = owner.auth;
    line.clientId = owner.clientId;
    line.userId = owner.clientId;
    line.businessId = owner.businessId;
    // Lines with the same salesId form one sale.
    line.salesId = salesId;
    line.productId = productId;
    line.customerId = customerId;
    // The same text on every sale; the upload chain's renumbering puts the real number in its
    // place.
    line.invoiceNo = QStringLiteral("OFFLINE");
    line.item = QStringLiteral("Item ") + productId;
    line.salesDate = QStringLiteral("2025/01/02 10:11:12 AM");
    line.itemQty = 1.0;
    line.unitPrice = 10.0;
    line.billAmt = 10.0;
    return line;
}

// Every sale of the lines billed, and paid, what its lines make (their prices carry no tax).
inline QList<OfflineSalesModel> billedTogether(QList<OfflineSalesModel> lines)
{
    // Two passes, since a sale's sum is known only after its last line, and its lines need not be
    // adjacent. Two lines of SALE-A at 10.0 each both end with 20.0 billed and paid; a single line
    // of SALE-B keeps 10.0.
    QMap<QString, double> bills;
    for (const OfflineSalesModel& line : lines)
        bills[line.salesId] += line.itemQty * line.unitPrice;
    for (OfflineSalesModel& line : lines) {
        line.billAmt = bills[line.salesId];
        line.paidAmount = line.billAmt;
    }
    return lines;
}

// The estimate's id travels in salesId, as a sale's does. No price is set here.
inline SavedEstimateModel estimateLine(const QueueOwner& owner, const QString& estimateId, const QString& productId)
{
    SavedEstimateModel line;
    line.auth = owner.auth;
    line.clientId = owner.clientId;
    line.businessId = owner.businessId;
    line.salesId = estimateId;
    line.productId = productId;
    line.invoiceNo = QStringLiteral("0000000");
    line.salesDate = QStringLiteral("2025/01/02 10:11:12 AM");
    line.itemQty = 1.0;
    return line;
}

// The name is in lower case on purpose of comparison: merged into the stock list, "new item n2"
// reads "NEW ITEM N2".
inline OfflineNewInventoryList newItem(const QueueOwner& owner, const QString& productId)
{
    OfflineNewInventoryList item;
    item.auth = owner.auth;
    item.clientId = owner.clientId;
    item.businessId = owner.businessId;
    item.productId = productId;
    item.item = QStringLiteral("new item ") + productId;
    item.unitPrice = 12.5;
    return item;
}

// Replaces the whole list under `key`; to add a record, read the queue, append to it and store it
// again. T needs a static encodeToJson that takes the list.
template <class T>
bool storeQueue(const QString& key, const QList<T>& records)
{
    return localStorage().setString(key, QString::fromStdString(json::dump(T::encodeToJson(records))));
}

// Two new items, sales A (two lines) and B, and one estimate.
inline bool storeSampleQueues(const QueueOwner& owner)
{
    // Stops at the first write that fails and leaves the earlier queues stored. Tests count on
    // these sizes: 2 items, 3 sale lines in 2 sales, 1 estimate.
    return storeQueue(
               QStringLiteral("new_offline_inventory"),
               QList<OfflineNewInventoryList>{newItem(owner, "n1"), newItem(owner, "n2")})
        && storeQueue(
               QStringLiteral("last_offline_sales"),
               billedTogether(
                   {saleLine(owner, "SALE-A", "p1"), saleLine(owner, "SALE-A", "p2"), saleLine(owner, "SALE-B", "p3")}))
        && storeQueue(QStringLiteral("last_estimate"), QList<SavedEstimateModel>{estimateLine(owner, "EST-1", "p4")});
}

}  // namespace nv::test
