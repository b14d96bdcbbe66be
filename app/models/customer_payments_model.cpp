/*
 * Maps one customer payment from JSON and back with two tables over the same members. fromJson
 * goes through the read table and toJson through the write table, so a key changed in one must be
 * changed in the other for a written payment to read back.
 */
#include "models/customer_payments_model.h"

namespace nv {

const models::ReadTable<CustomerPaymentsModel>& CustomerPaymentsModel::readTable()
{
    using namespace models;
    using R = CustomerPaymentsModel;
    // Some keys differ from their members: "name" fills customerName and "paid_amount" fills
    // paymentAmount. The contact key is "contact_number" here, while a customer record uses
    // "contact_no".
    static const ReadTable<R> table{
        text("collected_user_id", &R::collectedUserId),
        text("customer_id", &R::customerId),
        text("name", &R::customerName),
        text("contact_number", &R::customerContactNo),
        text("payment_id", &R::paymentId),
        text("description", &R::description),
        text("payment_date", &R::paymentDate),
        decimalText("paid_amount", &R::paymentAmount)
    };
    return table;
}

CustomerPaymentsModel CustomerPaymentsModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<CustomerPaymentsModel>(object);
}

const models::WriteTable<CustomerPaymentsModel>& CustomerPaymentsModel::writeTable()
{
    using R = CustomerPaymentsModel;
    static const models::WriteTable<R> table{
        {"collected_user_id", &R::collectedUserId},
        {"customer_id", &R::customerId},
        {"name", &R::customerName},
        {"contact_number", &R::customerContactNo},
        {"payment_id", &R::paymentId},
        {"paid_amount", &R::paymentAmount},
        {"description", &R::description},
        {"payment_date", &R::paymentDate}
    };
    return table;
}

json::Json CustomerPaymentsModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

}  // namespace nv
