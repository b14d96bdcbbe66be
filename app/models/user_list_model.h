#pragma once

#include "models/record_table.h"

namespace nv {

// One user of the account with role, status and the 21 rights (answer of "nv-get-users").
// Every key is required; the rights are JSON booleans.
struct UserListModel {
    QString mobile;
    QString name;
    QString displayName;
    QString address;
    QString email;
    QString profileImage;
    QString role;
    QString status;
    QString joinedDate;
    bool userAddProduct = false;
    bool userEditProduct = false;
    bool userDeleteProduct = false;
    bool userExportStock = false;
    bool userChangeProductNameBasket = false;
    bool userChangePriceBasket = false;
    bool userAddDiscount = false;
    bool userReportSalesInvoices = false;
    bool userReturnSalesInvoices = false;
    bool userReportReturnSalesInvoices = false;
    bool userDeleteSalesInvoice = false;
    bool userAddCustomer = false;
    bool userEditCustomer = false;
    bool userRecordCustomerPayments = false;
    bool userEnablePurchase = false;
    bool userReportPurchaseInvoices = false;
    bool userReturnPurchaseInvoices = false;
    bool userReportReturnPurchaseInvoices = false;
    bool userAddSupplier = false;
    bool userEditSupplier = false;
    bool userRecordSupplierPayments = false;

    static UserListModel fromJson(const simdjson::dom::element& object);

    static const models::ReadTable<UserListModel>& readTable();
};

}  // namespace nv
