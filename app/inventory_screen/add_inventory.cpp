#include "inventory_screen/add_inventory.h"

#include "inventory_screen/add_category.h"
#include "inventory_screen/core/item_image.h"
#include "inventory_screen/core/item_saver.h"
#include "models/product_catalog.h"
#include "models/product_category_model.h"
#include "platform/decimal/number_format.h"
#include "printing/invoice_settings/image_picker.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/color_pickers.h"
#include "shell/global/controls/form_field.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/program_settings.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/date_picker.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"
#include "shell/utils/navigator.h"

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace nv {

namespace {

using F = ItemField;

QString t(const char* en, const char* ar)
{
    return L10n::pick(QString::fromUtf8(en), QString::fromUtf8(ar));
}

constexpr int kPreviewSide = 150;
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

QPixmap placeholder(const QColor& colour)
{
    QPixmap pixmap(kPreviewSide, kPreviewSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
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

QPixmap rounded(const QImage& image)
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

}  // namespace

AddInventory::AddInventory(QString barcode, std::function<void()> refresh, QWidget* parent)
    : Page(parent)
    , m_barcode(std::move(barcode))
    , m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("AddInventory"));
    QVBoxLayout* column = pageColumn(this);
    column->addWidget(pageAppBar(this, appData().globalAppName));

    auto* title = new QLabel(t("Add Product", "أضف منتج"), this);
    title->setObjectName(QStringLiteral("addProductTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont tf = title->font();
    tf.setPixelSize(18);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("padding: 8px; border-bottom: 1px solid #CFD8DC;"));
    column->addWidget(title);

    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    column->addWidget(strip);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("addItemBody"));
    buildForm(body);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    m_resultBar = new QFrame(this);
    m_resultBar->setObjectName(QStringLiteral("resultBar"));
    auto* bar = new QHBoxLayout(m_resultBar);
    m_resultText = new QLabel(m_resultBar);
    m_resultText->setWordWrap(true);
    bar->addWidget(m_resultText, 1);
    auto* close = new QToolButton(m_resultBar);
    close->setObjectName(QStringLiteral("resultClose"));
    close->setText(t("CLOSE", "إغلاق"));
    close->setAutoRaise(true);
    close->setStyleSheet(QStringLiteral("color: black; font-weight: bold;"));
    bar->addWidget(close);
    m_resultBar->hide();
    column->addWidget(m_resultBar);
    m_resultTimer = new QTimer(this);
    m_resultTimer->setSingleShot(true);
    connect(m_resultTimer, &QTimer::timeout, m_resultBar, &QWidget::hide);
    connect(close, &QToolButton::clicked, m_resultBar, &QWidget::hide);

    // Start: the VAT default, the handed-over code, the first product id.
    const AppData& d = appData();
    if (d.globalTaxSystem == QLatin1String("VAT"))
        formField(F::VatRate)->setText(d.globalVatRate);
    if (!m_barcode.isEmpty())
        formField(F::Barcode)->setText(m_barcode);
    _generateProductId();
    rebuild();
}

AddInventory::~AddInventory() = default;

bool AddInventory::onBackPressed()
{
    return !appData().globalIsLoading;
}

TextField* AddInventory::field(ItemField f) const
{
    if (f == F::Category)
        return m_category;
    return m_fields[static_cast<size_t>(f)]->edit();
}

void AddInventory::buildForm(QWidget* body)
{
    const QString tax = appData().globalTaxSystem;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(4);

    // The picture row: three buttons, the preview, three buttons.
    auto* pictureRow = new QHBoxLayout;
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
        auto* b = new QToolButton(body);
        b->setObjectName(QStringLiteral("pictureButton%1").arg(i));
        b->setIcon(QIcon(homeIcon(QString::fromLatin1(buttons[i].icon), 24, home_colors::primary)));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(t(buttons[i].en, buttons[i].ar));
        b->setAccessibleName(b->toolTip());
        b->setAutoRaise(true);
        sides[i / 3]->addWidget(b);
        m_pictureButtons[static_cast<size_t>(i)] = b;
    }
    // No camera can be used from this program: the button says so.
    m_pictureButtons[Camera]->setEnabled(false);
    m_pictureButtons[Camera]->setToolTip(
        t("No camera can be used on this computer: add an image from the gallery",
          "لا يمكن استخدام الكاميرا على هذا الحاسوب: أضف صورة من المعرض"));
    connect(m_pictureButtons[RestoreImage], &QToolButton::clicked, this, &AddInventory::restorePreviousImage);
    connect(m_pictureButtons[RestoreColor], &QToolButton::clicked, this, &AddInventory::restorePreviousColor);
    connect(m_pictureButtons[Remove], &QToolButton::clicked, this, &AddInventory::removePicture);
    connect(m_pictureButtons[Gallery], &QToolButton::clicked, this, [this] { pickImage(); });
    connect(m_pictureButtons[SelectColor], &QToolButton::clicked, this, [this] { openColorDialog(); });
    m_preview = new QLabel(body);
    m_preview->setObjectName(QStringLiteral("picturePreview"));
    m_preview->setFixedSize(kPreviewSide, kPreviewSide);
    m_preview->setAlignment(Qt::AlignCenter);
    pictureRow->addStretch();
    pictureRow->addLayout(sides[0]);
    pictureRow->addWidget(m_preview);
    pictureRow->addLayout(sides[1]);
    pictureRow->addStretch();
    layout->addLayout(pictureRow);

    auto* intro = new QLabel(t("Add image and product details.", "إضافة صورة وتفاصيل المنتج."), body);
    intro->setAlignment(Qt::AlignCenter);
    layout->addWidget(intro);

    // Every field but the category's.
    for (int i = 1; i < kItemFieldCount; ++i) {
        const auto f = static_cast<ItemField>(i);
        auto* ff = new FormField(AddItemForm::label(f), AddItemForm::inputLimit(f), f == F::Item, body);
        ff->setObjectName(QStringLiteral("field%1").arg(i));
        TextField* edit = ff->edit();
        if (const QString pattern = AddItemForm::pattern(f); !pattern.isEmpty())
            edit->addInputFilter(PatternFilter(pattern, PatternFilter::Mismatch::RefuseEdit));
        if (f == F::Item)
            edit->addInputFilter(DenyFilter(AddItemForm::namePattern()));
        if (f == F::RackCode)
            edit->addInputFilter([](InputEdit& e) {
                e.text = e.text.toUpper();
                return true;
            });
        if (f == F::ExpiryDate) {
            edit->setReadOnly(true);
            connect(edit, &TextField::tapped, this, &AddInventory::pickExpiryDate);
        }
        if (f == F::WholesalePrice)
            connect(edit, &TextField::tapped, this, [this, edit] {
                const QString price = field(F::UnitPrice)->text();
                if (edit->text().isEmpty() && !price.isEmpty())
                    edit->setText(NumberFormat::money(price.toDouble()));
            });
        connect(edit, &QLineEdit::returnPressed, this, [this, f] {
            const std::optional<ItemField> next = AddItemForm::next(f);
            if (next && AddItemForm::shown(*next, appData().globalTaxSystem))
                field(*next)->setFocus(Qt::TabFocusReason);
            else if (QWidget* focused = focusWidget())
                focused->clearFocus();
        });
        edit->installEventFilter(this);
        ff->setVisible(AddItemForm::shown(f, tax));
        m_fields[static_cast<size_t>(i)] = ff;
    }

    // The category: suggestions after 300 ms, "Add new category" at its end.
    auto* categoryRow = new QHBoxLayout;
    auto* mark = new QLabel(QStringLiteral("▾"), body);
    categoryRow->addWidget(mark);
    m_category = new TypeAheadField(body);
    m_category->setObjectName(QStringLiteral("categoryField"));
    m_category->setPlaceholderText(AddItemForm::label(F::Category));
    m_category->setAccessibleName(AddItemForm::label(F::Category));
    m_category->setMinimumHeight(32);
    m_category->setDelay(300);
    m_category->setNoMatchText(QStringLiteral("No Items Found!"));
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
        return SuggestionRow{{}, QString::number(all[i].categoryCode) + QStringLiteral(" - ")
                                     + all[i].categoryName.toHtmlEscaped()};
    });
    connect(m_category, &TypeAheadField::suggestionSelected, this, [this](const QVariant& row) {
        const QList<ProductCategoryModel>& all = appData().globalProductCategories;
        const qsizetype i = row.value<qsizetype>();
        if (i < 0 || i >= all.size())
            return;
        m_category->setText(all[i].categoryName);
        m_form.categoryId = all[i].categoryId;
    });
    connect(m_category, &TextField::tapped, this, [this] {
        m_category->clear();
        m_form.categoryId.clear();
        QTimer::singleShot(0, m_category, [c = m_category] { c->clear(); c->showSuggestions(); });
    });
    m_category->installEventFilter(this);
    categoryRow->addWidget(m_category, 1);
    m_addCategory = new QToolButton(body);
    m_addCategory->setObjectName(QStringLiteral("addCategoryButton"));
    m_addCategory->setText(QStringLiteral("+"));
    m_addCategory->setToolTip(t("Add new category", "إضافة فئة"));
    m_addCategory->setAccessibleName(m_addCategory->toolTip());
    connect(m_addCategory, &QToolButton::clicked, this, &AddInventory::openAddCategory);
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
    layout->addWidget(divider(t("Cost & Retail (R) Pricing", "التكلفة وتسعير التجزئة (R)"), body));
    row({F::UnitCost, F::UnitPrice});
    row({F::GstRate, F::VatRate, F::PriceDiscount});
    row({F::AddlCessRate, F::LoyaltyPoints});
    row({F::HsnCode, F::RackCode});
    layout->addWidget(divider(t("Wholesale (W) Pricing", "تسعير الجملة (W)"), body));
    row({F::WholesalePrice, F::WholesalePriceC1});
    row({F::WholesalePriceC2, F::WholesalePriceC3});
    layout->addWidget(divider(t("Re-Order & Stock Level", "مستوى إعادة الطلب ومستوى المخزون"), body));
    row({F::ReorderQty, F::StockLevel});

    m_addItem = new QPushButton(t("ADD ITEM", "إضافة العنصر"), body);
    m_addItem->setObjectName(QStringLiteral("addItemButton"));
    m_addItem->setMinimumHeight(44);
    m_addItem->setStyleSheet(
        QStringLiteral("QPushButton { background: #465866; color: white; font-weight: bold; border-radius: 4px; }"
                       "QPushButton:focus { border: 2px solid #81D4FA; }"));
    connect(m_addItem, &QPushButton::clicked, this, &AddInventory::addItem);
    layout->addSpacing(8);
    layout->addWidget(m_addItem);
    layout->addStretch();
}

