/*
 * Holds the field checks of the business forms, the fiscal year rule and the request body for a
 * new business. Each check returns an empty optional when the text is accepted and otherwise the
 * message to show, so callers must read "has a value" as "refused". The checks look only at their
 * arguments, while newBusinessBody() also reads the login values from AppData at the moment it is
 * called.
 */
#include "business_screen/core/business_form_rules.h"

#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"

namespace nv {

// The year runs from 1 April to 31 March, so January to March belong to the year before. For
// 2024/02/10 startYear is 2023, giving 2023/04/01 and 2024/03/31; for 2024/04/01 it is 2024,
// giving 2024/04/01 and 2025/03/31.
std::pair<QString, QString> fiscalYearOf(QDate today)
{
    const int startYear = today.month() <= 3 ? today.year() - 1 : today.year();
    const QString format = QStringLiteral("yyyy/MM/dd");
    return {QDate(startYear, 4, 1).toString(format), QDate(startYear + 1, 3, 31).toString(format)};
}

namespace {

std::optional<QString> refuseUnless(bool ok, const char* en, const char* ar)
{
    if (ok)
        return std::nullopt;
    return L10n::pick(QString::fromUtf8(en), QString::fromUtf8(ar));
}

}  // namespace

std::optional<QString> BusinessFormRules::fiscalStart(const QString& text)
{
    return refuseUnless(!text.isEmpty(), "Enter the fiscal start date", "أدخل بداية السنة المالية");
}

std::optional<QString> BusinessFormRules::fiscalEnd(const QString& text)
{
    return refuseUnless(!text.isEmpty(), "Enter the fiscal end date", "أدخل نهاية السنة المالية");
}

std::optional<QString> BusinessFormRules::name(const QString& text)
{
    return refuseUnless(text.size() >= 2, "Please enter a business name", "الرجاء إدخال اسم العمل");
}

std::optional<QString> BusinessFormRules::type(const QString& text, BusinessFormKind kind)
{
    // Both kinds need two characters; only the wording of the message differs.
    if (kind == BusinessFormKind::First)
        return refuseUnless(text.size() >= 2, "Enter a product or service", "أدخل منتجًا أو خدمة");
    return refuseUnless(text.size() >= 2, "Enter a business type", "أدخل نوع العمل");
}

std::optional<QString> BusinessFormRules::address(const QString& text)
{
    // Four characters such as "12 A" are refused, five such as "12 Rd" pass.
    return refuseUnless(text.size() >= 5, "Please enter the business address", "الرجاء إدخال عنوان العمل");
}

std::optional<QString> BusinessFormRules::contactNumber(const QString& text, BusinessFormKind kind)
{
    // The first business may be registered without a contact number; only further ones must have
    // it.
    if (kind == BusinessFormKind::First)
        return std::nullopt;
    return refuseUnless(!text.isEmpty(), "Please enter the contact number", "الرجاء إدخال رقم الاتصال");
}

// Texts go in unchecked, so validate() has to run first. The auth value is the one current at this
// call, which means a body kept for a retry carries the older value.
nv::json::Json newBusinessBody(const NewBusiness& b, BusinessFormKind kind)
{
    const AppData& data = appData();
    nv::json::Json body = nv::json::Json::object();
    body["auth"] = data.globalAuth.toStdString();
    body["client_id"] = data.globalClientId.toStdString();
    if (kind == BusinessFormKind::First)
        body["business_id"] = b.businessId.toStdString();
    body["fiscal_year_start"] = b.fiscalStart.toStdString();
    body["fiscal_year_end"] = b.fiscalEnd.toStdString();
    if (kind == BusinessFormKind::Further)
        body["business_id"] = b.businessId.toStdString();
    body["business_name"] = b.name.toStdString();
    body["business_description"] = b.type.toStdString();
    body["business_address"] = b.address.toStdString();
    body["business_country"] = b.country.toStdString();
    body["business_country_code"] = b.countryCode.toStdString();
    body["contact_number"] = b.contactNumber.toStdString();
    body["business_email"] = b.email.toStdString();
    body["business_website"] = b.website.toStdString();
    body["campaign_name"] = "customer support service";
    body["latlong"] = "";
    return body;
}

// Looser than the rule for a new business: the single letter "A" passes here but is refused there.
std::optional<QString> ProfileFormRules::name(const QString& text)
{
    return refuseUnless(!text.isEmpty(), "Please enter the business name", "الرجاء إدخال اسم العمل");
}

std::optional<QString> ProfileFormRules::address(const QString& text)
{
    return refuseUnless(!text.isEmpty(), "Please enter the business address", "الرجاء إدخال عنوان العمل");
}

// Changes AppData only; the stored settings have to be reset by the caller, as
// storeFirstBusiness() does.
void clearBankDetails(AppData& d)
{
    for (QString* text : {&d.globalBusinessBankName, &d.globalBusinessBankAccountHolderName,
                          &d.globalBusinessBankAccountNumber, &d.globalBusinessBankBranch, &d.globalBusinessBankIfsc,
                          &d.globalBusinessUpiId})
        text->clear();
    d.globalPrintBankDetailsInInvoice = false;
    d.globalPrintQrCodeInInvoice = false;
    d.globalPrintUPIQrCodeInThermalBill = false;
}

std::optional<QString> ewayBillThresholdProblem(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (text.trimmed().isEmpty() || !ok)
        return QStringLiteral("Enter threshold limit");
    if (value < 1000)
        return QStringLiteral("Enter a valid threshold limit");
    return std::nullopt;
}

}  // namespace nv
