#pragma once

#include "inventory_screen/core/add_item_form.h"

#include <QPoint>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace nv {

class FormField;
struct ProductCategoryModel;
class TextField;
class TypeAheadField;

// The body of the add and edit item forms: the picture row (three buttons, the preview, three
// buttons), the hint, the category field with its add button, the other nineteen fields in
// their rows and the save button. The fields check, chain on Enter and normalise on focus loss;
// the add form's fields also recall the last product on a right drag. What the picture buttons
// and the save do is the screen's.
class ItemFormView : public QWidget {
    Q_OBJECT
public:
    // Picture buttons, in their order: restore image, restore colour, remove, camera, gallery, colour.
    enum PictureButton { RestoreImage, RestoreColor, Remove, Camera, Gallery, SelectColor };
    static constexpr int kPreviewSide = 150;

    // `categoriesChanged` runs after a category was added from the field's add button.
    ItemFormView(ItemFormKind kind, AddItemForm& form, const QString& hint, const QString& saveText,
                 std::function<void()> categoriesChanged, QWidget* parent = nullptr);

    // The field of the form (the category field too).
    TextField* field(ItemField field) const;
    FormField* formField(ItemField field) const { return m_fields[static_cast<size_t>(field)]; }
    QPushButton* saveButton() const { return m_save; }
    QToolButton* pictureButton(int index) const { return m_pictureButtons[static_cast<size_t>(index)]; }
    QLabel* preview() const { return m_preview; }
    QToolButton* addCategoryButton() const { return m_addCategory; }

    // The field texts into the form, and back.
    void collect();
    void showTexts();
    // The checks of the shown fields, their messages under them; true when all pass.
    bool validate();
    void clearChecks();

    // The preview: a picture file (rounded corners; a grey mark when it cannot be shown), a
    // filled square, or the light-blue focus mark. `shows` names what it shows.
    void showFile(const QString& file);
    void showColor(const QColor& colour);
    void showNothing();
    void showPixmap(const QPixmap& pixmap, const QString& shows);
    static QPixmap rounded(const QImage& image);
    static QPixmap placeholder(const QColor& colour);

Q_SIGNALS:
    void pictureButtonClicked(int button);
    void saveClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(const QString& hint, const QString& saveText);
    void chooseCategory(const ProductCategoryModel& category);
    void openAddCategory();
    void pickExpiryDate();
    void recallOrClear(ItemField field, bool recall);
    std::optional<ItemField> fieldOf(QObject* object) const;

    ItemFormKind m_kind;
    AddItemForm& m_form;
    std::function<void()> m_categoriesChanged;
    std::array<FormField*, kItemFieldCount> m_fields{};
    TypeAheadField* m_category = nullptr;
    QToolButton* m_addCategory = nullptr;
    std::array<QToolButton*, 6> m_pictureButtons{};
    QLabel* m_preview = nullptr;
    QPushButton* m_save = nullptr;
    QPoint m_dragFrom;
    bool m_dragging = false;
    bool m_dragged = false;
};

}  // namespace nv
