#pragma once

#include "models/record_table.h"

namespace nv {

// One cess entry with its rate ("get-cess", stored under "cesses").
struct CessListModel {
    QString cessId;
    QString clientId;
    QString businessId;
    QString cessName;
    double cessRate = 0.0;

    static CessListModel fromJson(const simdjson::dom::element& object);

    // The business cess rate: the rates added in list order, written with two decimals
    // ("##0.00") and read back, so 1.00 and 0.004 give 1.0.
    static double businessRate(const QList<CessListModel>& list);

    static const models::ReadTable<CessListModel>& readTable();
};

}  // namespace nv
