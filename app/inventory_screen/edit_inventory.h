#pragma once

#include "inventory_screen/core/edit_item_form.h"
#include "inventory_screen/item_form_view.h"
#include "shell/utils/navigator.h"

#include <QColor>
#include <QCoroTask>

#include <functional>

class QProgressBar;
class QToolButton;

namespace nv {

class FormField;
class TextField;

// The edit-product screen: opened with a product (as the stock list hands it over, or by its
// id) and the opener's refresh, called after a save or a deletion. A save posts the whole
// product to "nv-update-inventory", patches the cached product found by its id and closes,
// after uploading a picture picked here; the title bar's menu deletes the product.
class EditInventory : public Page {
    Q_OBJECT
public:
    EditInventory(json::Json product, std::function<void()> onRefresh, QWidget* parent = nullptr);
    // The cached product with this id, at its row of the stock list.
    EditInventory(const QString& productId, std::function<void()> onRefresh, QWidget* parent = nullptr);
    ~EditInventory() override;

    bool onBackPressed() override;

    bool isLoading = false;
    QColor pickerColor{0xFFFD625Du};
    EditItemForm& form() { return m_form; }

    ItemFormView* view() const { return m_view; }
    TextField* field(ItemField field) const { return m_view->field(field); }
    FormField* formField(ItemField field) const { return m_view->formField(field); }
    QPushButton* updateButton() const { return m_view->saveButton(); }
    QToolButton* pictureButton(int index) const { return m_view->pictureButton(index); }
    QLabel* preview() const { return m_view->preview(); }
    QProgressBar* progressBar() const { return m_progress; }
    // The title bar's menu; none without the right to delete.
    QToolButton* menuButton() const { return m_menu; }

    void refresh();
    // UPDATE ITEM.
    void updateItem();
    // The gallery pick of a file, as the picture buttons run it.
    QCoro::Task<> pickImageFile(QString picked);
    void restorePreviousImage();
    void restorePreviousColor();
    void removePicture();
    void changeColor(const QColor& color);
    // "Delete product": the confirmation, then the deletion on YES.
    QCoro::Task<> _deleteDialog();
    QCoro::Task<> _postDeleteItem();

private:
    void build();
    void rebuild();
    void showPreview();
    void onPictureButton(int button);
    QCoro::Task<> _postItem();
    QCoro::Task<> _uploadImage(QString productId, QString imageFileName);
    void _deleteProductFromLocalInventory();
    void _setLoadingFalse();
    void _generateProductId();
    void closePage();
    QCoro::Task<> pickImage();
    QCoro::Task<> openColorDialog();

    std::function<void()> m_refresh;
    EditItemForm m_form;
    QString m_preparedImage;  // the file this visit made
    ItemFormView* m_view = nullptr;
    QProgressBar* m_progress = nullptr;
    QToolButton* m_menu = nullptr;
    QString m_networkShown;  // the address the preview holds
};

}  // namespace nv
