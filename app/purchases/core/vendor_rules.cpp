/*
 * Turns supplier records, payment rows and the user's rights into the texts, button flags, maps
 * and request body that the supplier screens need. The functions keep no state: the rights come in
 * with the AppData argument, and the payments request and the debit and credit texts come from
 * receipt_rules, so a change there shows here too.
 */
#include "purchases/core/vendor_rules.h"

#include "shell/global/app_data.h"

namespace nv::vendor_rules {

QString avatarText(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Trimming comes first, so "  nile" gives "N", and a name of blanks only counts as empty and
    // gives "?".
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

TileButtons tileButtons(const AppData& data)
{
    TileButtons b;
    b.purchases = data.globalUserReportPurchaseInvoices;
    b.returns = data.globalUserReportReturnPurchaseInvoices;
    // The payments list and the payment entry hang on the same right, so a user sees both buttons
    // or neither.
    b.payments = data.globalUserRecordSupplierPayments;
    b.payment = data.globalUserRecordSupplierPayments;
    b.edit = data.globalUserEditSupplier;
    return b;
}

nv::json::Json editMap(const VendorListModel& v, int index)
{
    nv::json::Json m;
    m["index"] = index;
    m["client_id"] = v.clientId.toStdString();
    m["business_id"] = v.businessId.toStdString();
    m["vendor_id"] = v.vendorId.toStdString();
    m["name"] = v.name.toStdString();
    m["address"] = v.address.toStdString();
    m["contact_no"] = v.contactNo.toStdString();
    m["email"] = v.email.toStdString();
    return m;
}

QMap<QString, QString> paymentsMap(const VendorListModel& v)
{
    return {
        {QStringLiteral("vendor_id"), v.vendorId},
        {QStringLiteral("name"), v.name},
        {QStringLiteral("address"), v.address},
        {QStringLiteral("contact_no"), v.contactNo},
        {QStringLiteral("email"), v.email}};
}

nv::json::Json paymentsBody(const AppData& data, const DateRange& range, const QString& vendorId)
{
    return receipt_rules::body(data, range, vendorId, "vendor_id");
}

QString paymentCell(const VendorPaymentsModel& p, int column)
{
    switch (column) {
    case 0:
        return p.vendorName.toUpper();
    case 1:
        return p.paymentDate;
    case 2:
        return p.paidUserId;
    case 3:
        // DEBIT and CREDIT are handed the same amount; the two receipt_rules functions decide what
        // each column shows for it.
        return receipt_rules::debitText(p.paymentAmount);
    case 4:
        return receipt_rules::creditText(p.paymentAmount);
    default:
        return {};
    }
}

}  // namespace nv::vendor_rules
