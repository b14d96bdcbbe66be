#pragma once

#include "models/product_category_model.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>

#include <functional>

class QProgressBar;
class QPushButton;
class QToolButton;

namespace nv {

class FormField;

// What the add and edit category forms share: the code, name and colour fields, the colour
// panel, the save button and the post. A save that ends after the form was left still updates
// the lists and calls the opener's refresh, and closes nothing. A save is said in a notice.
class CategoryForm : public Page {
    Q_OBJECT
public:
    bool isLoading = false;
    QString colorText;

    FormField* codeField() const { return m_code; }
    FormField* nameField() const { return m_name; }
    QToolButton* colorButton() const { return m_color; }
    QPushButton* saveButton() const { return m_save; }
    QProgressBar* progressBar() const { return m_progress; }

    // The save button: checks the fields and posts.
    void save();
    void changeColor(const QColor& colour);

protected:
    struct Texts {
        const char* title[2];
        const char* line[2];
        const char* save[2];
        const char* colorLabel;  // the blank or ": " after "Select color"
        const char* saved[2];    // the notice of a save, %1 the name
    };
    CategoryForm(const Texts& texts, std::function<void()> refresh, QWidget* parent);

    virtual QCoro::Task<> _postCategory() = 0;
    // The category as the fields hold it, under `id`.
    ProductCategoryModel entered(const QString& id) const;
    // A code that another category has: the notice, and false.
    bool codeIsFree(const QString& ownId);
    // Posts the category; on "success" `stored` updates the lists, the refresh runs and the
    // form closes. A refusal shows the service's answer, a failure the no-connection dialog
    // whose Retry runs _postCategory again.
    QCoro::Task<> send(QString route, ProductCategoryModel category, std::function<void()> stored);
    void _setLoadingFalse();
    void rebuild();

    std::function<void()> m_refresh;

private:
    QString m_savedText;
    QCoro::Task<> _colorPanelDialog();

    FormField* m_code = nullptr;
    FormField* m_name = nullptr;
    QToolButton* m_color = nullptr;
    QPushButton* m_save = nullptr;
    QProgressBar* m_progress = nullptr;
};

}  // namespace nv
