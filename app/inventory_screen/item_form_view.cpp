/*
 * Lays out the item form that adding and editing share, and moves text between its widgets and the
 * owner's AddItemForm. That form supplies labels, limits, patterns, checks and field order, while
 * the widgets hold what is typed: showTexts() copies texts in and collect() copies them out, so
 * the owner must call collect() before it reads the form. The category sits at index 0 with a
 * type-ahead widget of its own, which is why the field loops start at 1. The owner draws the
 * preview through the show methods and acts on the signals of the picture and save buttons.
 */
#include "inventory_screen/item_form_view.h"

#include "inventory_screen/add_category.h"
#include "models/product_category_model.h"
#include "platform/decimal/number_format.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/form_field.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/date_picker.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"
#include "shell/utils/navigator.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace nv {

namespace {

using F = ItemField;

// A drag counts once it has gone this far sideways, more than up or down.
constexpr int kDragStart = 12;

QLabel* divider(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(13);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: #465866; border-bottom: 1px solid #B0BEC5; padding: 8px 0 2px 0;"));
    return label;
}

}  // namespace

ItemFormView::ItemFormView(
    ItemFormKind kind, AddItemForm& form, const QString& hint, const QString& saveText,
    std::function<void()> categoriesChanged, QWidget* parent)
    : QWidget(parent),
      m_kind(kind),
      m_form(form),
      m_categoriesChanged(std::move(categoriesChanged))
{
    build(hint, saveText);
}

QPixmap ItemFormView::placeholder(const QColor& colour)
{
    QPixmap pixmap(kPreviewSide, kPreviewSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // Each corner is two strokes 30 long that start 24 in from the edges: the top left one runs
    // from (24, 24) to (54, 24) and to (24, 54). The right and bottom corners measure back from e
    // in the same way.
    const int m = 24;
    const int len = 30;
    const int e = kPreviewSide - m;
    // The four corners of a focus frame.
    p.drawLine(m, m, m + len, m);
    p.drawLine(m, m, m, m + len);
    p.drawLine(e, m, e - len, m);
    p.drawLine(e, m, e, m + len);
    p.drawLine(m, e, m + len, e);
    p.drawLine(m, e, m, e - len);
    p.drawLine(e, e, e - len, e);
    p.drawLine(e, e, e, e - len);
    return pixmap;
}

// The image is stretched to fill the square, so one that is not square loses its proportions. The
// clip has to be set before the drawing, as it only affects what is painted after it.
QPixmap ItemFormView::rounded(const QImage& image)
{
    QPixmap pixmap(kPreviewSide, kPreviewSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, kPreviewSide, kPreviewSide), 12, 12);
    p.setClipPath(clip);
    p.drawImage(QRect(0, 0, kPreviewSide, kPreviewSide), image);
    return pixmap;
}

void ItemFormView::showPixmap(const QPixmap& pixmap, const QString& shows)
{
    m_preview->setPixmap(pixmap);
    // Names the kind of picture that is up, which the pixmap alone cannot tell. It is set together
    // with the pixmap so that the two agree.
    m_preview->setProperty("shows", shows);
}

void ItemFormView::showFile(const QString& file)
{
    // A file that is gone or cannot be decoded gives a null image, and the grey corners are shown
    // as "missing".
    const QImage image(file);
    showPixmap(
        image.isNull() ? placeholder(Qt::gray) : rounded(image),
        image.isNull() ? QStringLiteral("missing") : QStringLiteral("image"));
}

void ItemFormView::showColor(const QColor& colour)
{
    QPixmap square(kPreviewSide, kPreviewSide);
    square.fill(colour);
    showPixmap(square, QStringLiteral("color"));
}

void ItemFormView::showNothing()
{
    showPixmap(placeholder(QColor(0xFF81D4FAu)), QStringLiteral("none"));
}

// The category has no FormField, so its slot in m_fields must not be used; the other fields are
// reached through theirs.
TextField* ItemFormView::field(ItemField f) const
{
    if (f == F::Category)
        return m_category;
    return m_fields[static_cast<size_t>(f)]->edit();
}

