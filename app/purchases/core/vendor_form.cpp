/*
 * Checks the supplier form, words its notices and builds the bodies of the add and edit requests.
 * Values holds the typed texts, indexed by Field. Each check returns the message to show, or no
 * value when the text passes, and passesChecks() joins them. The phone is sent without blanks, and
 * sentPhone() and phoneClash() use that same form, so spacing makes no difference when numbers are
 * compared.
 */
#include "purchases/core/vendor_form.h"

#include "models/basket_list_model.h"
#include "models/purchase_model.h"
#include "shell/api/api_conventions.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"

namespace nv::vendor_form {

namespace {

// Removes the space character only: "055 123" becomes "055123", while hyphens and tabs stay. The
// text is taken by value, so the caller's copy is unchanged.
QString withoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

// The add and edit requests differ only in the business id and in the key the phone goes under, so
// both are parameters. The name is upper-cased here, not in the form.
nv::json::Json commonBody(
    const AppData& data, const Values& v, const QString& businessId, const QString& vendorId, const char* phoneKey)
{
    nv::json::Json b = requestBody(data.globalAuth, "client_id", data.globalClientId, businessId);
    b["vendor_id"] = vendorId.toStdString();
    b["name"] = v[Name].toUpper().toStdString();
    b["address"] = v[Address].toStdString();
    b[phoneKey] = withoutBlanks(v[Phone]).toStdString();
    b["email"] = v[Email].toStdString();
    return b;
}

}  // namespace

int limitOf(Field field)
{
    // One limit for each Field value, in the order of the enumerators; a new field needs its entry
    // here at the same place. FieldCount itself is not a valid argument.
    static constexpr int limits[FieldCount] = {50, 120, 15, 35};
    return limits[field];
}

std::optional<QString> nameProblem(const QString& t)
{
    if (t.isEmpty())
        return L10n::pick(QStringLiteral("Please enter the supplier name"), QStringLiteral("الرجاء إدخال اسم المورد"));
    return std::nullopt;
}

std::optional<QString> addressProblem(const QString& t)
{
    if (t.isEmpty())
        return L10n::pick(
            QStringLiteral("Please enter the supplier address"), QStringLiteral("الرجاء إدخال عنوان المورد"));
    return std::nullopt;
}

std::optional<QString> phoneProblem(const QString& t)
{
    // Trimmed first, because a phone of blanks alone would be sent as an empty text.
    if (t.trimmed().isEmpty())
        return L10n::pick(QStringLiteral("Please enter the phone number"), QStringLiteral("الرجاء إدخال رقم الهاتف"));
    return std::nullopt;
}

// The email has no check, so a supplier can be saved without one.
bool passesChecks(const Values& v)
{
    return !nameProblem(v[Name]) && !addressProblem(v[Address]) && !phoneProblem(v[Phone]);
}

QString sentPhone(const Values& v)
{
    return withoutBlanks(v[Phone]);
}

QString phoneTakenText(const QString& phone)
{
    return L10n::pick(QStringLiteral("Another supplier has the phone number %1."), QStringLiteral("رقم الهاتف %1 لمورد آخر."))
        .arg(leftToRight(phone));
}

QString existsNotice(const QString& phone)
{
    return L10n::pick(QStringLiteral("SUPPLIER EXISTS"), QStringLiteral("المورد موجود")) + QLatin1Char('\n')
        + phoneTakenText(phone);
}

// The taken number must already be without blanks, as sentPhone() gives it: "055 12" typed clashes
// with "05512" taken. An empty field is reported first, whatever number is taken.
std::optional<QString> phoneClash(const QString& typed, const QString& taken)
{
    if (const std::optional<QString> empty = phoneProblem(typed))
        return empty;
    if (withoutBlanks(typed) == taken)
        return phoneTakenText(taken);
    return std::nullopt;
}

bool basketsEmpty(const AppData& data)
{
    return data.globalBasket.isEmpty() && data.globalPurchaseBasket.isEmpty();
}

QString basketNotice()
{
    return L10n::pick(
        QStringLiteral("PLEASE CLEAR THE ITEM(S) FROM THE BASKET OR PURCHASE LIST"),
        QStringLiteral("يرجى تفريغ العناصر من السلة أو قائمة الشراء."));
}

nv::json::Json addBody(const AppData& data, const Values& v, const QString& vendorId)
{
    return commonBody(data, v, data.globalBusinessId, vendorId, "contact_number");
}

// The business id comes from the caller here, while addBody() uses the signed-in one.
nv::json::Json editBody(const AppData& data, const Values& v, const QString& businessId, const QString& vendorId)
{
    return commonBody(data, v, businessId, vendorId, "contact_no");
}

// A missing key or a value that is not a string gives an empty text; the type is tested first
// because get() throws on a mismatch.
QString mapText(const nv::json::Json& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

Values fromEditMap(const nv::json::Json& map)
{
    Values v;
    v[Name] = mapText(map, "name");
    v[Address] = mapText(map, "address");
    // The same key that editBody() writes, not the "contact_number" of addBody().
    v[Phone] = mapText(map, "contact_no");
    v[Email] = mapText(map, "email");
    return v;
}

}  // namespace nv::vendor_form
