#pragma once

#include "inventory_screen/core/add_item_form.h"
#include "inventory_screen/item_form_view.h"
#include "shell/api/api_conventions.h"
#include "shell/utils/navigator.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace nv {

class FormField;
class TextField;

// The add-product screen: opened with a barcode to fill in (the counter's last unknown code)
// and the opener's refresh, called after each product saved online or queued offline.
class AddInventory : public Page {
    Q_OBJECT
public:
    explicit AddInventory(QString barcode = {}, std::function<void()> refresh = {}, QWidget* parent = nullptr);
    ~AddInventory() override;

    const QString& barcode() const { return m_barcode; }

    bool onBackPressed() override;

    // The form's state, under the names the screen keeps.
    bool isLoading = false;
    QColor selectedColor{0xFFFD625Du};
    AddItemForm& form() { return m_form; }

    // The field of the form (the category field too), for its screen order.
    ItemFormView* view() const { return m_view; }
    TextField* field(ItemField field) const { return m_view->field(field); }
    FormField* formField(ItemField field) const { return m_view->formField(field); }
    QPushButton* addItemButton() const { return m_view->saveButton(); }
    QToolButton* pictureButton(int index) const { return m_view->pictureButton(index); }
    QLabel* preview() const { return m_view->preview(); }
    QProgressBar* progressBar() const { return m_progress; }
    QFrame* resultBar() const { return m_resultBar; }
    QLabel* resultText() const { return m_resultText; }
    QToolButton* addCategoryButton() const { return m_view->addCategoryButton(); }

    // The screen's rebuild (the add-category screen's callback).
    void refresh();
    // ADD ITEM.
    void addItem();
    // The gallery pick of a file, as the picture buttons run it.
    QCoro::Task<> pickImageFile(QString picked);
    void restorePreviousImage();
    void restorePreviousColor();
    void removePicture();
    void changeColor(const QColor& color);

    using PictureButton = ItemFormView::PictureButton;
    static constexpr PictureButton RestoreImage = ItemFormView::RestoreImage;
    static constexpr PictureButton RestoreColor = ItemFormView::RestoreColor;
    static constexpr PictureButton Remove = ItemFormView::Remove;
    static constexpr PictureButton Camera = ItemFormView::Camera;
    static constexpr PictureButton Gallery = ItemFormView::Gallery;
    static constexpr PictureButton SelectColor = ItemFormView::SelectColor;

private:
    void rebuild();
    void showPreview();
    void onPictureButton(int button);
    QCoro::Task<> _postItem();
    QCoro::Task<> _uploadImage(QString productId, QString imageFileName);
    // `status`: the answer of another status that came in place of one to take.
    void _saveNewOfflineInventory(const json::Json& request, const std::optional<StatusAnswer>& status = std::nullopt);
    void _resetFiled();
    void _setLoadingFalse();
    void _showSnackBar(const QString& text, const QColor& colour);
    void _generateProductId();
    QCoro::Task<> pickImage();
    QCoro::Task<> openColorDialog();

    QString m_barcode;
    std::function<void()> m_refresh;
    AddItemForm m_form;
    QString m_preparedImage;  // the file this screen made for the current product
    ItemFormView* m_view = nullptr;
    QProgressBar* m_progress = nullptr;
    QFrame* m_resultBar = nullptr;
    QLabel* m_resultText = nullptr;
    QTimer* m_resultTimer = nullptr;
};

}  // namespace nv