std::optional<ItemField> AddInventory::fieldOf(QObject* object) const
{
    if (object == m_category)
        return F::Category;
    for (int i = 1; i < kItemFieldCount; ++i)
        if (m_fields[static_cast<size_t>(i)] && object == m_fields[static_cast<size_t>(i)]->edit())
            return static_cast<ItemField>(i);
    return std::nullopt;
}

bool AddInventory::eventFilter(QObject* watched, QEvent* event)
{
    const std::optional<ItemField> f = fieldOf(watched);
    if (!f)
        return Page::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusOut: {
        auto* edit = static_cast<TextField*>(watched);
        const QString formatted = AddItemForm::formatOnFocusLoss(*f, edit->text());
        if (formatted != edit->text())
            edit->setText(formatted);
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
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
        if (!m_dragged && (std::abs(moved.x()) < kDragStart || std::abs(moved.x()) <= std::abs(moved.y())))
            break;
        m_dragged = true;
        if (moved.x() != 0)
            recallOrClear(*f, moved.x() > 0);
        m_dragFrom = e->position().toPoint();
        return true;  // a drag selects nothing
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        if (m_dragged) {
            m_dragged = false;
            return true;
        }
        break;
    default: break;
    }
    return Page::eventFilter(watched, event);
}

void AddInventory::recallOrClear(ItemField f, bool recall)
{
    TextField* edit = field(f);
    if (!recall) {
        edit->setText(QString());
        return;
    }
    collect();
    edit->setText(m_form.recalled(f, appData()));
}

