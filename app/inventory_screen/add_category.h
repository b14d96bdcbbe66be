#pragma once

#include "shell/utils/navigator.h"

#include <QCoroTask>

#include <functional>

class QPushButton;
class QProgressBar;
class QToolButton;

namespace nv {

class FormField;

// The add category form: a code (the number of categories plus one to start with), a name and
// a colour, posted to "nv-add-product-category"; on "success" the category joins
// AppData::globalProductCategories, the opener's refresh runs and the form closes.
class AddCategory : public Page {
    Q_OBJECT
public:
    explicit AddCategory(std::function<void()> refresh = {}, QWidget* parent = nullptr);

    bool isLoading = false;
    QString colorText{QStringLiteral("4278430196")};

    FormField* codeField() const { return m_code; }
    FormField* nameField() const { return m_name; }
    QToolButton* colorButton() const { return m_color; }
    QPushButton* saveButton() const { return m_save; }

    // The code a new category is offered: the count plus one.
    static QString suggestedCode();
    // The body of "nv-add-product-category".
    static QString nameProblem(const QString& name);

    void save();

private:
    QCoro::Task<> _postCategory();
    QCoro::Task<> _colorPanelDialog();
    void rebuild();

    std::function<void()> m_refresh;
    FormField* m_code = nullptr;
    FormField* m_name = nullptr;
    QToolButton* m_color = nullptr;
    QPushButton* m_save = nullptr;
    QProgressBar* m_progress = nullptr;
};

}  // namespace nv
