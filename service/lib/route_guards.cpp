#include "service/lib/route_guards.h"

#include "service/lib/service_error.h"
#include "service/lib/state_db.h"
#include "service/lib/user_store.h"

#include <algorithm>

namespace nv::service {

const std::vector<RouteGuard>& routeGuards()
{
    using enum Role;
    static const std::vector<RouteGuard> table{
        // Items and categories.
        {"nv-add-inventory", AnyUser, {"user_add_product"}},
        // Products made while offline, by a user who could add them.
        {"nv-add-offline-inventory", AnyUser, {"user_add_product"}, kBatchBody},
        {"nv-update-inventory", AnyUser, {"user_edit_product"}},
        {"nv-delete-product", AnyUser, {"user_delete_product"}},
        // The category list offers a new category by the stock right; any user edits one.
        {"nv-add-product-category", AnyUser, {"user_export_stock"}},
        // A new product's picture, or a product's new one.
        {"nv-add-product-image", AnyUser, {"user_add_product", "user_edit_product"}, kImageBody},
        // Customers, suppliers and their payments; every customer's receipts are open to every
        // user, the suppliers' payments are listed by the right that records them.
        {"nv-add-customer", AnyUser, {"user_add_customer"}},
        {"nv-edit-customer", AnyUser, {"user_edit_customer"}},
        {"nv-add-vendor", AnyUser, {"user_add_supplier"}},
        {"nv-edit-vendor", AnyUser, {"user_edit_supplier"}},
        {"nv-add-customer-payment", AnyUser, {"user_record_customer_payments"}},
        {"nv-add-vendor-payment", AnyUser, {"user_record_supplier_payments"}},
        {"nv-get-vendor-payments", AnyUser, {"user_record_supplier_payments"}},
        // Purchases: the tab, the report and the invoice it opens, returns and deletion (offered
        // by the right that deletes sales invoices), the report of returns.
        {"nv-add-purchase", AnyUser, {"user_enable_purchase"}, kBatchBody},
        {"nv-get-purchase", AnyUser, {"user_report_purchase_invoices"}},
        {"nv-get-purchase-id", AnyUser, {"user_report_purchase_invoices"}},
        {"nv-purchase-item-return", AnyUser, {"user_return_purchase_invoices"}, kBatchBody},
        {"nv-purchase-invoice-delete", AnyUser, {"user_delete_sales_invoice"}, kBatchBody},
        {"nv-get-returned-purchase", AnyUser, {"user_report_return_purchase_invoices"}},
        // The returns of one purchase: from the report of returns, and beside the invoice.
        {"nv-get-return-purchase-id",
         AnyUser,
         {"user_report_return_purchase_invoices", "user_report_purchase_invoices"}},
        // Sales: the counter's queue (its basket rights checked line by line by the route),
        // returns and deletion.
        {"nv-post-sales", AnyUser, {}, kBatchBody, true},
        {"nv-sales-item-return", AnyUser, {"user_return_sales_invoices"}, kBatchBody},
        {"nv-sales-invoice-delete", AnyUser, {"user_delete_sales_invoice"}, kBatchBody},
        // The report choice shown to an Admin only.
        {"nv-get-sales-high-profiting-products", Admin},
        // Estimates: saved from the basket (its rights checked as a sale's), struck by any user,
        // deleted by an Admin.
        {"nv-post-estimate", AnyUser, {}, kBatchBody, true},
        {"nv-estimate-item-return", AnyUser, {}, kBatchBody},
        {"nv-delete-estimate", Admin},
        // The Settings tiles and the business list's controls of an Admin: the profile, the tax
        // system, the cess list, further businesses, the loyalty programme.
        {"nv-edit-shop", Admin},
        {"update-tax-system", Admin},
        {"add-cess", Admin},
        {"edit-cess", Admin},
        {"delete-cess", Admin},
        {"nv-add-business", Admin},
        // The first business, which sign-in offers any user of an account that has none.
        {"nv-add-first-business", AnyUser, {}, kFormBody, true},
        {"nv-add-loyalty-programme", Admin},
        // Users: an Admin adds them, granting no right he does not hold himself; the owner signed
        // in as Admin changes others' roles, status and rights, and keeps his own Admin role;
        // everyone changes his own name and address.
        {"nv-register-client", Admin, {}, kFormBody, true},
        {"nv-user-edit", AnyUser, {}, kFormBody, true},
        // Test records, put by the admin token.
        {"nv-admin/seed-records", AnyUser, {}, kBatchBody},
    };
    return table;
}

const RouteGuard& guardOf(std::string_view route)
{
    static const RouteGuard open{};
    const auto& table = routeGuards();
    const auto it = std::find_if(table.begin(), table.end(), [route](const RouteGuard& g) { return g.route == route; });
    return it == table.end() ? open : *it;
}

void checkRole(Role role, const Session& session)
{
    if (role == Role::Admin && session.role != "Admin")
        throw Forbidden("This needs the role \"Admin\", which the signed-in user does not have");
}

void checkGuard(Role role, const NeededRights& rights, const Caller& caller, StateDb& db)
{
    if (!caller.session)
        return;
    checkRole(role, *caller.session);
    if (rights.empty() || caller.session->isOwner())
        return;
    const auto user = db.users().find(caller.session->user);
    if (user)
        for (const std::string_view right : rights)
            if (user->rights[rightIndex(right)])
                return;
    std::string names;
    for (const std::string_view right : rights)
        names += (names.empty() ? "\"" : " or \"") + std::string(right) + "\"";
    throw Forbidden("The signed-in user does not hold the right " + names + " that this needs");
}

}  // namespace nv::service
