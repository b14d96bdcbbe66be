// The invoice settings screen against the local service: the last invoice number, saving with
// and without a connection, a store that refuses the save, the pictures, the colour dialogs,
// token numbering, the order-slip count, and the next receipt on the stand-in printer.
#include "platform/escpos/escpos_decoder.h"
#include "platform/escpos/escpos_generator.h"
#include "printing/core/header_picture.h"
#include "printing/core/global_printers.h"
#include "printing/core/global_thermal_print_service.h"
#include "printing/invoice_settings/image_picker.h"
#include "printing/invoice_settings/invoice_settings.h"
#include "service/printer/stand_in_printer.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/color_pickers.h"
#include "shell/global/controls/form_field.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/utils/modal_overlay.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/wait_for.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sqlite3.h>

using namespace nv;
using namespace std::chrono_literals;
using Colour = InvoiceSettings::Colour;
using Picture = InvoiceSettings::Picture;

namespace {

// init() puts this into the program's state, and lastInvoiceNumberShown expects it again in the
// request body.
const QString kBusiness = QStringLiteral("0006123a4b5c6d7e8f90a1b2c3d40001");

// Hands the screen the file a test names; none stands for a cancelled choice.
class FakePicker : public ImagePicker {
public:
    // Stays set after a pick, so several clicks can hand over the same file until a test changes
    // it or init() clears it.
    std::optional<QString> next;
    QList<QSize> hints;
    QCoro::Task<std::optional<QString>> pickImage(QWidget*, QSize hint) override
    {
        // Recorded before the answer, so a cancelled choice leaves its hint too.
        hints << hint;
        // QCoro moves from an lvalue that is co_returned: hand it a copy.
        std::optional<QString> answer = next;
        co_return answer;
    }
};

// The notices shown, as "info: text" or "warning: text".
QStringList noticeTexts(QWidget* window)
{
    // Stays empty when the window has no toast host, so a comparison with an expected notice fails
    // instead of crashing.
    QStringList texts;
    if (ToastHost* host = ToastHost::of(window))
        for (QWidget* notice : host->notices()) {
            // Every kind other than Warning is reported as "info".
            const bool warning = notice->property("kind").toInt() == static_cast<int>(ShowToast::Kind::Warning);
            texts << (warning ? QStringLiteral("warning: ") : QStringLiteral("info: "))
                    + notice->findChild<QLabel*>(QStringLiteral("title"))->text();
        }
    return texts;
}

// On the box itself: a check box takes clicks on its mark and text only.
void tick(QCheckBox* box)
{
    // The mark is at the left edge, or at the right edge in a right-to-left layout. Eight pixels
    // in from that edge lands on it; the middle of a wide box could miss both mark and text.
    const int x = box->isRightToLeft() ? box->width() - 8 : 8;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
}

// Types key by key so that the field's own input rules apply, as they do for a user: "1.5" in the
// token field ends up as "15". Backspace empties the field first, so an empty text simply clears
// it.
void typeInto(FormField* field, const QString& text)
{
    field->edit()->setFocus();
    field->edit()->selectAll();
    QTest::keyClick(field->edit(), Qt::Key_Backspace);
    QTest::keyClicks(field->edit(), text);
}

// The 300 x 100 size matches neither target, 420 x 120 or 420 x 240, so a test can tell that the
// picture was resized.
QString savedPicture(const QTemporaryDir& dir, const QString& name)
{
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(QColor(0xFF1565C0u));
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// Constructing a Fixture opens the screen, which starts the last-number request. Stored values,
// faults and the service address therefore have to be set before it.
struct Fixture : test::ScreenFixture<InvoiceSettings> {
    Fixture()
        : test::ScreenFixture<InvoiceSettings>(new InvoiceSettings)
    {}
    // Turns false once the page has been left, whether by a successful save or by going back.
    bool open() const { return nav->currentPage() == screen.data(); }
    // Waits for the last-number request to end.
    bool settled() const
    {
        // The screen pointer is checked first because the page may be gone while this waits; the
        // result is then false after ten seconds.
        return QTest::qWaitFor([this] { return screen && !screen->isLoading; }, 10000);
    }
    // A disabled button ignores the click, so tests call settled() before this.
    void update() const { QTest::mouseClick(screen->updateButton(), Qt::LeftButton); }
};

}  // namespace

// One local service runs for the whole class, while store, program state, colours, printers and
// picker are put back before each test.
class TestInvoiceSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    test::FreshStore m_store;
    FakePicker m_picker;
    QTemporaryDir m_fixtures;

