#pragma once

#include "platform/json/json_writer.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace nv {

class AppData;
struct CustomerListModel;

// The customer form of the add and the edit screens without its widgets: the texts, the
// radio choices, the checks, the enable rule, "Copy all" and the request bodies.
namespace customer_form {

// The 23 text fields in their order (the field table): their request keys.
enum Field {
    Name, CompanyName, Phone, Email, TaxNumber, RecipientName, BillingAddress, City, State, Country, PinCode,
    BillingPhone, Fax, BillingEmail, ShippingRecipientName, ShippingAddress, ShippingCity, ShippingState,
    ShippingCountry, ShippingPinCode, ShippingPhone, ShippingFax, ShippingEmail, FieldCount
};
const char* keyOf(Field field);

// The seven loyalty fields of the edit form, in their order.
enum LoyaltyField {
    ProgrammeName, StartDate, ExpiryDate, MaximumPoints, ReductionRate, MaximumBill, RedeemThreshold, LoyaltyFieldCount
};

struct Values {
    std::array<QString, FieldCount> texts;
    QString customerType;               // "retail", "wholesale" or empty
    QString wholesaleCategory = QStringLiteral("na");
    QString taxPreference;              // "taxable", "exempt" or empty
    QString placeOfSupply;              // "state", "out_of_state" or empty
    std::array<QString, LoyaltyFieldCount> loyalty;

    QString& operator[](Field f) { return texts[static_cast<std::size_t>(f)]; }
    const QString& operator[](Field f) const { return texts[static_cast<std::size_t>(f)]; }
};

// Radio choices and the texts they set; -1 (or nothing) for no radio marked.
QString customerTypeOf(int choice);        // 0 "retail", 1 "wholesale"
QString categoryOf(int choice);            // 0 "general" ... 3 "c3"
QString taxPreferenceOf(int choice);       // 0 "taxable", 1 "exempt"
QString placeOfSupplyOf(int choice);       // 0 "state", 1 "out_of_state"
std::optional<int> customerTypeChoice(const QString& text);
std::optional<int> categoryChoice(const QString& text);     // "na" -> -1
std::optional<int> taxPreferenceChoice(const QString& text);
std::optional<int> placeOfSupplyChoice(const QString& text);
// A customer type chosen: "retail" with "na", "wholesale" with "general".
void chooseCustomerType(Values& values, int choice);

// The three checks: the message under the field, or nothing. A phone of blanks only is empty.
enum class Form { Add, Edit };
std::optional<QString> nameProblem(const QString& text);
std::optional<QString> phoneProblem(const QString& text);
std::optional<QString> addressProblem(const QString& text, Form form);
bool passesChecks(const Values& values, Form form);

// The bottom button: not busy, and a customer type, a tax preference and a place of supply.
bool canSave(const Values& values, bool busy);

// Whether the tax preference group stands on the form. The edit form shows it under "GST",
// and under every tax system while the preference is empty, so a stored customer with an
// unknown preference can always be saved.
bool showsTaxPreference(Form form, const QString& taxSystem, const QString& storedPreference);

// Eight shipping fields take their billing twin's text (the e-mail stays).
void copyAll(Values& values);

// The name field's filter: a leading blank, two blanks in a row, and 20 characters.
QString nameDenyPattern();
// The loyalty amount filters.
QString amountPatternA();
QString amountPatternB();

// "nv-add-customer": keys 1 to 31, the signed-in user as "client_id".
nv::json::Json addBody(const AppData& data, const Values& values, const QString& customerId);
// "nv-edit-customer": the same keys with the map's business and customer ids, then 32 to 38.
nv::json::Json editBody(const AppData& data, const Values& values, const QString& businessId,
                        const QString& customerId);

// The edit form filled from the map the customer list builds.
Values fromEditMap(const nv::json::Json& map);
// A loyalty amount field's number: "" as 0, "12." as 12.
double amountOf(const QString& text);

// What a successful save puts into the shared customer: the four choices.
void applyChoices(CustomerListModel& customer, const Values& values);

}  // namespace customer_form

}  // namespace nv
