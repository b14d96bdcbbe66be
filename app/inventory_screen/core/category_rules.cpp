/*
 * Supplies the rules for product categories: the suggested code, the input checks, the service
 * request, and replacing and searching entries in a list the caller owns. The functions keep no
 * state of their own, and only store() changes a list.
 */
#include "inventory_screen/core/category_rules.h"

#include "shell/api/api_conventions.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"

namespace nv::category_rules {

QString suggestedCode(const QList<ProductCategoryModel>& categories)
{
    // Counts entries and does not look at their codes: with codes 1 and 3 it suggests 3, so
    // codeTaken() still has to be asked.
    return QString::number(categories.size() + 1);
}

QString codePattern()
{
    // Lets empty text through so the field can be cleared; codeProblem() refuses it later.
    return QStringLiteral("^[0-9]*$");
}

QString namePattern()
{
    return QStringLiteral("^\\s|[\\s]{2}|[#@!$%^&*(),.?\":{}|<>]");
}

std::optional<QString> codeProblem(const QString& code)
{
    if (code.isEmpty())
        return TextPair{"Please enter at least 1 digit", "الرجاء إدخال رقم واحد على الأقل"}.text();
    return std::nullopt;
}

std::optional<QString> nameProblem(const QString& name)
{
    if (name.size() < 2)
        return TextPair{"Category name", "اسم الفئة"}.text();
    return std::nullopt;
}

bool codeTaken(const QList<ProductCategoryModel>& categories, qint64 code, const QString& ownId)
{
    // An edited category passes its own id, so keeping its code is no clash; with an empty ownId
    // every entry counts.
    for (const ProductCategoryModel& c : categories)
        if (c.categoryCode == code && (ownId.isEmpty() || c.categoryId != ownId))
            return true;
    return false;
}

json::Json request(const AppData& d, const ProductCategoryModel& c)
{
    json::Json body = requestBody(d.globalAuth, "client_id", d.globalClientId, d.globalBusinessId);
    body["category_id"] = c.categoryId.toStdString();
    body["category_code"] = c.categoryCode;
    body["category_name"] = c.categoryName.toStdString();
    body["category_color"] = c.categoryColor.toStdString();
    return body;
}

bool store(QList<ProductCategoryModel>& categories, const ProductCategoryModel& category)
{
    for (ProductCategoryModel& c : categories)
        if (c.categoryId == category.categoryId) {
            c = category;
            return true;
        }
    // Nothing had this id and the list is unchanged; adding the category is left to the caller.
    return false;
}

QList<ProductCategoryModel> matches(const QList<ProductCategoryModel>& categories, const QString& text)
{
    if (text.isEmpty())
        return categories;
    QList<ProductCategoryModel> out;
    const QString folded = text.toLower();
    // The code must match whole, the name in part: "12" finds code 12 and "Size 12", but not code
    // 120.
    for (const ProductCategoryModel& c : categories)
        if (QString::number(c.categoryCode) == text || c.categoryName.toLower().contains(folded))
            out.append(c);
    return out;
}

}  // namespace nv::category_rules
