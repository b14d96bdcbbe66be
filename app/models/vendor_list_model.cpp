/*
 * Reads one supplier from JSON into a VendorListModel through a table of keys, with the credit
 * balance and the due amount as doubles and the rest as text.
 */
#include "models/vendor_list_model.h"

namespace nv {

const models::ReadTable<VendorListModel>& VendorListModel::readTable()
{
    using namespace models;
    using R = VendorListModel;
    // The join_date row has no member, so the record does not keep the date.
    static const ReadTable<R> table{
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
        text("vendor_id", &R::vendorId),
        text("name", &R::name),
        text("address", &R::address),
        text("contact_no", &R::contactNo),
        text("email", &R::email),
        decimalText("credit_balance", &R::creditBalance),
        decimalText("due_amount", &R::dueAmount),
        testedText("join_date")
    };
    return table;
}

VendorListModel VendorListModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<VendorListModel>(object);
}

}  // namespace nv
