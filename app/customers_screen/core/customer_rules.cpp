/*
 * Works out the texts, sums and request bodies of the customer accounts list. A search text passes
 * from submit to assign, which fills a Search that listBody then sends. The reminder link is built
 * in steps: message, cleaned phone, encoded text. Nothing is kept between calls: what changes is
 * the Search or the list passed in by reference, and AppData is only read.
 */
#include "customers_screen/core/customer_rules.h"

#include "shell/api/api_conventions.h"
#include "shell/global/app_data.h"

#include "platform/decimal/number_format.h"

#include <QRegularExpression>
#include <QUrl>

namespace nv::customer_rules {

namespace {

bool readsAsNumber(const QString& text)
{
    // At least one digit is needed, so "+" or "." alone stays a name, while "12." and "1e5" count
    // as numbers. A blank inside also makes a name: "98 76" does not match. The expression is
    // static, so it is built once.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*$"));
    return number.match(text).hasMatch();
}

}  // namespace

void assign(Search& search, const QString& text)
{
    if (text.isEmpty())
        return;
    // Setting one member clears the other, so an earlier name cannot stay in the request beside a
    // new number. The text is stored as typed, outer blanks included.
    if (readsAsNumber(text)) {
        search.contactNumber = text;
        search.name.clear();
    } else {
        search.name = text;
        search.contactNumber.clear();
    }
}

bool submit(Search& search, const QString& text)
{
    // The length is taken before any trimming, so blanks count: "123" stops here with the search
    // untouched, while " 123" has 4 characters and goes on as a contact number.
    if (text.size() <= 3)
        return false;
    assign(search, text);
    return true;
}

nv::json::Json listBody(const AppData& data, const Search& search)
{
    // Both search keys are sent even when empty. A fresh Search therefore asks with two empty
    // texts.
    nv::json::Json body = requestBody(data.globalAuth, "user_id", data.globalClientId, data.globalBusinessId);
    body["name"] = search.name.toStdString();
    body["contact_number"] = search.contactNumber.toStdString();
    return body;
}

Totals totals(const QList<CustomerListModel>& list)
{
    // Balances and dues are summed apart and never set off against each other. An empty list gives
    // 0 for both.
    Totals t;
    for (const CustomerListModel& c : list) {
        t.balance += c.creditBalance;
        t.dues += c.dueAmount;
    }
    return t;
}

void removeCashCustomers(QList<CustomerListModel>& list)
{
    if (list.isEmpty())
        return;
    // Each id gets its own search from the start, because erase invalidates the iterators of the
    // list. One record per id is removed at most, and the others keep their order.
    for (const char* id : {CustomerListModel::kExemptCashCustomerId, CustomerListModel::kCashCustomerId}) {
        const auto at = std::find_if(list.begin(), list.end(),
                                     [id](const CustomerListModel& c) { return c.customerId == QLatin1String(id); });
        if (at != list.end())
            list.erase(at);
    }
}

QString reminderMessage(const CustomerListModel& customer, const AppData& data)
{
    // The same three backticks open and close the message, so a text added later has to go between
    // them.
    const QString fence = QStringLiteral("```");
    QString m = fence + QStringLiteral("Hi ") + customer.name
                + QStringLiteral("!\n\nThis is a gentle reminder that your due amount is ")
                + NumberFormat::money(customer.dueAmount)
                + QStringLiteral(". Please send the payment at your earliest convenience. ");
    // Without a UPI ID the whole sentence is left out, so the customer does not read empty
    // brackets.
    if (!data.globalBusinessUpiId.isEmpty())
        m += QStringLiteral("You can use our UPI ID (") + data.globalBusinessUpiId + QStringLiteral(") to send the payment. ");
    m += QStringLiteral("If you have any queries and concerns, always feel free to contact us on ") + data.globalContactNumber
         + QStringLiteral(". \n\nBest regards,\n\n") + data.globalBusinessName + QStringLiteral(",\n")
         + data.globalBusinessDescription + QStringLiteral(",\n") + data.globalBusinessAddress + fence;
    return m;
}

QString formEncode(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString out;
    // Three characters per byte is the longest possible result, reached when every byte is
    // escaped, so the text does not have to grow in the loop.
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // The cast matters for bytes above 127: where char is signed they would be negative, and
        // the shift below would index before the start of hex.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
            || c == '~') {
            out += QLatin1Char(static_cast<char>(c));
        } else if (c == ' ') {
            // A real plus sign takes the branch below and becomes "%2B", so it stays distinct from
            // a blank.
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            // The high four bits come first, then the low four. "é" is the bytes C3 and A9 in
            // UTF-8; C3 splits into 12 and 3, giving "%C3", and the whole letter "%C3%A9".
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        }
    }
    return out;
}

