/*
 * Shows and edits the print settings. The constructor builds the widgets, fills the text fields
 * from storage and ends with rebuild(), which copies the shared state into the pictures, ticks and
 * colours. Taps on flags, colours and pictures change that shared state at once and call rebuild()
 * again, while typed texts stay in their fields until UPDATE gathers them into a form, checks it
 * and saves. Choosing a picture or colour and fetching the last invoice number are coroutines,
 * which make sure the page still exists after their wait before touching it.
 */
#include "printing/invoice_settings/invoice_settings.h"

#include "printing/core/header_picture.h"
#include "printing/core/global_printers.h"
#include "printing/invoice_settings/image_picker.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/color_pickers.h"
#include "shell/global/controls/form_field.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

const QColor kError(0xFFC62828u);
const QColor kMuted(0xFF607D8Bu);
const QColor kBand(0xFFECEFF1u);

// Gathers the app data, the print colours and the printer state, which this page edits directly,
// so that reading, checking and saving are handed the same set.
PrintSettings::Memory memory()
{
    return {appData(), PrintColors::instance(), globalPrinters()};
}

QString resetTip()
{
    return L10n::pick(QStringLiteral("Click to reset"), QStringLiteral("انقر لإعادة التعيين"));
}

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setWordWrap(true);
    label->setContentsMargins(0, 10, 0, 2);
    return label;
}