    service::Service& svc() { return m_service->service(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = test::startLocalService();
        // The picker is registered by address, so cleanupTestCase() takes it out again before this
        // object and its member are destroyed.
        ImagePicker::setCurrent(&m_picker);
    }
    void cleanupTestCase() { ImagePicker::setCurrent(nullptr); }
    void cleanup() { QVERIFY(m_service->settle()); }

    void init()
    {
        // The store is opened first, so what a test writes goes into this one and values left by
        // the previous test do not reach the screen.
        QVERIFY(m_store.open());
        AppData& d = appData();
        // The reset has to come before the assignments below, which give the role, the login and
        // the business that the request carries.
        d.reset();
        d.globalUserRole = QStringLiteral("Admin");
        d.globalClientId = QString::fromStdString(svc().config().demoMobile);
        d.globalAuth = QString::fromStdString(svc().config().accessString);
        d.globalBusinessId = kBusiness;
        // Colours and printers live in objects shared by the whole program, outside AppData, so
        // they need their own reset.
        PrintColors::instance() = PrintColors();
        globalPrinters().reset();
        // Tests leave faults set, and one row of savesWithoutTheService points the client at
        // another address. Both are undone here, so a test may end without cleaning up.
        svc().clearFaults();
        m_service->makeClientUseIt();
        // With no file named, a click on a picture box counts as cancelled, so a test has to set
        // one on purpose.
        m_picker.next.reset();
        m_picker.hints.clear();
    }

    // The last number fills the read-only field; UPDATE waits for it.
    void lastInvoiceNumberShown()
    {
        Fixture f;
        // Checked before the event loop is run to wait for the answer, so the loading state can
        // still be seen.
        QVERIFY(f.screen->isLoading);
        QVERIFY(!f.screen->updateButton()->isEnabled());
        QVERIFY(f.screen->progressBar()->isVisible());
        QVERIFY(f.settled());
        const QString number = f.screen->lastInvoiceField()->text();
        // The part after the last slash is left open and just has to be non-empty and free of
        // spaces.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^00000/INV/B2C/\\S+$")).match(number).hasMatch(), qPrintable(number));
        QCOMPARE(appData().globalLastInvoiceNo, number);
        QVERIFY(f.screen->lastInvoiceField()->edit()->isReadOnly());
        QVERIFY(f.screen->updateButton()->isEnabled());
        QVERIFY(!f.screen->progressBar()->isVisible());
        const std::string body = svc().log().last("get-last-sales-invoice-no")->body;
        // The whole text is compared, so an extra key or another key order fails as well. The log
        // shows the access string as "***".
        QCOMPARE(
            QByteArray::fromStdString(body),
            QByteArray("{\"auth\":\"***\",\"client_id\":\"")
                + appData().globalClientId.toUtf8() + "\",\"business_id\":\"" + kBusiness.toUtf8() + "\"}");
    }

    // Without the service the page opens with an empty number, and UPDATE saves all the same.
    void savesWithoutTheService_data()
    {
        // One row fails while connecting, the other after the service has been reached; the page
        // has to treat both alike.
        QTest::addColumn<bool>("refused");
        QTest::newRow("nothing listens") << true;
        QTest::newRow("connection dropped") << false;
    }
    void savesWithoutTheService()
    {
        QFETCH(bool, refused);
        // Either failure has to be in place before the Fixture is built, because building it sends
        // the request.
        if (refused)
            ProgramSettings::instance().setValue(
                QStringLiteral("service/base_url"), QStringLiteral("https://127.0.0.1:1/"));
        else
            svc().faults().set("get-last-sales-invoice-no", service::Fault::dropped());
        Fixture f;
        QVERIFY(f.settled());
        QCOMPARE(f.screen->lastInvoiceField()->text(), QString());
        // The missing number is not shown as a field error, and it does not hold back UPDATE.
        QVERIFY(f.screen->lastInvoiceField()->errorLabel()->isHidden());
        typeInto(f.screen->footer1Field(), QStringLiteral("Offline footer"));
        f.update();
        QVERIFY(!f.open());
        // The notice is looked up on the root window, so it can still be read after the page has
        // closed. Comparing the whole list also shows that the failed request added no warning of
        // its own.
        QCOMPARE(noticeTexts(&f.root), QStringList{"info: Changes Have Been Updated"});
        // Store and memory are checked separately, since a save has to change both.
        QCOMPARE(localStorage().getString("footer_text1"), std::optional<QString>("Offline footer"));
        QCOMPARE(appData().globalFooterText1, QStringLiteral("Offline footer"));
    }

    // A page that has gone takes nothing from a late answer.
    void lateAnswerTouchesNoClosedPage_data() { test::addLeaveRows(); }
    void lateAnswerTouchesNoClosedPage()
    {
        QFETCH(test::Leave, leave);
        svc().faults().set("get-last-sales-invoice-no", service::Fault::delayed(200ms));
        // Counted before the page opens, because the log may hold requests of earlier tests.
        const size_t asked = svc().log().count("get-last-sales-invoice-no");
        Fixture f;
        // Leaving sooner could mean that no request was under way. Once the service has logged it,
        // the answer is held back for 200 ms and the page is left in that time.
        QVERIFY(QTest::qWaitFor([&] { return svc().log().count("get-last-sales-invoice-no") == asked + 1; }, 5000));
        f.leave(leave);
        // Runs the event loop well past the 200 ms delay, so the late answer has had time to
        // arrive before memory is checked.
        QTest::qWait(600);
        QCOMPARE(appData().globalLastInvoiceNo, QString());
        QVERIFY(!appData().globalIsLoading);
    }

    // The back key leaves the page while it waits; nothing of the visit is saved.
    void backIsNotRefused()
    {
        // The delay keeps the page loading while the token is typed and the back key is handled.
        svc().faults().set("get-last-sales-invoice-no", service::Fault::delayed(300ms));
        Fixture f;
        QVERIFY(f.screen->isLoading);
        typeInto(f.screen->tokenField(), QStringLiteral("9"));
        QVERIFY(f.nav->maybePop());
        QVERIFY(!f.open());
        // The typed 9 was held by the field alone, so it disappears with the page.
        QCOMPARE(appData().globalTokenNumber, qint64(0));
        QVERIFY(!localStorage().containsKey("token_number"));
    }

    // An alignment of another text selects no radio and goes back to the store as it was.
    void unknownAlignmentKept()
    {
        QVERIFY(localStorage().setString("pdf_logo_align", "middle"));
        Fixture f;
        QVERIFY(f.settled());
        // "middle" matches none of the three radios, and the screen must not fall back to one of
        // them.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!f.screen->alignRadio(i)->isChecked());
        // This member holds the index of the chosen alignment: empty for an unknown text, 2 once
        // the third radio is clicked below.
        QVERIFY(!f.screen->_taxPreferenceValue);
        f.update();
        QVERIFY(!f.open());
        QCOMPARE(localStorage().getString("pdf_logo_align"), std::optional<QString>("middle"));

        // A second visit, because the first page closed with its save. Here the click changes
        // memory at once, without UPDATE.
        Fixture again;
        QVERIFY(again.settled());
        QTest::mouseClick(again.screen->alignRadio(2), Qt::LeftButton);
        QCOMPARE(appData().globalPdfLogoAlign, QStringLiteral("right"));
        QVERIFY(again.screen->alignRadio(2)->isChecked());
        QCOMPARE(again.screen->_taxPreferenceValue, std::optional<int>(2));
    }

    // Each dialog opens on the colour picked last in this visit, a pick applies at once, and
    // without a save a restart brings the stored colours back.
    void colourDialogs()
    {
        // The one colour this test stores. The restart at the end has to bring it back, while
        // colours without a stored value return to their defaults.
        QVERIFY(localStorage().setInt("print_pdf_title_color", 0xFF000000));
        Fixture f;
        QVERIFY(f.settled());
        QCOMPARE(PrintColors::instance().globalPdfTitleColor, QRgb(0xFF000000));
        const QList<QList<QRgb>>& families = MaterialColors::families();
        // The colour the first dialog opens on. From then on it is the colour picked in the round
        // before.
        QRgb expected = 0xFFFD625D;
        const QList<Colour> colours{
            Colour::BusinessName,
            Colour::BusinessDescription,
            Colour::Title,
            Colour::Normal,
            Colour::TableBorder,
            Colour::TableHeader};
        for (int i = 0; i < colours.size(); ++i) {
            QToolButton* button = f.screen->colourButton(colours[i]);
            QVERIFY(button->isVisible());
            QCOMPARE(button->toolTip(), QStringLiteral("Select the color"));
            QTest::mouseClick(button, Qt::LeftButton);
            ModalOverlay* dialog = ModalOverlay::top(&f.root);
            QVERIFY(dialog);
            auto* picker = dialog->panel()->findChild<PaletteColorPicker*>();
            QVERIFY(picker);
            // The dialog starts from the previous pick, not from the colour being edited: for
            // Title it shows families[2][3], although the title colour is black at that moment.
            QCOMPARE(picker->currentColor().rgba(), expected);
            // Every round takes another family, so a pick written to the wrong setting would show.
            // BusinessName gets families[1][3], Title families[3][3] and TableHeader
            // families[6][3].
            const int family = i + 1;
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->familyRect(family).center());
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->shadeRect(3).center());
            // Choosing a shade closes the dialog by itself. Waiting for that keeps the next round
            // from finding the old dialog on top.
            QTRY_VERIFY(!ModalOverlay::top(&f.root));
            expected = families[family][3];
            QTRY_COMPARE(InvoiceSettings::colourOf(colours[i]), expected);
            QCOMPARE(f.screen->pickerColor, expected);
        }
        // Closed without a pick: nothing changes.
        QTest::mouseClick(f.screen->colourButton(Colour::Title), Qt::LeftButton);
        // The point (2, 2) is in the corner of the overlay, outside the panel, so this click
        // dismisses the dialog.
        QTest::mouseClick(ModalOverlay::top(&f.root), Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_VERIFY(!ModalOverlay::top(&f.root));
        QCOMPARE(InvoiceSettings::colourOf(Colour::Title), families[3][3]);
        QCOMPARE(f.screen->pickerColor, expected);

        // Leaves without UPDATE, then reads the store as a program start does. The picks were held
        // in memory alone, so they are lost.
        f.nav->pop();
        PrintSettings::readAtStart(localStorage(), {appData(), PrintColors::instance(), globalPrinters()});
        QCOMPARE(PrintColors::instance().globalPdfTitleColor, QRgb(0xFF000000));
        QCOMPARE(PrintColors::instance().globalBusinessNameColor, QRgb(0xFF0277BD));
        QCOMPARE(PrintColors::instance().globalPdfTableHeaderColor, QRgb(0xFFB3E5FC));
    }

