// Renders every shared dialog, picker and control in English and in Arabic to PNG files,
// for looking at them: dialog_shots <folder>
#include "shell/global/app_data.h"
#include "shell/global/controls/color_pickers.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/fit_text.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "shell/utils/app_images.h"
#include "shell/utils/date_picker.h"
#include "shell/utils/modal_overlay.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

using namespace nv;

namespace {

// Set once in main before the first picture is taken, and read by shot.
QString g_folder;

// Saves the window with whatever overlays lie on it, since a grab includes child widgets. The
// language suffix keeps the two runs apart: "alert" becomes alert_en.png and then alert_ar.png.
void shot(QWidget& window, const QString& name)
{
    // Runs the event loop briefly so that pending layout and painting are done before the grab.
    QTest::qWait(50);
    const QString suffix = L10n::isArabic() ? QStringLiteral("_ar") : QStringLiteral("_en");
    window.grab().save(g_folder + QLatin1Char('/') + name + suffix + QStringLiteral(".png"));
}

// Dismisses overlays from the top down until none is left. The loop relies on dismiss taking the
// overlay off the top before it returns.
void closeAll(QWidget& window)
{
    while (ModalOverlay* o = ModalOverlay::top(&window))
        o->dismiss();
    // Lets events posted by the closing dialogs run before the next one opens.
    QTest::qWait(10);
}

// Builds the plain screen that shows behind the dialogs. The window owns it, and the caller may
// delete it earlier.
QWidget* page(QWidget& window)
{
    auto* p = new QWidget(&window);
    auto* layout = new QVBoxLayout(p);
    auto* bar = new QHBoxLayout;
    bar->addWidget(globalIcon(p));
    bar->addWidget(new QLabel(L10n::pick(QStringLiteral("Norvado"), QStringLiteral("نورفادو")), p));
    bar->addStretch();
    bar->addWidget(barCode(p));
    bar->addWidget(whatsApp(p));
    layout->addLayout(bar);
    layout->addWidget(new QLabel(L10n::pick(QStringLiteral("A screen under the dialog"), QStringLiteral("شاشة تحت الحوار")), p));
    layout->addStretch();
    // The window has no layout, so the page has to be given its size by hand.
    p->setGeometry(window.rect());
    // A child added to a window that is already visible stays hidden until it is shown explicitly.
    p->show();
    return p;
}

// Takes the whole set of pictures in one language. Each dialog is opened, saved and closed before
// the next, so that no picture shows two of them. The controls come last, on a page that replaces
// the backdrop.
void run(const QLocale& locale)
{
    // Has to come first, because the texts, the layout direction and the file suffix below all
    // depend on the language loaded.
    loadLanguage(locale);
    const bool ar = L10n::isArabic();
    // The application data is one shared object, so these texts remain after the run. The second
    // language overwrites them, and they must be set before the network dialogs open.
    AppData& app = AppData::instance();
    app.globalNoInternetTitle = ar ? QStringLiteral("لا يوجد اتصال بالإنترنت") : QStringLiteral("NO INTERNET");
    app.globalNetworkIssueTitle = ar ? QStringLiteral("مشكلة في الشبكة") : QStringLiteral("NETWORK ISSUE");
    app.globalNoInternetMessage = ar ? QStringLiteral("واجهنا مشكلة في الشبكة. يرجى التحقق من اتصالك بالإنترنت أو المحاولة مرة أخرى لاحقًا.")
                                     : QStringLiteral("We faced a network issue. Please check your internet connection or try again later.");
    app.globalNetworkIssueMessage = app.globalNoInternetMessage;

    QWidget window;
    // Children inherit the direction from the window, which mirrors the page and controls for
    // Arabic without setting it on each.
    window.setLayoutDirection(L10n::layoutDirection());
    window.resize(1024, 740);
    window.show();
    QWidget* screen = page(window);

    // Opening a dialog does not block, here or in the calls below, so the picture can be taken on
    // the next line and the dialog closed from outside.
    globalNoConnectivity(screen, [] {});
    shot(window, QStringLiteral("no_connectivity"));
    closeAll(window);
    globalNetworkIssue(screen);
    shot(window, QStringLiteral("network_issue"));
    closeAll(window);
    globalConnectivityIssue(screen, ar ? QStringLiteral("فشل إرسال الرسالة") : QStringLiteral("SMS FAILED"),
                            ar ? QStringLiteral("تعذر إرسال رمز التحقق.") : QStringLiteral("The verification code could not be sent."),
                            [] {});
    shot(window, QStringLiteral("connectivity_issue"));
    closeAll(window);
    globalAlertDialog(screen, QStringLiteral("failed"),
                      ar ? QStringLiteral("رقم الفاتورة موجود بالفعل. يرجى المحاولة مرة أخرى.")
                         : QStringLiteral("The invoice number already exists. Please try again."));
    shot(window, QStringLiteral("alert"));
    closeAll(window);
    // The answer is of no interest here. closeAll ends the question without one.
    confirmDialog(screen, {ar ? QStringLiteral("مسح السلة") : QStringLiteral("Clear Basket"),
                           ar ? QStringLiteral("هل تريد إزالة جميع العناصر من السلة؟")
                              : QStringLiteral("Do you want to remove all items from the basket?")});
    shot(window, QStringLiteral("confirm"));
    closeAll(window);

    datePicker(screen, {QDate(2025, 3, 3)});
    shot(window, QStringLiteral("date_picker"));
    closeAll(window);
    dateRangePicker(screen, {QDate(2025, 3, 1), QDate(2025, 3, 5)});
    shot(window, QStringLiteral("date_range_picker"));
    closeAll(window);

    // This colour is one of the block's swatches, so the picture includes the mark on the current
    // colour.
    colorPanelDialog(screen, ColorPickerKind::Block, QColor::fromRgba(0xFF03A9F4));
    shot(window, QStringLiteral("color_block"));
    closeAll(window);
    // Light blue 800 is a shade and not a block colour, so the palette opens on the light blue
    // family.
    colorPanelDialog(screen, ColorPickerKind::Palette, QColor::fromRgba(0xFF0277BD));
    shot(window, QStringLiteral("color_palette"));
    closeAll(window);

    // Three notices are raised without closing any, so one picture shows the three kinds together.
    ShowToast::info(screen, ar ? QStringLiteral("تمت إضافة العنصر") : QStringLiteral("ITEM ADDED"));
    ShowToast::warning(screen, ar ? QStringLiteral("يرجى توصيل الطابعة") : QStringLiteral("Please connect the printer"));
    ShowToast::error(screen, ar ? QStringLiteral("تعذر العثور على هذا العنصر") : QStringLiteral("COULDN'T FIND THIS ITEM"));
    shot(window, QStringLiteral("notices"));
    // Notices are not modal overlays, so closeAll would leave them. Deleting their host keeps them
    // out of the pictures of the controls.
    delete ToastHost::of(&window);

    // The controls on one page.
    delete screen;
    // Takes the place of the deleted page and, like it, is sized by hand to fill the window.
    auto* controls = new QWidget(&window);
    controls->setGeometry(window.rect());
    auto* layout = new QVBoxLayout(controls);
    auto* strip = new ProgressStrip(controls);
    // An idle strip does not animate, so it is made busy to be seen at work.
    strip->setBusy(true);
    layout->addWidget(strip);
    auto* field = new TypeAheadField(controls);
    field->setPlaceholderText(ar ? QStringLiteral("البحث عن منتج / باركود") : QStringLiteral("SEARCH ITEM / BARCODE"));
    // Ignores the typed text and offers the same three names, which keeps the picture the same in
    // both languages.
    field->setSource([](const QString&) {
        return QVariantList{QStringLiteral("SUGAR 1KG"), QStringLiteral("SALT 500G"), QStringLiteral("SOAP")};
    });
    field->setRowBuilder([ar](const QVariant& v) {
        // Rows may hold markup. This one has a bold name, a second line and a coloured part, to
        // show that the list draws them.
        return SuggestionRow{QIcon(), QStringLiteral("<b>%1</b><br>%2: 1001 &nbsp; %3: 45.00 &nbsp; <span style='color:red'>%4: 0.000</span>")
                                          .arg(v.toString(), ar ? QStringLiteral("الشفرة") : QStringLiteral("Code"),
                                               ar ? QStringLiteral("سعر") : QStringLiteral("Price"),
                                               ar ? QStringLiteral("المخزون") : QStringLiteral("Stock"))};
    });
    layout->addWidget(field);
    auto* row = new QHBoxLayout;
    auto* fit = new FitText(QStringLiteral("₹ 123456789.50"), controls);
    fit->setSizes({27, 25, 22, 20, 18});
    // A narrow fixed box makes the long amount step down through the sizes instead of appearing at
    // 27.
    fit->setFixedSize(180, 40);
    fit->setBold(true);
    row->addWidget(fit);
    row->addWidget(new Spinner(Spinner::Kind::FadingCircle, 50, controls));
    row->addWidget(new Spinner(Spinner::Kind::ThreeBounce, 30, controls));
    row->addStretch();
    layout->addLayout(row);
    auto* model = new QStandardItemModel(300, 6, controls);
    const QStringList heads = ar ? QStringList{QStringLiteral("العميل"), QStringLiteral("تاريخ"), QStringLiteral("العناصر"),
                                               QStringLiteral("كمية"), QStringLiteral("الفاتورة"), QStringLiteral("الخصم")}
                                 : QStringList{QStringLiteral("CUSTOMER"), QStringLiteral("DATE"), QStringLiteral("ITEMS"),
                                               QStringLiteral("QTY"), QStringLiteral("BILL"), QStringLiteral("DISC")};
    model->setHorizontalHeaderLabels(heads);
    // Three hundred rows are enough to scroll. Column 1 holds dates that repeat after nine rows,
    // so row index 9 is again 2025/03/01. The other cells hold (r + 1) * (c + 3): row index 1 and
    // column 2 give 2 * 5, shown as "10.00".
    for (int r = 0; r < 300; ++r) {
        model->setVerticalHeaderItem(r, new QStandardItem(QString::number(r + 1)));
        for (int c = 0; c < 6; ++c)
            model->setItem(r, c, new QStandardItem(c == 1 ? QStringLiteral("2025/03/0%1").arg(r % 9 + 1)
                                                          : QStringLiteral("%1.00").arg((r + 1) * (c + 3))));
    }
    auto* table = new DataTable(controls);
    table->setModel(model);
    table->setCornerText(ar ? QStringLiteral("رقم متسلسل") : QStringLiteral("SL#"));
    table->setColumnWidths({130, 120, 110, 100, 100, 100});
    // The stretch factor gives the table the height left over by the rows above it.
    layout->addWidget(table, 1);
    controls->show();
    field->setFocus();
    field->setText(QStringLiteral("S"));
    // Setting the text from code does not open the list, so it is opened explicitly.
    field->showSuggestions();
    // Moves away from the first rows, so the picture shows the headers staying in place over
    // scrolled content.
    table->verticalScrollBar()->setValue(200);
    shot(window, QStringLiteral("controls"));
    // The list would otherwise cover the upper part of the table in the second picture.
    field->hideSuggestions();
    table->horizontalScrollBar()->setValue(60);
    shot(window, QStringLiteral("controls_table"));
}

}  // namespace

// Prepares one look for both languages, then takes the pictures and ends. There is no call to
// exec, because the waits in shot and closeAll run the event loop as far as it is needed.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Roboto"));
    // Asks for another sans serif font where Roboto is not installed.
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);
    QPalette pal = app.palette();
    pal.setColor(QPalette::Window, QColor(0xFFF3F5F7));
    pal.setColor(QPalette::Highlight, QColor(0xFF465866));
    app.setPalette(pal);
    // Without an argument the pictures go to the current folder.
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Creates missing parent folders too and accepts one that exists. Saving a picture does not
    // create its folder.
    QDir().mkpath(g_folder);
    run(QLocale(QLocale::English, QLocale::UnitedStates));
    run(QLocale(QLocale::Arabic, QLocale::SaudiArabia));
    return 0;
}
