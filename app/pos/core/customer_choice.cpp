/*
 * Offers the customers for a sale and keeps the chosen one in AppData's customer fields, its text
 * field and the IGST flag. The walk-in parties come first, as the loaded list's records or, where
 * it has none, as records made on the spot. While the basket holds lines, a change of customer can
 * be refused, because the lines keep the prices and rates they were added with; a refusal leaves
 * AppData as it was. reloadCustomers replaces the list without adding the walk-in parties, which
 * addCashCustomers puts back.
 */
#include "pos/core/customer_choice.h"

#include "models/basket_list_model.h"

#include "platform/json/json_reader.h"
#include "shell/api/api_conventions.h"
#include "shell/api/call_api.h"
#include "shell/api/with_timeout.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/walk_in_names.h"

#include <QPointer>

namespace nv::customer_choice {

namespace {

// Decides whether a tax-exempt walk-in party is made up when the list has none, and whether choose
// minds an exempt customer over a filled basket.
bool hasTax(const AppData& data)
{
    return data.globalTaxSystem == QLatin1String("GST") || data.globalTaxSystem == QLatin1String("VAT");
}

bool hasCustomer(const AppData& data, QLatin1String id)
{
    for (const CustomerListModel& c : data.globalCustomers) {
        if (c.customerId == id)
            return true;
    }
    return false;
}

// The id doubles as the contact number, so fieldText shows it after the name and suggestions finds
// the party by it.
CustomerListModel walkIn(const AppData& data, const char* id, const char* name, const char* preference)
{
    CustomerListModel c;
    c.clientId = data.globalClientId;
    c.businessId = data.globalBusinessId;
    c.customerId = QString::fromLatin1(id);
    c.name = QString::fromLatin1(name);
    c.contactNo = QString::fromLatin1(id);
    c.customerType = QStringLiteral("retail");
    c.wholesaleCustomerCategory = QStringLiteral("na");
    c.taxPreference = QString::fromLatin1(preference);
    return c;
}

bool outOfState(const CustomerListModel& customer)
{
    // Any other text, an empty one included, counts as in-state.
    return customer.placeOfSupply == QLatin1String("out_of_state");
}

// The pointer leads into globalCustomers and is good only until that list changes, so callers copy
// the record at once.
const CustomerListModel* listed(const AppData& data, QStringView id)
{
    for (const CustomerListModel& c : data.globalCustomers)
        if (c.customerId == id)
            return &c;
    return nullptr;
}

// The walk-in parties the field puts first, each the list's own record where it has one.
QList<CustomerListModel> walkIns(const AppData& data)
{
    QList<CustomerListModel> out;
    const CustomerListModel* cash = listed(data, QString::fromLatin1(kCashCustomerId));
    out << (cash ? *cash : cashCustomer(data));
    if (hasTax(data)) {
        const CustomerListModel* exempt = listed(data, QString::fromLatin1(kExemptCashCustomerId));
        out << (exempt ? *exempt : exemptCashCustomer(data));
    }
    return out;
}

// The walk-in parties, then the list without them.
template <typename Visit>
void forEachOffered(const AppData& data, Visit visit)
{
    const QList<CustomerListModel> head = walkIns(data);
    for (const CustomerListModel& c : head)
        visit(c);
    for (const CustomerListModel& c : data.globalCustomers) {
        // Without this test a walk-in party that is also in the list would be offered twice. With
        // no tax system the exempt party is not in the head, so a listed one is visited here like
        // any other customer.
        bool walkIn = false;
        for (const CustomerListModel& w : head)
            walkIn = walkIn || w.customerId == c.customerId;
        if (!walkIn)
            visit(c);
    }
}

// Goes by id, so a walk-in record from the list answers to the Arabic names whatever name it
// carries. One of the words is shared and serves both parties.
bool arabicNameMatches(const CustomerListModel& c, QStringView needle)
{
    if (c.customerId == QLatin1String(kCashCustomerId))
        return walkInAnswersTo(needle, {"عميل نقدي", "النقد"});
    if (c.customerId == QLatin1String(kExemptCashCustomerId))
        return walkInAnswersTo(needle, {"عميل نقدي معفى من الضريبة", "النقد"});
    return false;
}

}  // namespace

QString refusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None:
        return {};
    case Refusal::TaxExemptItems:
        return L10n::pick(
            QStringLiteral("ITEMS SELECTED FOR A TAX-EXEMPT CUSTOMER. CLEAR THE BASKET"),
            QStringLiteral("تم اختيار عناصر للعميل المعفى من الضرائب، يرجى تفريغ السلة"));
    case Refusal::DifferentType:
        return L10n::pick(
            QStringLiteral("ITEMS SELECTED FOR A DIFFERENT CUSTOMER TYPE. CLEAR THE BASKET"),
            QStringLiteral("تم اختيار عناصر لنوع عميل مختلف. يرجى تفريغ السلة."));
    case Refusal::PlaceOfSupplyItems:
        return L10n::pick(
            QStringLiteral("OPT BEFORE ADDING ITEMS"), QStringLiteral("قم بتحديد الخيارات قبل إضافة العناصر"));
    }
    // A Refusal added without a case above ends here with an empty text, which reads the same as
    // None.
    return {};
}