QString reminderLink(const QString& base, const QString& phone, const QString& message)
{
    // QUrl lowers the scheme when it parses, so a base written with "HTTPS" passes too. The parsed
    // URL serves this check only; the link is built from the text of base.
    const QUrl url(base);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    // Only the digits 0 to 9 are kept, which drops plus signs, blanks and dashes. "+0091 98-765"
    // becomes "009198765", and after the zero count below "9198765". Zeros further inside stay.
    QString digits;
    for (const QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits[zeros] == QLatin1Char('0'))
        ++zeros;
    // Slashes at the end of the base are cut first, so exactly one stands before the number
    // however the base was written.
    QString start = base;
    while (start.endsWith(QLatin1Char('/')))
        start.chop(1);
    return start + QLatin1Char('/') + digits.mid(zeros) + QStringLiteral("?text=") + formEncode(message);
}

QString reminderLink(const QString& base, const CustomerListModel& customer, const AppData& data)
{
    // The country code is joined before the cleaning, so a plus sign in it is dropped there along
    // with the marks in the contact number.
    return reminderLink(base, data.globalBusinessCountryCode + customer.contactNo, reminderMessage(customer, data));
}

nv::json::Json editMap(const CustomerListModel& c, int index, const QString& loyaltyLabel)
{
    nv::json::Json m;
    m["index"] = index;
    // The table holds pointers into the record, so no text is copied until the loop below. To pass
    // on another text, add a pair here; its position sets when the key is inserted.
    const std::pair<const char*, const QString*> texts[] = {
        {"client_id", &c.clientId},
        {"business_id", &c.businessId},
        {"customer_id", &c.customerId},
        {"name", &c.name},
        {"company_name", &c.companyName},
        {"address", &c.address},
        {"contact_no", &c.contactNo},
        {"email", &c.email},
        {"customer_type", &c.customerType},
        {"wholesale_customer_category", &c.wholesaleCustomerCategory},
        {"tax_preference", &c.taxPreference},
        {"place_of_supply", &c.placeOfSupply},
        {"tax_registration_number", &c.taxRegistrationNumber},
        {"billing_recipient_name", &c.billingRecipientName},
        {"billing_city", &c.billingCity},
        {"billing_state", &c.billingState},
        {"billing_country", &c.billingCountry},
        {"billing_pin_code", &c.billingPinCode},
        {"billing_phone", &c.billingPhone},
        {"billing_fax", &c.billingFax},
        {"billing_email", &c.billingEmail},
        {"shipping_recipient_name", &c.shippingRecipientName},
        {"shipping_address", &c.shippingAddress},
        {"shipping_city", &c.shippingCity},
        {"shipping_state", &c.shippingState},
        {"shipping_country", &c.shippingCountry},
        {"shipping_pin_code", &c.shippingPinCode},
        {"shipping_phone", &c.shippingPhone},
        {"shipping_fax", &c.shippingFax},
        {"shipping_email", &c.shippingEmail},
    };
    for (const auto& [key, value] : texts)
        m[key] = value->toStdString();
    // The label replaces only an empty name and is written to the map, not to the record. The four
    // amounts below go in without being turned into text.
    m["loyalty_programme_name"] = (c.loyaltyProgrammeName.isEmpty() ? loyaltyLabel : c.loyaltyProgrammeName).toStdString();
    m["loyalty_programme_start_date"] = c.loyaltyPointsStartDate.toStdString();
    m["loyalty_programme_expiry_date"] = c.loyaltyPointsExpiryDate.toStdString();
    m["maximum_loyalty_points"] = c.maximumLoyaltyPoints;
    m["loyalty_points_reduction_rate"] = c.loyaltyPointsReductionRate;
    m["loyalty_points_redeem_threshold"] = c.loyaltyPointsRedeemThreshold;
    m["loyalty_maximum_bill_amount"] = c.loyaltyMaximumBillAmount;
    return m;
}

QMap<QString, QString> receiptsMap(const CustomerListModel& c)
{
    // QMap sorts by key, so a reader that iterates meets "address" first, whatever the order
    // written here.
    return {{QStringLiteral("customer_id"), c.customerId},
            {QStringLiteral("name"), c.name},
            {QStringLiteral("address"), c.address},
            {QStringLiteral("contact_no"), c.contactNo},
            {QStringLiteral("email"), c.email},
            {QStringLiteral("customer_type"), c.customerType},
            {QStringLiteral("wholesale_customer_category"), c.wholesaleCustomerCategory}};
}

double redeemedPoints(const CustomerLoyaltyRedeemedList& entry)
{
    bool ok = false;
    const double v = entry.loyaltyPoints.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

double redeemedTotal(const QList<CustomerLoyaltyRedeemedList>& list)
{
    // Unreadable entries add nothing and do not stop the sum: "10", "abc" and "2.5" give 12.5.
    double total = 0.0;
    for (const CustomerLoyaltyRedeemedList& e : list)
        total += redeemedPoints(e);
    return total;
}

QString typeLine(const CustomerListModel& c)
{
    QString line = c.customerType.toUpper() + QLatin1Char(' ');
    // The stored text is compared before it is upper-cased, so only an exact "na" drops the
    // category.
    if (c.wholesaleCustomerCategory != QLatin1String("na"))
        line += QStringLiteral("| Category: ") + c.wholesaleCustomerCategory.toUpper();
    return line;
}

}  // namespace nv::customer_rules
