/*
 * Runs the add-product page around one form model, m_form: the view's fields are collected into
 * it, and rebuild paints the busy bar and picture from it. A save goes from addItem through
 * validation to _postItem, which ends with the record in globalProducts, with the service's
 * message, or with the request in the offline queue. The coroutines can outlive the page, so after
 * a wait they test a QPointer before touching members; AppData is still updated when the page is
 * gone. Picture files are named after the product id, so an id must exist before a picture is
 * picked or restored.
 */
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

}  // namespace

// The widgets are built first, because the starting values are written into the view's fields.
// rebuild comes last, as it needs both m_progress and m_view.
AddInventory::AddInventory(QString barcode, std::function<void()> refresh, QWidget* parent)
    : Page(parent),
      m_barcode(std::move(barcode)),
      m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("AddInventory"));
    QVBoxLayout* column = pageColumn(this);
    column->addWidget(pageAppBar(this, appData().globalAppName));

    auto* title = new QLabel(L10n::pick("Add Product", "أضف منتج"), this);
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
    m_view = new ItemFormView(
        ItemFormKind::Add,
        m_form,
        L10n::pick("Add image and product details.", "إضافة صورة وتفاصيل المنتج."),
        L10n::pick("ADD ITEM", "إضافة العنصر"),
        [self = QPointer<AddInventory>(this)] {
            // The view keeps this callback, which may run after the page has been closed, hence
            // the guarded pointer.
            if (self)
                self->refresh();
        },
        scroll);
    m_view->setObjectName(QStringLiteral("addItemBody"));
    m_view->saveButton()->setObjectName(QStringLiteral("addItemButton"));
    connect(m_view, &ItemFormView::saveClicked, this, &AddInventory::addItem);
    connect(m_view, &ItemFormView::pictureButtonClicked, this, &AddInventory::onPictureButton);
    scroll->setWidget(m_view);
    column->addWidget(scroll, 1);

    m_resultBar = new QFrame(this);
    m_resultBar->setObjectName(QStringLiteral("resultBar"));
    auto* bar = new QHBoxLayout(m_resultBar);
    m_resultText = new QLabel(m_resultBar);
    m_resultText->setWordWrap(true);
    bar->addWidget(m_resultText, 1);
    auto* close = new QToolButton(m_resultBar);
    close->setObjectName(QStringLiteral("resultClose"));
    close->setText(L10n::pick("CLOSE", "إغلاق"));
    close->setAutoRaise(true);
    close->setStyleSheet(QStringLiteral("color: black; font-weight: bold;"));
    bar->addWidget(close);
    m_resultBar->hide();
    column->addWidget(m_resultBar);
    // One timer serves all messages. A bar closed by hand leaves it running, and its timeout then
    // hides a bar that is already hidden.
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

// Going back is refused while the shared globalIsLoading is up. That flag outlasts the page's own
// isLoading when a picture is uploaded after the save.
bool AddInventory::onBackPressed()
{
    return !appData().globalIsLoading;
}

void AddInventory::onPictureButton(int button)
{
    switch (button) {
    case RestoreImage:
        restorePreviousImage();
        break;
    case RestoreColor:
        restorePreviousColor();
        break;
    case Remove:
        removePicture();
        break;
    // pickImage and openColorDialog are coroutines: they return at their first wait and finish
    // later from the event loop, so nothing after this switch may count on their result.
    case Gallery:
        pickImage();
        break;
    case SelectColor:
        openColorDialog();
        break;
    default:
        break;
    }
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
    // A file wins over a colour, so the colour text is read only when imageFile is empty. Text
    // that is empty or does not parse as a colour shows nothing.
    if (!m_form.imageFile.isEmpty())
        m_view->showFile(m_form.imageFile);
    else if (const std::optional<QColor> colour = colorFromArgbText(m_form.productImage);
             colour && !m_form.productImage.isEmpty())
        m_view->showColor(*colour);
    else
        m_view->showNothing();
}