CustomerListModel cashCustomer(const AppData& data)
{
    return walkIn(data, kCashCustomerId, "CASH CUSTOMER", "taxable");
}

CustomerListModel exemptCashCustomer(const AppData& data)
{
    return walkIn(data, kExemptCashCustomerId, "TAX EXEMPT (CASH)", "exempt");
}

void addCashCustomers(AppData& data)
{
    if (!hasCustomer(data, QLatin1String(kCashCustomerId)))
        data.globalCustomers.insert(0, cashCustomer(data));
    // The cash customer is in the list by now, so position 1 exists; on a list that had neither,
    // the two end up first and second. Both inserts test the id first, so repeated calls add no
    // duplicates.
    if (!hasCustomer(data, QLatin1String(kExemptCashCustomerId)) && hasTax(data))
        data.globalCustomers.insert(qMin<qsizetype>(1, data.globalCustomers.size()), exemptCashCustomer(data));
}

std::optional<CustomerListModel> offeredById(const AppData& data, QStringView id)
{
    // Walk-in parties are looked up first, so they are found even while the customer list is
    // empty. The answer is a copy and outlives a reload.
    for (const CustomerListModel& c : walkIns(data))
        if (c.customerId == id)
            return c;
    if (const CustomerListModel* c = listed(data, id))
        return *c;
    return std::nullopt;
}

QList<CustomerListModel> suggestions(const AppData& data, QStringView text)
{
    // An empty text is contained in every string, so it brings up the whole offer.
    const QString folded = text.toString().toLower();
    QList<CustomerListModel> out;
    forEachOffered(data, [&](const CustomerListModel& c) {
        if (c.contactNo.toLower().contains(folded) || c.name.toLower().contains(folded)
            || c.companyName.toLower().contains(folded) || arabicNameMatches(c, folded))
            out << c;
    });
    return out;
}

QString fieldText(const CustomerListModel& customer)
{
    return customer.name + QStringLiteral(" - ") + customer.contactNo;
}

Refusal choose(AppData& data, const CustomerListModel& customer)
{
    // All refusals are tested before the first write, so a refused customer never leaves the
    // fields half changed. With an empty basket none of them applies.
    const bool lines = !data.globalBasket.isEmpty();
    // Looks at the new customer only; whether the current one may be let go is tested by reopen.
    if (lines && hasTax(data) && customer.taxPreference == QLatin1String("exempt"))
        return Refusal::TaxExemptItems;
    if (lines && customer.customerType == QLatin1String("wholesale"))
        return Refusal::DifferentType;
    // The lines in the basket carry the rates of one place of supply.
    if (lines && data.globalTaxSystem == QLatin1String("GST") && outOfState(customer) != data.globalIgstSale)
        return Refusal::PlaceOfSupplyItems;

    data.globalCustomerController->setText(fieldText(customer));
    data.globalCustomerId = customer.customerId;
    data.globalCustomerTaxPreference = customer.taxPreference;
    // Overwrites a flag set by hand through toggleIgst. Under GST with lines in the basket the two
    // are already equal, or the test above would have refused.
    data.globalIgstSale = outOfState(customer);
    data.globalCustomerType = customer.customerType;
    data.globalCustomerWholesaleCategory = customer.wholesaleCustomerCategory;
    // A cash customer made here has only its id as contact number, so none is kept for the sale.
    data.globalCustomerContactNo =
        customer.customerId == QLatin1String(kCashCustomerId) ? QString() : customer.contactNo;
    return Refusal::None;
}

// These are the four values reopen empties, so restoreChosen can undo a reopen. The customer type,
// wholesale category and IGST flag are not in it: if choose has succeeded in between, restoring
// does not bring them back. The values are given by position and must follow the order of
// ChosenCustomer's fields.
ChosenCustomer chosenCustomer(const AppData& data)
{
    return {
        data.globalCustomerController->text(),
        data.globalCustomerId,
        data.globalCustomerContactNo,
        data.globalCustomerTaxPreference};
}

void restoreChosen(AppData& data, const ChosenCustomer& chosen)
{
    data.globalCustomerController->setText(chosen.text);
    data.globalCustomerId = chosen.customerId;
    data.globalCustomerContactNo = chosen.contactNo;
    data.globalCustomerTaxPreference = chosen.taxPreference;
}

Refusal reopen(AppData& data)
{
    const bool lines = !data.globalBasket.isEmpty();
    // Tests the customer the lines were added for, as choose tests the one to come. Lines for a
    // retail customer other than the exempt walk-in party do not stop the field from opening.
    if (lines && data.globalCustomerType != QLatin1String("retail"))
        return Refusal::DifferentType;
    if (lines && data.globalCustomerId == QLatin1String(kExemptCashCustomerId))
        return Refusal::TaxExemptItems;
    data.globalCustomerController->clear();
    data.globalCustomerId.clear();
    data.globalCustomerContactNo.clear();
    data.globalCustomerTaxPreference.clear();
    // Done last so that the list holds the walk-in parties when the field opens, even after a
    // reload dropped them.
    addCashCustomers(data);
    return Refusal::None;
}