void AddInventory::refresh()
{
    rebuild();
}

void AddInventory::rebuild()
{
    m_progress->setVisible(isLoading);
    showPreview();
}

void AddInventory::showPreview()
{
    if (!m_form.imageFile.isEmpty()) {
        const QImage image(m_form.imageFile);
        m_preview->setPixmap(image.isNull() ? placeholder(Qt::gray) : rounded(image));
        m_preview->setProperty("shows", image.isNull() ? QStringLiteral("missing") : QStringLiteral("image"));
        return;
    }
    if (const std::optional<QColor> colour = colorFromArgbText(m_form.productImage); colour && !m_form.productImage.isEmpty()) {
        QPixmap square(kPreviewSide, kPreviewSide);
        square.fill(*colour);
        m_preview->setPixmap(square);
        m_preview->setProperty("shows", QStringLiteral("color"));
        return;
    }
    m_preview->setPixmap(placeholder(QColor(0xFF81D4FAu)));
    m_preview->setProperty("shows", QStringLiteral("none"));
}

void AddInventory::collect()
{
    m_form.text(F::Category) = m_category->text();
    for (int i = 1; i < kItemFieldCount; ++i)
        m_form.text(static_cast<ItemField>(i)) = m_fields[static_cast<size_t>(i)]->text();
}

