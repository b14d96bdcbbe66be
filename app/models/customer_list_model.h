#pragma once

#include "models/record_table.h"

namespace nv {

// One redemption of loyalty points, found only inside a customer under
// "redeemed_loyalty_points". The points are kept as the text form of what the service sent.
struct CustomerLoyaltyRedeemedList {
    QString invoiceNumber;
    QString date;
    QString loyaltyPoints;

    static CustomerLoyaltyRedeemedList fromJson(const simdjson::dom::element& object);

    static const models::ReadTable<CustomerLoyaltyRedeemedList>& readTable();
};

// One customer ("nv-get-customers", stored unchanged under "customers", and
// "nv-get-customer-id"); "1001" and "1002" are the fixed cash parties.
struct CustomerListModel {
    QString clientId;
    QString businessId;
    QString customerId;
    QString name;
    QString companyName;
    QString address;
    QString contactNo;
    QString email;
    QString customerType;
    QString wholesaleCustomerCategory;
    QString taxPreference;
    QString placeOfSupply;
    QString taxRegistrationNumber;
    QString billingRecipientName;
    QString billingCity;
    QString billingState;
    QString billingCountry;
    QString billingPinCode;
    QString billingPhone;
    QString billingFax;
    QString billingEmail;
    QString shippingRecipientName;
    QString shippingAddress;
    QString shippingCity;
    QString shippingState;
    QString shippingCountry;
    QString shippingPinCode;
    QString shippingPhone;
    QString shippingFax;
    QString shippingEmail;
    QString loyaltyProgrammeName;
    QString loyaltyPointsStartDate;
    QString loyaltyPointsExpiryDate;
    double creditBalance = 0.0;
    double dueAmount = 0.0;
    double maximumLoyaltyPoints = 0.0;
    double loyaltyPointsReductionRate = 0.0;
    double loyaltyPointsRedeemThreshold = 0.0;
    double loyaltyMaximumBillAmount = 0.0;
    double loyaltyPoints = 0.0;
    QList<CustomerLoyaltyRedeemedList> redeemedLoyaltyPoints;

    static CustomerListModel fromJson(const simdjson::dom::element& object);

    static const models::ReadTable<CustomerListModel>& readTable();

    static constexpr const char* kCashCustomerId = "1001";
    static constexpr const char* kExemptCashCustomerId = "1002";
    // One of the two walk-in parties, which only the device holds.
    static bool isCashParty(const QString& id)
    {
        return id == QLatin1String(kCashCustomerId) || id == QLatin1String(kExemptCashCustomerId);
    }
};

}  // namespace nv
