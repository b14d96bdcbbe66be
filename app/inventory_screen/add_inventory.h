#pragma once

#include "inventory_screen/core/add_item_form.h"
#include "shell/utils/navigator.h"

#include <QColor>
#include <QCoroTask>
#include <QPoint>
#include <QPointer>

#include <array>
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
class TypeAheadField;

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
    TextField* field(ItemField field) const;
    FormField* formField(ItemField field) const { return m_fields[static_cast<size_t>(field)]; }
    QPushButton* addItemButton() const { return m_addItem; }
    QToolButton* pictureButton(int index) const { return m_pictureButtons[static_cast<size_t>(index)]; }
    QLabel* preview() const { return m_preview; }
    QProgressBar* progressBar() const { return m_progress; }
    QFrame* resultBar() const { return m_resultBar; }
    QLabel* resultText() const { return m_resultText; }
    QToolButton* addCategoryButton() const { return m_addCategory; }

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

    // Picture buttons, in their order: restore image, restore colour, remove, camera, gallery, colour.
    enum PictureButton { RestoreImage, RestoreColor, Remove, Camera, Gallery, SelectColor };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm(QWidget* body);
    void rebuild();
    void collect();
    void showTexts();
    void showPreview();
    bool validate();
    QCoro::Task<> _postItem();
    QCoro::Task<> _uploadImage(QString productId, QString imageFileName);
    void _saveNewOfflineInventory(const json::Json& request);
    void _resetFiled();
    void _setLoadingFalse();
    void _showSnackBar(const QString& text, const QColor& colour);
    void _generateProductId();
    void openAddCategory();
    void pickExpiryDate();
    QCoro::Task<> pickImage();
    QCoro::Task<> openColorDialog();
    void recallOrClear(ItemField field, bool recall);
    std::optional<ItemField> fieldOf(QObject* object) const;

    QString m_barcode;
    std::function<void()> m_refresh;
    AddItemForm m_form;
    QString m_preparedImage;  // the file this screen made for the current product
    std::array<FormField*, kItemFieldCount> m_fields{};
    TypeAheadField* m_category = nullptr;
    QToolButton* m_addCategory = nullptr;
    std::array<QToolButton*, 6> m_pictureButtons{};
    QLabel* m_preview = nullptr;
    QPushButton* m_addItem = nullptr;
    QProgressBar* m_progress = nullptr;
    QFrame* m_resultBar = nullptr;
    QLabel* m_resultText = nullptr;
    QTimer* m_resultTimer = nullptr;
    QPoint m_dragFrom;
    bool m_dragging = false;
    bool m_dragged = false;
};

}  // namespace nv
