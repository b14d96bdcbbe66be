/*
 * Answers each customer-choice operation with a fixed value: empty texts, models and lists,
 * Refusal::None, IgstSwitch::Allowed, or false. The AppData argument is neither read nor changed,
 * so calls may come in any order and do not affect each other. reloadCustomers is a coroutine that
 * completes at once with false.
 */
#include "pos/customer_choice.h"

#include "shell/global/app_data.h"

namespace nv::customer_choice {

QString refusalText(Refusal) { return {}; }
CustomerListModel cashCustomer(const AppData&) { return {}; }
CustomerListModel exemptCashCustomer(const AppData&) { return {}; }
void addCashCustomers(AppData&) {}
QList<CustomerListModel> suggestions(const AppData&, QStringView) { return {}; }
QString fieldText(const CustomerListModel&) { return {}; }
Refusal choose(AppData&, const CustomerListModel&) { return Refusal::None; }
Refusal reopen(AppData&) { return Refusal::None; }
bool resetAfterSync(AppData&) { return false; }
void clearChoice(AppData&) {}
bool showChosenCustomer(AppData&) { return false; }
IgstSwitch igstSwitchState(const AppData&) { return IgstSwitch::Allowed; }
IgstSwitch toggleIgst(AppData&) { return IgstSwitch::Allowed; }
QString igstSwitchText(IgstSwitch) { return {}; }
QCoro::Task<bool> reloadCustomers() { co_return false; }

}  // namespace nv::customer_choice
