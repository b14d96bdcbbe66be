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

    static const models::ReadTable<CessListModel>& readTable();
};

}  // namespace nv
