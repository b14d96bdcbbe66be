// The printer list screen driven as a cashier would, with fake links (and the stand-in
// printer where a real wait matters).
#include "printing/core/global_printers.h"
#include "printing/printer_settings/printer_list.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/utils/language.h"
#include "shell/utils/modal_overlay.h"
#include "support/fake_printer_link.h"
#include "support/fresh_store.h"
#include "support/screen_fixture.h"
#include "support/window_texts.h"
#include "platform/escpos/escpos_decoder.h"
#include "platform/printer_link/network_link.h"
#include "platform/timing/time_scale.h"
#include "service/printer/stand_in_printer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace nv;

namespace {

// stored() returns its values in this order and the tests compare whole lists by position: name,
// address, product id, vendor id, type, paper size. A change of order here breaks those
// expectations.
const QStringList printerKeys{
    "printer_name",
    "printer_address",
    "printer_product_id",
    "printer_vendor_id",
    "printer_printer_type",
    "bt_printer_paper_size"};

// "(none)" stands for a key that was not written and "" for one written empty. The difference
// matters: a removed printer leaves six empty texts, a cancelled choice leaves six times "(none)".
QStringList stored()
{
    QStringList values;
    for (const QString& key : printerKeys)
        values << localStorage().getString(key).value_or(QStringLiteral("(none)"));
    return values;
}

// Gives nullptr while no dialog is open or when the open one has no such button, so a test can
// poll it with QTRY_VERIFY until the dialog appears. The button is looked up by its object name.
QPushButton* dialogButton(QWidget* window, const char* name)
{
    ModalOverlay* dialog = ModalOverlay::top(window);
    return dialog ? dialog->panel()->findChild<QPushButton*>(name) : nullptr;
}

// Searches the topmost dialog alone, so a box of the same name on the screen beneath is not found
// by mistake.
QCheckBox* dialogBox(QWidget* window, const char* name)
{
    ModalOverlay* dialog = ModalOverlay::top(window);
    return dialog ? dialog->panel()->findChild<QCheckBox*>(name) : nullptr;
}

// On the box itself: a check box takes clicks on its mark and text only.
void tick(QCheckBox* box)
{
    // The mark sits at the side where reading starts: 8 pixels from the left edge, or 8 from the
    // right edge in a right-to-left layout. A click in the middle of a wide box could miss both
    // mark and text.
    const int x = box->isRightToLeft() ? box->width() - 8 : 8;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
}

// Builds the list with a callback that counts how often it asks for a refresh. The counter belongs
// to the test and must outlive the fixture, since the callback writes through the pointer.
struct Fixture : test::ScreenFixture<PrinterList> {
    explicit Fixture(std::shared_ptr<PrinterListKey> key = {}, int* refreshes = nullptr)
        : test::ScreenFixture<PrinterList>(new PrinterList(key, [refreshes] {
              if (refreshes)
                  ++*refreshes;
          }))
    {}
    // An index past the end gives nullptr and does not stop the test, so a row can be asked for
    // while discovery is still running.
    PrinterRow* row(int i) const { return screen->rows().value(i); }
    // Every notice shown, also one that has closed by itself since.
    test::NoticeLog shown;
    // Through SELECT and the paper dialog to DONE.
    void choosePaper(int row, const char* box)
    {
        // The parameter hides the method of the same name, hence this->. SELECT must be enabled
        // already: for a printer not yet saved that means its row was tapped first.
        QTest::mouseClick(this->row(row)->selectButton(), Qt::LeftButton);
        QTRY_VERIFY(dialogBox(&root, box));
        tick(dialogBox(&root, box));
        QTest::mouseClick(dialogButton(&root, "doneButton"), Qt::LeftButton);
    }
};

}  // namespace

