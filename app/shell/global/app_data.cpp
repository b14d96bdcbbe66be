/*
 * Keeps the program-wide state in one AppData record and offers three separate ways to clear it.
 * reset() puts the record back to its defaults but keeps the two controllers,
 * emptySignedOutLists() empties only the loaded lists and baskets, and clearSharedPreference()
 * removes stored keys without touching the record. The tables of printer keys and user rights tie
 * stored or named settings to this code.
 */
#include "shell/global/app_data.h"

#include "shell/global/shared_preferences_helper.h"
#include "models/basket_list_model.h"
#include "models/cess_list_model.h"
#include "models/customer_list_model.h"
#include "models/customer_payments_model.h"
#include "models/estimate_details_list_model.h"
#include "models/estimate_list_model.h"
#include "models/estimate_return_list_model.h"
#include "models/inventory_list_model.h"
#include "models/offline_new_inventory_list.h"
#include "models/offline_sales_model.h"
#include "models/product_category_model.h"
#include "models/purchase_invoice_list_model.h"
#include "models/purchase_list_model.h"
#include "models/purchase_model.h"
#include "models/purchase_return_list_model.h"
#include "models/receipt_print_model.h"
#include "models/return_purchase_invoice_model.h"
#include "models/return_sales_invoice_model.h"
#include "models/returned_purchase_list_model.h"
#include "models/returned_sales_list_model.h"
#include "models/sales_invoice_list_model.h"
#include "models/sales_list_model.h"
#include "models/sales_return_list_model.h"
#include "models/saved_estimate_model.h"
#include "models/shop_list_model.h"
#include "models/top_sales_performer_model.h"
#include "models/top_selling_product_list.h"
#include "models/user_list_model.h"
#include "models/vendor_list_model.h"
#include "models/vendor_payments_model.h"

namespace nv {

// The special members are defined here, where the model headers above make the list types
// complete.
AppData::AppData() = default;
AppData::AppData(const AppData&) = default;
AppData& AppData::operator=(const AppData&) = default;
AppData::~AppData() = default;

// The record is built on the first call and its address never changes, so a reference taken
// earlier still holds after reset(), which assigns into the same object.
AppData& AppData::instance()
{
    static AppData* record = new AppData;  // never freed: it lives until the program ends
    return *record;
}

void AppData::reset()
{
    // The assignment below overwrites both controller pointers, so they are copied first and put
    // back after it. Whoever already holds a controller thus goes on sharing it with the record
    // and sees it emptied, not replaced. Both must be set before the call, as they are
    // dereferenced at the end.
    const auto customer = globalCustomerController;
    const auto vendor = globalVendorController;
    *this = AppData();
    globalCustomerController = customer;
    globalVendorController = vendor;
    globalCustomerController->clear();
    globalVendorController->clear();
}

// The stored keys that survive clearSharedPreference(). A printer setting not listed here is
// removed with the rest.
const QStringList& AppData::printerKeys()
{
    static const QStringList keys{
        QStringLiteral("printer_name"),
        QStringLiteral("printer_address"),
        QStringLiteral("printer_product_id"),
        QStringLiteral("printer_vendor_id"),
        QStringLiteral("printer_printer_type"),
        QStringLiteral("bt_printer_paper_size"),
    };
    return keys;
}

// Removes every stored key except the printer's, the purchase outbox and the unreadable ones that
// must be kept. The result tells whether the store did it.
bool AppData::clearSharedPreference()
{
    auto& store = localStorage();
    QStringList doomed = store.getKeys();
    // An outbox that cannot be opened (nor set aside) holds what this device alone has: it stays.
    // A queue's unreadable records stay whatever is removed.
    const QStringList unreadable = store.unreadableKeys();
    // A purchase in doubt may be booked: only its Retry, after the next sign-in to its
    // business, learns whether it was, so it stays too.
    doomed.removeIf([&unreadable](const QString& key) {
        // The last case needs both halves: a key that is kept when unreadable is still removed
        // while it reads, and an unreadable key of another kind goes too. With "printer_name",
        // "purchase_outbox" and one ordinary readable key stored, only the ordinary one is left to
        // remove.
        return printerKeys().contains(key) || key == QLatin1String("purchase_outbox")
            || (unreadable.contains(key) && SharedPreferences::isKeptWhenUnreadable(key));
    });
    // With nothing to remove, success depends on the store being open, so one that could not be
    // opened is not reported as cleared.
    if (doomed.isEmpty())
        return store.isOpen();
    return store.removeKeys(doomed);
}

const std::array<UserRight, 21>& AppData::userRights()
{
    // Each entry pairs a right's name with a pointer to a member, not with a value, so the table
    // holds no state and stays valid across reset(). The array size must follow the entries: too
    // many do not compile, while too few leave a blank entry at the end.
    static const std::array<UserRight, 21> rights{{
        {"user_add_product", &AppData::globalUserAddProduct},
        {"user_edit_product", &AppData::globalUserEditProduct},
        {"user_delete_product", &AppData::globalUserDeleteProduct},
        {"user_export_stock", &AppData::globalUserExportStock},
        {"user_change_product_name_basket", &AppData::globalUserChangeProductNameBasket},
        {"user_change_price_basket", &AppData::globalUserChangePriceBasket},
        {"user_add_discount", &AppData::globalUserAddDiscount},
        {"user_report_sales_invoices", &AppData::globalUserReportSalesInvoices},
        {"user_return_sales_invoices", &AppData::globalUserReturnSalesInvoices},
        {"user_report_return_sales_invoices", &AppData::globalUserReportReturnSalesInvoices},
        {"user_delete_sales_invoice", &AppData::globalUserDeleteSalesInvoice},
        {"user_add_customer", &AppData::globalUserAddCustomer},
        {"user_edit_customer", &AppData::globalUserEditCustomer},
        {"user_record_customer_payments", &AppData::globalUserRecordCustomerPayments},
        {"user_enable_purchase", &AppData::globalUserEnablePurchase},
        {"user_report_purchase_invoices", &AppData::globalUserReportPurchaseInvoices},
        {"user_return_purchase_invoices", &AppData::globalUserReturnPurchaseInvoices},
        {"user_report_return_purchase_invoices", &AppData::globalUserReportReturnPurchaseInvoices},
        {"user_add_supplier", &AppData::globalUserAddSupplier},
        {"user_edit_supplier", &AppData::globalUserEditSupplier},
        {"user_record_supplier_payments", &AppData::globalUserRecordSupplierPayments},
    }};
    return rights;
}

// Empties the lists in place and leaves the rights and the controllers as they are. A list added
// to AppData is not emptied here until it gets its own line.
void AppData::emptySignedOutLists()
{
    globalProducts.clear();
    // The state goes back to its default together with the products, so it does not outlast the
    // rows it belongs to.
    globalProductsState = {};
    globalBasket.clear();
    globalCustomers.clear();
    globalVendors.clear();
    globalPurchaseBasket.clear();
    globalCessList.clear();
    globalShops.clear();
    globalUsers.clear();
    globalLastPrint.clear();
    globalPeriodSales.clear();
    globalSalesInvoice.clear();
    globalSalesReturnList.clear();
    globalReturnedSales.clear();
    globalReturnSalesInvoice.clear();
    globalPurchases.clear();
    globalPurchaseInvoice.clear();
    globalPurchaseReturnList.clear();
    globalReturnedPurchases.clear();
    globalReturnPurchaseInvoice.clear();
}

}  // namespace nv