// The button has no text, so the tip also serves as its name for screen readers. The colour rows
// replace that name with their own label, since their tips are alike.
QToolButton* iconButton(const QString& icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIconSize(QSize(24, 24));
    button->setIcon(homeIcon(icon, 24, kMuted));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// The box is 2 pixels larger than the picture each way, to leave room for the 1 pixel border: a
// size of 420 x 120 gives 422 x 122. The style selects by object name, so the name set here and
// the one in the style must match.
PictureBox::PictureBox(QSize size, QString placeholder, QWidget* parent)
    : QLabel(parent),
      m_size(size),
      m_placeholder(std::move(placeholder))
{
    setObjectName(QStringLiteral("pictureBox"));
    setStyleSheet(QStringLiteral("#pictureBox { border: 1px solid #B0BEC5; background: white; }"));
    setFixedSize(size + QSize(2, 2));
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
}

// rebuild() calls this after each change on the page, so a path equal to the last one asked for
// returns at once and the file is not read again. m_requested starts without a value, which lets
// the first call through even when its path is empty.
void PictureBox::showPicture(const QString& path)
{
    if (m_requested && *m_requested == path)
        return;
    m_requested = path;
    QPixmap picture;
    if (!path.isEmpty())
        picture.load(path);
    // An empty path and a file that cannot be read both end up here as a null pixmap. The
    // placeholder is shown for either, and m_shown stays empty to tell that no picture of the
    // user's is on view.
    m_placeholderShown = picture.isNull();
    if (m_placeholderShown)
        picture.load(m_placeholder);
    m_shown = m_placeholderShown ? QString() : path;
    // Scaled in device pixels and then marked with the ratio, so the picture is sharp on dense
    // screens. At a ratio of 2, a 420 x 120 box gets up to 840 x 240 pixels, drawn at 420 x 120.
    // The ratio must be set after scaling, which works on raw pixels.
    const qreal ratio = devicePixelRatioF();
    picture = picture.scaled(m_size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    setPixmap(picture);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Letting go outside the box does not count as a click, so a press can be called off by
    // dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

// The widgets must exist before the calls at the end, because those write into them. rebuild()
// walks through the whole picture and colour arrays without null checks, so a new Picture or
// Colour also needs its section or row here.
InvoiceSettings::InvoiceSettings(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("InvoiceSettings"));
    QVBoxLayout* page = pageColumn(this);
    page->addWidget(pageAppBar(this, appData().globalAppName.toUpper()));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    page->addWidget(strip);

    auto* title = new QLabel(L10n::pick(QStringLiteral("Invoice Settings"), QStringLiteral("إعدادات الفاتورة")), this);
    title->setObjectName(QStringLiteral("titleBand"));
    title->setAutoFillBackground(true);
    QPalette band = title->palette();
    band.setColor(QPalette::Window, kBand);
    title->setPalette(band);
    QFont tf = title->font();
    tf.setPixelSize(16);
    tf.setBold(true);
    title->setFont(tf);
    title->setContentsMargins(16, 10, 16, 10);
    page->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    holder->setObjectName(QStringLiteral("settingsHolder"));
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(24, 8, 24, 24);
    auto* formWidget = new QWidget(holder);
    formWidget->setMaximumWidth(760);
    auto* column = new QVBoxLayout(formWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The form has 100 parts of the stretch against 1 on either side, so it takes nearly the full
    // width of a narrow window. Once it reaches its 760 pixels, the side stretches share the rest
    // and keep it centred.
    outer->addStretch(1);
    outer->addWidget(formWidget, 100);
    outer->addStretch(1);
    scroll->setWidget(holder);
    page->addWidget(scroll, 1);

    // 1 to 3: the pictures.
    pictureSection(
        column,
        Picture::ThermalLogo,
        L10n::pick(
            QStringLiteral("Thermal Print logo (JPG 420 x 120 px)"),
            QStringLiteral("طباعة الشعار الحراري (JPG 420 x 120 بكسل)")),
        QStringLiteral(":/assets/images/header_logo.jpg"));
    pictureSection(
        column,
        Picture::PdfLogo,
        L10n::pick(
            QStringLiteral("PDF Header logo (JPG 420 x 120 px)"),
            QStringLiteral("شعار رأس الفاتورة (JPG 420 x 120 بكسل)")),
        QStringLiteral(":/assets/images/header_logo.jpg"));
    pictureSection(
        column,
        Picture::Seal,
        L10n::pick(
            QStringLiteral("Seal & Signature (JPG 420 x 240 px)"),
            QStringLiteral("الختم والتوقيع (JPG 420 x 240 بكسل)")),
        QStringLiteral(":/assets/images/seal_signature.jpg"));

    // 4: the alignment of the PDF logo.
    column->addWidget(sectionLabel(
        L10n::pick(QStringLiteral("PDF Header logo align"), QStringLiteral("محاذاة شعار رأس الفاتورة")), this));
    auto* alignRow = new QHBoxLayout;
    m_alignGroup = new QButtonGroup(this);
    const QString alignNames[3] = {
        L10n::pick(QStringLiteral("Left"), QStringLiteral("اليسار")),
        L10n::pick(QStringLiteral("Center"), QStringLiteral("الوسط")),
        L10n::pick(QStringLiteral("Right"), QStringLiteral("اليمين"))};
    // The index is also the button's id. It has to agree with the order of names in
    // _pdfLogoAlignChanged() and the numbers in _currentTaxPreference(): 0 left, 1 center, 2
    // right.
    for (int i = 0; i < 3; ++i) {
        m_align[static_cast<size_t>(i)] = new QRadioButton(alignNames[i], this);
        m_alignGroup->addButton(m_align[static_cast<size_t>(i)], i);
        alignRow->addWidget(m_align[static_cast<size_t>(i)]);
    }
    alignRow->addStretch();
    // idClicked comes from the user's clicks and not from setChecked(), so rebuild() can set the
    // buttons without ending up back here.
    connect(m_alignGroup, &QButtonGroup::idClicked, this, [this](int id) { _pdfLogoAlignChanged(id); });
    column->addLayout(alignRow);

    // 5 and 6: the feed and the cut.
    m_feed = new FormField(
        L10n::pick(QStringLiteral("Thermal paper feed"), QStringLiteral("تغذية الورق الحراري")), 0, false, this);
    m_feed->edit()->addInputFilter(PatternFilter(PrintSettings::countPattern(), PatternFilter::Mismatch::RefuseEdit));
    m_feed->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(m_feed);
    m_cut = new QCheckBox(
        L10n::pick(QStringLiteral("Enable thermal paper cutting"), QStringLiteral("تمكين قطع الورق الحراري")), this);
    // clicked is used rather than toggled because rebuild() sets the box through setChecked().
    // That would emit toggled and flip the flag a second time. The flag in GlobalPrinters is what
    // counts, and the box is set from it afterwards.
    connect(m_cut, &QCheckBox::clicked, this, [this] {
        GlobalPrinters& printers = globalPrinters();
        printers.globalThermalPrintCut = !printers.globalThermalPrintCut;
        rebuild();
    });
    column->addWidget(m_cut);

    // 7 to 12: the print flags and the colours.
    column->addWidget(printFlagRow(
        m_printName,
        m_nameColourText,
        Colour::BusinessName,
        L10n::pick(QStringLiteral("Print business name"), QStringLiteral("طباعة اسم العمل"))));
    connect(m_printName, &QCheckBox::clicked, this, [this] {
        appData().globalPrintBusinessName = !appData().globalPrintBusinessName;
        rebuild();
    });
    column->addWidget(printFlagRow(
        m_printDescription,
        m_descriptionColourText,
        Colour::BusinessDescription,
        L10n::pick(QStringLiteral("Print business description"), QStringLiteral("طباعة وصف العمل"))));
    connect(m_printDescription, &QCheckBox::clicked, this, [this] {
        appData().globalPrintBusinessDescription = !appData().globalPrintBusinessDescription;
        rebuild();
    });
    // The parent of the colour label is the small widget holding both label and colour button, so
    // hiding it in rebuild() removes the two together when the flag is off.
    m_nameColour = m_nameColourText->parentWidget();
    m_descriptionColour = m_descriptionColourText->parentWidget();
    colourRow(column, Colour::Title, L10n::pick(QStringLiteral("Title text color"), QStringLiteral("لون نص العنوان")));
    colourRow(
        column, Colour::Normal, L10n::pick(QStringLiteral("Normal text color"), QStringLiteral("لون النص العادي")));
    colourRow(
        column,
        Colour::TableBorder,
        L10n::pick(QStringLiteral("Table border line color"), QStringLiteral("لون خط حدود الجدول")));
    colourRow(
        column,
        Colour::TableHeader,
        L10n::pick(QStringLiteral("Table header color"), QStringLiteral("لون رأس الجدول")));

    // 13: the last invoice number beside token numbering.
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(16);
    m_lastInvoice = new FormField(
        L10n::pick(QStringLiteral("Last Invoice#"), QStringLiteral("رقم الفاتورة الأخيرة")), 0, false, this);
    m_lastInvoice->edit()->setReadOnly(true);
    // Read-only fields still take the focus by default; without this, the tab key would stop at a
    // field that cannot be edited.
    m_lastInvoice->edit()->setFocusPolicy(Qt::NoFocus);
    m_lastInvoice->edit()->setStyleSheet(QStringLiteral("background: #ECEFF1;"));
    numbers->addWidget(m_lastInvoice, 1, Qt::AlignTop);
    m_token = new FormField(QString(), 0, false, this);
    m_tokenLabel = m_token->label();
    m_tokenLabel->setWordWrap(true);
    m_token->edit()->addInputFilter(PatternFilter(PrintSettings::tokenPattern(), PatternFilter::Mismatch::RefuseEdit));
    m_token->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_tokenTick = new QCheckBox(m_token);
    m_tokenTick->setToolTip(
        L10n::pick(QStringLiteral("Token# (Tick to turn on)"), QStringLiteral("رمز# (ضع علامة للتشغيل)")));
    // The tick goes before the field in the row and the reset button after it.
    m_token->row()->insertWidget(0, m_tokenTick, 0, Qt::AlignVCenter);
    m_tokenReset = iconButton(QStringLiteral("replay"), resetTip(), m_token);
    m_token->row()->addWidget(m_tokenReset);
    connect(m_tokenTick, &QCheckBox::clicked, this, &InvoiceSettings::tapTokenTick);
    connect(m_tokenReset, &QToolButton::clicked, this, &InvoiceSettings::resetToken);
    // The tick beside the field is worked out from its text, so typing must refresh it. textEdited
    // is not emitted for texts set by code.
    connect(m_token->edit(), &QLineEdit::textEdited, this, [this] { rebuild(); });
    numbers->addWidget(m_token, 1, Qt::AlignTop);
    column->addLayout(numbers);

    // 14 and 15: the footers.
    m_footer1 =
        new FormField(L10n::pick(QStringLiteral("Footer text 1"), QStringLiteral("نص التذييل 1")), 0, false, this);
    m_footer2 =
        new FormField(L10n::pick(QStringLiteral("Footer text 2"), QStringLiteral("نص التذييل 2")), 0, false, this);
    column->addWidget(m_footer1);
    column->addWidget(m_footer2);

    // 16: the copy counts.
    auto* copies = new QHBoxLayout;
    copies->setSpacing(16);
    m_billCopies =
        new FormField(L10n::pick(QStringLiteral("Bill Copy"), QStringLiteral("نسخة الفاتورة")), 0, false, this);
    m_billCopies->edit()->addInputFilter(
        PatternFilter(PrintSettings::countPattern(), PatternFilter::Mismatch::RefuseEdit));
    m_billCopies->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    copies->addWidget(m_billCopies, 1, Qt::AlignTop);
    m_orderSlipCopies = new FormField(
        L10n::pick(QStringLiteral("Order Slip Copy"), QStringLiteral("نسخة إيصال الطلب")), 0, false, this);
    m_orderSlipCopies->edit()->addInputFilter(
        PatternFilter(PrintSettings::countPattern(), PatternFilter::Mismatch::RefuseEdit));
    m_orderSlipCopies->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_orderSlipTick = new QCheckBox(m_orderSlipCopies);
    m_orderSlipCopies->row()->insertWidget(0, m_orderSlipTick, 0, Qt::AlignVCenter);
    connect(m_orderSlipTick, &QCheckBox::clicked, this, &InvoiceSettings::tapOrderSlipTick);
    connect(m_orderSlipCopies->edit(), &QLineEdit::textEdited, this, [this] { rebuild(); });
    copies->addWidget(m_orderSlipCopies, 1, Qt::AlignTop);
    column->addLayout(copies);
    column->addStretch();

    auto* foot = new QWidget(this);
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 8, 16, 12);
    m_update = new QPushButton(L10n::pick(QStringLiteral("UPDATE"), QStringLiteral("تحديث")), foot);
    m_update->setObjectName(QStringLiteral("updateButton"));
    m_update->setMinimumHeight(44);
    m_update->setMaximumWidth(760);
    m_update->setCursor(Qt::PointingHandCursor);
    m_update->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                       " font-weight: bold; padding: 0 16px; }"
                       "QPushButton:disabled { background: #B0BEC5; }")
            .arg(home_colors::primary.name()));
    connect(m_update, &QPushButton::clicked, this, &InvoiceSettings::onUpdatePressed);
    footRow->addWidget(m_update);
    page->addWidget(foot);

    // The order matters: the texts and the alignment are loaded first, then rebuild() derives the
    // ticks and the checked alignment from them.
    _getData();
    getLogoLocation();
    _currentTaxPreference();
    rebuild();
}

