/*
 * Keeps the supplier choice of a purchase in AppData: the list on offer, the chosen id and the
 * field's text. choose() and reopen() change the id and the text together, so the two keep
 * matching. reloadVendors() replaces the whole list, so a cash supplier that addCashVendor() put
 * there is lost unless the answer has one too; addCashVendor() must then run again.
 */
#include "purchases/core/purchase_supplier.h"

#include "purchases/core/purchase_checkout.h"
#include "shell/api/api_conventions.h"
#include "shell/api/call_api.h"
#include "shell/api/with_timeout.h"
#include "shell/global/app_data.h"
#include "shell/l10n/walk_in_names.h"

#include <algorithm>
#include <exception>

namespace nv::purchase_supplier {

VendorListModel cashSupplier(const AppData& data)
{
    VendorListModel cash;
    cash.vendorId = QString::fromLatin1(purchase_checkout::kCashSupplierId);
    cash.name = QStringLiteral("CASH SUPPLIER");
    cash.contactNo = QString::fromLatin1(purchase_checkout::kCashSupplierId);
    cash.businessId = data.globalBusinessId;
    return cash;
}

// Looks for the id, not the name, so repeated calls add the cash supplier only once.
void addCashVendor(AppData& data)
{
    const bool held = std::any_of(data.globalVendors.cbegin(), data.globalVendors.cend(), [](const VendorListModel& v) {
        return purchase_checkout::isCashSupplier(v.vendorId);
    });
    if (!held)
        data.globalVendors.prepend(cashSupplier(data));
}

QList<VendorListModel> suggestions(const AppData& data, const QString& text)
{
    const QString needle = text.toLower();
    QList<VendorListModel> out;
    // The tests are joined by "or", so a supplier that matches by both contact and name is still
    // listed once.
    for (const VendorListModel& v : data.globalVendors)
        if (v.contactNo.toLower().contains(needle) || v.name.toLower().contains(needle)
            || (purchase_checkout::isCashSupplier(v.vendorId) && walkInAnswersTo(needle, {"مورد نقدي", "النقد"})))
            out << v;
    return out;
}

void choose(AppData& data, const VendorListModel& supplier)
{
    data.globalVendorController->setText(supplier.name + QStringLiteral(" - ") + supplier.contactNo);
    data.globalVendorId = supplier.vendorId;
}

void reopen(AppData& data)
{
    data.globalVendorController->clear();
    data.globalVendorId.clear();
    addCashVendor(data);
}

json::Json vendorsBody(const AppData& data)
{
    json::Json body = requestBody(data.globalAuth, "user_id", data.globalClientId, data.globalBusinessId);
    body["name"] = "";
    body["contact_number"] = "";
    return body;
}

QCoro::Task<bool> reloadVendors()
{
    AppData& data = appData();
    const json::Json body = vendorsBody(data);
    // Noted before the wait, because another business may be signed in by the time the answer
    // comes; the comparison below then discards the late list.
    const QString business = data.globalBusinessId;
    try {
        QCoro::Task<std::optional<ApiResponse>> ask =
            withTimeout(CallApi().postData(body, QStringLiteral("nv-get-vendors")), data.globalApiTimeout);
        const std::optional<ApiResponse> answer = co_await std::move(ask);
        if (!answer || answer->status != 200 || appData().globalBusinessId != business)
            co_return false;
        // Read into a local list first, so an answer that fails to parse leaves globalVendors as
        // it was.
        QList<VendorListModel> list;
        if (!models::tryReadList(answer->body, list))
            co_return false;
        appData().globalVendors = std::move(list);
        co_return true;
    } catch (const std::exception&) {
        // A thrown error ends in the same false as a bad answer, so the caller cannot tell them
        // apart.
        co_return false;
    }
}

}  // namespace nv::purchase_supplier
