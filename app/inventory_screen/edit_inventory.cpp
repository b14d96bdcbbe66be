/*
 * Runs the page that edits, re-pictures or deletes one stock product. m_form holds the values and
 * the picture state, m_view shows them, and a picture change edits m_form and then calls rebuild()
 * to redraw the preview. A save goes through updateItem() and _postItem(), then _uploadImage() if
 * a picture file is waiting; the cached product is patched before the opener refreshes. The
 * network steps are coroutines that may finish after the page is gone, so they copy what they need
 * before waiting and test for the page afterwards. isLoading keeps a second request from starting.
 */
#include "inventory_screen/edit_inventory.h"

#include "inventory_screen/core/item_image.h"
#include "inventory_screen/core/item_saver.h"
#include "models/basket_list_model.h"
#include "models/inventory_list_model.h"
#include "models/product_catalog.h"
#include "printing/invoice_settings/image_picker.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/color_pickers.h"
#include "shell/global/controls/form_field.h"
#include "shell/global/controls/network_image.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/program_settings.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

using F = ItemField;

// A product the cache does not know gives a default record with just its id, and a row of -1
// becomes 0, so the page opens either way.
json::Json mapOf(const QString& productId)
{
    const ProductCatalog& catalog = appData().globalProducts;
    const InventoryListModel* record = catalog.byProductId(productId);
    InventoryListModel missing;
    missing.productId = productId;
    const qsizetype row = record ? catalog.stockList().indexOfProductId(productId) : -1;
    return EditItemForm::productMap(record ? *record : missing, int(std::max<qsizetype>(row, 0)));
}

// An empty square frame in the preview's red: an address still loading, or one that failed.
QPixmap redFrame()
{
    QPixmap pixmap(ItemFormView::kPreviewSide, ItemFormView::kPreviewSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(0xFFFD625Du), 3));
    // The pen is 3 wide and centred on the line. Starting at 1.5 and ending 1.5 before the far
    // side puts its outer edge exactly on the pixmap's border; drawn from 0, half of the stroke
    // would be cut off.
    p.drawRect(QRectF(1.5, 1.5, ItemFormView::kPreviewSide - 3, ItemFormView::kPreviewSide - 3));
    return pixmap;
}

// Pops the page only while it is the one on top: a save that ends after the user left it
// closes nothing else.
void closeOwnPage(QWidget* page)
{
    Navigator* nav = Navigator::of(page);
    if (nav && nav->currentPage() == page)
        nav->pop();
}

QString cannotNameFile()
{
    return L10n::pick(
        "THIS PRODUCT'S ID CANNOT NAME A PICTURE FILE: NO PICTURE CAN BE ADDED",
        "لا يصلح معرف هذا المنتج اسمًا لملف صورة: لا يمكن إضافة صورة");
}

// The saved product replaces its cached record, found by its id.
void updateCached(const EditItemForm& form, const json::Json& request)
{
    // An empty catalogue, or one without this id, is left alone: a save changes a cached record
    // but adds none. The new record is made from the cached one and the request that was sent, so
    // "product_id" must be a string in it.
    ProductCatalog& catalog = appData().globalProducts;
    if (catalog.isEmpty())
        return;
    const QString id = QString::fromStdString(request["product_id"].get<std::string>());
    if (const InventoryListModel* cached = catalog.byProductId(id))
        catalog.updateProduct(form.updatedRecord(*cached, request));
}

// The product goes from the cached lists, and every filter with it.
void removeCached(const QString& productId)
{
    ProductCatalog& catalog = appData().globalProducts;
    if (catalog.isEmpty())
        return;
    catalog.removeProduct(productId);
    catalog.dropFilters();
}

}  // namespace

EditInventory::EditInventory(json::Json product, std::function<void()> onRefresh, QWidget* parent)
    : Page(parent),
      m_refresh(std::move(onRefresh))
{
    setObjectName(QStringLiteral("EditInventory"));
    // The order matters. build() hands m_form to the view, so the product must be read in first,
    // and showTexts() and rebuild() use widgets that only exist after build().
    m_form.open(std::move(product));
    _generateProductId();
    build();
    m_view->showTexts();
    rebuild();
}