// A page can be shown more than once, for example after being hidden. m_started limits the fetch
// to the first time, so a later show does not start it again.
void InvoiceSettings::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (!m_started) {
        m_started = true;
        _getLastInvoiceNo();
    }
}

// The value of which is the slot in m_pictures, and rebuild() turns the slot number back into a
// Picture to find its path. The enum values therefore have to stay within the array and without
// gaps.
QWidget*
InvoiceSettings::pictureSection(QVBoxLayout* column, Picture which, const QString& label, const QString& placeholder)
{
    column->addWidget(sectionLabel(label, this));
    auto* row = new QHBoxLayout;
    PictureRow& picture = m_pictures[static_cast<size_t>(which)];
    picture.box = new PictureBox(sizeOf(which), placeholder, this);
    picture.box->setToolTip(label);
    connect(picture.box, &PictureBox::clicked, this, [this, which] { pickPicture(which); });
    row->addWidget(picture.box);
    picture.reset = iconButton(QStringLiteral("delete"), resetTip(), this);
    connect(picture.reset, &QToolButton::clicked, this, [this, which] { resetPicture(which); });
    row->addWidget(picture.reset, 0, Qt::AlignTop);
    row->addStretch();
    column->addLayout(row);
    return picture.box;
}

QToolButton* InvoiceSettings::colourRow(QVBoxLayout* column, Colour which, const QString& label)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 2);
    auto* text = new QLabel(label, this);
    row->addWidget(text);
    auto* button = iconButton(
        QStringLiteral("text_color"),
        L10n::pick(QStringLiteral("Select the color"), QStringLiteral("اختيار اللون")),
        this);
    button->setAccessibleName(label);
    // Kept by colour number so that rebuild() can tint the icon with the colour now chosen.
    m_colourButtons[static_cast<size_t>(which)] = button;
    connect(button, &QToolButton::clicked, this, [this, which] { openColourDialog(which); });
    row->addWidget(button);
    row->addStretch();
    column->addLayout(row);
    return button;
}

