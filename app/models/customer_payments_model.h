/*
 * Holds one payment as plain values that fromJson fills and toJson writes out, each through its
 * own static table.
 */
#pragma once

#include "models/record_table.h"

namespace nv {

// One payment received from a customer (answer of "nv-get-customer-payments").
struct CustomerPaymentsModel {
    QString collectedUserId;
    QString customerId;
    QString customerName;
    QString customerContactNo;
    QString paymentId;
    QString description;
    QString paymentDate;
    // Travels as "paid_amount" in both directions and stays 0.0 until something sets it.
    double paymentAmount = 0.0;

    static CustomerPaymentsModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;

    static const models::ReadTable<CustomerPaymentsModel>& readTable();
    static const models::WriteTable<CustomerPaymentsModel>& writeTable();
};

}  // namespace nv
