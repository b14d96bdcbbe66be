#pragma once

#include "models/customer_list_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace nv {

class AppData;

// The chosen customer of the sale and what it decides: the customer type and wholesale category
// (price and retail discount), the tax preference (an exempt sale) and the place of supply (an
// inter-state, IGST sale). The choice lives in AppData (globalCustomerController, globalCustomerId,
// globalCustomerContactNo, globalCustomerType, globalCustomerWholesaleCategory,
// globalCustomerTaxPreference, globalIgstSale); these functions are the rules the customer field
// applies. Basket lines keep the terms they were added with, so a choice that would change how
// the lines in the basket are priced or taxed is refused.
namespace customer_choice {

inline constexpr const char* kCashCustomerId = CustomerListModel::kCashCustomerId;
inline constexpr const char* kExemptCashCustomerId = CustomerListModel::kExemptCashCustomerId;

// Why a choice (or reopening the field) was refused; None: done.
enum class Refusal {
    None,
    TaxExemptItems,      // "ITEMS SELECTED FOR A TAX-EXEMPT CUSTOMER. CLEAR THE BASKET"
    DifferentType,       // "ITEMS SELECTED FOR A DIFFERENT CUSTOMER TYPE. CLEAR THE BASKET"
    PlaceOfSupplyItems,  // "OPT BEFORE ADDING ITEMS": the choice would switch the sale between
                         // intra-state and inter-state under the lines in the basket
};

// The notice for a refusal, in the current language; empty for None.
QString refusalText(Refusal refusal);

// The two walk-in parties, as the counter builds them.
CustomerListModel cashCustomer(const AppData& data);
CustomerListModel exemptCashCustomer(const AppData& data);

// "1001" at the head of AppData::globalCustomers when missing, then "1002" second when missing
// and the tax system is "GST" or "VAT".
void addCashCustomers(AppData& data);

// The customers the field offers are the walk-in parties first ("1001", then "1002" under GST
// or VAT), whatever list was loaded last (a reload brings a list without them), then the other
// customers of AppData::globalCustomers in its order; a walk-in party the list holds is taken
// from it. The offered customer of that id; nothing when none is.
std::optional<CustomerListModel> offeredById(const AppData& data, QStringView id);

// The offered customers whose contact number, name or company name, lower-cased, contains
// `text` lower-cased, in the order offered; an empty text matches all. The walk-in parties
// answer to their Arabic names too ("عميل نقدي", "النقد" as the field's hint says).
QList<CustomerListModel> suggestions(const AppData& data, QStringView text);

// The field's text for a customer: name, " - ", contact number.
QString fieldText(const CustomerListModel& customer);

// Choosing a customer from the list. On None the choice is stored; otherwise nothing changes.
Refusal choose(AppData& data, const CustomerListModel& customer);

// The choice as the customer field shows it, kept while the field is reopened so that
// Escape can put it back.
struct ChosenCustomer {
    QString text;
    QString customerId;
    QString contactNo;
    QString taxPreference;
};
ChosenCustomer chosenCustomer(const AppData& data);
void restoreChosen(AppData& data, const ChosenCustomer& chosen);

// Tapping the customer field to choose anew. On None the field's text, the customer id, contact
// number and tax preference are emptied and the walk-in parties put back; the type, category and
// IGST flag stay until the next choice.
Refusal reopen(AppData& data);

// The sync icon's reset (after it starts a reload): false when refused (a wholesale type with
// lines, or "1002" chosen); else the choice is reset to none, "retail", "na" (IGST flag kept).
bool resetAfterSync(AppData& data);

// A cleared basket or a completed sale: no customer, "retail", "na", taxable unset, IGST off.
void clearChoice(AppData& data);

// Shows a customer chosen before the counter was built (an estimate taken over): when the id is
// in the list, the field shows it and the contact number is taken from it. False otherwise.
bool showChosenCustomer(AppData& data);

// The "IGST Sale" switch of the GST summary.
enum class IgstSwitch { Allowed, ItemsInBasket, ExemptCustomer };
IgstSwitch igstSwitchState(const AppData& data);
// Flips AppData::globalIgstSale when allowed; answers the state it found.
IgstSwitch toggleIgst(AppData& data);
// The notice for a refused switch ("OPT BEFORE ADDING ITEMS" / "NOT APPLICABLE FOR A TAX-EXEMPT
// CUSTOMER"); empty for Allowed.
QString igstSwitchText(IgstSwitch state);

// Reloads the customer list from "nv-get-customers" within AppData::globalApiTimeout. On an
// answer 200 that reads, the list replaces AppData::globalCustomers and true is answered; any
// failure leaves the list and answers false. The walk-in parties are not put back here.
QCoro::Task<bool> reloadCustomers();

}  // namespace customer_choice

}  // namespace nv