// Hands the new tick box and colour label back through box and colourText, as the caller connects
// the box and needs the label's parent. The colour button goes into the same array that
// colourRow() fills.
QWidget* InvoiceSettings::printFlagRow(QCheckBox*& box, QLabel*& colourText, Colour which, const QString& label)
{
    auto* line = new QWidget(this);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    box = new QCheckBox(label, line);
    row->addWidget(box);
    auto* colour = new QWidget(line);
    auto* colourLayout = new QHBoxLayout(colour);
    colourLayout->setContentsMargins(12, 0, 0, 0);
    colourText = new QLabel(L10n::pick(QStringLiteral("Color"), QStringLiteral("لون")) + QStringLiteral(": "), colour);
    colourLayout->addWidget(colourText);
    auto* button = iconButton(
        QStringLiteral("text_color"),
        L10n::pick(QStringLiteral("Select the color"), QStringLiteral("اختيار اللون")),
        colour);
    button->setAccessibleName(label);
    m_colourButtons[static_cast<size_t>(which)] = button;
    connect(button, &QToolButton::clicked, this, [this, which] { openColourDialog(which); });
    colourLayout->addWidget(button);
    row->addWidget(colour);
    row->addStretch();
    return line;
}

// Returns a reference into the app data, so the same method serves for reading a path in rebuild()
// and for changing it in pickPicture() and resetPicture(). The thermal logo leaves the switch and
// uses the last return, which also covers a value outside the enum.
QString& InvoiceSettings::pathOf(Picture which)
{
    AppData& app = appData();
    switch (which) {
    case Picture::PdfLogo:
        return app.globalHeaderPdfLogoPath;
    case Picture::Seal:
        return app.globalSealSignatureImagePath;
    case Picture::ThermalLogo:
        break;
    }
    return app.globalHeaderLogoPath;
}

