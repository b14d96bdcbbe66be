#pragma once

#include "models/sales_list_model.h"
#include "models/user_list_model.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace nv {

// What the sales of a period took in, by payment mode. A sale counts for each of the six mode
// names its payment method holds (any case), and always for TOTAL; a credit sale names none.
struct CollectionSlipTotals {
    double cash = 0.0;
    double upi = 0.0;
    double card = 0.0;
    double netbank = 0.0;
    double cheque = 0.0;
    double dd = 0.0;
    double toBank = 0.0;  // UPI + CARD + NETBANK + CHEQUE + DD
    double total = 0.0;

    static CollectionSlipTotals of(const QList<SalesListModel>& sales);
};

// The dates a slip prints: the earliest and the latest sale date of the period, as received.
struct SlipPeriod {
    QString from;
    QString to;

    // Sale dates compared as dates ("yyyy/MM/dd hh:mm:ss AM|PM"); when one does not read, FROM
    // is the last sale's date and TO the first's, as the service's order gives them.
    static SlipPeriod of(const QList<SalesListModel>& sales);
};

// One user's slip of a user-based run.
struct UserSlip {
    QString displayName;
    QString mobile;
    CollectionSlipTotals totals;
};

struct CollectionSlipRules {
    static constexpr const char* kTitle = "COLLECTION SLIP (SUMMERY)";
    static constexpr const char* kSummaryFile = "COLLECTION SLIP SUMMERY.pdf";
    static constexpr const char* kUserBasedFile = "COLLECTION SLIP USER-BASED.pdf";

    // The sales the user billed: biller_id equal to the user's mobile, case aside. A user
    // without a mobile billed none.
    static QList<SalesListModel> salesOf(const QList<SalesListModel>& sales, const UserListModel& user);
    // The users who billed any of the sales, in the users' order, each with their totals.
    static QList<UserSlip> userSlips(const QList<SalesListModel>& sales, const QList<UserListModel>& users);

    // The receipt service's map of the summary slip, or with `user` of the user's slip
    // (its display name and mobile in upper case and as stored).
    static QHash<QString, QString> slipMap(
        const CollectionSlipTotals& totals, const SlipPeriod& period,
        const std::optional<UserSlip>& user = std::nullopt);

    static QString noUserSalesText();
};

}  // namespace nv
