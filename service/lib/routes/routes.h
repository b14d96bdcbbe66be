#pragma once

#include "platform/json/json_writer.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nv::service {

class BodyFields;
class RouteTable;
struct RouteRequest;
class StateDb;
struct ServiceConfig;

// Every area of the service adds its routes here; a new area is a new file and one line
// in routes.cpp.
void registerRoutes(RouteTable& table);

void registerAuthRoutes(RouteTable& table);
void registerSmsRoutes(RouteTable& table);
void registerAdminRoutes(RouteTable& table);
void registerDiagnosticRoutes(RouteTable& table);
void registerBusinessRoutes(RouteTable& table);
void registerUserRoutes(RouteTable& table);
void registerCessRoutes(RouteTable& table);
void registerSalesRoutes(RouteTable& table);
void registerInventoryRoutes(RouteTable& table);
void registerProductRoutes(RouteTable& table);
// Products as the item list answers them: without "auth", amounts and rates as decimal texts
// with two places, "extra" an object.
nv::json::Json asListedItems(const nv::json::Json& records);
void registerCustomerRoutes(RouteTable& table);
void registerAccountRoutes(RouteTable& table);
void registerLoyaltyRoutes(RouteTable& table);
void registerPaymentRoutes(RouteTable& table);
void registerSalesReportRoutes(RouteTable& table);
void registerEstimateRoutes(RouteTable& table);
void registerPurchaseRoutes(RouteTable& table);

// The businesses' table, with the demo account's business when it has none.
class Migrations;
// The businesses table.
void addBusinessMigrations(Migrations& all);
void prepareBusinesses(StateDb& db, const ServiceConfig& config);
// The demo account's one business.
inline constexpr const char* kDemoBusinessId = "0006123a4b5c6d7e8f90a1b2c3d40001";
// The demo business's products, categories, customers and suppliers, when it has none.
// `atLeast` products for the demo business (its 320 usual ones first, then made-up ones).
void prepareDemoInventory(StateDb& db, const ServiceConfig& config, size_t atLeast = 0);
void prepareDemoCustomers(StateDb& db, const ServiceConfig& config, bool withCashier);
// The demo business's sales of the last two months, some returned, when it has none.
void prepareDemoSales(StateDb& db, const ServiceConfig& config);
// The demo business's purchases of the last two months from its suppliers and for cash, some
// returned, when it has none.
void prepareDemoPurchases(StateDb& db, const ServiceConfig& config);
// Adds or replaces a business; the record holds "business_id", "client_id" and the texts
// that "select-business" answers with, in their order.
void putBusiness(StateDb& db, const nv::json::Json& record);
// The business is one of the account's.
bool ownsBusiness(StateDb& db, const std::string& clientId, const std::string& businessId);
// The body's "business_id", when it is a business of the caller's account; BadRequest otherwise.
std::string ownBusiness(const RouteRequest& req, const BodyFields& body);
// The account whose records a user's request changes. Under a session, the session's account
// (the route declares `right`, which the dispatcher checked for the signed-in user). Without
// sessions, as the body names it: an owner's own (or the id itself when no user has it); for a
// further user of an account its owner's, while that user is active and holds `right`. Nothing
// when the user may not. The body's "auth" must then be the access string of that account, else
// Unauthorized is thrown.
std::optional<std::string> accountOfUser(const RouteRequest& req, const std::string& userId, std::string_view right,
                                         const std::string& auth);

// The SMS gateway stand-in: the decoded query of each text it accepted, in the order they
// came, each as (name, value) pairs sorted by name.
using SmsQuery = std::vector<std::pair<std::string, std::string>>;
void addSmsMigrations(Migrations& all);
std::vector<SmsQuery> sentSms(StateDb& db);
// The first value of a name in a query; empty when it is not there.
std::string smsValue(const SmsQuery& query, const std::string& name);

// Registration, password changes and the users of an account: the password-change tokens.
void addAccountMigrations(Migrations& all);

// The last invoice number that "get-last-sales-invoice-no" gives for a business until a stored
// sale has a higher first part; the empty text stands for a business that has none yet.
void setLastInvoiceNo(StateDb& db, const std::string& clientId, const std::string& businessId,
                      const std::string& invoiceNo);

// The auth configuration in the clear, keys in the order the client reads them.
nv::json::Json authConfiguration(const ServiceConfig& config, const std::string& baseUrl);

// The member of the sign-in answer, and of an owner's own registration answer, that carries
// the session token.
inline constexpr const char* kSessionTokenKey = "session_token";

struct Reply;
// 429 with Retry-After: the number must wait before it tries again.
Reply tooManyAttempts(std::chrono::seconds wait, const std::string& what);

// The sales kept per business: tombstones of deleted sales, the index of invoice numbers.
void addSalesMigrations(Migrations& all);

// The header that carries the admin token.
inline constexpr const char* kAdminTokenHeader = "X-Admin-Token";

}  // namespace nv::service
