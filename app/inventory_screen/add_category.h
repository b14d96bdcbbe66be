#pragma once

#include "inventory_screen/category_form.h"

namespace nv {

// The add category form: a code (the number of categories plus one to start with), a name and
// a colour, posted to "nv-add-product-category"; on "success" the category joins
// AppData::globalProductCategories, the opener's refresh runs, the form closes and a notice
// names it.
class AddCategory : public CategoryForm {
    Q_OBJECT
public:
    explicit AddCategory(std::function<void()> refresh = {}, QWidget* parent = nullptr);

    // The code a new category is offered: the count plus one.
    static QString suggestedCode();
    // The id the next post sends: the failed attempt's again while the fields are unchanged,
    // so a category stored without an answer is not stored twice.
    const QString& pendingId() const { return m_pendingId; }
    // Runs with the category once it is stored, before the opener's refresh (also when the
    // form was left meanwhile): the opener takes it as chosen.
    void setOnAdded(std::function<void(const ProductCategoryModel&)> added) { m_onAdded = std::move(added); }

private:
    QCoro::Task<> _postCategory() override;
    void _resetFiled();
    void suggestCode();

    QString m_suggested;   // the code last suggested
    QString m_pendingId;
    ProductCategoryModel m_pendingFor;  // the fields the pending id was made for
    std::function<void(const ProductCategoryModel&)> m_onAdded;
};

}  // namespace nv
