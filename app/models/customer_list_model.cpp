/*
 * Builds customers, with their loyalty redemptions inside, from JSON that simdjson has parsed.
 * Each fromJson hands the element to readOne for its own type, and that type's readTable says
 * which key fills which member and in what form. The customer's table reaches the redemption type
 * through its list member. Neither type has a write table.
 */
#include "models/customer_list_model.h"

namespace nv {

const models::ReadTable<CustomerLoyaltyRedeemedList>& CustomerLoyaltyRedeemedList::readTable()
{
    using namespace models;
    using R = CustomerLoyaltyRedeemedList;
    // The points of a redemption go into a QString through textForm, while the customer's own
    // "loyalty_points" is a double read by decimalText. The two share a key but not a type, so
    // these must be converted before any sum. "sales_id" is named without a member, so its value
    // is not kept in the record.
    static const ReadTable<R> table{
        text("invoice_number", &R::invoiceNumber),
        text("date", &R::date),
        textForm("loyalty_points", &R::loyaltyPoints),
        testedText("sales_id")
    };
    return table;
}

CustomerLoyaltyRedeemedList CustomerLoyaltyRedeemedList::fromJson(const simdjson::dom::element& object)
{
    // The element points into memory of its simdjson parser, so that parser must live, and parse
    // nothing else, until this returns.
    return models::readOne<CustomerLoyaltyRedeemedList>(object);
}

const models::ReadTable<CustomerListModel>& CustomerListModel::readTable()
{
    using namespace models;
    using R = CustomerListModel;
    // The helper must suit the member's type: text for the QString members, decimalText for the
    // doubles, records for the list of redemptions. "join_date" has no member, so it cannot be had
    // from the struct later. The billing keys have no address among them, unlike the shipping
    // keys; the plain "address" key fills its own member.
    static const ReadTable<R> table{
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
        text("customer_id", &R::customerId),
        text("name", &R::name),
        text("company_name", &R::companyName),
        text("address", &R::address),
        text("contact_no", &R::contactNo),
        text("email", &R::email),
        text("customer_type", &R::customerType),
        text("wholesale_customer_category", &R::wholesaleCustomerCategory),
        text("tax_preference", &R::taxPreference),
        text("place_of_supply", &R::placeOfSupply),
        text("tax_registration_number", &R::taxRegistrationNumber),
        text("billing_recipient_name", &R::billingRecipientName),
        text("billing_city", &R::billingCity),
        text("billing_state", &R::billingState),
        text("billing_country", &R::billingCountry),
        text("billing_pin_code", &R::billingPinCode),
        text("billing_phone", &R::billingPhone),
        text("billing_fax", &R::billingFax),
        text("billing_email", &R::billingEmail),
        text("shipping_recipient_name", &R::shippingRecipientName),
        text("shipping_address", &R::shippingAddress),
        text("shipping_city", &R::shippingCity),
        text("shipping_state", &R::shippingState),
        text("shipping_country", &R::shippingCountry),
        text("shipping_pin_code", &R::shippingPinCode),
        text("shipping_phone", &R::shippingPhone),
        text("shipping_fax", &R::shippingFax),
        text("shipping_email", &R::shippingEmail),
        text("loyalty_programme_name", &R::loyaltyProgrammeName),
        text("loyalty_points_start_date", &R::loyaltyPointsStartDate),
        text("loyalty_points_expiry_date", &R::loyaltyPointsExpiryDate),
        decimalText("credit_balance", &R::creditBalance),
        decimalText("due_amount", &R::dueAmount),
        decimalText("maximum_loyalty_points", &R::maximumLoyaltyPoints),
        decimalText("loyalty_points_reduction_rate", &R::loyaltyPointsReductionRate),
        decimalText("loyalty_points_redeem_threshold", &R::loyaltyPointsRedeemThreshold),
        decimalText("loyalty_maximum_bill_amount", &R::loyaltyMaximumBillAmount),
        decimalText("loyalty_points", &R::loyaltyPoints),
        records("redeemed_loyalty_points", &R::redeemedLoyaltyPoints),
        testedText("join_date")
    };
    return table;
}

CustomerListModel CustomerListModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<CustomerListModel>(object);
}

}  // namespace nv