// The same size sets the box on screen and the limit passed on when a chosen picture is prepared,
// so the two agree.
QSize InvoiceSettings::sizeOf(Picture which)
{
    return which == Picture::Seal ? HeaderPicture::kSealSize : HeaderPicture::kLogoSize;
}

// A reference into the shared colours, so openColourDialog() can assign to it and rebuild() can
// read from it. The business name colour uses the last return.
QRgb& InvoiceSettings::colourOf(Colour which)
{
    PrintColors& colors = PrintColors::instance();
    switch (which) {
    case Colour::BusinessDescription:
        return colors.globalBusinessDescriptionColor;
    case Colour::Title:
        return colors.globalPdfTitleColor;
    case Colour::Normal:
        return colors.globalPdfNormalColor;
    case Colour::TableBorder:
        return colors.globalPdfBorderLineColor;
    case Colour::TableHeader:
        return colors.globalPdfTableHeaderColor;
    case Colour::BusinessName:
        break;
    }
    return colors.globalBusinessNameColor;
}

// Takes just the typed texts. Flags, colours, paths and the alignment are not part of the form,
// because taps have already put them into the shared state.
PrintSettingsForm InvoiceSettings::form() const
{
    PrintSettingsForm f;
    f.paperFeed = m_feed->text();
    f.tokenNumber = m_token->text();
    f.footerText1 = m_footer1->text();
    f.footerText2 = m_footer2->text();
    f.billCopies = m_billCopies->text();
    f.orderSlipCopies = m_orderSlipCopies->text();
    return f;
}

