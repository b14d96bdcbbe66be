#pragma once

#include "models/purchase_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace nv {

class AppData;

// The purchases in doubt. A post to "nv-add-purchase" whose answer did not come (none in time,
// a dropped connection, another status, an answer that does not read, a program that ended)
// may have been stored. Its lines, as posted, stand in "purchase_outbox" from before the first
// request until the service said "success", "exists" (stored by that post: one id is only ever
// posted with one set of lines) or refused it. Meanwhile the cart cannot change, and those
// lines are what Retry posts, also after a restart.
//
// The outbox holds the lines of every purchase in doubt, one after another; each is found by
// its purchase id, and the signed-in business's by its account and business.
class PurchaseOutbox {
public:
    static const QString kKey;  // "purchase_outbox"

    // The lines of the signed-in business's purchase in doubt, in their order; empty when
    // there is none. None, with the reason, when the outbox cannot be read.
    static std::optional<QList<PurchaseModel>> inDoubt(const AppData& data, QString* problem = nullptr);
    // Whether the outbox holds this purchase (false also when it cannot be read).
    static bool holds(const QString& purchaseId);

    // The lines of one purchase written in place of what the outbox held under their id.
    // False, with the reason and nothing written, when the outbox cannot be read or written.
    static bool keep(const QList<PurchaseModel>& lines, QString* problem);
    // The purchase's fate is known: its lines leave the outbox.
    static bool drop(const QString& purchaseId, QString* problem = nullptr);

    // The tab opens: the signed-in business's purchase in doubt comes back into an empty cart,
    // with its supplier, date and totals as posted (the stock of the item list is left as the
    // service last gave it). True when the cart holds it now. None, with the reason, when the
    // outbox cannot be read.
    static std::optional<bool> restore(AppData& data, QString* problem);
};

}  // namespace nv