EditInventory::EditInventory(const QString& productId, std::function<void()> onRefresh, QWidget* parent)
    : EditInventory(mapOf(productId), std::move(onRefresh), parent)
{}

EditInventory::~EditInventory() = default;

void EditInventory::build()
{
    const AppData& d = appData();
    QVBoxLayout* column = pageColumn(this);
    QHBoxLayout* barRow = nullptr;
    column->addWidget(pageAppBar(this, d.globalAppName, &barRow));
    if (d.globalUserDeleteProduct) {
        QMenu* menu = nullptr;
        m_menu = barMenuButton(this, QStringLiteral("editItemMenu"), &menu);
        QAction* remove = menu->addAction(L10n::pick("Delete product", "حذف المنتج"));
        remove->setObjectName(QStringLiteral("deleteProduct"));
        connect(remove, &QAction::triggered, this, [this] { _deleteDialog(); });
        barRow->addWidget(m_menu);
    }

    auto* title = new QLabel(L10n::pick("Edit Product", "تعديل المنتج"), this);
    title->setObjectName(QStringLiteral("editProductTitle"));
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
    m_view = new ItemFormView(
        ItemFormKind::Edit,
        m_form,
        L10n::pick("Change details to update product.", "قم بتغيير التفاصيل لتحديث المنتج."),
        L10n::pick("UPDATE ITEM", "تحديث العنصر"),
        [self = QPointer<EditInventory>(this)] {
            // The view calls this when its list of categories has changed. The pointer turns it
            // into nothing once the page is gone.
            if (self)
                self->refresh();
        },
        scroll);
    m_view->setObjectName(QStringLiteral("editItemBody"));
    m_view->saveButton()->setObjectName(QStringLiteral("updateItemButton"));
    connect(m_view, &ItemFormView::saveClicked, this, &EditInventory::updateItem);
    connect(m_view, &ItemFormView::pictureButtonClicked, this, &EditInventory::onPictureButton);
    scroll->setWidget(m_view);
    column->addWidget(scroll, 1);
}

bool EditInventory::onBackPressed()
{
    // Refuses while a save or its upload is under way. A path that sets globalIsLoading must
    // therefore clear it again, even if the page has gone in the meantime.
    return !appData().globalIsLoading;
}

void EditInventory::refresh()
{
    rebuild();
}

// Touches the progress bar and the preview but not the text fields, so what the user has typed
// survives it.
void EditInventory::rebuild()
{
    m_progress->setVisible(isLoading);
    showPreview();
}

// The first match wins: a local file; with no productImage, the colour or the empty frame; a web
// address; a colour text held in productImage; and last a grey placeholder. A picked file
// therefore hides any colour or address the form still holds.
void EditInventory::showPreview()
{
    if (!m_form.imageFile.isEmpty()) {
        m_view->showFile(m_form.imageFile);
        return;
    }
    const QString& image = m_form.productImage;
    if (image.isEmpty()) {
        // A colour text that cannot be read gives a transparent square, not the empty frame.
        if (m_form.productColor.isEmpty())
            m_view->showNothing();
        else
            m_view->showColor(colorFromArgbText(m_form.productColor).value_or(QColor(Qt::transparent)));
        return;
    }
    if (image.contains(QLatin1String("http"))) {
        const QImage held = NetworkImage::cached(image);
        if (!held.isNull()) {
            m_view->showPixmap(ItemFormView::rounded(held), QStringLiteral("network"));
            return;
        }
        m_view->showPixmap(redFrame(), QStringLiteral("loading"));
        // Each rebuild() comes through here, so an address already asked for is not requested
        // again. After a failed load the red frame therefore stays.
        if (m_networkShown == image)
            return;
        m_networkShown = image;
        NetworkImage::load(image, this, [this, image](const QImage& loaded) {
            // The answer can arrive after the user has removed or replaced the picture. It is
            // drawn only while the form still names this address and holds no local file.
            if (loaded.isNull() || m_form.productImage != image || !m_form.imageFile.isEmpty())
                return;
            m_view->showPixmap(ItemFormView::rounded(loaded), QStringLiteral("network"));
        });
        return;
    }
    if (const std::optional<QColor> colour = colorFromArgbText(image))
        m_view->showColor(*colour);
    else
        m_view->showPixmap(ItemFormView::placeholder(Qt::gray), QStringLiteral("unknown"));
}