void AddInventory::showTexts()
{
    if (m_category->text() != m_form.text(F::Category))
        m_category->setText(m_form.text(F::Category));
    for (int i = 1; i < kItemFieldCount; ++i) {
        FormField* ff = m_fields[static_cast<size_t>(i)];
        if (ff->text() != m_form.text(static_cast<ItemField>(i)))
            ff->setText(m_form.text(static_cast<ItemField>(i)));
    }
}

bool AddInventory::validate()
{
    const QString tax = appData().globalTaxSystem;
    bool ok = true;
    for (int i = 1; i < kItemFieldCount; ++i) {
        const auto f = static_cast<ItemField>(i);
        FormField* ff = m_fields[static_cast<size_t>(i)];
        const std::optional<QString> problem =
            AddItemForm::shown(f, tax) ? AddItemForm::problem(f, ff->text()) : std::nullopt;
        ok = ff->check(problem) && ok;
    }
    return ok;
}

void AddInventory::addItem()
{
    if (isLoading)
        return;
    if (!validate())
        return;
    _postItem();
}

void AddInventory::_generateProductId()
{
    m_form.productId = AddItemForm::newProductId();
}

QCoro::Task<> AddInventory::_postItem()
{
    AppData& d = appData();
    collect();
    m_form.recordLastProduct(d);
    if (m_form.barcodeListed(d.globalProducts)) {
        ShowToast::info(this, t("ITEM BARCODE ALREADY EXISTS", "رمز الباركود للعنصر موجود بالفعل!"));
        co_return;
    }
    m_form.applyDefaults();
    const QString tax = d.globalTaxSystem;
    const json::Json request = m_form.request(d, tax);
    // What the listing needs once the answer is in, whatever the screen does meanwhile.
    const AddItemForm sent = m_form;
    isLoading = true;
    d.globalIsLoading = true;
    rebuild();

    QPointer<AddInventory> self(this);
    const ItemSaver::Answer answer = co_await ItemSaver::post(request, d);
    if (answer.kind == ItemSaver::Answer::Kind::Success) {
        if (self) {
            isLoading = false;
            rebuild();
        }
        d.globalProducts.insertFront(sent.savedRecord(request, d, tax));
        if (self && m_refresh)
            m_refresh();
        else if (!self)
            d.globalIsLoading = false;
        if (!self)
            co_return;
        if (m_form.imageFile.isEmpty()) {
            _generateProductId();
            _resetFiled();
            _setLoadingFalse();
        } else {
            _uploadImage(m_form.productId, m_form.imageFileName);
        }
        if (self)
            _showSnackBar(answer.message, QColor(0xFFC8E6C9u));
        co_return;
    }
    if (answer.kind == ItemSaver::Answer::Kind::Exists) {
        if (!self) {
            d.globalIsLoading = false;
            co_return;
        }
        _setLoadingFalse();
        _showSnackBar(answer.message, QColor(0xFFEF5350u));
        co_return;
    }
    if (!self) {
        // Queued all the same: the product is not lost with the screen.
        d.globalIsLoading = false;
        QString problem;
        if (ItemSaver::queue(request, d, &problem)) {
            d.globalHasNewOfflineInventory = true;
            d.globalProducts.insertFront(sent.queuedListing(request, d));
        } else {
            ItemSaver::dropJournal();
        }
        co_return;
    }
    _setLoadingFalse();
    _saveNewOfflineInventory(request);
}

