// Payments on the accounts of customers and suppliers: one signed amount each (above 0 a
// debit, below 0 a credit) that moves the party's balances, and the lists of them.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/body_fields.h"
#include "service/lib/routes/account_balance.h"
#include "service/lib/routes/sale_lines.h"
#include "service/lib/record_store.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <string>
#include <utility>

namespace nv::service {

namespace {

// What differs between the two sides of a payment.
struct PaymentSide {
    const char* partyKind;    // "customers"
    const char* paymentKind;  // "customer_payments"
    const char* partyKey;     // "customer_id"
    const char* userKey;      // "collected_user_id"
    const char* right;        // the right a further user of the account needs
};

constexpr PaymentSide kCustomerSide{
    "customers", "customer_payments", "customer_id", "collected_user_id", "user_record_customer_payments"};
constexpr PaymentSide kVendorSide{
    "vendors", "vendor_payments", "vendor_id", "paid_user_id", "user_record_supplier_payments"};

std::string now()
{
    return QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy/MM/dd hh:mm:ss AP")).toStdString();
}

// The balances as numbers, as the answer always carried them.
Reply balances(const char* message, const Balances& b)
{
    nv::json::Json answer;
    answer["response"] = "success";
    answer["message"] = message;
    answer["credit_balance"] = b.credit.toDouble();
    answer["due_amount"] = b.due.toDouble();
    return Reply::json(answer);
}

// {"auth", "client_id", "business_id", user key, party key, "name", "contact_number",
//  "payment_id", "paid_amount", "description"}. A payment id already stored is answered with
// the balances as they stand and moves nothing again. The payment and the party's balances are
// written in one transaction. Without sessions the user key's user needs the right.
Handler addPayment(PaymentSide side)
{
    return [side](const RouteRequest& req) {
        const BodyFields body = req.fields();
        const std::string userId = body.text(side.userKey);
        const std::string account = req.caller.session ? req.caller.session->account : body.text("client_id");
        const auto userAccount = accountOfUser(req, userId, side.right, body.text("auth"));
        if (!userAccount || *userAccount != account)
            return Reply::action("not allowed", "This user may not record payments of this account");
        const std::string businessId = body.text("business_id");
        if (!ownsBusiness(req.db, account, businessId))
            return Reply::action("not exists", "No such business in this account");
        const std::string partyId = body.text(side.partyKey);
        const std::string paymentId = body.text("payment_id");
        if (paymentId.empty())
            return Reply::action("failed", "A payment needs an id and an amount");
        const Decimal amount = body.exactAmount("paid_amount", amounts::kPayment);
        nv::json::Json payment;
        payment[side.partyKey] = partyId;
        payment["name"] = body.text("name");
        payment["contact_number"] = body.text("contact_number");
        payment["payment_date"] = now();
        payment[side.userKey] = userId;
        payment["paid_amount"] = amount.fixed(2);
        payment["description"] = body.text("description");
        payment["payment_id"] = paymentId;

        return req.db.book([&](nv::sql::Database& db) {
            const RecordKey partyKey{account, businessId, side.partyKind, partyId};
            const auto stored = RecordStore::getIn(db, partyKey);
            nv::json::Json party = stored ? nv::json::Json::parse(*stored, nullptr, false) : nv::json::Json();
            if (!party.is_object())
                return Reply::action("not exists", "No such account");
            const RecordKey paymentKey{account, businessId, side.paymentKind, paymentId};
            if (RecordStore::getIn(db, paymentKey))
                return balances("Payment recorded", balancesOf(party));
            const Balances after = moved(balancesOf(party), amount);
            putBalances(party, after);
            RecordStore::putIn(db, paymentKey, nv::json::dump(payment));
            RecordStore::putIn(db, partyKey, nv::json::dump(party));
            return balances("Payment recorded", after);
        });
    };
}

std::string fieldText(const nv::json::Json& record, const char* key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return {};
    return it->is_string() ? it->get<std::string>() : nv::json::dump(*it);
}

// "nv-get-customer-payments": {"auth", "user_id", "business_id", "payment_date",
// "end_payment_date", "customer_id"}, and "nv-get-vendor-payments" with "vendor_id". The
// payments whose date text lies between the two (both included, in either order), of one party
// or, with an empty id, of all; every field a text.
Handler paymentsOf(PaymentSide side)
{
    return [side](const RouteRequest& req) {
        const BodyFields body = req.fields();
        const std::string account = req.caller.account;
        const std::string businessId = body.text("business_id");
        if (!ownsBusiness(req.db, account, businessId))
            return Reply::action("not exists", "No such business in this account");
        std::string from = body.text("payment_date");
        std::string to = body.text("end_payment_date");
        sale_lines::dateIn(body, "payment_date");
        sale_lines::dateIn(body, "end_payment_date");
        if (to < from)
            std::swap(from, to);
        const std::string partyId = body.text(side.partyKey);
        const char* const keys[] = {
            side.partyKey,
            "name",
            "contact_number",
            "payment_date",
            side.userKey,
            "paid_amount",
            "description",
            "payment_id"};
        nv::json::Json list = nv::json::Json::array();
        for (const std::string& text : req.db.records().list(account, businessId, side.paymentKind)) {
            const nv::json::Json record = nv::json::Json::parse(text, nullptr, false);
            if (!record.is_object())
                continue;
            const std::string date = fieldText(record, "payment_date");
            if (date < from || date > to)
                continue;
            if (!partyId.empty() && fieldText(record, side.partyKey) != partyId)
                continue;
            nv::json::Json out;
            for (const char* key : keys)
                out[key] = fieldText(record, key);
            list.push_back(std::move(out));
        }
        return Reply::json(list);
    };
}

}  // namespace

void registerPaymentRoutes(RouteTable& table)
{
    table.post("nv-add-customer-payment", Access::Account, addPayment(kCustomerSide));
    table.post("nv-add-vendor-payment", Access::Account, addPayment(kVendorSide));
    table.post("nv-get-customer-payments", Access::Account, paymentsOf(kCustomerSide));
    table.post("nv-get-vendor-payments", Access::Account, paymentsOf(kVendorSide));
}

}  // namespace nv::service
