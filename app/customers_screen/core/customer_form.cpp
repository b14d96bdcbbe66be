/*
 * Holds the rules of the customer form apart from its widgets: which texts and choices are
 * accepted, and how the form's Values become a request and come back from a stored record. Choices
 * are kept as the service's own words, and small tables translate between these and the index of
 * the chosen option. addBody() and editBody() share commonBody(), and editing adds the loyalty
 * keys. fromEditMap() goes the other way and blanks choices it does not know, which canSave() then
 * holds back until the user picks one.
 */
#include "customers_screen/core/customer_form.h"

#include "models/customer_list_model.h"
#include "shell/api/api_conventions.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"

#include "platform/decimal/number_format.h"

#include <cmath>

namespace nv::customer_form {

namespace {

// Indexed by Field, so the order must follow that enum. A name left out would shift the later
// ones, and the last entry would be a null pointer. The same names serve to send a field and to
// read it back.
const char* const kKeys[FieldCount] = {
    "name", "company_name", "contact_no", "email", "tax_registration_number", "billing_recipient_name", "address",
    "billing_city", "billing_state", "billing_country", "billing_pin_code", "billing_phone", "billing_fax",
    "billing_email", "shipping_recipient_name", "shipping_address", "shipping_city", "shipping_state",
    "shipping_country", "shipping_pin_code", "shipping_phone", "shipping_fax", "shipping_email"};

// The request's order of keys 5 to 31 (the address goes out as "address" after the company).
const Field kBodyOrderHead[] = {Name, CompanyName, BillingAddress, Phone, Email};
// Keys 15 to 31. Together with the head list and the tax number, which commonBody() writes between
// them, these cover each of the 23 keys once; a new field needs a place in one of the lists or it
// is not sent.
const Field kBodyOrderTail[] = {RecipientName, City, State, Country, PinCode, BillingPhone, Fax, BillingEmail,
                                ShippingRecipientName, ShippingAddress, ShippingCity, ShippingState, ShippingCountry,
                                ShippingPinCode, ShippingPhone, ShippingFax, ShippingEmail};

std::string text(const Values& v, Field f)
{
    return v[f].toStdString();
}

// Adds the keys in the order they are to be sent: the request's own three, the customer id, the
// head list, the four choices and the tax number, then the tail list. `v` must have passed the
// checks already, as nothing is validated here.
nv::json::Json commonBody(const AppData& data, const Values& v, const QString& businessId, const QString& customerId)
{
    nv::json::Json b = requestBody(data.globalAuth, "client_id", data.globalUserId, businessId);
    b["customer_id"] = customerId.toStdString();
    for (const Field f : kBodyOrderHead) {
        if (f == Phone) {
            // Blanks are removed from a copy, so the form keeps the number as typed: "050 123 45"
            // goes out as "05012345".
            QString phone = v[Phone];
            b["contact_no"] = phone.remove(QLatin1Char(' ')).toStdString();
        } else {
            b[keyOf(f)] = text(v, f);
        }
    }
    b["customer_type"] = v.customerType.toStdString();
    b["wholesale_customer_category"] = v.wholesaleCategory.toStdString();
    b["tax_preference"] = v.taxPreference.toStdString();
    b["place_of_supply"] = v.placeOfSupply.toStdString();
    b["tax_registration_number"] = text(v, TaxNumber);
    for (const Field f : kBodyOrderTail)
        b[keyOf(f)] = text(v, f);
    return b;
}

// Finds the exact text, case included, and gives its place in the table; "wholesale" in kTypes
// gives 1, "Wholesale" gives nothing.
template<std::size_t N>
std::optional<int> indexIn(const QString& value, const char* const (&texts)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (value == QLatin1String(texts[i]))
            return static_cast<int>(i);
    return std::nullopt;
}

// The reverse of indexIn(). An index outside the table, such as -1 for no choice, gives an empty
// text, not an error.
template<std::size_t N>
QString textAt(int choice, const char* const (&texts)[N])
{
    return choice >= 0 && static_cast<std::size_t>(choice) < N ? QString::fromLatin1(texts[choice]) : QString();
}

// A position in these tables is the choice number used by the form, so reordering one changes what
// a choice means. chooseCustomerType() relies on "wholesale" being 1.
const char* const kTypes[] = {"retail", "wholesale"};
const char* const kCategories[] = {"general", "c1", "c2", "c3"};
const char* const kPreferences[] = {"taxable", "exempt"};
const char* const kPlaces[] = {"state", "out_of_state"};

// A key that is absent, null or of another type reads as an empty text, so an incomplete record
// still opens in the form.
QString mapText(const nv::json::Json& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Only a JSON number counts: 12.5 reads as 12.5, but the string "12.5" reads as 0.
double mapNumber(const nv::json::Json& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_number() ? it->get<double>() : 0.0;
}

}  // namespace

const char* keyOf(Field field)
{
    return kKeys[field];
}

QString customerTypeOf(int choice) { return textAt(choice, kTypes); }
QString categoryOf(int choice) { return textAt(choice, kCategories); }
QString taxPreferenceOf(int choice) { return textAt(choice, kPreferences); }
QString placeOfSupplyOf(int choice) { return textAt(choice, kPlaces); }
std::optional<int> customerTypeChoice(const QString& t) { return indexIn(t, kTypes); }
std::optional<int> taxPreferenceChoice(const QString& t) { return indexIn(t, kPreferences); }
std::optional<int> placeOfSupplyChoice(const QString& t) { return indexIn(t, kPlaces); }

std::optional<int> categoryChoice(const QString& t)
{
    // "na" is a valid value without an option of its own, so it gives -1, while an unknown text
    // gives nothing. fromEditMap() needs that difference to tell a known category from an unknown
    // one.
    if (t == QLatin1String("na"))
        return -1;
    return indexIn(t, kCategories);
}

void chooseCustomerType(Values& v, int choice)
{
    v.customerType = customerTypeOf(choice);
    // The category is reset on each call, even when the type stays the same: wholesale starts at
    // "general", and any other choice gets "na". A category picked earlier is lost, so the type
    // must be set first.
    v.wholesaleCategory = choice == 1 ? QStringLiteral("general") : QStringLiteral("na");
}

std::optional<QString> nameProblem(const QString& t)
{
    if (t.isEmpty())
        return L10n::pick(QStringLiteral("Please enter the customer name"), QStringLiteral("يرجى إدخال اسم العميل"));
    return std::nullopt;
}

std::optional<QString> phoneProblem(const QString& t)
{
    // Blanks alone count as no number, since commonBody() would strip the spaces and send an empty
    // one.
    if (t.trimmed().isEmpty())
        return L10n::pick(QStringLiteral("Please enter the phone number"), QStringLiteral("يرجى إدخال رقم الهاتف"));
    return std::nullopt;
}

// Both forms require the address; the form decides only the wording of the message.
std::optional<QString> addressProblem(const QString& t, Form form)
{
    if (!t.isEmpty())
        return std::nullopt;
    if (form == Form::Add)
        return L10n::pick(QStringLiteral("Please enter the billing address"), QStringLiteral("يرجى إدخال عنوان الفواتير"));
    return L10n::pick(QStringLiteral("Please enter the address"), QStringLiteral("يرجى إدخال العنوان"));
}

bool passesChecks(const Values& v, Form form)
{
    return !nameProblem(v[Name]) && !phoneProblem(v[Phone]) && !addressProblem(v[BillingAddress], form);
}

bool canSave(const Values& v, bool busy)
{
    // Covers the choices, which have no message of their own; the texts are judged by
    // passesChecks(). The wholesale category is not asked for, since "na" is a proper value.
    return !busy && !v.customerType.isEmpty() && !v.taxPreference.isEmpty() && !v.placeOfSupply.isEmpty();
}

bool showsTaxPreference(Form form, const QString& taxSystem, const QString& storedPreference)
{
    if (form == Form::Add)
        return taxSystem == QLatin1String("GST") || taxSystem == QLatin1String("VAT");
    // When editing, a record without a stored preference shows the choice under any tax system,
    // because canSave() refuses an empty one and the user needs a way to fill it.
    return taxSystem == QLatin1String("GST") || storedPreference.isEmpty();
}

// Overwrites the shipping fields listed here, also with empty texts, so what was typed there
// before is lost. It copies once; later changes to the billing side do not follow.
void copyAll(Values& v)
{
    const std::pair<Field, Field> pairs[] = {{RecipientName, ShippingRecipientName}, {BillingAddress, ShippingAddress},
                                             {City, ShippingCity},                   {State, ShippingState},
                                             {Country, ShippingCountry},             {PinCode, ShippingPinCode},
                                             {BillingPhone, ShippingPhone},          {Fax, ShippingFax}};
    for (const auto& [from, to] : pairs)
        v[to] = v[from];
}

QString nameDenyPattern()
{
    // Matches what a name must not contain, so a match anywhere means refusal: a blank at the
    // start, two blanks in a row, or one of the listed marks. "Al-Noor Trading" has no match; "A
    // B" and "A&B" do.
    return QStringLiteral("^\\s|[\\s]{2}|[#@!$%^&*(),.?\":{}|<>]");
}

QString amountPatternA()
{
    // Up to nine whole digits and two decimals, with the empty text allowed so that a field can be
    // cleared.
    return QStringLiteral("^$|^(0|([1-9][0-9]{0,8}))(\\.[0-9]{0,2})?$");
}

QString amountPatternB()
{
    // The same form with at most five whole digits: "99999.99" matches, "100000" does not.
    return QStringLiteral("^$|^(0|([1-9][0-9]{0,4}))(\\.[0-9]{0,2})?$");
}

nv::json::Json addBody(const AppData& data, const Values& v, const QString& customerId)
{
    return commonBody(data, v, data.globalBusinessId, customerId);
}

double amountOf(const QString& t)
{
    bool ok = false;
    // An empty field counts as zero. Other text that is no finite number also ends as 0, so the
    // body always carries a number here.
    const double v = (t.isEmpty() ? QStringLiteral("0.00") : t).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// The ids come from the caller, whereas addBody() takes the business id from the app data. The
// loyalty keys follow the common ones, with the programme's name and dates as text and the four
// amounts as numbers.
nv::json::Json editBody(const AppData& data, const Values& v, const QString& businessId, const QString& customerId)
{
    nv::json::Json b = commonBody(data, v, businessId, customerId);
    b["loyalty_programme_name"] = v.loyalty[ProgrammeName].toStdString();
    b["loyalty_start_date"] = v.loyalty[StartDate].toStdString();
    b["loyalty_expiry_date"] = v.loyalty[ExpiryDate].toStdString();
    b["loyalty_points_redeem_threshold"] = amountOf(v.loyalty[RedeemThreshold]);
    b["loyalty_points_reduction_rate"] = amountOf(v.loyalty[ReductionRate]);
    b["maximum_loyalty_points"] = amountOf(v.loyalty[MaximumPoints]);
    b["loyalty_maximum_bill_amount"] = amountOf(v.loyalty[MaximumBill]);
    return b;
}

Values fromEditMap(const nv::json::Json& map)
{
    Values v;
    for (int f = 0; f < FieldCount; ++f)
        v.texts[static_cast<std::size_t>(f)] = mapText(map, kKeys[f]);
    v.loyalty[ProgrammeName] = mapText(map, "loyalty_programme_name");
    // The two dates are read under longer keys than the ones editBody() sends them by, so these
    // names cannot be shared with it.
    v.loyalty[StartDate] = mapText(map, "loyalty_programme_start_date");
    v.loyalty[ExpiryDate] = mapText(map, "loyalty_programme_expiry_date");
    // Amounts become text for their fields, and editBody() turns them back through amountOf(). An
    // absent number shows as zero.
    v.loyalty[MaximumPoints] = NumberFormat::money(mapNumber(map, "maximum_loyalty_points"));
    v.loyalty[ReductionRate] = NumberFormat::money(mapNumber(map, "loyalty_points_reduction_rate"));
    v.loyalty[MaximumBill] = NumberFormat::money(mapNumber(map, "loyalty_maximum_bill_amount"));
    v.loyalty[RedeemThreshold] = NumberFormat::money(mapNumber(map, "loyalty_points_redeem_threshold"));
    const QString type = mapText(map, "customer_type");
    v.customerType = customerTypeChoice(type) ? type : QString();
    const QString category = mapText(map, "wholesale_customer_category");
    // An unknown category falls back to "na", while an unknown type, place or preference becomes
    // empty. Only the empty ones make canSave() refuse.
    v.wholesaleCategory = categoryChoice(category) ? category : QStringLiteral("na");
    const QString place = mapText(map, "place_of_supply");
    v.placeOfSupply = placeOfSupplyChoice(place) ? place : QString();
    const QString preference = mapText(map, "tax_preference");
    v.taxPreference = taxPreferenceChoice(preference) ? preference : QString();
    return v;
}

// Copies just the four choices into the list's record; the name, contact and other texts of `c`
// stay as they were.
void applyChoices(CustomerListModel& c, const Values& v)
{
    c.customerType = v.customerType;
    c.wholesaleCustomerCategory = v.wholesaleCategory;
    c.taxPreference = v.taxPreference;
    c.placeOfSupply = v.placeOfSupply;
}

}  // namespace nv::customer_form