QCoro::Task<> AddInventory::_uploadImage(QString productId, QString imageFileName)
{
    QPointer<AddInventory> self(this);
    const bool sent = co_await ItemSaver::uploadImage(productId, imageFileName, field(F::Barcode)->text(),
                                                      m_form.imagePath);
    if (!self) {
        appData().globalIsLoading = false;
        co_return;
    }
    _generateProductId();
    _resetFiled();
    _setLoadingFalse();
    if (!sent)
        ShowToast::warning(this, t("NO INTERNET CONNECTION: UNABLE TO UPLOAD THE IMAGE",
                                   "لا يوجد اتصال بالإنترنت: غير قادر على تحميل الصورة"));
}

void AddInventory::_saveNewOfflineInventory(const json::Json& request)
{
    AppData& d = appData();
    QString problem;
    if (!ItemSaver::queue(request, d, &problem)) {
        qDebug("item not queued: %s", qPrintable(problem));
        ItemSaver::dropJournal();
        ShowToast::warning(this, t("ITEM NOT SAVED: THE OFFLINE QUEUE CANNOT BE READ",
                                   "لم يتم حفظ العنصر: تعذرت قراءة قائمة الانتظار"));
        return;
    }
    d.globalHasNewOfflineInventory = true;
    ShowToast::warning(this, QStringLiteral("NO NETWORK: ITEM HAS SAVED LOCALLY"));
    d.globalProducts.insertFront(m_form.queuedListing(request, d));
    _resetFiled();
    if (m_refresh)
        m_refresh();
    if (Navigator* nav = Navigator::of(this))
        nav->pop();
}

void AddInventory::_resetFiled()
{
    collect();
    const bool ratesLater = m_form.reset();
    showTexts();
    for (FormField* ff : m_fields)
        if (ff)
            ff->check(std::nullopt);
    // The rates go a frame later, where the business has no default one.
    if (ratesLater)
        QTimer::singleShot(0, this, [this] {
            collect();
            m_form.clearRatesWithoutDefault(appData());
            showTexts();
        });
}

void AddInventory::_setLoadingFalse()
{
    isLoading = false;
    appData().globalIsLoading = false;
    rebuild();
}

