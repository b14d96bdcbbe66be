#pragma once

#include "inventory_screen/category_form.h"

#include "platform/json/json_writer.h"

namespace nv {

// The edit category form: opened with the category's map ("index", "category_id",
// "category_code", "category_name", "category_color") and the opener's refresh; posts to
// "nv-edit-product-category" and, on "success", writes the category with that id.
class EditCategory : public CategoryForm {
    Q_OBJECT
public:
    EditCategory(json::Json category, std::function<void()> refresh = {}, QWidget* parent = nullptr);

    // The map the category list hands over for a row.
    static json::Json categoryMap(const ProductCategoryModel& category, int index);

    qint64 oldCategoryCode = 0;
    const QString& categoryId() const { return m_categoryId; }

private:
    QCoro::Task<> _postCategory() override;

    QString m_categoryId;
};

}  // namespace nv
