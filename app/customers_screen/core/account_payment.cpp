/*
 * Holds the texts, keys and rules of a debit or credit entry, without any dialog or network code.
 * A profile supplies what differs between customers and suppliers, and the functions below turn
 * typed text into an amount, the amount into a request body, and the result into a notice. Amounts
 * stay positive throughout; only body() gives a credit its minus sign.
 */
#include "customers_screen/core/account_payment.h"

#include "shell/api/api_conventions.h"
#include "shell/global/app_data.h"

#include "platform/decimal/number_format.h"
#include "shell/l10n/left_to_right.h"

#include <cmath>

namespace nv {

const AccountPaymentProfile& AccountPaymentProfile::customer()
{
    // The values fill the struct by position, so they must follow its declaration order; two
    // swapped texts or flags would still compile. Being static, the profile outlives the
    // AccountPaymentEntry that keeps a reference to it.
    static const AccountPaymentProfile p{
        "nv-add-customer-payment",
        "collected_user_id",
        "customer_id",
        false,
        false,
        {"CUSTOMER PAYMENT (DEBIT)", "دفعة العميل (مدين)"},
        {"CUSTOMER PAYMENT (CREDIT)", "دفعة العميل (دائن)"},
        {"Debit to customer account", "خصم من حساب العميل"},
        {"Credit to customer account", "إضافة إلى حساب العميل"},
        30,
        {"Please check your customer account to confirm the last transaction.",
         "يرجى التحقق من حساب العميل لتأكيد المعاملة الأخيرة."},
        {"Credit", "دائن"},
        {"Credit Amount", "المبلغ الدائن"},
        {"Please enter a valid amount", "يرجى إدخال مبلغ صحيح"},
    };
    return p;
}

const AccountPaymentProfile& AccountPaymentProfile::supplier()
{
    // Differs from the customer side in more than texts: the name goes out in capitals, each post
    // gets its own payment id, and the reason may have 35 characters instead of 30.
    static const AccountPaymentProfile p{
        "nv-add-vendor-payment",
        "paid_user_id",
        "vendor_id",
        true,
        true,
        {"SUPPLIER PAYMENT (DEBIT)", "دفع المورد (مدين)"},
        {"SUPPLIER PAYMENT (CREDIT)", "دفع المورد (ائتمان)"},
        {"Debit to Supplier Account", "مدين لحساب المورد"},
        {"Credit to Supplier Account", "ائتمان لحساب المورد"},
        35,
        {"Please check your supplier account to confirm the last transaction.",
         "يرجى التحقق من حساب المورد الخاص بك لتأكيد آخر عملية تحويل"},
        {"Credit", "ائتمان"},
        {"Credit Amount", "مبلغ الائتمان"},
        {"Please enter a valid amount", "الرجاء إدخال مبلغ صحيح"},
    };
    return p;
}

namespace account_payment {

QString amountPattern()
{
    // The empty text matches so that the field can be cleared. "0.5", "12." and "999999999.99"
    // match; "012" and "1.234" do not.
    return QStringLiteral("^$|^(0|([1-9][0-9]{0,8}))(\\.[0-9]{0,2})?$");
}

QString formatOnFocusLoss(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("0.00");
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Text that is no finite number becomes "0.00", which amountToPost() then refuses.
    return ok && std::isfinite(v) ? NumberFormat::money(v) : QStringLiteral("0.00");
}

std::optional<double> amountToPost(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || NumberFormat::round(v, 2) <= 0.0)
        return std::nullopt;
    return v;
}

QString invalidAmountText(const AccountPaymentProfile& profile)
{
    return profile.invalidAmount.text();
}

TextPair debitLabel()
{
    return {"Debit", "مدين"};
}

TextPair debitAmountLabel()
{
    return {"Debit Amount", "المبلغ المدين"};
}

QString description(const QString& reason)
{
    QString d = reason;
    return d.remove(QLatin1Char('.'));
}

nv::json::Json body(const AccountPaymentProfile& profile, const AppData& data, const PaymentParty& party,
                    const QString& paymentId, double amount, bool credit, const QString& reason)
{
    nv::json::Json b = requestBody(data.globalAuth, "client_id", data.globalClientId, data.globalBusinessId);
    b[profile.userKey] = data.globalUserId.toStdString();
    b[profile.partyKey] = party.id.toStdString();
    b["name"] = (profile.nameInCapitals ? party.name.toUpper() : party.name).toStdString();
    QString contact = party.contactNo;
    contact.remove(QLatin1Char(' '));
    b["contact_number"] = contact.toStdString();
    b["payment_id"] = paymentId.toStdString();
    // The sign is the only mark of the kind in the body: 12.5 goes out as 12.5 for a debit and
    // -12.5 for a credit. `amount` must therefore come in positive, as amountToPost() gives it.
    b["paid_amount"] = credit ? -amount : amount;
    b["description"] = description(reason).toStdString();
    return b;
}

QString failureTitle()
{
    return L10n::pick(QStringLiteral("NETWORK ISSUE"), QStringLiteral("مشكلة في الشبكة"));
}

QString partyLine(const PaymentParty& party)
{
    const QString name = ownDirection(party.name);
    // Name and number each get their own direction, so that an Arabic name does not reorder the
    // digits beside it. Without a contact the dash is left out too.
    return party.contactNo.isEmpty() ? name : name + QStringLiteral(" - ") + leftToRight(party.contactNo);
}

QString savedText(const PaymentParty& party, double amount, bool credit)
{
    QString text = L10n::pick(
        QStringLiteral("Payment saved: %1 debited to the account of %2."),
        QStringLiteral("تم حفظ الدفعة: %1 مدين على حساب %2."));
    if (credit)
        text = L10n::pick(
            QStringLiteral("Payment saved: %1 credited to the account of %2."),
            QStringLiteral("تم حفظ الدفعة: %1 دائن لحساب %2."));
    // Both values go into one arg() call, which replaces in a single pass; with chained calls a
    // "%2" inside the first value would be taken for a place marker.
    return text.arg(leftToRight(NumberFormat::money(amount)), ownDirection(party.name));
}

}  // namespace account_payment

}  // namespace nv