void AddInventory::addItem()
{
    // A second press during the post would send the same product twice.
    if (isLoading)
        return;
    if (!m_view->validate())
        return;
    _postItem();
}

void AddInventory::_generateProductId()
{
    m_form.productId = AddItemForm::newProductId();
}

// Works from copies taken before the wait: request, tax and sent describe the product as it was
// posted, even if the form or the settings change before the answer arrives.
QCoro::Task<> AddInventory::_postItem()
{
    AppData& d = appData();
    m_view->collect();
    // Runs before the barcode check, so it also happens for a product that is then turned away.
    m_form.recordLastProduct(d);
    // Compared with the local list only, before either loading flag is raised, so this early
    // return has nothing to undo.
    if (m_form.barcodeListed(d.globalProducts)) {
        ShowToast::info(this, L10n::pick("ITEM BARCODE ALREADY EXISTS", "رمز الباركود للعنصر موجود بالفعل!"));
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

    // Taken before the wait, while the page surely exists. After it, self decides whether members
    // may be used, while d refers to application-wide data.
    QPointer<AddInventory> self(this);
    const ItemSaver::Answer answer = co_await ItemSaver::post(request, d);
    if (answer.kind == ItemSaver::Answer::Kind::Success) {
        // Only the page's own flag drops here. globalIsLoading stays up until _setLoadingFalse, so
        // a picture upload still holds the page open.
        if (self) {
            isLoading = false;
            rebuild();
        }
        // Listed whether or not the page remains, and before the opener's refresh, so that the
        // refresh finds the new product.
        d.globalProducts.insertFront(sent.savedRecord(request, d, tax));
        if (self && m_refresh)
            m_refresh();
        else if (!self)
            d.globalIsLoading = false;
        // Tested again because the opener's refresh may itself have removed the page.
        if (!self)
            co_return;
        // Without a picture the form can be emptied at once. With one it must stay filled until
        // _uploadImage has read the barcode and the path, so the new id and the reset are left to
        // that method.
        if (m_form.imageFile.isEmpty()) {
            _generateProductId();
            _resetFiled();
            _setLoadingFalse();
        } else {
            // Not awaited: the success message below appears while the upload is still running.
            _uploadImage(m_form.productId, m_form.imageFileName);
        }
        if (self)
            _showSnackBar(answer.message, QColor(0xFFC8E6C9u));
        co_return;
    }
    // The form keeps its contents, so the user can change the product and send it again.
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
    // The flags go down first, because the call below may pop this page.
    _setLoadingFalse();
    _saveNewOfflineInventory(request, answer.status);
}

// The id and file name are taken by value, so they live in the coroutine's own frame and not in a
// form that changes. The product is already stored by now: a failed upload only adds a notice, and
// the form is emptied either way.
QCoro::Task<> AddInventory::_uploadImage(QString productId, QString imageFileName)
{
    QPointer<AddInventory> self(this);
    const ItemSaver::ImageUpload upload =
        co_await ItemSaver::uploadImage(productId, imageFileName, field(F::Barcode)->text(), m_form.imagePath);
    if (!self) {
        appData().globalIsLoading = false;
        co_return;
    }
    _generateProductId();
    _resetFiled();
    _setLoadingFalse();
    if (!upload.sent)
        ShowToast::warning(this, upload.notice());
}

// request and status refer to locals of _postItem, which is valid because this is a plain function
// that ends before its caller does. If queueing fails, the page stays open with its contents and
// the opener is not refreshed.
void AddInventory::_saveNewOfflineInventory(const json::Json& request, const std::optional<StatusAnswer>& status)
{
    AppData& d = appData();
    QString problem;
    if (!ItemSaver::queue(request, d, &problem)) {
        qDebug("item not queued: %s", qPrintable(problem));
        ItemSaver::dropJournal();
        ShowToast::warning(this, L10n::pick("ITEM NOT SAVED: ", "لم يتم حفظ العنصر: ") + problem);
        return;
    }
    d.globalHasNewOfflineInventory = true;
    // An answer of another status came: the connection is there, and the notice says what came.
    ShowToast::warning(
        this,
        status ? QStringLiteral("ITEM HAS SAVED LOCALLY: ") + status->text()
               : QStringLiteral("NO NETWORK: ITEM HAS SAVED LOCALLY"));
    // The listing is built from m_form, so it must come before the reset. The opener's refresh
    // follows the insertion, and the pop comes last because the page is finished after it.
    d.globalProducts.insertFront(m_form.queuedListing(request, d));
    _resetFiled();
    if (m_refresh)
        m_refresh();
    if (Navigator* nav = Navigator::of(this))
        nav->pop();
}

// Goes through the model and back: the fields are read into m_form, reset changes it, and
// showTexts writes the result into the fields.
void AddInventory::_resetFiled()
{
    m_view->collect();
    const bool ratesLater = m_form.reset();
    m_view->showTexts();
    m_view->clearChecks();
    // The rates go a frame later, where the business has no default one.
    if (ratesLater)
        QTimer::singleShot(0, this, [this] {
            // Collected afresh, so that showTexts does not put back texts older than what was
            // entered in the meantime. With this as the timer's context, the step is dropped if
            // the page is destroyed first.
            m_view->collect();
            m_form.clearRatesWithoutDefault(appData());
            m_view->showTexts();
        });
}

// Ends the loading state for the page and the application together; the two flags are raised
// together in _postItem.
void AddInventory::_setLoadingFalse()
{
    isLoading = false;
    appData().globalIsLoading = false;
    rebuild();
}

void AddInventory::_showSnackBar(const QString& text, const QColor& colour)
{
    m_resultText->setText(text);
    // name() gives the colour without alpha, so 0xFFC8E6C9 becomes #c8e6c9. The id selector keeps
    // the background off the label and the button inside the bar.
    m_resultBar->setStyleSheet(QStringLiteral("#resultBar { background: %1; }").arg(colour.name()));
    m_resultBar->show();
    // start on a running timer begins again, so a new message gets its full five seconds.
    m_resultTimer->start(5000);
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

// Turns the picked file into a working PNG, compresses that into the product's own image path and
// deletes the PNG. A file that cannot be converted ends the method before the form is touched, so
// the earlier picture stays.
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
        // A second pick for the same product writes to the same path, so the preview lets go of
        // the old picture before the new file is made.
        m_form.imageFile.clear();
        rebuild();
    }
    m_form.imagePath = ItemImage::pathFor(support, m_form.productId);
    const std::optional<QString> written = ItemImage::compress(working, m_form.imagePath);
    QFile::remove(working);
    // If compression fails this becomes empty, and the save then counts as one without a picture,
    // since _postItem looks at imageFile alone.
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
    // The last image may already be this product's own file. Copying is then skipped, as removing
    // the target would delete the source.
    bool copied = previous == own;
    if (!copied && QFile::exists(previous)) {
        QDir().mkpath(ItemImage::folder(support));
        // QFile::copy does not overwrite an existing file, so an earlier one is removed first.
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
    // showPreview prefers a file, so it has to be cleared for the colour to appear.
    m_form.imageFile.clear();
    m_form.productImage = colour;
    rebuild();
}

// Clears the form's choice only; a file already written stays on disk.
void AddInventory::removePicture()
{
    m_form.imageFile.clear();
    m_form.productImage.clear();
    rebuild();
}

void AddInventory::changeColor(const QColor& color)
{
    m_form.productImage = argbText(color);
    // Remembered so that the palette opens on this colour next time.
    selectedColor = color;
    rebuild();
}

QCoro::Task<> AddInventory::openColorDialog()
{
    QPointer<AddInventory> self(this);
    const std::optional<QColor> colour = co_await colorPanelDialog(this, ColorPickerKind::Palette, selectedColor);
    // Closing the dialog without a choice gives no value and leaves the picture as it was.
    if (!self || !colour)
        co_return;
    changeColor(*colour);
}

}  // namespace nv

#include "moc_add_inventory.cpp"
