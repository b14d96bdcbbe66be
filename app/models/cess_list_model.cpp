/*
 * Reads cess entries from JSON by table and adds the rates of a list into one rounded rate.
 */
#include "models/cess_list_model.h"

#include "platform/decimal/number_format.h"

namespace nv {

const models::ReadTable<CessListModel>& CessListModel::readTable()
{
    using namespace models;
    using R = CessListModel;
    static const ReadTable<R> table{
        text("cess_id", &R::cessId),
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
        text("cess_name", &R::cessName),
        decimalText("cess_rate", &R::cessRate)
    };
    return table;
}

CessListModel CessListModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<CessListModel>(object);
}

double CessListModel::businessRate(const QList<CessListModel>& list)
{
    double sum = 0.0;
    for (const CessListModel& cess : list)
        sum += cess.cessRate;
    // Rounding once after the sum keeps small parts: 0.004 and 0.004 give 0.008, then 0.01, where
    // rounding each first would give 0. An empty list gives 0.0.
    return NumberFormat::fixed(sum, 2).toDouble();
}

}  // namespace nv