bool resetAfterSync(AppData& data)
{
    const bool lines = !data.globalBasket.isEmpty();
    if (lines && data.globalCustomerType != QLatin1String("retail"))
        return false;
    // Stricter than reopen: the exempt walk-in party is kept even with an empty basket.
    if (data.globalCustomerId == QLatin1String(kExemptCashCustomerId))
        return false;
    data.globalCustomerId.clear();
    data.globalCustomerTaxPreference.clear();
    data.globalCustomerController->clear();
    data.globalCustomerContactNo.clear();
    // globalIgstSale is left as it is, since retail lines may still be in the basket and choose
    // compares the next customer with it.
    data.globalCustomerType = QStringLiteral("retail");
    data.globalCustomerWholesaleCategory = QStringLiteral("na");
    return true;
}

// Does not look at the basket. Called with lines still in it, it would reset the IGST flag away
// from the rates those lines carry.
void clearChoice(AppData& data)
{
    data.globalCustomerController->clear();
    data.globalCustomerId.clear();
    data.globalCustomerContactNo.clear();
    data.globalCustomerTaxPreference.clear();
    data.globalCustomerType = QStringLiteral("retail");
    data.globalCustomerWholesaleCategory = QStringLiteral("na");
    data.globalIgstSale = false;
}

bool showChosenCustomer(AppData& data)
{
    if (data.globalCustomerId.isEmpty() || data.globalCustomers.isEmpty())
        return false;
    // as_const keeps the loop from detaching the shared list, which would copy every customer.
    for (const CustomerListModel& c : std::as_const(data.globalCustomers)) {
        if (c.customerId == data.globalCustomerId) {
            // Only the text and the contact number are refreshed; the tax preference, type and
            // category stay as they were chosen. When the id is no longer listed, nothing changes.
            data.globalCustomerController->setText(fieldText(c));
            data.globalCustomerContactNo = c.contactNo;
            return true;
        }
    }
    return false;
}

IgstSwitch igstSwitchState(const AppData& data)
{
    // Tested first, so a filled basket is the reason given even when the customer is exempt as
    // well. An exempt customer's new lines carry rates of 0, so the switch would make no
    // difference to them.
    if (!data.globalBasket.isEmpty())
        return IgstSwitch::ItemsInBasket;
    if (data.globalCustomerTaxPreference == QLatin1String("exempt"))
        return IgstSwitch::ExemptCustomer;
    return IgstSwitch::Allowed;
}

// Answers the state found before the flip, so Allowed means that the flag was changed and the
// other answers that it was not.
IgstSwitch toggleIgst(AppData& data)
{
    const IgstSwitch state = igstSwitchState(data);
    if (state == IgstSwitch::Allowed)
        data.globalIgstSale = !data.globalIgstSale;
    return state;
}

QString igstSwitchText(IgstSwitch state)
{
    switch (state) {
    case IgstSwitch::Allowed:
        return {};
    case IgstSwitch::ItemsInBasket:
        return L10n::pick(
            QStringLiteral("OPT BEFORE ADDING ITEMS"), QStringLiteral("قم بتحديد الخيارات قبل إضافة العناصر"));
    case IgstSwitch::ExemptCustomer:
        return L10n::pick(
            QStringLiteral("NOT APPLICABLE FOR A TAX-EXEMPT CUSTOMER"),
            QStringLiteral("غير قابل للتطبيق على العميل المعفى من الضرائب"));
    }
    return {};
}

QCoro::Task<bool> reloadCustomers()
{
    AppData& data = appData();
    json::Json body = requestBody(data.globalAuth, "user_id", data.globalClientId, data.globalBusinessId);
    body["name"] = "";
    body["contact_number"] = "";
    const std::chrono::milliseconds bound = data.globalApiTimeout;
    try {
        // Named, not temporaries of the co_await: g++ 12 destroys those twice.
        const QString route = QStringLiteral("nv-get-customers");
        QCoro::Task<std::optional<ApiResponse>> request = withTimeout(CallApi().postData(body, route), bound);
        const std::optional<ApiResponse> answer = co_await std::move(request);
        if (!answer || answer->status != 200)
            co_return false;
        // Read into a local list first, so an answer that cannot be read leaves the current
        // customers in place.
        QList<CustomerListModel> list;
        if (!models::tryReadList(answer->body, list))
            co_return false;
        // Replacing the list ends the life of any pointer or reference into the old one; callers
        // that need a record across this call should hold a copy or its id.
        appData().globalCustomers = std::move(list);
        co_return true;
    } catch (const std::exception&) {
        // A thrown standard exception ends like a bad status: false, with the old list kept.
        co_return false;
    }
}

}  // namespace nv::customer_choice