// The two ticks are not set here, as rebuild() works them out from the texts. Callers need to run
// it afterwards.
void InvoiceSettings::setForm(const PrintSettingsForm& f)
{
    m_feed->setText(f.paperFeed);
    m_token->setText(f.tokenNumber);
    m_footer1->setText(f.footerText1);
    m_footer2->setText(f.footerText2);
    m_billCopies->setText(f.billCopies);
    m_orderSlipCopies->setText(f.orderSlipCopies);
}

void InvoiceSettings::_getData()
{
    setForm(PrintSettings::readForScreen(localStorage(), memory()));
    // Shows the number already known until _getLastInvoiceNo() brings a newer one.
    m_lastInvoice->setText(appData().globalLastInvoiceNo);
}

void InvoiceSettings::getLogoLocation()
{
    // pickPicture() puts this directly in front of a file name without adding a separator, so the
    // text has to end with one.
    logoLocation = HeaderPicture::folderText();
}

// Turns the stored word into a button number, "center" giving 1 for instance. Any other word, or
// none, clears the value, and rebuild() then leaves the three buttons unchecked instead of showing
// a choice nobody made.
void InvoiceSettings::_currentTaxPreference()
{
    const QString& align = appData().globalPdfLogoAlign;
    if (align == QLatin1String("left"))
        _taxPreferenceValue = 0;
    else if (align == QLatin1String("center"))
        _taxPreferenceValue = 1;
    else if (align == QLatin1String("right"))
        _taxPreferenceValue = 2;
    else
        _taxPreferenceValue.reset();
}

void InvoiceSettings::_pdfLogoAlignChanged(int value)
{
    static const char* const names[3] = {"left", "center", "right"};
    // The number is about to index the three names, so an id outside 0 to 2 must not get past
    // here.
    if (value < 0 || value > 2)
        return;
    _taxPreferenceValue = value;
    appData().globalPdfLogoAlign = QLatin1String(names[value]);
    rebuild();
}

QCoro::Task<> InvoiceSettings::_getLastInvoiceNo()
{
    // Made before the wait, while the page surely exists. After co_await it tells whether the page
    // is still there; if it is not, the coroutine ends without touching a member.
    Mounted mounted(this);
    isLoading = true;
    rebuild();
    const std::optional<QString> number = co_await PrintSettings::fetchLastInvoiceNo();
    if (!mounted)
        co_return;
    // When no number came back, the field and the app data keep the earlier one. Loading ends
    // either way, since the UPDATE button is disabled until then.
    if (number) {
        appData().globalLastInvoiceNo = *number;
        m_lastInvoice->setText(*number);
    }
    _setLoadingFalse();
}

void InvoiceSettings::_setLoadingFalse()
{
    if (!Mounted(this))
        return;
    isLoading = false;
    rebuild();
}