void EditInventory::onPictureButton(int button)
{
    switch (button) {
    case ItemFormView::RestoreImage:
        restorePreviousImage();
        break;
    case ItemFormView::RestoreColor:
        restorePreviousColor();
        break;
    case ItemFormView::Remove:
        removePicture();
        break;
    case ItemFormView::Gallery:
        pickImage();
        break;
    case ItemFormView::SelectColor:
        openColorDialog();
        break;
    // The camera button ends up here: the view disables it and the page has no action for it.
    default:
        break;
    }
}

void EditInventory::updateItem()
{
    // Without this a second press during a save would post the product twice.
    if (isLoading)
        return;
    if (!m_view->validate())
        return;
    _postItem();
}

void EditInventory::_generateProductId()
{
    // The picture gets an id of its own, apart from the product's, and its file name is made from
    // that id.
    m_form.imageId = AddItemForm::newProductId();
}

QCoro::Task<> EditInventory::_postItem()
{
    AppData& d = appData();
    // The basket test and the request below both read m_form, so it must first take over what the
    // fields show.
    m_view->collect();
    if (const std::optional<QString> item = m_form.basketItem(d.globalBasket)) {
        ShowToast::info(
            this,
            L10n::pick("Please remove item ", "يرجى إزالة العنصر ") + *item
                + L10n::pick(" from Basket before editing.", " من السلة قبل التعديل."));
        co_return;
    }
    const json::Json request = m_form.updateRequest(d);
    // Copied because the opener must be told of a save even when this page, and m_refresh with it,
    // no longer exists.
    const std::function<void()> refreshOpener = m_refresh;
    isLoading = true;
    d.globalIsLoading = true;
    rebuild();

    // What the cache needs once the answer is in, whatever the screen does meanwhile.
    const EditItemForm sent = m_form;
    // Made before the wait, so that it can tell afterwards whether the page is still there. Until
    // it has been tested, only the local copies may be used.
    Mounted mounted(this);
    const ActionResult result = co_await postAction(request, QStringLiteral("nv-update-inventory"));
    // A refusal that answers "partial" counts as saved too: the cache is patched and the page
    // closes as after a success.
    const bool saved =
        result.succeeded() || (result.outcome == ActionResult::Outcome::Refused && result.answer.is(u"partial"));
    if (saved) {
        // The cache goes first, so that the opener's refresh already finds the new values. Both
        // steps run whether or not the page is still open.
        updateCached(sent, request);
        if (refreshOpener)
            refreshOpener();
    }
    if (!mounted) {
        // _setLoadingFalse() belongs to the page that is gone, so the shared flag is cleared
        // directly. Left on, it would make the next edit page refuse to go back.
        d.globalIsLoading = false;
        co_return;
    }
    if (saved) {
        if (!m_form.imageFile.isEmpty()) {
            // Started without waiting for it. The loading state stays on meanwhile, and
            // _uploadImage() itself clears it and closes the page.
            _uploadImage(m_form.stored("product_id"), m_form.imageFileName);
        } else {
            _setLoadingFalse();
            closePage();
        }
        co_return;
    }
    _setLoadingFalse();
    if (result.outcome == ActionResult::Outcome::Refused) {
        // The edits stay on the screen to be put right.
        if (result.answer.is(u"exists"))
            ShowToast::warning(this, result.answer.message);
        else
            globalAlertDialog(this, result.answer.response, result.answer.message);
        co_return;
    }
    // The callback runs _postItem() from its start, so the fields are collected and the request is
    // built anew.
    tellNoAnswer(this, result, [self = QPointer<EditInventory>(this)] {
        if (self)
            self->_postItem();
    });
}

// The id and the file name are taken by value, so they live in the coroutine for as long as the
// upload takes. The barcode and the path are read before the wait for the same reason.
QCoro::Task<> EditInventory::_uploadImage(QString productId, QString imageFileName)
{
    Mounted mounted(this);
    const QString barcode = field(F::Barcode)->text();
    const QString path = m_form.imagePath;
    const ItemSaver::ImageUpload upload = co_await ItemSaver::uploadImage(productId, imageFileName, barcode, path);
    if (!mounted) {
        appData().globalIsLoading = false;
        co_return;
    }
    _setLoadingFalse();
    // The product itself is saved by now, so a failed upload brings a warning and the page closes
    // all the same.
    if (!upload.sent)
        ShowToast::warning(this, upload.notice());
    closePage();
}

