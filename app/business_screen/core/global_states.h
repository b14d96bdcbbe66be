#pragma once

#include <QList>
#include <QString>

namespace nv {

struct IndianState {
    QString name;
    bool is_union_territory = false;
};

struct GstScheme {
    QString scheme;
};

struct EwayBillSupplyType {
    QString code;         // four capital letters
    QString description;
};

// The fixed tables of the Indian GST settings: states and union territories, GST schemes and
// e-way bill supply types. Made on first use; never changes.
class GlobalStates {
public:
    static const GlobalStates& instance();

    QString globalEwayBillSmsNumber;
    QList<IndianState> globalIndianStates;
    QList<GstScheme> globalGstSchemes;
    QList<EwayBillSupplyType> globalEwayBillTransactionTypes;

    static constexpr int defaultStatePosition = 16;   // "Kerala"
    static constexpr int defaultSchemePosition = 0;   // "Regular"

    // The first state with this name; null when there is none.
    const IndianState* stateNamed(const QString& name) const;
    // "UTGST" for a union territory, else "SGST" (also for a name not in the table).
    QString stateGstOf(const QString& name) const;

private:
    GlobalStates();
};

inline const GlobalStates& globalStates() { return GlobalStates::instance(); }

}  // namespace nv