// Waits for the user's choice, has the file prepared at the wanted size, and then points the
// matching path at the result. A cancelled choice or a picture that cannot be prepared leaves the
// old path in place.
QCoro::Task<> InvoiceSettings::pickPicture(Picture which)
{
    Mounted mounted(this);
    const QSize size = sizeOf(which);
    const std::optional<QString> picked = co_await ImagePicker::current().pickImage(this, size);
    if (!mounted || !picked)
        co_return;
    const HeaderPicture::Result prepared = HeaderPicture::prepare(*picked, size);
    // The two failures get different notices, one for a picture that cannot be read and one for a
    // result that could not be written.
    if (prepared.outcome != HeaderPicture::Outcome::Written) {
        qDebug() << "picture not prepared:" << prepared.problem;
        ShowToast::warning(
            this,
            prepared.outcome == HeaderPicture::Outcome::Unreadable ? HeaderPicture::unreadableNotice()
                                                                   : HeaderPicture::notWrittenNotice());
        co_return;
    }
    lastFileName = QFileInfo(prepared.path).fileName();
    // Changes the app data straight away, so rebuild() shows the new picture before UPDATE is
    // pressed.
    pathOf(which) = logoLocation + lastFileName;
    rebuild();
}

void InvoiceSettings::resetPicture(Picture which)
{
    // Just the path is emptied; the picture file stays on disk. With an empty path the box goes
    // back to its placeholder.
    pathOf(which).clear();
    rebuild();
}

// The dialog opens on pickerColor, the colour picked last in whichever row. Cancelling changes
// neither that nor the row's colour.
QCoro::Task<> InvoiceSettings::openColourDialog(Colour which)
{
    Mounted mounted(this);
    const std::optional<QColor> picked =
        co_await colorPanelDialog(this, ColorPickerKind::Palette, QColor::fromRgba(pickerColor));
    if (!mounted || !picked)
        co_return;
    // Kept with its alpha, which matches the fromRgba() used when the colour is read back.
    colourOf(which) = picked->rgba();
    pickerColor = picked->rgba();
    rebuild();
}

// Runs a change on a plain copy of the texts and writes the result back, so the tick and reset
// rules in PrintSettings need not know about widgets. The rebuild() at the end makes the ticks
// follow the new texts; a click may already have switched the box, but what the text says wins.
void InvoiceSettings::changeForm(const std::function<void(PrintSettingsForm&)>& change)
{
    PrintSettingsForm f = form();
    change(f);
    setForm(f);
    rebuild();
}

void InvoiceSettings::tapTokenTick()
{
    changeForm([](PrintSettingsForm& f) { PrintSettings::tapTokenTick(f, appData()); });
}

void InvoiceSettings::resetToken()
{
    changeForm([](PrintSettingsForm& f) { PrintSettings::resetToken(f, appData()); });
}

void InvoiceSettings::tapOrderSlipTick()
{
    changeForm([](PrintSettingsForm& f) { PrintSettings::tapOrderSlipTick(f, globalPrinters()); });
    // Leaves the cursor behind the last character, so that further typing adds to the number.
    m_orderSlipCopies->edit()->setCursorPosition(static_cast<int>(m_orderSlipCopies->text().size()));
}

