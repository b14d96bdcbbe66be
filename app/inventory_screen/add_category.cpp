/*
 * Adds a product category through the shared category form, with a suggested code filled in
 * beforehand. The suggestion comes from the categories in appData and is remembered, so a typed
 * code can be told from it. Posting checks the code, picks an id and sends the category; the
 * success callback lists it in appData, empties the form and informs the caller. The id of an
 * unfinished attempt is kept for a repeat with the same entries.
 */
#include "inventory_screen/add_category.h"

#include "inventory_screen/core/category_rules.h"
#include "platform/ids/time_ordered_id.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/form_field.h"

namespace nv {

AddCategory::AddCategory(std::function<void()> refresh, QWidget* parent)
    : CategoryForm({{"Add new category", "إضافة فئة جديدة"},
                    {"Please enter category details", "الرجاء إدخال تفاصيل الفئة"},
                    {"ADD CATEGORY", "إضافة فئة"},
                    " ",
                    {"Category added: %1.", "تمت إضافة الفئة: %1."}},
                   std::move(refresh), parent)
{
    setObjectName(QStringLiteral("AddCategory"));
    colorText = QStringLiteral("4278430196");
    suggestCode();
    // A tap suggests the code again only while the field is empty or holds the suggestion: a
    // typed code stays.
    for (FormField* f : {codeField(), nameField()})
        connect(f->edit(), &TextField::tapped, this, [this] {
            const QString held = codeField()->text();
            if (held.isEmpty() || held == m_suggested)
                suggestCode();
        });
    rebuild();
}

QString AddCategory::suggestedCode()
{
    return category_rules::suggestedCode(appData().globalProductCategories);
}

void AddCategory::suggestCode()
{
    m_suggested = suggestedCode();
    codeField()->setText(m_suggested);
}

// With both fields empty and the suggestion forgotten, the next tap fills in a code worked out
// from the list as it is then.
void AddCategory::_resetFiled()
{
    codeField()->setText(QString());
    nameField()->setText(QString());
    m_suggested.clear();
}

QCoro::Task<> AddCategory::_postCategory()
{
    isLoading = true;
    rebuild();
    if (!codeIsFree({})) {
        _setLoadingFalse();
        co_return;
    }
    ProductCategoryModel category = entered(m_pendingId);
    // Compared with the previous attempt, so it must come before m_pendingFor is overwritten. Sent
    // with id A and failed, the same code, name and colour go out again under A; with the name
    // changed they get a new id B.
    const bool sameAsBefore = !m_pendingId.isEmpty() && category.categoryCode == m_pendingFor.categoryCode
        && category.categoryName == m_pendingFor.categoryName && category.categoryColor == m_pendingFor.categoryColor;
    if (!sameAsBefore) {
        m_pendingId = ids::next128(ids::Case::Lower);
        category.categoryId = m_pendingId;
    }
    m_pendingFor = category;
    const QPointer<AddCategory> self(this);
    // Named locals: g++ 12 destroys some temporaries of a co_await expression twice.
    std::function<void()> stored = [self, category, added = m_onAdded] {
        AppData& d = appData();
        // A category stored without its answer, then again by a Retry, is listed once.
        if (!category_rules::store(d.globalProductCategories, category))
            d.globalProductCategories.append(category);
        if (self) {
            self->m_pendingId.clear();
            self->_resetFiled();
        }
        if (added)
            added(category);
    };
    QCoro::Task<> sending = send(QStringLiteral("nv-add-product-category"), category, std::move(stored));
    co_await sending;
}

}  // namespace nv

#include "moc_add_category.cpp"
