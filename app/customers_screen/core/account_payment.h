#pragma once

#include "shell/l10n/app_localizations.h"

#include "platform/json/json_writer.h"

#include <QString>

#include <optional>

namespace nv {

class AppData;

// One side of the debit or credit entry on a party's account: the customer list's or the
// supplier list's. Everything else of the entry is the same on both.
struct AccountPaymentProfile {
    const char* route;             // "nv-add-customer-payment"
    const char* userKey;           // the signed-in user who takes the payment
    const char* partyKey;          // "customer_id"
    bool nameInCapitals;           // the party's name as sent
    bool newIdPerPost;             // a payment id made when the body is built (else when the dialog opens)
    TextPair debitTitle;
    TextPair creditTitle;
    TextPair debitPreset;
    TextPair creditPreset;
    int reasonLimit;
    TextPair failureMessage;
    // The credit tick box and action button, the credit amount's label, and the message of an
    // amount that cannot be posted.
    TextPair creditLabel;
    TextPair creditAmountLabel;
    TextPair invalidAmount;

    static const AccountPaymentProfile& customer();
    static const AccountPaymentProfile& supplier();
};

// The party a payment is for, as its tile held it when the dialog opened.
struct PaymentParty {
    QString id;
    QString name;
    QString contactNo;
};

namespace account_payment {

// The amount field's filter: up to nine whole digits without a leading zero, two decimals.
QString amountPattern();
// The amount once the field loses the focus: empty as "0.00", any other text with exactly
// two decimals ("12.5" -> "12.50").
QString formatOnFocusLoss(const QString& text);
// The amount a press of the action button posts, or nothing ("Please enter a valid amount")
// for a text that is empty or does not read as an amount above 0.
std::optional<double> amountToPost(const QString& text);
QString invalidAmountText(const AccountPaymentProfile& profile);
// The texts of the debit kind, the same on both sides.
TextPair debitLabel();
TextPair debitAmountLabel();
// The "description": the reason with every "." removed.
QString description(const QString& reason);
// The body, keys in order: "auth", "client_id", "business_id", the user key, the party key,
// "name", "contact_number" (without blanks), "payment_id", "paid_amount" (negative for a
// credit), "description".
nv::json::Json body(const AccountPaymentProfile& profile, const AppData& data, const PaymentParty& party,
                    const QString& paymentId, double amount, bool credit, const QString& reason);
// "NETWORK ISSUE": the alert after a post that may or may not have reached the service.
QString failureTitle();
// Whom the dialog books to: "NAME - contact".
QString partyLine(const PaymentParty& party);
// The notice of a payment the service took, naming the amount and the party.
QString savedText(const PaymentParty& party, double amount, bool credit);

}  // namespace account_payment

}  // namespace nv
