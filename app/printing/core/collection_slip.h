#pragma once

#include "platform/escpos/escpos_generator.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace nv {

// The takings of the listed sales by payment mode, for all users ("COLLECTION SLIP (SUMMERY)")
// or for one user.
class CollectionSlip {
public:
    enum class Kind { Summary, PerUser };

    // The slip's texts by key ("title", "date_from", ..., "total"; the per-user slip also
    // "user" and "user_id"). The job without feed and cut; empty, with `error` naming the
    // key, when one is missing.
    static QByteArray build(Kind kind, const QHash<QString, QString>& slip, escpos::Paper paper, QString* error = nullptr);
};

}  // namespace nv