void EditInventory::_setLoadingFalse()
{
    isLoading = false;
    appData().globalIsLoading = false;
    rebuild();
}

void EditInventory::closePage()
{
    closeOwnPage(this);
}

QCoro::Task<> EditInventory::pickImage()
{
    // Tested before the gallery opens, so that no file is picked in vain. pickImageFile() tests
    // again because it can also be called directly.
    if (!EditItemForm::namesFile(m_form.stored("product_id"))) {
        ShowToast::warning(this, cannotNameFile());
        co_return;
    }
    QPointer<EditInventory> self(this);
    const std::optional<QString> picked =
        co_await ImagePicker::current().pickImage(this, QSize(ItemImage::kLargest, ItemImage::kLargest));
    // The page may have closed while the picker was open, and a cancelled pick brings no file; in
    // both cases nothing changes.
    if (!self || !picked)
        co_return;
    co_await pickImageFile(*picked);
}

// Writes the picked file as a working PNG, compresses that into the picture folder under a new
// name, and makes the result the form's picture. The upload waits until the product is saved.
QCoro::Task<> EditInventory::pickImageFile(QString picked)
{
    const QString id = m_form.stored("product_id");
    if (!EditItemForm::namesFile(id)) {
        ShowToast::warning(this, cannotNameFile());
        co_return;
    }
    const QString working = ItemImage::workingPngPath(id);
    // Nothing in the form has changed yet, so a failure here leaves the current picture in place.
    if (!ItemImage::writeWorkingPng(picked, working))
        co_return;
    const QString support = ProgramSettings::instance().supportFolder();
    _generateProductId();
    m_form.imageFileName = m_form.imageFileNameFor(m_form.imageId);
    if (!m_form.imageFile.isEmpty()) {
        // Only a file made during this visit is deleted. One that came from elsewhere is dropped
        // from the form but stays on the disk.
        if (m_form.imageFile == m_preparedImage)
            QFile::remove(m_form.imageFile);
        m_form.imageFile.clear();
        m_form.productImage.clear();
        rebuild();
    }
    m_form.imagePath = ItemImage::folder(support) + QLatin1Char('/') + m_form.imageFileName;
    const std::optional<QString> written = ItemImage::compress(working, m_form.imagePath);
    // The working copy goes whether or not the compression gave a file.
    QFile::remove(working);
    m_form.imageFile = written.value_or(QString());
    // When nothing was written both names are empty, and _postItem() then finds no picture to
    // upload.
    m_preparedImage = m_form.imageFile;
    rebuild();
}

void EditInventory::restorePreviousImage()
{
    const QString previous = appData().globalLastProductImage;
    if (previous.isEmpty())
        return;
    const QString storedImage = m_form.stored("product_image");
    // A product stored with a web address gets that address back, and the last image's file is not
    // used. The colour goes with it, so that the form holds one kind of picture.
    if (storedImage.contains(QLatin1String("http"))) {
        m_form.imageFile.clear();
        m_form.productColor.clear();
        m_form.productImage = storedImage;
        rebuild();
        return;
    }
    // Any other stored value, such as a colour text, ends here. The copy below is for a product
    // stored without a picture.
    if (!storedImage.isEmpty())
        return;
    // A copy under this product's own new name, so that what goes up is what its address names.
    const QString id = m_form.stored("product_id");
    if (!EditItemForm::namesFile(id)) {
        ShowToast::warning(this, cannotNameFile());
        return;
    }
    const QString support = ProgramSettings::instance().supportFolder();
    const QString imageId = AddItemForm::newProductId();
    const QString name = m_form.imageFileNameFor(imageId);
    const QString own = ItemImage::folder(support) + QLatin1Char('/') + name;
    // Tested from left to right: the source must exist, the folder must be there or be made, and
    // the copy must succeed, which QFile::copy() refuses over an existing file. On a failure the
    // form is still unchanged.
    if (!QFile::exists(previous) || !QDir().mkpath(ItemImage::folder(support)) || !QFile::copy(previous, own))
        return;
    // The earlier file goes only now that the copy exists, so a failed copy costs nothing.
    if (!m_form.imageFile.isEmpty() && m_form.imageFile == m_preparedImage)
        QFile::remove(m_form.imageFile);
    m_form.imageId = imageId;
    m_form.imageFileName = name;
    m_form.imagePath = own;
    m_form.imageFile = own;
    m_preparedImage = own;
    rebuild();
}

