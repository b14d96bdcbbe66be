/*
 * Opens a category for editing from a JSON map and posts the changed version. The constructor
 * reads the map into the form's fields, and _postCategory() sends those fields under the id the
 * category came with, so the cached list is written only once the request has gone through.
 * categoryMap() builds the kind of map that the constructor reads.
 */
#include "inventory_screen/edit_category.h"

#include "inventory_screen/core/category_rules.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/form_field.h"

namespace nv {

namespace {

// A missing key or a value that is not a string gives an empty text, so an incomplete map still
// opens the form.
QString textOf(const json::Json& map, const char* key)
{
    const auto at = map.find(key);
    return at != map.end() && at->is_string() ? QString::fromStdString(at->get<std::string>()) : QString();
}

}  // namespace

EditCategory::EditCategory(json::Json category, std::function<void()> refresh, QWidget* parent)
    : CategoryForm({{"Edit category", "تعديل الفئة"},
                    {"Please edit category details", "الرجاء تعديل تفاصيل الفئة"},
                    {"EDIT CATEGORY", "تعديل الفئة"},
                    ": ",
                    {"Category saved: %1.", "تم حفظ الفئة: %1."}},
                   std::move(refresh), parent)
{
    setObjectName(QStringLiteral("EditCategory"));
    if (!category.is_object())
        category = json::Json::object();
    const auto code = category.find("category_code");
    // A code that is absent or not an integer becomes 0, and the code field then shows 0.
    oldCategoryCode = code != category.end() && code->is_number_integer() ? code->get<qint64>() : 0;
    m_categoryId = textOf(category, "category_id");
    codeField()->setText(QString::number(oldCategoryCode));
    nameField()->setText(textOf(category, "category_name"));
    colorText = textOf(category, "category_color");
    rebuild();
}

json::Json EditCategory::categoryMap(const ProductCategoryModel& c, int index)
{
    json::Json m = json::Json::object();
    m["index"] = index;
    m["category_id"] = c.categoryId.toStdString();
    m["category_code"] = c.categoryCode;
    m["category_name"] = c.categoryName.toStdString();
    m["category_color"] = c.categoryColor.toStdString();
    return m;
}

QCoro::Task<> EditCategory::_postCategory()
{
    isLoading = true;
    rebuild();
    // Its own code, old or new, is no other category's.
    if (!codeIsFree(m_categoryId)) {
        // The loading state was set above, so it must be cleared on this early way out or the form
        // stays busy.
        _setLoadingFalse();
        co_return;
    }
    const ProductCategoryModel category = entered(m_categoryId);
    // Holds its own copy of the category, because it runs after the wait, when the fields may read
    // differently.
    std::function<void()> stored = [category] { category_rules::store(appData().globalProductCategories, category); };
    QCoro::Task<> sending = send(QStringLiteral("nv-edit-product-category"), category, std::move(stored));
    co_await sending;
}

}  // namespace nv

#include "moc_edit_category.cpp"
