/*
 * Converts one payment to a supplier between JSON and VendorPaymentsModel, reading with one table
 * and writing with another. Both hold the same eight keys, so what fromJson takes in, toJson gives
 * out under the same names.
 */
#include "models/vendor_payments_model.h"

namespace nv {

const models::ReadTable<VendorPaymentsModel>& VendorPaymentsModel::readTable()
{
    using namespace models;
    using R = VendorPaymentsModel;
    // Two members differ from their keys: "name" fills vendorName and "paid_amount" fills
    // paymentAmount. A search for the key alone misses them.
    static const ReadTable<R> table{
        text("paid_user_id", &R::paidUserId),
        text("vendor_id", &R::vendorId),
        text("name", &R::vendorName),
        text("contact_number", &R::contactNumber),
        text("payment_id", &R::paymentId),
        text("description", &R::description),
        text("payment_date", &R::paymentDate),
        decimalText("paid_amount", &R::paymentAmount)
    };
    return table;
}

VendorPaymentsModel VendorPaymentsModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<VendorPaymentsModel>(object);
}

const models::WriteTable<VendorPaymentsModel>& VendorPaymentsModel::writeTable()
{
    using R = VendorPaymentsModel;
    // The rows stand in another order than in readTable: paid_amount comes before the description.
    static const models::WriteTable<R> table{
        {"paid_user_id", &R::paidUserId},
        {"vendor_id", &R::vendorId},
        {"name", &R::vendorName},
        {"contact_number", &R::contactNumber},
        {"payment_id", &R::paymentId},
        {"paid_amount", &R::paymentAmount},
        {"description", &R::description},
        {"payment_date", &R::paymentDate}
    };
    return table;
}

json::Json VendorPaymentsModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

}  // namespace nv