    // The print flags show their colour only while set; a tap inverts them at once.
    void printFlagsAndCut()
    {
        Fixture f;
        QVERIFY(f.settled());
        QVERIFY(f.screen->nameColourText()->isVisible());
        QCOMPARE(f.screen->nameColourText()->text(), QStringLiteral("Color: "));
        // Both print flags start set, so this first click turns the flag off, and the colour label
        // and button disappear with it.
        tick(f.screen->printNameBox());
        QVERIFY(!appData().globalPrintBusinessName);
        QVERIFY(!f.screen->nameColourText()->isVisible());
        QVERIFY(!f.screen->colourButton(Colour::BusinessName)->isVisible());
        tick(f.screen->printDescriptionBox());
        QVERIFY(!appData().globalPrintBusinessDescription);
        tick(f.screen->cutBox());
        // The cut flag is already changed in memory here, although UPDATE has not been clicked.
        QVERIFY(globalPrinters().globalThermalPrintCut);
        QVERIFY(f.screen->cutBox()->isChecked());
    }

    // The token and the footers reach memory only at the save; the tick follows the text.
    void tokenAndFootersAtTheSave()
    {
        Fixture f;
        QVERIFY(f.settled());
        FormField* token = f.screen->tokenField();
        // Zero means that token numbering is off, which is why the box starts unticked.
        QCOMPARE(token->text(), QStringLiteral("0"));
        QVERIFY(!f.screen->tokenTick()->isChecked());
        typeInto(token, QStringLiteral("1.5"));
        QCOMPARE(token->text(), QStringLiteral("15"));  // whole numbers only
        typeInto(token, QStringLiteral("1234567"));
        // The field takes five characters; the sixth and seventh keys are dropped and the earlier
        // digits stay.
        QCOMPARE(token->text(), QStringLiteral("12345"));
        typeInto(token, QStringLiteral("7"));
        QVERIFY(f.screen->tokenTick()->isChecked());
        typeInto(f.screen->footer1Field(), QStringLiteral("First line"));
        typeInto(f.screen->footer2Field(), QString());
        typeInto(f.screen->billCopyField(), QStringLiteral("2a"));
        QCOMPARE(f.screen->billCopyField()->text(), QStringLiteral("2"));  // digits only
        // The field shows 7 by now, but memory keeps its starting values until UPDATE.
        QCOMPARE(appData().globalTokenNumber, qint64(0));
        QCOMPARE(appData().globalFooterText1, QStringLiteral("We Value Your Business Again!"));
        f.update();
        QVERIFY(!f.open());
        QCOMPARE(appData().globalTokenNumber, qint64(7));
        QCOMPARE(appData().globalFooterText1, QStringLiteral("First line"));
        QCOMPARE(appData().globalFooterText2, QString());
        // An emptied footer is stored as an empty text. Were the key removed instead, getString
        // would return nothing and this comparison would fail.
        QCOMPARE(localStorage().getString("footer_text2"), std::optional<QString>(""));
        QCOMPARE(localStorage().getInt("receipt_print_copies"), std::optional<qint64>(2));
    }

