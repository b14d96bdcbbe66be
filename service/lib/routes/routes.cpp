/*
 * Fills the caller's route table by passing the same reference through each area's register
 * function in turn; no path, handler or access level is chosen at this level.
 */
#include "service/lib/routes/routes.h"

namespace nv::service {

void registerRoutes(RouteTable& table)
{
    registerAuthRoutes(table);
    registerSmsRoutes(table);
    registerAdminRoutes(table);
    registerDiagnosticRoutes(table);
    registerBusinessRoutes(table);
    registerUserRoutes(table);
    registerCessRoutes(table);
    registerSalesRoutes(table);
    registerInventoryRoutes(table);
    registerProductRoutes(table);
    registerCustomerRoutes(table);
    registerAccountRoutes(table);
    registerLoyaltyRoutes(table);
    registerPaymentRoutes(table);
    registerSalesReportRoutes(table);
    registerEstimateRoutes(table);
    // Adds seven POST routes, each under Access::Account; demo purchases are not stored by this
    // call but by prepareDemoPurchases.
    registerPurchaseRoutes(table);
}

}  // namespace nv::service