void AddInventory::_showSnackBar(const QString& text, const QColor& colour)
{
    m_resultText->setText(text);
    m_resultBar->setStyleSheet(QStringLiteral("#resultBar { background: %1; }").arg(colour.name()));
    m_resultBar->show();
    m_resultTimer->start(5000);
}

void AddInventory::openAddCategory()
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new AddCategory([self = QPointer<AddInventory>(this)] {
            if (self)
                self->refresh();
        })));
}

void AddInventory::pickExpiryDate()
{
    TextField* edit = field(F::ExpiryDate);
    edit->setText(QString());
    [](AddInventory* self) -> QCoro::Task<> {
        Mounted mounted(self);
        QList<QDate> initial{QDate::currentDate()};
        const std::optional<QDateTime> day = co_await datePicker(self, initial);
        if (!mounted || !day)
            co_return;
        self->field(F::ExpiryDate)->setText(day->date().toString(QStringLiteral("yyyy-MM-dd")));
    }(this);
}

QCoro::Task<> AddInventory::pickImage()
{
    QPointer<AddInventory> self(this);
    const std::optional<QString> picked =
        co_await ImagePicker::current().pickImage(this, QSize(ItemImage::kLargest, ItemImage::kLargest));
    if (!self || !picked)
        co_return;
    co_await pickImageFile(*picked);
}

QCoro::Task<> AddInventory::pickImageFile(QString picked)
{
    const QString working = ItemImage::workingPngPath(m_form.productId);
    if (!ItemImage::writeWorkingPng(picked, working))
        co_return;
    const QString support = ProgramSettings::instance().supportFolder();
    m_form.imageFileName = m_form.productId + QStringLiteral(".webp");
    if (!m_form.imageFile.isEmpty()) {
        // Only what this screen made for this product goes; a restored product's own image stays.
        if (m_form.imageFile == m_preparedImage)
            QFile::remove(m_form.imageFile);
        m_form.imageFile.clear();
        rebuild();
    }
    m_form.imagePath = ItemImage::pathFor(support, m_form.productId);
    const std::optional<QString> written = ItemImage::compress(working, m_form.imagePath);
    QFile::remove(working);
    m_form.imageFile = written.value_or(QString());
    m_preparedImage = m_form.imageFile;
    rebuild();
}

void AddInventory::restorePreviousImage()
{
    const QString previous = appData().globalLastProductImage;
    if (previous.isEmpty())
        return;
    // The product's own copy, so what goes up is what its address names.
    const QString support = ProgramSettings::instance().supportFolder();
    const QString own = ItemImage::pathFor(support, m_form.productId);
    bool copied = previous == own;
    if (!copied && QFile::exists(previous)) {
        QDir().mkpath(ItemImage::folder(support));
        QFile::remove(own);
        copied = QFile::copy(previous, own);
    }
    if (copied) {
        m_form.imageFileName = m_form.productId + QStringLiteral(".webp");
        m_form.imagePath = own;
        m_form.imageFile = own;
        m_preparedImage = own;
    } else {
        m_form.imageFile = previous;
    }
    m_form.productImage.clear();
    rebuild();
}

void AddInventory::restorePreviousColor()
{
    const QString colour = appData().globalLastProductColor;
    if (colour.isEmpty())
        return;
    m_form.imageFile.clear();
    m_form.productImage = colour;
    rebuild();
}

void AddInventory::removePicture()
{
    m_form.imageFile.clear();
    m_form.productImage.clear();
    rebuild();
}

void AddInventory::changeColor(const QColor& color)
{
    m_form.productImage = argbText(color);
    selectedColor = color;
    rebuild();
}

QCoro::Task<> AddInventory::openColorDialog()
{
    QPointer<AddInventory> self(this);
    const std::optional<QColor> colour = co_await colorPanelDialog(this, ColorPickerKind::Palette, selectedColor);
    if (!self || !colour)
        co_return;
    changeColor(*colour);
}

}  // namespace nv