void ItemFormView::build(const QString& hint, const QString& saveText)
{
    // Decides once which fields are visible. validate() and the Enter key read the tax system
    // again when they run, but the visibility set here is not revised by them.
    const QString tax = appData().globalTaxSystem;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(4);

    // The picture row: three buttons, the preview, three buttons.
    auto* pictureRow = new QHBoxLayout;
    // The position in this table is the button's number. It is sent with pictureButtonClicked and
    // is the index into m_pictureButtons, so a change of order must be matched in the enumerators,
    // such as Camera, that the pages switch on.
    const struct {
        const char* icon;
        const char* en;
        const char* ar;
    } buttons[6] = {
        {"restore", "Restore the previous image", "استعادة الصورة السابقة"},
        {"replay", "Restore the previous color", "استعادة اللون السابق"},
        {"clear", "Remove the image or color", "إزالة الصورة أو اللون"},
        {"eye", "Open the camera to add an image", "فتح الكاميرا لإضافة صورة"},
        {"upload", "Add an image from the gallery", "إضافة صورة من المعرض"},
        {"text_color", "Select the color", "اختيار اللون"},
    };
    QVBoxLayout* sides[2] = {new QVBoxLayout, new QVBoxLayout};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("pictureButton%1").arg(i));
        b->setIcon(QIcon(homeIcon(QString::fromLatin1(buttons[i].icon), 24, home_colors::primary)));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(L10n::pick(buttons[i].en, buttons[i].ar));
        b->setAccessibleName(b->toolTip());
        b->setAutoRaise(true);
        // Whole-number division puts buttons 0 to 2 on the left of the preview and 3 to 5 on the
        // right.
        sides[i / 3]->addWidget(b);
        m_pictureButtons[static_cast<size_t>(i)] = b;
        connect(b, &QToolButton::clicked, this, [this, i] { Q_EMIT pictureButtonClicked(i); });
    }
    // No camera can be used from this program: the button says so.
    m_pictureButtons[Camera]->setEnabled(false);
    m_pictureButtons[Camera]->setToolTip(L10n::pick(
        "No camera can be used on this computer: add an image from the gallery",
        "لا يمكن استخدام الكاميرا على هذا الحاسوب: أضف صورة من المعرض"));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("picturePreview"));
    m_preview->setFixedSize(kPreviewSide, kPreviewSide);
    m_preview->setAlignment(Qt::AlignCenter);
    pictureRow->addStretch();
    pictureRow->addLayout(sides[0]);
    pictureRow->addWidget(m_preview);
    pictureRow->addLayout(sides[1]);
    pictureRow->addStretch();
    layout->addLayout(pictureRow);

    auto* intro = new QLabel(hint, this);
    intro->setObjectName(QStringLiteral("formHint"));
    intro->setAlignment(Qt::AlignCenter);
    layout->addWidget(intro);

    // Every field but the category's.
    for (int i = 1; i < kItemFieldCount; ++i) {
        const auto f = static_cast<ItemField>(i);
        auto* ff = new FormField(AddItemForm::label(f, m_kind), AddItemForm::inputLimit(f, m_kind), f == F::Item, this);
        ff->setObjectName(QStringLiteral("field%1").arg(i));
        TextField* edit = ff->edit();
        if (const QString pattern = AddItemForm::pattern(f); !pattern.isEmpty())
            edit->addInputFilter(PatternFilter(pattern, PatternFilter::Mismatch::RefuseEdit));
        if (f == F::Item)
            edit->addInputFilter(DenyFilter(AddItemForm::namePattern()));
        if (f == F::RackCode || (f == F::Item && m_kind == ItemFormKind::Edit))
            edit->addInputFilter([](InputEdit& e) {
                // The text is turned to capitals as it is entered, so collect() reads capitals too
                // and no later step has to convert it.
                e.text = e.text.toUpper();
                return true;
            });
        // Typing is turned off here; a tap opens the picker, which writes the date in one fixed
        // format.
        if (f == F::ExpiryDate) {
            edit->setReadOnly(true);
            connect(edit, &TextField::tapped, this, &ItemFormView::pickExpiryDate);
        }
        if (f == F::WholesalePrice)
            connect(edit, &TextField::tapped, this, [this, edit] {
                // A tap on an empty wholesale price fills in the unit price, formatted as money. A
                // wholesale price already entered is kept, and an empty unit price gives nothing
                // to copy.
                const QString price = field(F::UnitPrice)->text();
                if (edit->text().isEmpty() && !price.isEmpty())
                    edit->setText(NumberFormat::money(price.toDouble()));
            });
        connect(edit, &QLineEdit::returnPressed, this, [this, f] {
            // Enter goes to the field that AddItemForm names as next. If there is none, or it is
            // not shown under the current tax system, the focus is dropped instead, which also
            // sets off the formatting in eventFilter().
            const std::optional<ItemField> next = AddItemForm::next(f);
            if (next && AddItemForm::shown(*next, appData().globalTaxSystem))
                field(*next)->setFocus(Qt::TabFocusReason);
            else if (QWidget* focused = focusWidget())
                focused->clearFocus();
        });
        // Without the filter this field would get neither the formatting when it is left nor the
        // drags of the add form.
        edit->installEventFilter(this);
        // A hidden field is still created, so collect() and showTexts() can go through the whole
        // range without asking which fields are shown.
        ff->setVisible(AddItemForm::shown(f, tax));
        m_fields[static_cast<size_t>(i)] = ff;
    }

    // The category: suggestions after 300 ms, "Add new category" at its end.
    auto* categoryRow = new QHBoxLayout;
    auto* mark = new QLabel(QStringLiteral("▾"), this);
    categoryRow->addWidget(mark);
    m_category = new TypeAheadField(this);
    m_category->setObjectName(QStringLiteral("categoryField"));
    m_category->setPlaceholderText(AddItemForm::label(F::Category));
    m_category->setAccessibleName(AddItemForm::label(F::Category));
    m_category->setMinimumHeight(32);
    m_category->setDelay(300);
    m_category->setNoMatchText(QStringLiteral("No Items Found!"));
    // A suggestion is the category's index in the global list, not a copy of it. The list may have
    // become shorter since the search, which is why the two handlers below test the range. An
    // empty text is contained in every name, so it lists all categories.
    m_category->setSource([](const QString& typed) {
        QVariantList rows;
        const QString wanted = typed.toLower();
        const QList<ProductCategoryModel>& all = appData().globalProductCategories;
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i].categoryName.toLower().contains(wanted))
                rows << QVariant::fromValue(i);
        return rows;
    });
    m_category->setRowBuilder([](const QVariant& row) {
        const QList<ProductCategoryModel>& all = appData().globalProductCategories;
        const qsizetype i = row.value<qsizetype>();
        if (i < 0 || i >= all.size())
            return SuggestionRow{};
        // The name is escaped so that a "<" or "&" in it is not read as markup.
        return SuggestionRow{
            {}, QString::number(all[i].categoryCode) + QStringLiteral(" - ") + all[i].categoryName.toHtmlEscaped()};
    });
    connect(m_category, &TypeAheadField::suggestionSelected, this, [this](const QVariant& row) {
        const QList<ProductCategoryModel>& all = appData().globalProductCategories;
        const qsizetype i = row.value<qsizetype>();
        if (i >= 0 && i < all.size())
            chooseCategory(all[i]);
    });
    // A tap starts a new choice, so the text goes together with the id; an id left behind would
    // still point at the old category. The list is opened from the event loop, after the tap has
    // been dealt with, and the timer is dropped if the field is destroyed first.
    connect(m_category, &TextField::tapped, this, [this] {
        m_category->clear();
        m_form.categoryId.clear();
        QTimer::singleShot(0, m_category, [c = m_category] {
            c->clear();
            c->showSuggestions();
        });
    });
    m_category->installEventFilter(this);
    categoryRow->addWidget(m_category, 1);
    m_addCategory = new QToolButton(this);
    m_addCategory->setObjectName(QStringLiteral("addCategoryButton"));
    m_addCategory->setText(QStringLiteral("+"));
    m_addCategory->setToolTip(L10n::pick("Add new category", "إضافة فئة"));
    m_addCategory->setAccessibleName(m_addCategory->toolTip());
    connect(m_addCategory, &QToolButton::clicked, this, &ItemFormView::openAddCategory);
    categoryRow->addWidget(m_addCategory);
    layout->addLayout(categoryRow);
    // Made after the other fields, shown above them: Tab reaches it where it stands.
    QWidget::setTabOrder(m_pictureButtons[SelectColor], m_category);
    QWidget::setTabOrder(m_category, m_addCategory);

    auto row = [&](std::initializer_list<ItemField> fields) {
        auto* h = new QHBoxLayout;
        h->setSpacing(12);
        for (ItemField f : fields)
            h->addWidget(formField(f), 1);
        layout->addLayout(h);
    };
    layout->addWidget(formField(F::Barcode));
    layout->addWidget(formField(F::Item));
    row({F::ItemQty, F::ExpiryDate});
    layout->addWidget(divider(L10n::pick("Cost & Retail (R) Pricing", "التكلفة وتسعير التجزئة (R)"), this));
    row({F::UnitCost, F::UnitPrice});
    // Both rate fields are placed here. A hidden widget takes no room in a layout, so the tax
    // system decides which of them is seen, and the others share the width.
    row({F::GstRate, F::VatRate, F::PriceDiscount});
    row({F::AddlCessRate, F::LoyaltyPoints});
    row({F::HsnCode, F::RackCode});
    layout->addWidget(divider(L10n::pick("Wholesale (W) Pricing", "تسعير الجملة (W)"), this));
    row({F::WholesalePrice, F::WholesalePriceC1});
    row({F::WholesalePriceC2, F::WholesalePriceC3});
    layout->addWidget(divider(L10n::pick("Re-Order & Stock Level", "مستوى إعادة الطلب ومستوى المخزون"), this));
    row({F::ReorderQty, F::StockLevel});

    m_save = new QPushButton(saveText, this);
    m_save->setObjectName(QStringLiteral("saveItemButton"));
    m_save->setMinimumHeight(m_kind == ItemFormKind::Edit ? 50 : 44);
    m_save->setStyleSheet(
        QStringLiteral("QPushButton { background: #465866; color: white; font-weight: bold; border-radius: 4px; }"));
    connect(m_save, &QPushButton::clicked, this, &ItemFormView::saveClicked);
    layout->addSpacing(8);
    layout->addWidget(m_save);
    layout->addStretch();
}