    // The box and the number move together: ticking gives 1 and a new shift ID, the reset goes
    // back to 1 with another ID, and unticking gives 0 and clears the ID. Unlike the number, the
    // ID reaches memory without a save.
    void tokenTickAndReset()
    {
        Fixture f;
        QVERIFY(f.settled());
        tick(f.screen->tokenTick());
        QCOMPARE(f.screen->tokenField()->text(), QStringLiteral("1"));
        const QString shift = appData().globalShiftId;
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(shift).hasMatch());
        QVERIFY(f.screen->tokenLabel()->text().endsWith(QStringLiteral("Shift ID: ") + shift));
        // Moves the number away from 1, so the reset has something visible to undo.
        typeInto(f.screen->tokenField(), QStringLiteral("5"));
        QTest::mouseClick(f.screen->tokenReset(), Qt::LeftButton);
        QCOMPARE(f.screen->tokenField()->text(), QStringLiteral("1"));
        QVERIFY(appData().globalShiftId != shift);
        tick(f.screen->tokenTick());
        QCOMPARE(f.screen->tokenField()->text(), QStringLiteral("0"));
        QCOMPARE(appData().globalShiftId, QString());
        QCOMPARE(f.screen->tokenReset()->toolTip(), QStringLiteral("Click to reset"));
    }

    // The order-slip tick forgets the order-slip printer: UPDATE then asks for one until the
    // count is 0 again, and the save removes the order-slip keys.
    void orderSlipTick()
    {
        // Stored before the Fixture is built, so the screen starts with an order-slip printer
        // already selected.
        QVERIFY(localStorage().setString("selected_kot_printer_name", "Kitchen"));
        QVERIFY(localStorage().setString("selected_kot_printer_address", "AA:BB"));
        Fixture f;
        QVERIFY(f.settled());
        QCOMPARE(globalPrinters().globalKOTPrinterAddress, std::optional<QString>("AA:BB"));
        tick(f.screen->orderSlipTick());
        QCOMPARE(f.screen->orderSlipField()->text(), QStringLiteral("1"));
        QVERIFY(f.screen->orderSlipTick()->isChecked());
        // The address is gone from memory at once; the stored keys stay until a save succeeds.
        QVERIFY(!globalPrinters().globalKOTPrinterAddress);
        // With a count of 1 and no printer the check stops the save. The page stays open, the
        // field shows the error and nothing is written.
        f.update();
        QVERIFY(f.open());
        QCOMPARE(f.screen->orderSlipField()->errorLabel()->text(), QStringLiteral("Select the order slip printer"));
        QVERIFY(!localStorage().containsKey("kot_print_copies"));
        tick(f.screen->orderSlipTick());
        QCOMPARE(f.screen->orderSlipField()->text(), QStringLiteral("0"));
        // A count of 0 needs no printer, so this save goes through and also removes the two stored
        // printer keys.
        f.update();
        QVERIFY(!f.open());
        QVERIFY(!localStorage().containsKey("selected_kot_printer_address"));
        QVERIFY(!localStorage().containsKey("selected_kot_printer_name"));
        QVERIFY(!globalPrinters().globalKotPrinterSelected);
    }

    // A store that refuses a write or one of the removals keeps every earlier value, and the
    // page stays open with memory as it was.
    void refusedSaveKeepsThePage_data()
    {
        // Each row completes a CREATE TRIGGER statement that makes SQLite abort one particular
        // step of the save: storing the order-slip count, or deleting the printer address.
        QTest::addColumn<QByteArray>("trigger");
        QTest::newRow("a write") << QByteArray("BEFORE INSERT ON preferences WHEN NEW.key = 'kot_print_copies'");
        QTest::newRow("a removal") << QByteArray(
            "BEFORE DELETE ON preferences WHEN OLD.key = 'selected_kot_printer_address'");
    }
    void refusedSaveKeepsThePage()
    {
        QFETCH(QByteArray, trigger);
        QVERIFY(localStorage().setString("footer_text1", "Stored footer"));
        QVERIFY(localStorage().setString("selected_kot_printer_name", "Kitchen"));
        QVERIFY(localStorage().setString("selected_kot_printer_address", "AA:BB"));
        // Loads the stored footer into memory first, so the check after the failed save can tell
        // an untouched value from a default.
        PrintSettings::readAtStart(localStorage(), {appData(), PrintColors::instance(), globalPrinters()});
        // The trigger is created through a second connection. It becomes part of the database
        // file, so it also fires for the program's own connection.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(localStorage().filePath()).constData(), &db), SQLITE_OK);
        const QByteArray sql = "CREATE TRIGGER refuse " + trigger
            + " BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END";
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        Fixture f;
        QVERIFY(f.settled());
        typeInto(f.screen->footer1Field(), QStringLiteral("Never stored"));
        tick(f.screen->tokenTick());
        tick(f.screen->orderSlipTick());  // forgets the printer: the save removes its keys
        // The second click sets the count back to 0 while the printer stays forgotten. UPDATE then
        // passes the printer check and reaches the store, where the trigger refuses it.
        tick(f.screen->orderSlipTick());
        f.update();
        QVERIFY(f.open());
        // After the refusal the page has to be usable again, with loading ended and UPDATE enabled
        // for another try.
        QVERIFY(!f.screen->isLoading);
        QVERIFY(f.screen->updateButton()->isEnabled());
        QCOMPARE(noticeTexts(&f.root), QStringList{"warning: The settings could not be saved."});
        // The tick put 1 into the field, but the failed save must not carry it into memory.
        QVERIFY(!appData().globalTokenNumber);
        QCOMPARE(appData().globalFooterText1, QStringLiteral("Stored footer"));
        QVERIFY(!globalPrinters().globalKotPrinterSelected);
        // Closing and opening the store again means the values below are read from the file and
        // not from anything kept in memory.
        SharedPreferencesHelper::close();
        QVERIFY(SharedPreferencesHelper::initialize());
        QCOMPARE(localStorage().getString("footer_text1"), std::optional<QString>("Stored footer"));
        QCOMPARE(localStorage().getString("selected_kot_printer_address"), std::optional<QString>("AA:BB"));
        // Neither key existed before, so finding one now would mean that part of the refused save
        // had stayed behind.
        QVERIFY(!localStorage().containsKey("token_number"));
        QVERIFY(!localStorage().containsKey("header_logo_path"));
    }

    // A picked picture is prepared and shown in its box; an unreadable file changes nothing
    // and says so; a reset empties the path and leaves the file.
    void pictures()
    {
        Fixture f;
        QVERIFY(f.settled());
        PictureBox* logo = f.screen->pictureBox(Picture::ThermalLogo);
        QVERIFY(logo->showsPlaceholder());
        // The placeholder is itself a picture, so an empty path does not leave the box blank.
        QVERIFY(!logo->pixmap().isNull());

        m_picker.next = savedPicture(m_fixtures, QStringLiteral("logo.png"));
        QTest::mouseClick(logo, Qt::LeftButton);
        // Picking and preparing run as a coroutine that may finish after the click returns, so the
        // path is waited for.
        QTRY_VERIFY(!appData().globalHeaderLogoPath.isEmpty());
        const QString path = appData().globalHeaderLogoPath;
        // lastFileName is the bare name; folderText() already ends with a slash.
        QCOMPARE(path, HeaderPicture::folderText() + f.screen->lastFileName);
        QCOMPARE(QImage(path).size(), QSize(420, 120));
        QVERIFY(!logo->showsPlaceholder());
        QCOMPARE(logo->shownPath(), path);

        // The picker still names logo.png, so the same source serves the seal and comes out at the
        // seal's own height of 240.
        QTest::mouseClick(f.screen->pictureBox(Picture::Seal), Qt::LeftButton);
        QTRY_VERIFY(!appData().globalSealSignatureImagePath.isEmpty());
        QCOMPARE(QImage(appData().globalSealSignatureImagePath).size(), QSize(420, 240));
        // The hint given to the picker equals the size of the finished picture, in the order of
        // the two clicks.
        QCOMPARE(m_picker.hints, (QList<QSize>{{420, 120}, {420, 240}}));

        const QString text = m_fixtures.filePath("not-a-picture.jpg");
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("just text\n");
        file.close();
        m_picker.next = text;
        // Listed just before the failed pick. An equal list afterwards shows that no file was
        // added or removed.
        const QStringList before = QDir(HeaderPicture::folderText()).entryList(QDir::Files);
        QTest::mouseClick(logo, Qt::LeftButton);
        QTRY_COMPARE(noticeTexts(&f.root), QStringList{"warning: The picture could not be read"});
        // The earlier logo stays in place when its replacement cannot be read.
        QCOMPARE(appData().globalHeaderLogoPath, path);
        QCOMPARE(QDir(HeaderPicture::folderText()).entryList(QDir::Files), before);

        m_picker.next.reset();  // cancelled
        QTest::mouseClick(f.screen->pictureBox(Picture::PdfLogo), Qt::LeftButton);
        QCOMPARE(appData().globalHeaderPdfLogoPath, QString());

        QCOMPARE(f.screen->pictureReset(Picture::ThermalLogo)->toolTip(), QStringLiteral("Click to reset"));
        QTest::mouseClick(f.screen->pictureReset(Picture::ThermalLogo), Qt::LeftButton);
        QCOMPARE(appData().globalHeaderLogoPath, QString());
        QVERIFY(logo->showsPlaceholder());
        QVERIFY(QFile::exists(path));
    }

    // After a save with new footers, token numbering on, feed 5 and the cut, the next receipt
    // reaching the stand-in printer carries all of it.
    void nextReceiptCarriesTheSettings()
    {
        service::StandInPrinter printer;
        // Port 0 lets the system choose a free port, so the address can be built only after
        // listening has begun.
        QVERIFY(printer.listen(0));
        const QString address = QStringLiteral("127.0.0.1:%1").arg(printer.port());
        // Despite the type's name this is a network printer, reached through the host and port in
        // its address.
        globalPrinters().globalSelectedPrinter =
            BluetoothPrinter{address, address, {}, {}, false, PrinterKind::Network};

        Fixture f;
        QVERIFY(f.settled());
        typeInto(f.screen->footer1Field(), QStringLiteral("Thanks from Corner Shop"));
        typeInto(f.screen->footer2Field(), QStringLiteral("Open 8 to 8"));
        // Sets the token to 1, which is what puts the TOKEN#: line on the receipt.
        tick(f.screen->tokenTick());
        typeInto(f.screen->paperFeedField(), QStringLiteral("5"));
        tick(f.screen->cutBox());
        // The receipt is prepared after the page has closed, so it depends on what the save put
        // into memory and not on the fields.
        f.update();
        QVERIFY(!f.open());

        // The smallest useful sale: one item at 20, quantity 1, paid in full.
        ReceiptPrintModel line;
        line.salesId = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        line.invoiceNo = QStringLiteral("00001/ON//2024-25");
        line.item = QStringLiteral("Tea");
        line.salesDate = QStringLiteral("2024/05/01");
        line.paymentMethod = QStringLiteral("Cash");
        line.unitPrice = 20;
        line.itemQty = 1;
        line.paidAmount = 20;
        QVERIFY(
            test::waitFor(globalThermalPrint().prepNonTaxReceipt({line}, escpos::Paper::Mm58, QStringLiteral("CASH"))));
        // The print call can end before the printer side has read everything from its connection,
        // so the job's arrival is waited for separately.
        QTRY_COMPARE(printer.jobs().size(), 1);
        const QByteArray job = printer.jobs().first();
        const QString text = escpos::decodeToText(job);
        QVERIFY2(text.contains("Thanks from Corner Shop") && text.contains("Open 8 to 8"), qPrintable(text));
        QVERIFY2(text.contains("TOKEN#:"), qPrintable(text));
        // Feed and cut are commands without text, so they are checked in the raw bytes. The job
        // has to end with them in this order, since cutting before the feed would leave the last
        // lines inside the printer.
        QVERIFY(job.endsWith(escpos::feedCommand(5) + escpos::cutCommand()));
    }
};

// This macro supplies main(); the moc output follows because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestInvoiceSettings)
#include "test_invoice_settings.moc"