// Checks the form, saves it, and closes the page on success. If the check or the save fails, the
// page stays open with the typed texts, so the user can correct them or try again.
void InvoiceSettings::onUpdatePressed()
{
    if (isLoading)
        return;
    // focusWidget() is null when nothing on the page has had the focus. Clearing it ends the
    // editing of the current field before the texts are read.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    PrintSettingsForm f = form();
    const PrintSettingsCheck check = PrintSettings::check(f, memory());
    // Written back from the checked form, so the field shows the same value that is passed to
    // save() below.
    m_orderSlipCopies->setText(f.orderSlipCopies);
    // The three fields receive their results before the test for success, so several wrong entries
    // are marked in one go.
    m_feed->check(check.paperFeed);
    m_billCopies->check(check.billCopies);
    m_orderSlipCopies->check(check.orderSlipCopies);
    if (!check.passed()) {
        rebuild();
        return;
    }

    isLoading = true;
    rebuild();
    const bool saved = PrintSettings::save(localStorage(), memory(), f);
    // Reset before looking at the result, so that the rebuild() after a failure enables the button
    // again.
    isLoading = false;
    if (!saved) {
        qDebug() << "invoice settings not saved:" << localStorage().errorString();
        rebuild();
        ShowToast::warning(
            this,
            L10n::pick(QStringLiteral("The settings could not be saved."), QStringLiteral("تعذر حفظ الإعدادات.")));
        return;
    }
    // Fetched before the page is popped, as the page may be on its way out afterwards. The toast
    // therefore belongs to the window and can outlast the page.
    QWidget* window = this->window();
    // Popped just when this page is on top; otherwise the call would remove some other page.
    if (Navigator* nav = Navigator::of(this); nav && nav->currentPage() == this)
        nav->pop();
    ShowToast::info(
        window, L10n::pick(QStringLiteral("Changes Have Been Updated"), QStringLiteral("تم تحديث التغييرات")));
}

// Brings the widgets in line with the shared state and the typed texts. It changes no settings
// itself, and the setters it uses do not emit the clicked signals connected above, so it may be
// called after any change without starting another one.
void InvoiceSettings::rebuild()
{
    for (size_t i = 0; i < m_pictures.size(); ++i)
        m_pictures[i].box->showPicture(pathOf(static_cast<Picture>(i)));

    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // the three are set. With no alignment chosen, the empty value equals none of 0, 1 and 2, and
    // the buttons all end up off.
    m_alignGroup->setExclusive(false);
    for (size_t i = 0; i < m_align.size(); ++i)
        m_align[i]->setChecked(_taxPreferenceValue == static_cast<int>(i));
    m_alignGroup->setExclusive(true);

    const AppData& app = appData();
    m_cut->setChecked(globalPrinters().globalThermalPrintCut);
    m_printName->setChecked(app.globalPrintBusinessName);
    m_printDescription->setChecked(app.globalPrintBusinessDescription);
    // A colour can be chosen just while its line is going to be printed.
    m_nameColour->setVisible(app.globalPrintBusinessName);
    m_descriptionColour->setVisible(app.globalPrintBusinessDescription);
    const PrintColors& colors = PrintColors::instance();
    // name() gives the colour as #rrggbb, without alpha, which the style sheet can read.
    m_nameColourText->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor::fromRgba(colors.globalBusinessNameColor).name()));
    m_descriptionColourText->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor::fromRgba(colors.globalBusinessDescriptionColor).name()));
    for (size_t i = 0; i < m_colourButtons.size(); ++i)
        m_colourButtons[i]->setIcon(
            homeIcon(QStringLiteral("text_color"), 24, QColor::fromRgba(colourOf(static_cast<Colour>(i)))));

    m_tokenLabel->setText(
        L10n::pick(QStringLiteral("Token# (Tick to turn on)"), QStringLiteral("رمز# (ضع علامة للتشغيل)"))
        + QLatin1Char(' ') + L10n::pick(QStringLiteral("Shift ID"), QStringLiteral("معرف الوردية"))
        + QStringLiteral(": ") + app.globalShiftId);
    // Ticks are not stored anywhere: they are read from the field's text each time, so tick and
    // text cannot disagree after a rebuild.
    m_tokenTick->setChecked(PrintSettings::isTicked(m_token->text()));
    m_orderSlipTick->setChecked(PrintSettings::isTicked(m_orderSlipCopies->text()));

    // isLoading drives both the progress bar and the button, so whoever changes it has to call
    // rebuild() for the change to show.
    m_progress->setVisible(isLoading);
    m_update->setEnabled(!isLoading);
}

}  // namespace nv

#include "moc_invoice_settings.cpp"
