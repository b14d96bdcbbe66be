#pragma once

#include "models/product_category_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace nv {

class AppData;

// The rules of the category list and forms without widgets.
namespace category_rules {

// The code a new category is offered: the number of categories plus one.
QString suggestedCode(const QList<ProductCategoryModel>& categories);
// The code field takes digits only.
QString codePattern();
// The name field deletes a leading blank, two blanks in a row and # @ ! $ % ^ & * ( ) , . ? " : { } | < >.
QString namePattern();
std::optional<QString> codeProblem(const QString& code);
std::optional<QString> nameProblem(const QString& name);
// A category other than the one with `ownId` has the code.
bool codeTaken(const QList<ProductCategoryModel>& categories, qint64 code, const QString& ownId = {});

// The body of "nv-add-product-category" and "nv-edit-product-category".
json::Json request(const AppData& data, const ProductCategoryModel& category);
// Writes the category into the record with its id; false when none has it.
bool store(QList<ProductCategoryModel>& categories, const ProductCategoryModel& category);

// The search of the category list: the code in decimal equals the text, or the name contains
// it in any letter case. An empty text keeps every category.
QList<ProductCategoryModel> matches(const QList<ProductCategoryModel>& categories, const QString& text);

}  // namespace category_rules

}  // namespace nv