// Tells which field an event belongs to, or nothing for another object. A slot may still be empty
// while build() makes the fields one after another, hence the null test.
std::optional<ItemField> ItemFormView::fieldOf(QObject* object) const
{
    if (object == m_category)
        return F::Category;
    for (int i = 1; i < kItemFieldCount; ++i)
        if (m_fields[static_cast<size_t>(i)] && object == m_fields[static_cast<size_t>(i)]->edit())
            return static_cast<ItemField>(i);
    return std::nullopt;
}

bool ItemFormView::eventFilter(QObject* watched, QEvent* event)
{
    const std::optional<ItemField> f = fieldOf(watched);
    if (!f)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // The cast holds because fieldOf() matches only the category field and the edits of the
        // FormFields.
        auto* edit = static_cast<TextField*>(watched);
        const QString formatted = AddItemForm::formatOnFocusLoss(*f, edit->text());
        // The text is set only when the formatting changed it. The event is then passed on,
        // because the field itself must still learn that it lost the focus.
        if (formatted != edit->text())
            edit->setText(formatted);
        return QWidget::eventFilter(watched, event);
    }
    // The add form's right drag recalls the last product's value, a left drag clears.
    if (m_kind != ItemFormKind::Add)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            // Only notes where a drag could begin. The press goes on to the field, so an ordinary
            // click still places the cursor.
            m_dragFrom = e->position().toPoint();
            m_dragging = true;
            m_dragged = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_dragging || !(e->buttons() & Qt::LeftButton))
            break;
        const QPoint moved = e->position().toPoint() - m_dragFrom;
        // Small or steep moves are left to the field until the drag counts: 11 sideways is too
        // short, and 15 sideways with 15 down is refused because sideways must be the greater.
        // Once m_dragged is set, the test no longer applies.
        if (!m_dragged && (std::abs(moved.x()) < kDragStart || std::abs(moved.x()) <= std::abs(moved.y())))
            break;
        m_dragged = true;
        if (moved.x() != 0)
            recallOrClear(*f, moved.x() > 0);
        // Each further move is measured from the one before, so turning back reverses the effect.
        // Pressed at x = 100, a level move to 108 does nothing, 113 recalls the last value, and
        // going back to 110 clears the field.
        m_dragFrom = e->position().toPoint();
        return true;  // a drag selects nothing
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        // The release that ends a drag is kept from the field, so that it is not taken for a
        // click. After a plain press it goes through.
        if (m_dragged) {
            m_dragged = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ItemFormView::recallOrClear(ItemField f, bool recall)
{
    TextField* edit = field(f);
    if (!recall) {
        edit->setText(QString());
        return;
    }
    // recalled() is asked of m_form, so the form first takes over what the fields show now;
    // otherwise it would work with older texts.
    collect();
    edit->setText(m_form.recalled(f, appData()));
}

// Copies texts only. The category's id is not among them: chooseCategory() sets it and a tap on
// the category field clears it.
void ItemFormView::collect()
{
    m_form.text(F::Category) = m_category->text();
    for (int i = 1; i < kItemFieldCount; ++i)
        m_form.text(static_cast<ItemField>(i)) = m_fields[static_cast<size_t>(i)]->text();
}

void ItemFormView::showTexts()
{
    // A text that already matches is not set again, since setting it would move the cursor and
    // drop the undo history.
    if (m_category->text() != m_form.text(F::Category))
        m_category->setText(m_form.text(F::Category));
    for (int i = 1; i < kItemFieldCount; ++i) {
        FormField* ff = m_fields[static_cast<size_t>(i)];
        if (ff->text() != m_form.text(static_cast<ItemField>(i)))
            ff->setText(m_form.text(static_cast<ItemField>(i)));
    }
}

bool ItemFormView::validate()
{
    const QString tax = appData().globalTaxSystem;
    bool ok = true;
    for (int i = 1; i < kItemFieldCount; ++i) {
        const auto f = static_cast<ItemField>(i);
        FormField* ff = m_fields[static_cast<size_t>(i)];
        // A hidden field counts as having no problem, because the user could not see or correct
        // it. Passing nothing to check() also takes away a mark left from before.
        const std::optional<QString> problem =
            AddItemForm::shown(f, tax) ? AddItemForm::problem(f, ff->text(), m_kind) : std::nullopt;
        // check() stands before ok so that it runs for each field. The other way round, the first
        // problem would stop the marking of those after it.
        ok = ff->check(problem) && ok;
    }
    return ok;
}

void ItemFormView::clearChecks()
{
    // The category's slot holds no FormField, so each pointer is tested before use.
    for (FormField* ff : m_fields)
        if (ff)
            ff->check(std::nullopt);
}

// The widget, the form's text and the id are set together, so that the name shown and the id to be
// saved belong to the same category. Both a picked suggestion and a newly added category come
// through here.
void ItemFormView::chooseCategory(const ProductCategoryModel& category)
{
    m_category->setText(category.categoryName);
    m_form.text(F::Category) = category.categoryName;
    m_form.categoryId = category.categoryId;
}

void ItemFormView::openAddCategory()
{
    // Leaving the field first lets eventFilter() format its text before the new page covers the
    // form.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    Navigator* nav = Navigator::of(this);
    if (!nav)
        return;
    const QPointer<ItemFormView> self(this);
    // Both callbacks hold a guarded pointer, because this form may be destroyed before the
    // category page calls them.
    auto* form = new AddCategory([self] {
        if (self && self->m_categoriesChanged)
            self->m_categoriesChanged();
    });
    // The new category is the item's.
    form->setOnAdded([self](const ProductCategoryModel& category) {
        if (self)
            self->chooseCategory(category);
    });
    nav->push(EnterExitRoute(form));
}

void ItemFormView::pickExpiryDate()
{
    // Emptied before the picker opens, so closing the picker without a day leaves the item with no
    // expiry date.
    TextField* edit = field(F::ExpiryDate);
    edit->setText(QString());
    // The view is passed as a parameter and not captured: the lambda object is gone at the end of
    // this statement, while a parameter is kept in the coroutine's frame across the wait.
    [](ItemFormView* self) -> QCoro::Task<> {
        Mounted mounted(self);
        QList<QDate> initial{QDate::currentDate()};
        const std::optional<QDateTime> day = co_await datePicker(self, initial);
        // The form may have been closed while the picker was open, so it is tested before the
        // field is touched.
        if (!mounted || !day)
            co_return;
        self->field(F::ExpiryDate)->setText(day->date().toString(QStringLiteral("yyyy-MM-dd")));
    }(this);
}

}  // namespace nv

#include "moc_item_form_view.cpp"