// Each test puts its fake links in place before it builds the fixture, so that the discovery
// started by the screen reaches them. As the fixture is declared later it is also destroyed first,
// while the links still exist.
class TestPrinterList : public QObject {
    Q_OBJECT
    test::FreshStore m_store;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_store.open());
        globalPrinters().reset();
        // Set after the reset so that the reset cannot change it again. Tests for network printers
        // set another kind before they build the screen.
        globalPrinters().globalPrinterType = PrinterKind::Usb;
        appData().reset();
    }

    // A row reads from the side the screen reads from, also for a Latin name or an address
    // in an Arabic screen; its second line says what kind of printer it is.
    void rowsStartAtTheReadingSide_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<int>("kind");
        // The USB line is expected in English in both languages, while the network line is
        // expected in Arabic on the Arabic screen.
        QTest::addColumn<QString>("kindText");
        QTest::newRow("USB") << false << int(PrinterKind::Usb) << QStringLiteral("USB Printer");
        QTest::newRow("network") << false << int(PrinterKind::Network) << QStringLiteral("Network (Wi-Fi) Printer");
        QTest::newRow("USB, Arabic") << true << int(PrinterKind::Usb) << QStringLiteral("USB Printer");
        QTest::newRow("network, Arabic") << true << int(PrinterKind::Network) << QStringLiteral("طابعة شبكة (Wi-Fi)");
    }
    void rowsStartAtTheReadingSide()
    {
        QFETCH(bool, arabic);
        QFETCH(int, kind);
        loadLanguage(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        // The language applies to the whole program. A failing check returns from the test at
        // once, so the way back to English is tied to the scope and not written as a last line.
        const auto back = qScopeGuard([] { loadLanguage(QLocale(QLocale::English)); });
        test::FakePrinterLinks links;
        links.of(PrinterKind(kind)).devices = {{"pos-58", QStringLiteral("192.168.1.50"), {}, {}}};
        globalPrinters().globalPrinterType = PrinterKind(kind);
        Fixture f;
        f.root.resize(1024, 740);
        QTRY_COMPARE(f.screen->rows().size(), 1);
        PrinterRow* row = f.row(0);
        QLabel* kindLabel = row->findChild<QLabel*>(QStringLiteral("printerKind"));
        QTEST(kindLabel->text(), "kindText");
        // Without AlignAbsolute Qt mirrors left and right in a right-to-left layout, and
        // AlignRight would not tell which side is meant. With it the flag is literal: set for
        // Arabic, not set for English.
        for (QLabel* label : {row->nameLabel(), kindLabel}) {
            QVERIFY(label->alignment() & Qt::AlignAbsolute);
            QCOMPARE(bool(label->alignment() & Qt::AlignRight), arabic);
        }
    }

    void opensAndListsWhatIsFound()
    {
        test::FakePrinterLinks links;
        links.usb().devices = {{"pos-58", {}, {}, {}}, {"POS-80", {}, {}, {}}};
        Fixture f;
        // Looked at before the event loop has had a chance to run the delayed discovery. The list
        // is still empty, so the label for an empty list shows.
        QVERIFY(links.usb().calls.isEmpty());  // discovery 500 ms after the screen shows
        QVERIFY(f.screen->emptyLabel()->isVisible());
        QTRY_COMPARE(f.screen->rows().size(), 2);
        QCOMPARE(f.screen->statusText(), QStringLiteral("2 Device(s) Paired"));
        // The link reports "pos-58" and the row shows it in capitals.
        QCOMPARE(f.row(0)->nameLabel()->text(), QStringLiteral("POS-58"));
        // Nothing saved: every row can be tapped, none offers REMOVE or a test page.
        for (PrinterRow* row : f.screen->rows()) {
            // A row that can be tapped is not yet chosen. SELECT stays disabled until the tap, so
            // the paper dialog cannot be opened for a printer nobody picked.
            QVERIFY(row->isTapEnabled());
            QCOMPARE(row->selectButton()->text(), QStringLiteral("SELECT"));
            QVERIFY(!row->selectButton()->isEnabled());
            QVERIFY(!row->testPrintButton()->isEnabled());
        }
        QVERIFY(f.screen->autoPrintBox()->isEnabled());
        QCOMPARE(f.screen->kindBox()->currentText(), QStringLiteral("USB"));
        // The address field belongs to network printers; networkPrinterSavedByStatus sees it
        // appear after the change of kind.
        QVERIFY(!f.screen->addressField()->isVisible());
    }

    // USB: select, paper, DONE: saved with "Printer Selected"; 4 s later the line is let go;
    // the test page goes out through the link; REMOVE writes the six keys empty.
    void usbSaveTestPrintRemove()
    {
        test::FakePrinterLinks links;
        links.usb().devices = {{"POS-58", {}, {}, {}}, {"POS-80", {}, {}, {}}};
        int refreshes = 0;
        Fixture f({}, &refreshes);
        QTRY_COMPARE(f.screen->rows().size(), 2);
        // The tap picks one row: its SELECT is enabled and that of the other row stays disabled.
        QTest::mouseClick(f.row(1), Qt::LeftButton);
        QVERIFY(f.row(1)->selectButton()->isEnabled());
        QVERIFY(!f.row(0)->selectButton()->isEnabled());

        // The paper dialog: DONE only while a box is ticked; a second tap takes the choice back.
        QTest::mouseClick(f.row(1)->selectButton(), Qt::LeftButton);
        QTRY_VERIFY(dialogButton(&f.root, "doneButton"));
        QPushButton* done = dialogButton(&f.root, "doneButton");
        QVERIFY(!done->isEnabled());
        tick(dialogBox(&f.root, "paper58"));
        QVERIFY(done->isEnabled());
        // The boxes exclude each other. Ticking 80 mm clears 58 mm, and DONE stays enabled because
        // there is still a choice.
        tick(dialogBox(&f.root, "paper80"));
        QVERIFY(!dialogBox(&f.root, "paper58")->isChecked());
        QVERIFY(done->isEnabled());
        // A tap on the box that is already chosen leaves its mark on but takes the choice away.
        // DONE therefore has to follow the choice and not the mark.
        tick(dialogBox(&f.root, "paper80"));
        QVERIFY(dialogBox(&f.root, "paper80")->isChecked());
        QVERIFY(!done->isEnabled());
        // A third tap on the same box does not restore the choice, so DONE stays disabled until
        // the other box has been used.
        tick(dialogBox(&f.root, "paper80"));
        QVERIFY(!done->isEnabled());
        // Only the other box brings the choice back.
        tick(dialogBox(&f.root, "paper58"));
        tick(dialogBox(&f.root, "paper80"));
        QVERIFY(done->isEnabled());
        QTest::mouseClick(done, Qt::LeftButton);

        QTRY_COMPARE(f.screen->statusText(), QStringLiteral("Printer Selected"));
        // The fake USB printer has no address and no ids, so those three keys are written as empty
        // texts next to its name, kind and paper size.
        QTRY_COMPARE(stored(), (QStringList{"POS-80", "", "", "", "usb", "80mm"}));
        QCOMPARE(refreshes, 1);
        QVERIFY(globalPrinters().globalPrinterConnected);
        QCOMPARE(globalPrinters().globalBtPrinterPaperSize, QStringLiteral("80mm"));
        QCOMPARE(f.row(1)->selectButton()->text(), QStringLiteral("REMOVE"));
        QVERIFY(f.row(1)->testPrintButton()->isEnabled());
        // A saved USB printer can print by itself.
        QVERIFY(f.screen->autoPrintBox()->isEnabled());
        // The exact list shows that one connection was made and that the line is still open at
        // this moment; the disconnect is waited for below.
        QCOMPARE(links.usb().calls, (QStringList{"discover", "connect POS-80"}));
        QTRY_COMPARE(links.usb().calls.last(), QStringLiteral("disconnect"));
        // Letting go of the line does not make the printer count as disconnected. The flag says
        // that a printer is chosen and was reached, not that the link is open now.
        QVERIFY(globalPrinters().globalPrinterConnected);

        QTest::mouseClick(f.row(1)->testPrintButton(), Qt::LeftButton);
        QTRY_COMPARE(links.usb().sent.size(), 1);
        // Skips the discovery and the connection checked above. What follows is the disconnect and
        // then one send with the number of bytes of the page; the list asks for no second
        // connection before it prints.
        QCOMPARE(
            links.usb().calls.mid(2),
            (QStringList{"disconnect", QStringLiteral("send %1").arg(links.usb().sent[0].size())}));
        const QString page = escpos::decodeToText(links.usb().sent[0]);
        for (const char* line : {"|Printer Name: POS-80|", "|Printer type: USB|", "|Paper size: 80mm|"})
            QVERIFY2(page.contains(line), qPrintable(page));
        // On the 80 mm paper chosen above, a dividing line is at least 48 dashes long.
        QVERIFY(page.contains(QString(48, '-')));
        QCOMPARE(f.shown.count(), 0);

        // The same button as before: after the save it reads REMOVE, so this click removes the
        // printer and opens no dialog.
        QTest::mouseClick(f.row(1)->selectButton(), Qt::LeftButton);
        QTRY_COMPARE(f.screen->statusText(), QStringLiteral("Printer Removed"));
        QCOMPARE(stored(), (QStringList{"", "", "", "", "", ""}));
        QCOMPARE(f.row(1)->selectButton()->text(), QStringLiteral("SELECT"));
        // The row stays picked after the removal, so its printer can be selected again without
        // another tap.
        QVERIFY(f.row(1)->selectButton()->isEnabled());
        QVERIFY(!f.screen->autoPrintBox()->isEnabled());
        // The removal keeps the paper size in the shared settings but clears the choice held by
        // the screen, so a new selection has to name the paper again.
        QCOMPARE(globalPrinters().globalBtPrinterPaperSize, QStringLiteral("80mm"));
        QCOMPARE(f.screen->chosenPaperSize(), QString());
    }

    void testPrintFailureIsTold()
    {
        test::FakePrinterLinks links;
        links.usb().devices = {{"POS-80", {}, {}, {}}};
        // The connection still succeeds and the printer is saved; only the sending of the page
        // fails. That separates this notice from the one for a failed connection.
        links.usb().sendSucceeds = false;
        Fixture f;
        QTRY_COMPARE(f.screen->rows().size(), 1);
        QTest::mouseClick(f.row(0), Qt::LeftButton);
        f.choosePaper(0, "paper58");
        // The save finishes some time after DONE, and the test page is offered from then on.
        // Clicking earlier would hit a disabled button.
        QTRY_VERIFY(f.row(0)->testPrintButton()->isEnabled());
        QTest::mouseClick(f.row(0)->testPrintButton(), Qt::LeftButton);
        QTRY_COMPARE(f.shown.count(), 1);
        QVERIFY2(f.shown.texts().first().contains("POS-80"), qPrintable(f.shown.texts().first()));
    }

    // Without a mouse: Tab goes through the rows before the floating button; Space on a row
    // picks its printer and leaves the keyboard on its SELECT, and Space there opens the
    // paper dialog.
    void rowsByKeyboard()
    {
        test::FakePrinterLinks links;
        links.usb().devices = {{"POS-58", {}, {}, {}}, {"POS-80", {}, {}, {}}};
        Fixture f;
        // Keyboard focus is given only in an active window, so the focus checks below would fail
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&f.root));
        // The screen opens on its kind of printer.
        QTRY_COMPARE(QApplication::focusWidget(), f.screen->kindBox());
        // A row added to the shown list is shown by a queued call; Tab passes over it till then.
        QTRY_VERIFY(f.screen->rows().size() == 2 && f.row(0)->isVisible() && f.row(1)->isVisible());
        f.row(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.row(0), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.row(1));
        QTest::keyClick(f.row(1), Qt::Key_Tab);
        // The button for a new discovery comes after the last row. The SELECT buttons are passed
        // over, as no row has been picked and they are disabled.
        QCOMPARE(QApplication::focusWidget(), f.screen->discoverButton());

        f.row(1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.row(1), Qt::Key_Space);
        QVERIFY(f.row(1)->selectButton()->isEnabled());
        // Space does what a tap does and also moves the focus, so the next Space works on SELECT
        // without a Tab in between.
        QCOMPARE(QApplication::focusWidget(), f.row(1)->selectButton());
        QTest::keyClick(f.row(1)->selectButton(), Qt::Key_Space);
        QTRY_VERIFY(dialogBox(&f.root, "paper80"));
        tick(dialogBox(&f.root, "paper80"));
        QTest::mouseClick(dialogButton(&f.root, "doneButton"), Qt::LeftButton);
        QTRY_VERIFY(globalPrinters().globalPrinterConnected);
    }

    void cancelChangesNothing()
    {
        test::FakePrinterLinks links;
        links.usb().devices = {{"POS-80", {}, {}, {}}};
        Fixture f;
        QTRY_COMPARE(f.screen->rows().size(), 1);
        QTest::mouseClick(f.row(0), Qt::LeftButton);
        // Taken after the tap on the row and before the dialog, so the comparison below covers
        // what the dialog and its CANCEL do.
        const QString status = f.screen->statusText();
        QTest::mouseClick(f.row(0)->selectButton(), Qt::LeftButton);
        QTRY_VERIFY(dialogBox(&f.root, "paper80"));
        tick(dialogBox(&f.root, "paper80"));
        QTest::mouseClick(dialogButton(&f.root, "cancelButton"), Qt::LeftButton);
        QTRY_VERIFY(!ModalOverlay::top(&f.root));
        // Leaves time for a connection or save that was started by mistake to show up. Without the
        // wait the checks below could pass before it had happened.
        QTest::qWait(scaledMs(200));
        QCOMPARE(f.screen->statusText(), status);
        QCOMPARE(stored(), (QStringList{"(none)", "(none)", "(none)", "(none)", "(none)", "(none)"}));
        QCOMPARE(links.usb().calls, QStringList{"discover"});
        // The ticked 80 mm stays inside the dialog. The paper size in memory changes through DONE,
        // so the default of 58 mm is still there.
        QCOMPARE(globalPrinters().globalBtPrinterPaperSize, QStringLiteral("58mm"));
    }

    // Reopened with a USB printer saved: found by its name and marked connected.
    void reopensWithSavedUsbPrinter()
    {
        test::FakePrinterLinks links;
        links.usb().devices = {{"POS-58", {}, {}, {}}, {"POS-80", {}, {}, {}}};
        // The saved printer is described by four of the six keys. The two ids are left out, and
        // the printer is still found by its name.
        for (const auto& [key, value] : QList<std::pair<QString, QString>>{
                 {"printer_name", "POS-80"},
                 {"printer_address", ""},
                 {"printer_printer_type", "usb"},
                 {"bt_printer_paper_size", "80mm"}})
            QVERIFY(localStorage().setString(key, value));
        Fixture f;
        // The row does not exist until discovery has finished, so the expression gives an empty
        // text for a missing row and is tried again.
        QTRY_COMPARE(f.row(1) ? f.row(1)->selectButton()->text() : QString(), QStringLiteral("REMOVE"));
        QVERIFY(f.row(1)->testPrintButton()->isEnabled());
        QVERIFY(!f.row(0)->isMarked() && !f.row(1)->isMarked());
        // While a saved printer is in use the other rows cannot be tapped; it has to be removed
        // before another is chosen.
        QVERIFY(!f.row(0)->isTapEnabled());
        QVERIFY(f.screen->autoPrintBox()->isEnabled());
        QCOMPARE(globalPrinters().globalBtPrinterPaperSize, QStringLiteral("80mm"));
        QCOMPARE(links.usb().calls, QStringList{"discover"});  // the list does not connect here
    }

    void autoPrintIsStored()
    {
        test::FakePrinterLinks links;
        links.usb().devices = {{"POS-80", {}, {}, {}}};
        Fixture f;
        QTRY_VERIFY(f.screen->autoPrintBox()->isEnabled());
        // Nothing is stored under the key yet, so this is the default: printing by itself is on.
        QVERIFY(f.screen->autoPrintBox()->isChecked());
        tick(f.screen->autoPrintBox());
        // One tap changes both the value in memory and the stored one, at once and without a save
        // button.
        QVERIFY(!appData().globalAutoPrint);
        QCOMPARE(localStorage().getBool("auto_print"), std::optional<bool>(false));
        QVERIFY(!f.screen->autoPrintBox()->isChecked());
        tick(f.screen->autoPrintBox());
        QCOMPARE(localStorage().getBool("auto_print"), std::optional<bool>(true));
    }

    // Wifi: an address typed in is tried; the printer that answers is saved once its status
    // reaches the list through the main frame's key, with the paper chosen.
    void networkPrinterSavedByStatus()
    {
        test::FakePrinterLinks links;
        links.network().devices = {{"127.0.0.1", "127.0.0.1", {}, {}}};
        // The way in from outside the list: the screen puts itself into the key, and the holder of
        // the key can call it when a status arrives. Here the test plays the part of the holder.
        auto key = std::make_shared<PrinterListKey>();
        // What the main frame's status listener does.
        QObject::connect(
            &PrinterManager::instance(), &PrinterManager::tcpStatus, &links.network(), [key](LinkStatus status) {
                // The flag is set before the list is called, so that the list finds the new state
                // when it looks. The test of key->state covers a status that arrives while no list
                // is open.
                globalPrinters().globalPrinterConnected = status == LinkStatus::Connected;
                if (key->state)
                    key->state->callFromMain();
            });
        int refreshes = 0;
        Fixture f(key, &refreshes);
        QCOMPARE(key->state.data(), f.screen.data());
        // The first discovery, for USB, is waited for so that the calls counted below belong to
        // the network link.
        QTRY_COMPARE(links.usb().calls, QStringList{"discover"});  // the kind it opened with
        f.screen->kindBox()->setCurrentIndex(1);
        // Setting the index from code does not send activated(), which Qt keeps for a choice made
        // by the user. The signal is therefore sent by hand.
        Q_EMIT f.screen->kindBox()->activated(1);
        QTRY_VERIFY(f.screen->addressField()->isVisible());
        QCOMPARE(globalPrinters().globalPrinterType, PrinterKind::Network);
        // The blank inside makes this no valid address. It is answered by a notice at once, so the
        // count is read without waiting.
        QTest::keyClicks(f.screen->addressField(), "10.0.0 .5");
        QTest::mouseClick(f.screen->addAddressButton(), Qt::LeftButton);
        QCOMPARE(f.shown.count(), 1);  // not an address
        f.screen->addressField()->setText("192.168.1.50");
        QTest::mouseClick(f.screen->addAddressButton(), Qt::LeftButton);
        QTRY_VERIFY(links.network().hintsSeen.contains("192.168.1.50"));
        // The discovery the address started, and the one the change of kind started.
        QTRY_COMPARE(links.network().calls.count(QStringLiteral("discover")), 2);
        QTRY_COMPARE(f.screen->rows().size(), 1);
        QTest::mouseClick(f.row(0), Qt::LeftButton);
        QVERIFY(f.row(0)->isMarked());
        f.choosePaper(0, "paper58");
        // The address is saved next to the name for a network printer, where a USB printer leaves
        // it empty. DONE alone does not write this; the list waits for the status.
        QTRY_COMPARE(stored(), (QStringList{"127.0.0.1", "127.0.0.1", "", "", "network", "58mm"}));
        QCOMPARE(refreshes, 1);
        QTRY_COMPARE(f.screen->statusText(), QStringLiteral("Printer Selected"));
        // (The disconnect 4 s after the save may come before this.)
        QCOMPARE(links.network().calls.filter(QRegularExpression("^connect ")), QStringList{"connect 127.0.0.1"});
    }

    // A printer that does not answer: a warning, no "Printer Selected", nothing saved.
    void failedConnectionIsTold()
    {
        test::FakePrinterLinks links;
        links.network().devices = {{"10.0.0.9", "10.0.0.9", {}, {}}};
        links.network().connectSucceeds = false;
        // Set before the screen is built, so it opens on network printers and runs a single
        // discovery.
        globalPrinters().globalPrinterType = PrinterKind::Network;
        Fixture f;
        QTRY_COMPARE(f.screen->rows().size(), 1);
        QTest::mouseClick(f.row(0), Qt::LeftButton);
        f.choosePaper(0, "paper80");
        QTRY_COMPARE(f.shown.count(), 1);
        QCOMPARE(f.screen->statusText(), QStringLiteral("Printer not connected"));
        QVERIFY(!globalPrinters().globalPrinterConnected);
        // The chosen paper is not written either: a failed connection leaves the store as it was,
        // without even an empty key.
        QCOMPARE(stored(), (QStringList{"(none)", "(none)", "(none)", "(none)", "(none)", "(none)"}));
        QCOMPARE(f.row(0)->selectButton()->text(), QStringLiteral("SELECT"));
        QVERIFY(!f.row(0)->testPrintButton()->isEnabled());
    }

    // Picking a kind, even the one shown, forgets the remembered printer and looks again.
    void changeOfKindForgets()
    {
        test::FakePrinterLinks links;
        links.usb().devices = {{"POS-80", {}, {}, {}}};
        for (const QString& key : printerKeys)
            QVERIFY(localStorage().setString(
                key,
                key == "printer_name"               ? "POS-80"
                    : key == "printer_printer_type" ? "usb"
                                                    : ""));
        Fixture f;
        // The saved printer must have been found first. Otherwise the flag would be off from the
        // start and the test would not show anything being forgotten.
        QTRY_VERIFY(globalPrinters().globalPrinterConnected);
        // Index 0 is the kind already shown. Picking it again has the same effect as a change: six
        // empty keys, no selected printer and a second discovery.
        Q_EMIT f.screen->kindBox()->activated(0);
        QTRY_COMPARE(stored(), (QStringList{"", "", "", "", "", ""}));
        QVERIFY(!globalPrinters().globalSelectedPrinter);
        QTRY_COMPARE(links.usb().calls.count("discover"), 2);
    }

    void discoverAgain()
    {
        test::FakePrinterLinks links;
        links.usb().devices = {{"POS-80", {}, {}, {}}};
        Fixture f;
        QTRY_COMPARE(f.screen->rows().size(), 1);
        QTest::mouseClick(f.screen->discoverButton(), Qt::LeftButton);
        // The list is emptied as soon as the button is pressed and not when the results arrive, so
        // the count reads 0 for a while.
        QCOMPARE(f.screen->statusText(), QStringLiteral("0 Device(s) Paired"));
        QTRY_COMPARE(links.usb().calls.count("discover"), 2);
        QTRY_COMPARE(f.screen->statusText(), QStringLiteral("1 Device(s) Paired"));
        // Still one row after two discoveries that found the same printer: the results replace the
        // earlier ones and are not added to them.
        QCOMPARE(f.screen->rows().size(), 1);
    }

    // Taken away while the paper dialog is open or while a slow printer is being reached:
    // nothing is saved, told or shown afterwards.
    void goneWhileItWaits_data()
    {
        QTest::addColumn<test::Leave>("leave");
        QTest::addColumn<bool>("inDialog");
        // Two ways of leaving at two moments give four rows, from "dialog, popped" to "connecting,
        // deleted".
        for (bool dialog : {true, false}) {
            QTest::newRow(dialog ? "dialog, popped" : "connecting, popped") << test::Leave::Pop << dialog;
            QTest::newRow(dialog ? "dialog, deleted" : "connecting, deleted") << test::Leave::Delete << dialog;
        }
    }
    void goneWhileItWaits()
    {
        QFETCH(test::Leave, leave);
        QFETCH(bool, inDialog);
        service::StandInPrinter printer;
        QVERIFY(printer.listen(0));
        // The printer accepts late, which keeps the connection attempt pending long enough for the
        // screen to be taken away in the middle of it. Port 0 above lets the system choose a free
        // one.
        printer.setMode(service::StandInPrinter::Mode::SlowAccept);
        const QString address = QStringLiteral("127.0.0.1:%1").arg(printer.port());
        // The link in place for network printers is set aside for the length of the test and put
        // back at the end.
        auto held = PrinterManager::instance().takeLink(PrinterKind::Network);
        globalPrinters().globalPrinterType = PrinterKind::Network;
        // Declared outside the block below because it is read after the fixture is gone, when a
        // late callback would still count.
        int refreshes = 0;
        {
            // Created before the screen, so the signal of its first discovery is not missed.
            QSignalSpy discovered(&PrinterManager::instance(), &PrinterManager::discoveryFinished);
            Fixture f({}, &refreshes);
            // Rows of our own once each discovery is over: discovery of a slow printer would
            // not find it.
            QTRY_COMPARE(discovered.count(), 1);
            globalPrinters().globalPrinterDevices = {
                BluetoothPrinter{address, address, {}, {}, false, PrinterKind::Network}};
            QTest::mouseClick(f.screen->discoverButton(), Qt::LeftButton);
            QTRY_COMPARE(discovered.count(), 2);
            // Written a second time because the discovery just run replaced the list. The selected
            // printer and its address are then set by hand, in place of a tap on the row.
            globalPrinters().globalPrinterDevices = {
                BluetoothPrinter{address, address, {}, {}, false, PrinterKind::Network}};
            globalPrinters().globalSelectedPrinter = globalPrinters().globalPrinterDevices.first();
            globalPrinters().globalPrinterAddress = address;
            // Makes the list build its rows from the devices put into the shared settings;
            // changing those alone does not show on the screen.
            f.screen->callFromMain();
            QTRY_COMPARE(f.screen->rows().size(), 1);
            // Listens before the connection is started, so the last status can be used below to
            // tell when the attempt has ended.
            QSignalSpy tcp(&PrinterManager::instance(), &PrinterManager::tcpStatus);
            QTest::mouseClick(f.row(0)->selectButton(), Qt::LeftButton);
            QTRY_VERIFY(dialogBox(&f.root, "paper58"));
            tick(dialogBox(&f.root, "paper58"));
            if (!inDialog) {
                QTest::mouseClick(dialogButton(&f.root, "doneButton"), Qt::LeftButton);
                QTRY_COMPARE(f.screen->statusText(), QStringLiteral("Connecting printer..."));
            }
            f.leave(leave);
            // With the dialog left unconfirmed there is no signal to wait for. Twice the time
            // limit of a connection is long enough for one started by mistake to have ended and
            // left its traces.
            if (inDialog)
                QTest::qWait(scaled(NetworkLink::connectLimit).count() * 2);
            else  // until the attempt has run out of time
                QTRY_VERIFY(!tcp.isEmpty() && tcp.last().at(0).value<LinkStatus>() == LinkStatus::None);
            QCOMPARE(f.shown.count(), 0);
        }
        // Checked after the block, when the screen has gone in both ways of leaving: no refresh
        // was asked for, no key written and no printer marked as connected.
        QCOMPARE(refreshes, 0);
        QCOMPARE(stored(), (QStringList{"(none)", "(none)", "(none)", "(none)", "(none)", "(none)"}));
        QVERIFY(!globalPrinters().globalPrinterConnected);
        // Takes out the link this test used and drops it, so that it does not stay behind for
        // later tests. The earlier one goes back only if there was one.
        PrinterManager::instance().takeLink(PrinterKind::Network);
        if (held)
            PrinterManager::instance().replaceLink(std::move(held));
    }
};

QTEST_MAIN(TestPrinterList)
#include "test_printer_list.moc"
