/*
 * Reads one user of the account from JSON into a UserListModel: nine texts first, then a flag for
 * each right. Every row uses the Required form of its reader, so a right added to the table also
 * becomes a key that the service's answer must carry. The record has no writing side here.
 */
#include "models/user_list_model.h"

namespace nv {

const models::ReadTable<UserListModel>& UserListModel::readTable()
{
    using namespace models;
    using R = UserListModel;
    // Key and member are paired by hand. All rights share one type, so two members swapped here
    // would still compile and would give a user the wrong right. The members start as false, so a
    // record made without fromJson grants nothing.
    static const ReadTable<R> table{
        textRequired("mobile", &R::mobile),
        textRequired("name", &R::name),
        textRequired("display_name", &R::displayName),
        textRequired("address", &R::address),
        textRequired("email", &R::email),
        textRequired("profile_image", &R::profileImage),
        textRequired("role", &R::role),
        textRequired("status", &R::status),
        textRequired("joined_date", &R::joinedDate),
        booleanRequired("user_add_product", &R::userAddProduct),
        booleanRequired("user_edit_product", &R::userEditProduct),
        booleanRequired("user_delete_product", &R::userDeleteProduct),
        booleanRequired("user_export_stock", &R::userExportStock),
        booleanRequired("user_change_product_name_basket", &R::userChangeProductNameBasket),
        booleanRequired("user_change_price_basket", &R::userChangePriceBasket),
        booleanRequired("user_add_discount", &R::userAddDiscount),
        booleanRequired("user_report_sales_invoices", &R::userReportSalesInvoices),
        booleanRequired("user_return_sales_invoices", &R::userReturnSalesInvoices),
        booleanRequired("user_report_return_sales_invoices", &R::userReportReturnSalesInvoices),
        booleanRequired("user_delete_sales_invoice", &R::userDeleteSalesInvoice),
        booleanRequired("user_add_customer", &R::userAddCustomer),
        booleanRequired("user_edit_customer", &R::userEditCustomer),
        booleanRequired("user_record_customer_payments", &R::userRecordCustomerPayments),
        booleanRequired("user_enable_purchase", &R::userEnablePurchase),
        booleanRequired("user_report_purchase_invoices", &R::userReportPurchaseInvoices),
        booleanRequired("user_return_purchase_invoices", &R::userReturnPurchaseInvoices),
        booleanRequired("user_report_return_purchase_invoices", &R::userReportReturnPurchaseInvoices),
        booleanRequired("user_add_supplier", &R::userAddSupplier),
        booleanRequired("user_edit_supplier", &R::userEditSupplier),
        booleanRequired("user_record_supplier_payments", &R::userRecordSupplierPayments)
    };
    return table;
}

UserListModel UserListModel::fromJson(const simdjson::dom::element& object)
{
    // The whole record is made in one call; no member is set or checked afterwards.
    return models::readOne<UserListModel>(object);
}

}  // namespace nv