void EditInventory::restorePreviousColor()
{
    const QString colour = appData().globalLastProductColor;
    if (colour.isEmpty())
        return;
    // showPreview() looks at the colour only when both the file and productImage are empty, so
    // these two must go or the colour would not show.
    m_form.imageFile.clear();
    m_form.productImage.clear();
    m_form.productColor = colour;
    rebuild();
}

void EditInventory::removePicture()
{
    // All three are cleared, because showPreview() would fall back on whichever was left.
    m_form.imageFile.clear();
    m_form.productColor.clear();
    m_form.productImage.clear();
    rebuild();
}

void EditInventory::changeColor(const QColor& color)
{
    m_form.imageFile.clear();
    m_form.productImage.clear();
    m_form.productColor = argbText(color);
    // Kept so that the colour dialog opens on this colour next time.
    pickerColor = color;
    rebuild();
}

QCoro::Task<> EditInventory::openColorDialog()
{
    QPointer<EditInventory> self(this);
    const std::optional<QColor> colour = co_await colorPanelDialog(this, ColorPickerKind::Palette, pickerColor);
    if (!self || !colour)
        co_return;
    changeColor(*colour);
}

QCoro::Task<> EditInventory::_deleteDialog()
{
    ConfirmDialogOptions options;
    options.title = L10n::pick("DELETE ITEM", "حذف العنصر");
    options.message = L10n::pick("Are you sure you want to delete the product ", "هل أنت متأكد أنك تريد حذف المنتج ")
        + m_form.stored("item") + QStringLiteral("?");
    options.onYes = [self = QPointer<EditInventory>(this)] {
        // The page may be gone or busy by the time YES is pressed, so both are tested then and not
        // when the dialog opens.
        if (self && !self->isLoading)
            self->_postDeleteItem();
    };
    co_await confirmDialog(this, options);
}

QCoro::Task<> EditInventory::_postDeleteItem()
{
    AppData& d = appData();
    if (isLoading)
        co_return;
    // Stricter than a save, which asks basketItem() about this product: anything in the basket
    // stops the deletion.
    if (!d.globalBasket.isEmpty()) {
        ShowToast::info(this, L10n::pick("Please clear item(s) from Basket.", "يرجى مسح العناصر من السلة."));
        co_return;
    }
    isLoading = true;
    rebuild();
    // The id and the opener's refresh are copied before the wait, since both are needed after a
    // success even if the page has closed.
    const QString productId = m_form.stored("product_id");
    const std::function<void()> refreshOpener = m_refresh;
    Mounted mounted(this);
    const json::Json request = m_form.deleteRequest(d);
    const ActionResult result = co_await postAction(request, QStringLiteral("nv-delete-product"));
    if (result.succeeded()) {
        // The product leaves the cache before the opener refreshes, so that the refresh no longer
        // finds it.
        removeCached(productId);
        if (mounted)
            _setLoadingFalse();
        if (refreshOpener)
            refreshOpener();
        // Tested a second time because the opener's refresh has run in between and could have
        // closed the page.
        if (mounted) {
            ShowToast::info(this, result.answer.message.toUpper());
            closePage();
        }
        co_return;
    }
    // Nothing was deleted and there is no page left to show a message on, so the cache stays as it
    // is.
    if (!mounted)
        co_return;
    _setLoadingFalse();
    if (result.outcome == ActionResult::Outcome::Refused) {
        globalAlertDialog(this, result.answer.response, result.answer.message);
        co_return;
    }
    NetworkDialogOptions options;
    options.refuseBack = false;
    tellNoAnswer(
        this,
        result,
        [self = QPointer<EditInventory>(this)] {
            if (self)
                self->_postDeleteItem();
        },
        options);
}

}  // namespace nv

#include "moc_edit_inventory.cpp"
