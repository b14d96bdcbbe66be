/*
 * Shows the printers that discovery has found and takes the user through choosing, connecting,
 * saving, testing and removing one. Tapping a row selects it, SELECT asks for the paper width and
 * connects, and a successful connection is written to local storage, from which getSavedPrinter
 * restores it on a later visit. The device list, selection, address and connected flag live in
 * globalPrinters(), shared with the rest of the program, so methods change them first and then
 * call rebuild to redraw the page. The longer steps are coroutines: the page can close while one
 * waits, so code that goes on after a co_await first checks its Mounted guard.
 */
#include "printing/printer_settings/printer_list.h"

#include "printing/printer_start.h"
#include "printing/core/global_thermal_print_service.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/focus_look.h"
#include "shell/utils/home_icons.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_images.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"
#include "platform/printer_link/network_link.h"
#include "platform/timing/time_scale.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <optional>

namespace nv {
namespace {

// Green is the sign of the row whose address is the one in force, blue that of the other rows, and
// grey tints the icon of the empty list.
const QColor green(0xFF2E7D32u);
const QColor blue(0xFF1565C0u);
const QColor red(0xFFC62828u);
const QColor grey(0xFF757575u);

// A text of the row at the side the reading starts, whatever the direction of the text itself
// (a Latin name or an address in an Arabic screen stands at the right).
void alignToStart(QLabel* label)
{
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    // AlignAbsolute stops Qt from mirroring the flag. Without it, AlignRight would be swapped to
    // the left for right-to-left text, and the side would depend on the words in the label.
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
}

QString pairedText(qsizetype count)
{
    return QString::number(count) + QLatin1Char(' ')
        + L10n::pick(QStringLiteral("Device(s) Paired"), QStringLiteral("تم العثور على جهاز (أجهزة)"));
}

QString selectedText()
{
    return L10n::pick(QStringLiteral("Printer Selected"), QStringLiteral("تم تحديد الطابعة"));
}

bool sameDevice(const std::optional<BluetoothPrinter>& selected, const BluetoothPrinter& row)
{
    // The device name alone decides here, and no selection gives false. selectDevice makes the
    // finer comparison, by address and vendor id, before it drops an old connection.
    return selected && selected->deviceName == row.deviceName;
}

// What a row's printer is. "USB Printer" reads the same in both languages.
QString kindText(PrinterType kind)
{
    switch (kind) {
    case PrinterType::Usb:
        // USB leaves the switch for the final return, which also gives a value outside the three
        // kinds a text.
        break;
    case PrinterType::Network:
        return L10n::pick(QStringLiteral("Network (Wi-Fi) Printer"), QStringLiteral("طابعة شبكة (Wi-Fi)"));
    case PrinterType::Bluetooth:
        return L10n::pick(QStringLiteral("Bluetooth Printer"), QStringLiteral("طابعة بلوتوث"));
    }
    return QStringLiteral("USB Printer");
}

// A round printer sign in the row's colour.
QPixmap printerSign(const QColor& colour)
{
    // The pixmap holds 80 by 80 real pixels at a ratio of 2, so it is painted in 40 by 40 logical
    // units and stays sharp on dense screens. The 22-unit icon is centred by its offset: (40 - 22)
    // / 2 = 9.
    QPixmap sign(QSize(40, 40) * 2);
    sign.setDevicePixelRatio(2);
    sign.fill(Qt::transparent);
    QPainter painter(&sign);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(0, 0, 40, 40));
    painter.drawPixmap(QRectF(9, 9, 22, 22), homeIcon(QStringLiteral("printer"), 22, Qt::white), QRectF());
    return sign;
}

}  // namespace

// Builds the row's fixed parts only. What depends on the current selection, such as the button's
// wording and which buttons are enabled, is set by PrinterList::rebuild after construction.
PrinterRow::PrinterRow(const BluetoothPrinter& printer, QWidget* parent)
    : QFrame(parent),
      m_printer(printer)
{
    setObjectName(QStringLiteral("printerRow"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    m_icon = new QLabel(this);
    row->addWidget(m_icon);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("printerName"));
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    // The name comes from the device, so it is shown literally; a name with markup characters
    // would otherwise be rendered as rich text.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setMinimumWidth(40);
    // Ignored lets the layout disregard the width of the name, so a long one is cut instead of
    // pushing the two buttons out of the row. The minimum width above keeps a little of it
    // visible.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    middle->addWidget(m_name);
    alignToStart(m_name);
    auto* kind = new QLabel(kindText(printer.typePrinter), this);
    alignToStart(kind);
    kind->setObjectName(QStringLiteral("printerKind"));
    kind->setStyleSheet(QStringLiteral("color: #757575;"));
    middle->addWidget(kind);
    row->addLayout(middle, 1);
    m_select = new QPushButton(this);
    m_select->setObjectName(QStringLiteral("selectButton"));
    m_select->setFlat(true);
    row->addWidget(m_select);
    m_testPrint = new QPushButton(L10n::pick(QStringLiteral("TEST PRINT"), QStringLiteral("اختبار الطباعة")), this);
    m_testPrint->setObjectName(QStringLiteral("testPrintButton"));
    row->addWidget(m_testPrint);
    // These two calls come last because setMarked writes to m_icon and m_name, which must exist by
    // now. They give the row its defaults: blue sign, tappable.
    setMarked(false);
    setTapEnabled(true);
}

void PrinterRow::setTapEnabled(bool enabled)
{
    m_tapEnabled = enabled;
    // A row that refuses taps also leaves the Tab order, so the keyboard does not stop on
    // something that cannot be activated. Its buttons keep their own focus.
    setFocusPolicy(enabled ? Qt::TabFocus : Qt::NoFocus);
}

void PrinterRow::setMarked(bool marked)
{
    m_marked = marked;
    m_icon->setPixmap(printerSign(marked ? green : blue));
    // The name is cut at the edge on one line.
    m_name->setText(m_printer.deviceName.toUpper());
}

void PrinterRow::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // The release must still be inside the row, so pressing and then dragging away cancels the
    // tap. Only the left button counts.
    if (m_tapEnabled && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void PrinterRow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select) {
        // Holding the key down sends repeats, which are ignored so that one press gives one tap.
        if (m_tapEnabled && !event->isAutoRepeat())
            Q_EMIT tapped();
        // The key is accepted even when the tap is disabled or repeated, so that it does not
        // travel on to the parent widget.
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

PrinterList::PrinterList(std::shared_ptr<PrinterListKey> key, std::function<void()> refresh, QWidget* parent)
    : Page(parent),
      m_key(std::move(key)),
      m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("PrinterList"));
    // Registers the page in the shared key, through which its holder can reach callFromMain. A
    // null key means that no one outside is following this list, and connectPrinter then saves
    // network printers itself.
    if (m_key)
        m_key->state = this;
    QVBoxLayout* layout = pageColumn(this);

    layout->addWidget(pageAppBar(this, L10n::pick(QStringLiteral("Norvado"), QStringLiteral("نورفادو"))));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 0);
    body->setSpacing(10);
    auto* kindRow = new QHBoxLayout;
    auto* kindText = new QLabel(L10n::pick(QStringLiteral("Select Printer Type"), QStringLiteral("نوع الطابعة")), this);
    QFont heading = kindText->font();
    heading.setPixelSize(16);
    heading.setBold(true);
    kindText->setFont(heading);
    kindRow->addWidget(kindText);
    kindRow->addStretch();
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("kindBox"));
    m_kind->addItem(QStringLiteral("USB"), static_cast<int>(PrinterType::Usb));
    m_kind->addItem(QStringLiteral("Wifi"), static_cast<int>(PrinterType::Network));
    m_kind->setMinimumWidth(120);
    // activated fires only for a choice made by the user. rebuild sets the current index from the
    // global type, and with currentIndexChanged that would start changeKind again and wipe the
    // device list.
    connect(m_kind, &QComboBox::activated, this, [this](int index) {
        changeKind(static_cast<PrinterType>(m_kind->itemData(index).toInt()));
    });
    kindRow->addWidget(m_kind);
    body->addLayout(kindRow);

    m_addressRow = new QWidget(this);
    auto* addressRow = new QHBoxLayout(m_addressRow);
    addressRow->setContentsMargins(0, 0, 0, 0);
    m_address = new QLineEdit(m_addressRow);
    m_address->setObjectName(QStringLiteral("addressField"));
    m_address->setPlaceholderText(L10n::pick(
        QStringLiteral("Printer address, e.g. 192.168.1.50"), QStringLiteral("عنوان الطابعة، مثل 192.168.1.50")));
    // An address is typed and read left to right even on an Arabic screen, where the field would
    // otherwise inherit the mirrored direction.
    m_address->setLayoutDirection(Qt::LeftToRight);
    connect(m_address, &QLineEdit::returnPressed, this, &PrinterList::addNetworkAddress);
    addressRow->addWidget(m_address, 1);
    m_addAddress = new QPushButton(L10n::pick(QStringLiteral("ADD"), QStringLiteral("إضافة")), m_addressRow);
    m_addAddress->setObjectName(QStringLiteral("addAddressButton"));
    connect(m_addAddress, &QPushButton::clicked, this, &PrinterList::addNetworkAddress);
    addressRow->addWidget(m_addAddress);
    body->addWidget(m_addressRow);

    m_area = new QFrame(this);
    m_area->setObjectName(QStringLiteral("printerArea"));
    m_area->setStyleSheet(QStringLiteral("#printerArea { background: white; border-radius: 6px; }"
                                         "#rowsHolder { background: white; }"
                                         "#printerRow { border-bottom: 1px solid #E0E0E0; }"));
    auto* areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 4, 0, 4);
    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, m_area);
    areaLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_empty = new QWidget(m_area);
    auto* emptyLayout = new QVBoxLayout(m_empty);
    m_emptyIcon = new QLabel(m_empty);
    emptyLayout->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    m_emptyText = new QLabel(
        L10n::pick(
            QStringLiteral("No printer devices are currently connected."),
            QStringLiteral("لا توجد أجهزة طابعة متصلة حاليًا")),
        m_empty);
    m_emptyText->setWordWrap(true);
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(m_emptyText);
    m_bluetoothSettings = new QPushButton(
        L10n::pick(QStringLiteral("OPEN BLUETOOTH SETTINGS"), QStringLiteral("فتح إعدادات البلوتوث")), m_empty);
    connect(m_bluetoothSettings, &QPushButton::clicked, this, &PrinterList::openBluetoothSettings);
    emptyLayout->addWidget(m_bluetoothSettings, 0, Qt::AlignHCenter);
    areaLayout->addWidget(m_empty);
    auto* rowsHolder = new QWidget(m_area);
    m_rowsLayout = new QVBoxLayout(rowsHolder);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_rowsLayout->setAlignment(Qt::AlignTop);
    rowsHolder->setObjectName(QStringLiteral("rowsHolder"));
    auto* scroll = new QScrollArea(m_area);
    scroll->setObjectName(QStringLiteral("rowsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes through the rows themselves, and the list scrolls to the one it is on.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(rowsHolder);
    areaLayout->addWidget(scroll, 1);
    body->addWidget(m_area, 1);

    m_autoPrint =
        new QCheckBox(L10n::pick(QStringLiteral("Auto-Print Bill"), QStringLiteral("طباعة تلقائية للفاتورة")), this);
    m_autoPrint->setObjectName(QStringLiteral("autoPrintBox"));
    // The stored flag is flipped rather than read from the box, and rebuild then sets the box from
    // the flag, so the global value stays the one source of truth.
    connect(m_autoPrint, &QCheckBox::clicked, this, [this] {
        AppData& data = appData();
        data.globalAutoPrint = !data.globalAutoPrint;
        localStorage().setBool(QStringLiteral("auto_print"), data.globalAutoPrint);
        rebuild();
        qDebug() << "globalAutoPrint: " << data.globalAutoPrint;
    });
    body->addWidget(m_autoPrint);
    layout->addLayout(body, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setMinimumHeight(40);
    m_status->setStyleSheet(QStringLiteral("background: #465866; color: white; font-size: 14px;"));
    layout->addSpacing(12);
    layout->addWidget(m_status);

    // This button belongs to no layout: it floats over the page, is placed by resizeEvent, and is
    // raised so that the widgets in the column do not cover it.
    m_discover = new QToolButton(this);
    m_discover->setObjectName(QStringLiteral("discoverButton"));
    m_discover->setFixedSize(56, 56);
    m_discover->setIconSize(QSize(26, 26));
    m_discover->setIcon(homeIcon(QStringLiteral("printer"), 26, Qt::white));
    m_discover->setToolTip(L10n::pick(QStringLiteral("Search again"), QStringLiteral("البحث مجددا")));
    m_discover->setStyleSheet(QStringLiteral("QToolButton { background: #3FC6F3; border-radius: 28px; }"));
    setRoundFocusRing(m_discover);
    connect(m_discover, &QToolButton::clicked, this, [this] {
        // The count goes back to zero at once, so the status line does not show the previous
        // result while the new search is pending.
        setStatus(pairedText(0));
        initPrinterDevice();
        rebuild();
    });
    m_discover->raise();

    // rebuild touches nearly every widget made above, the floating button's Tab order included, so
    // it can run only once they exist. It draws the page from the current globals, and the search
    // that follows refreshes it.
    rebuild();
    initPrinterDevice();
}

PrinterList::~PrinterList() = default;

void PrinterList::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    // The button sits 16 pixels from the end side of the page, which is the left in a
    // right-to-left layout. At a width of 800 the left-to-right position is 800 - 56 - 16 = 728.
    // Vertically it stays 56 pixels above the status line.
    const int x = layoutDirection() == Qt::RightToLeft ? 16 : width() - m_discover->width() - 16;
    m_discover->move(x, height() - m_status->height() - m_discover->height() - 56);
    m_discover->raise();
}

void PrinterList::setStatus(const QString& text)
{
    // The text is kept as well as shown because rebuild writes m_statusText back to the label;
    // text set on the label alone would be lost at the next rebuild.
    m_statusText = text;
    m_status->setText(text);
}

// Redraws the page from the shared printer state, m_isLoading and m_statusText. It changes none of
// that state, so it may be called as often as needed, but a method that changes the state must
// call it for the change to be seen.
void PrinterList::rebuild()
{
    const GlobalPrinters& printers = globalPrinters();
    // The box offers USB and Wifi only. For Bluetooth findData returns -1, which leaves the box
    // with no current item.
    const int kindIndex = m_kind->findData(static_cast<int>(printers.globalPrinterType));
    m_kind->setCurrentIndex(kindIndex);
    m_addressRow->setVisible(printers.globalPrinterType == PrinterType::Network);

    // The rows are made anew; the keyboard stays on the printer it was on, on its SELECT
    // when that is the next step.
    std::optional<BluetoothPrinter> focused;
    for (PrinterRow* row : m_rows) {
        if (row->hasFocus() || row->isAncestorOf(QApplication::focusWidget()))
            focused = row->printer();
        // The deletion is deferred because rebuild often runs inside a signal sent by one of these
        // rows or its buttons; deleting the sender at once would crash on the way back.
        row->deleteLater();
    }
    m_rows.clear();
    // Exactly one of three views shows: the spinner while loading, the empty notice when loading
    // is over with no devices, or the rows.
    const bool none = printers.globalPrinterDevices.isEmpty();
    m_spinner->setVisible(m_isLoading);
    m_empty->setVisible(!m_isLoading && none);
    // Climbs from the rows' holder to the scroll area's viewport and then to the scroll area
    // itself, which is what must be hidden. Putting another widget between them would make this
    // reach the wrong one.
    m_rowsLayout->parentWidget()->parentWidget()->parentWidget()->setVisible(!m_isLoading && !none);
    const QString emptyIcon = QStringLiteral("printer");
    m_emptyIcon->setPixmap(homeIcon(emptyIcon, 56, grey));
    m_bluetoothSettings->setVisible(printers.globalPrinterType == PrinterType::Bluetooth);

    if (!m_isLoading) {
        for (const BluetoothPrinter& printer : printers.globalPrinterDevices) {
            auto* row = new PrinterRow(printer, m_rowsLayout->parentWidget());
            row->setMarked(printer.address == printers.globalPrinterAddress);
            // Selected and connected are separate steps. A selected row gets an enabled SELECT;
            // once the connection is made the same button reads REMOVE, and TEST PRINT becomes
            // available. On other rows both buttons stay disabled.
            const bool selectedRow = sameDevice(printers.globalSelectedPrinter, printer);
            const bool remove = printers.globalPrinterConnected && selectedRow;
            row->selectButton()->setText(
                remove ? L10n::pick(QStringLiteral("REMOVE"), QStringLiteral("إزالة"))
                       : L10n::pick(QStringLiteral("SELECT"), QStringLiteral("اختر")));
            row->selectButton()->setStyleSheet(
                selectedRow ? QStringLiteral("color: #C62828; font-weight: bold;") : QStringLiteral("color: #9E9E9E;"));
            row->selectButton()->setEnabled(selectedRow);
            row->testPrintButton()->setEnabled(printers.globalPrinterConnected && selectedRow);
            // While a printer is connected, only rows with its address take a tap, so another one
            // cannot be selected until it is removed.
            row->setTapEnabled(!printers.globalPrinterConnected || printer.address == printers.globalPrinterAddress);
            // The printer is captured by copy, since the list it comes from can be cleared or
            // refilled by a search while this row still exists.
            connect(row, &PrinterRow::tapped, this, [this, printer] { selectDevice(printer); });
            connect(row->selectButton(), &QPushButton::clicked, this, [this, printer] { onRowButton(printer); });
            connect(row->testPrintButton(), &QPushButton::clicked, this, [this] { testPrint(); });
            m_rowsLayout->addWidget(row);
            m_rows << row;
            // Rows come before the floating button in the Tab order, as they stand above it.
            QWidget::setTabOrder(row->testPrintButton(), m_discover);
            // The old row is gone, so its printer is found again by name and address. Pressing
            // Space on an unselected row therefore moves the focus to its newly enabled SELECT,
            // and a second press opens the paper dialog.
            if (focused && focused->deviceName == printer.deviceName && focused->address == printer.address) {
                if (row->selectButton()->isEnabled())
                    row->selectButton()->setFocus(Qt::TabFocusReason);
                else if (row->isTapEnabled())
                    row->setFocus(Qt::TabFocusReason);
            }
        }
    }

    // setChecked does not emit clicked, so bringing the box in line here does not flip the setting
    // again.
    m_autoPrint->setChecked(appData().globalAutoPrint);
    // A saved USB printer has no address to mark it by; its connection stands for it.
    const bool remembered = printers.globalPrinterAddress != QString()
        || (printers.globalSelectedPrinter && printers.globalPrinterConnected);
    m_autoPrint->setEnabled(!none && remembered);
    m_status->setText(m_statusText);
}

// Starts a search after waitMs rather than at once, which lets the constructor call it before the
// page is on screen. It returns immediately; the results arrive through onPrinterDiscovery.
void PrinterList::initPrinterDevice()
{
    afterWhileMounted(this, std::chrono::milliseconds(waitMs), [this] { onPrinterDiscovery(); });
}

QCoro::Task<> PrinterList::onPrinterDiscovery()
{
    GlobalPrinters& printers = globalPrinters();
    printers.discover(this, [this] {
        // Discovery can report after the page has been left, when there is nothing to redraw.
        if (!Navigator::isMounted(this))
            return;
        setStatus(pairedText(globalPrinters().globalPrinterDevices.size()));
        rebuild();
    });
    // The saved printer is looked up without waiting for the search to report; getSavedPrinter
    // makes its own delay before it looks for a match.
    co_await getSavedPrinter();
}

// Restores the printer saved on an earlier visit in two steps: the address and paper size at once,
// then, after waitMs, the selection itself, because that has to be matched against devices the
// search has found by then.
QCoro::Task<> PrinterList::getSavedPrinter()
{
    const std::optional<SavedPrinterKeys> keys = readSavedPrinterKeys();
    if (!keys) {
        // With nothing saved there is no match to wait for, so the spinner ends here.
        m_isLoading = false;
        rebuild();
        co_return;
    }
    qDebug() << "printerName: " << keys->name.value_or(QString()) << "printerAddress: " << keys->address
             << "printerType: " << keys->kind << "printerPaperSize: " << keys->paperSize;
    if (!keys->name)
        co_return;
    GlobalPrinters& printers = globalPrinters();
    printers.globalPrinterAddress = keys->address;
    printers.globalBtPrinterPaperSize = keys->paperSize;
    // The keys are copied into the timer's function because this coroutine, and its own keys with
    // it, has ended by the time the timer fires.
    QTimer::singleShot(scaledMs(waitMs), this, [this, keys = *keys] {
        if (!Navigator::isMounted(this))
            return;
        GlobalPrinters& printers = globalPrinters();
        // If the search has found nothing yet, the selection and the connected flag stay as they
        // were and only the page is redrawn.
        if (!printers.globalPrinterDevices.isEmpty()) {
            // A stored kind that is not recognised leaves the current type unchanged.
            if (const std::optional<PrinterType> kind = printerTypeFromStored(keys.kind))
                printers.globalPrinterType = *kind;
            if (const auto device = matchSavedPrinter(keys.kind, *keys.name, keys.productId, keys.vendorId)) {
                printers.globalSelectedPrinter = *device;
                // A match with a found device is enough to count as connected; no connection is
                // opened here. The row then offers REMOVE and TEST PRINT.
                printers.globalPrinterConnected = true;
            }
        }
        rebuild();
    });
}

// Makes a tapped printer the selected one, without connecting it. The printer is taken by value
// because the row that holds the original can be deleted while the coroutine waits.
QCoro::Task<> PrinterList::selectDevice(BluetoothPrinter printer)
{
    const Mounted mounted(this);
    GlobalPrinters& printers = globalPrinters();
    if (printers.globalSelectedPrinter) {
        const BluetoothPrinter selected = *printers.globalSelectedPrinter;
        if (selected.address != printer.address
            || (printer.typePrinter == PrinterType::Usb && selected.vendorId != printer.vendorId)) {
            co_await printers.globalPrinterManager.disconnectPrinter(selected.typePrinter);
            if (!mounted)
                co_return;
        }
    }
    printers.globalSelectedPrinter = printer;
    printers.globalPrinterAddress = printer.address;
    rebuild();
}

QCoro::Task<> PrinterList::onRowButton(BluetoothPrinter printer)
{
    const Mounted mounted(this);
    // One button serves both ways: it removes when a printer is connected and otherwise starts the
    // path from paper size to connection. The flag matches the wording rebuild gave the button.
    if (globalPrinters().globalPrinterConnected)
        co_await onDisconnectPrinter();
    else
        co_await paperSizeDialog();
    if (mounted)
        rebuild();
}

// Asks for 58 or 80 mm and goes on to connect only after DONE. The two check boxes act as a pair
// in which at most one is ticked, and DONE stays disabled until a choice stands.
QCoro::Task<> PrinterList::paperSizeDialog()
{
    const Mounted mounted(this);
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("paperDialog"));
    panel->setTitle(L10n::pick(QStringLiteral("Select Paper Size"), QStringLiteral("حدد حجم الورق")));
    auto* boxes = new QWidget;
    auto* row = new QHBoxLayout(boxes);
    auto* narrow = new QCheckBox(QStringLiteral("58MM"), boxes);
    narrow->setObjectName(QStringLiteral("paper58"));
    auto* wide = new QCheckBox(QStringLiteral("80MM"), boxes);
    wide->setObjectName(QStringLiteral("paper80"));
    const QString round = QStringLiteral("QCheckBox::indicator { width: 18px; height: 18px; border-radius: 10px;"
                                         " border: 2px solid #465866; }"
                                         "QCheckBox::indicator:checked { background: #465866; }");
    narrow->setStyleSheet(round);
    wide->setStyleSheet(round);
    row->addWidget(narrow);
    row->addWidget(wide);
    panel->addBody(boxes);
    QPushButton* cancel =
        panel->addButton(L10n::pick(QStringLiteral("CANCEL"), QStringLiteral("إلغاء")), DialogPanel::ButtonStyle::Text);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* done =
        panel->addButton(L10n::pick(QStringLiteral("DONE"), QStringLiteral("انتهى")), DialogPanel::ButtonStyle::Filled);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setEnabled(false);

    // The choice is shared between the tick handlers, which belong to the panel, and this
    // coroutine, which reads it after the dialog has closed. Shared ownership keeps it alive for
    // both.
    auto chosen = std::make_shared<QString>();
    auto tick = [narrow, wide, done, chosen](QCheckBox* box, QCheckBox* other, const QString& size) {
        // A tap on the ticked box leaves it ticked but takes the choice back.
        const bool wasTicked = !box->isChecked();
        box->setChecked(true);
        // Changing the other box from code does not emit clicked, so its handler does not run and
        // undo this choice.
        other->setChecked(false);
        *chosen = size;
        done->setEnabled(!wasTicked);
        Q_UNUSED(narrow);
        Q_UNUSED(wide);
    };
    connect(narrow, &QCheckBox::clicked, panel, [=] { tick(narrow, wide, QStringLiteral("58mm")); });
    connect(wide, &QCheckBox::clicked, panel, [=] { tick(wide, narrow, QStringLiteral("80mm")); });
    connect(cancel, &QPushButton::clicked, panel, [panel] { panel->dismiss(); });
    connect(done, &QPushButton::clicked, panel, [panel] { panel->done(true); });

    DialogOptions options;
    options.barrierDismissible = false;
    ModalOverlay* overlay = ModalOverlay::open(this, panel, options);
    DialogAwaiter awaiter = overlay->result();
    const DialogResult result = co_await awaiter;
    // Closing the dialog without a result ends here, before the paper size or the connection is
    // touched.
    if (!mounted || !result)
        co_return;
    m_paperSize = *chosen;
    co_await connectPrinter();
}

// Connects the selected printer with the paper size just chosen. The page shows the attempt first,
// then either connectFailed resets it or the printer is marked connected and handed on to be
// saved.
QCoro::Task<> PrinterList::connectPrinter()
{
    const Mounted mounted(this);
    GlobalPrinters& printers = globalPrinters();
    if (printers.globalPrinterType == PrinterType::Bluetooth)
        m_isLoading = true;
    setStatus(L10n::pick(QStringLiteral("Connecting printer..."), QStringLiteral("جاري الاتصال بالطابعة...")));
    printers.globalBtPrinterPaperSize = m_paperSize;
    // Cleared before the wait so that TEST PRINT and REMOVE are not offered while the outcome is
    // still open.
    printers.globalPrinterConnected = false;
    rebuild();
    if (!printers.globalSelectedPrinter)
        co_return;
    // Works on a copy, because the global selection can change while the connection is being made.
    const BluetoothPrinter printer = *printers.globalSelectedPrinter;
    const bool ok = co_await printers.connectPrinter(printer);
    if (!mounted)
        co_return;
    qDebug() << "Printer connected: " << ok << "Printer selected: " << printer.deviceName;
    if (!ok) {
        connectFailed(printer.deviceName);
        co_return;
    }
    // This must come before the switch: callFromMain saves the printer only when it finds this
    // flag set.
    printers.globalPrinterConnected = true;
    setStatus(selectedText());
    rebuild();
    switch (printer.typePrinter) {
    case PrinterType::Usb:
        callFromMain();
        break;
    case PrinterType::Network:
        // Saved when the network status reaches the list (callFromMain); a list with no
        // main frame behind it saves now.
        if (!m_key)
            callFromMain();
        break;
    case PrinterType::Bluetooth:
        // Bluetooth has no status stream to save it by.
        callFromMain();
        break;
    }
}

void PrinterList::connectFailed(const QString& printerName)
{
    // Loading has to end before the rebuild below, which makes no rows while it is on; otherwise a
    // failed Bluetooth attempt would leave the spinner turning.
    m_isLoading = false;
    globalPrinters().globalPrinterConnected = false;
    setStatus(L10n::pick(QStringLiteral("Printer not connected"), QStringLiteral("الطابعة غير متصلة")));
    rebuild();
    ShowToast::warning(this, GlobalPrinters::failureNotice(printerName));
}

// The plain entry point for a change of printer status, also used by connectPrinter. It starts the
// coroutine without waiting for it, so the caller must not expect the save to be finished on
// return.
void PrinterList::callFromMain()
{
    ++m_calls;
    runCallFromMain();
}

// Follows the connected flag: when it is set, the selected printer is saved and the status line
// updated; when it is not, the page only stops loading and is redrawn.
QCoro::Task<> PrinterList::runCallFromMain()
{
    const Mounted mounted(this);
    rebuild();
    GlobalPrinters& printers = globalPrinters();
    if (printers.globalPrinterConnected) {
        if (!printers.globalSelectedPrinter)
            co_return;
        const BluetoothPrinter printer = *printers.globalSelectedPrinter;
        // A paper was chosen on this visit, or the one in force; never none.
        QString paper = m_paperSize;
        // The size picked in the dialog comes first, then the global one, then 58mm. With nothing
        // picked and 80mm in force, 80mm is saved.
        if (paper.isEmpty())
            paper = printers.globalBtPrinterPaperSize.isEmpty() ? QStringLiteral("58mm")
                                                                : printers.globalBtPrinterPaperSize;
        co_await onSavePrinter(
            printer.deviceName, printer.address, printer.productId, printer.vendorId, printer.typePrinter, paper);
        if (!mounted)
            co_return;
        setStatus(selectedText());
        m_isLoading = false;
        rebuild();
    } else {
        m_isLoading = false;
        rebuild();
    }
    qDebug() << "Trigger: Called from MainScreen";
}

// Stores the printer and marks it as the one in use. The texts are taken by value so that they
// belong to the coroutine and not to the caller's variables.
QCoro::Task<> PrinterList::onSavePrinter(
    QString name, std::optional<QString> address, std::optional<QString> productId, std::optional<QString> vendorId,
    PrinterType kind, QString paperSize)
{
    // The six keys describe one printer and are written in a single call. Values the printer lacks
    // are stored as empty text, so nothing of a previously saved printer remains beside the new
    // name. onDisconnectPrinter blanks the same six, so a new key belongs in both places.
    const bool saved = localStorage().setAll({
        {QStringLiteral("printer_name"), name},
        {QStringLiteral("printer_address"), address.value_or(QString())},
        {QStringLiteral("printer_product_id"), productId.value_or(QString())},
        {QStringLiteral("printer_vendor_id"), vendorId.value_or(QString())},
        {QStringLiteral("printer_printer_type"), printerKindName(kind)},
        {QStringLiteral("bt_printer_paper_size"), paperSize},
    });
    qDebug() << "printerName: " << name << "printerPaperSize: " << paperSize << "saved: " << saved;
    GlobalPrinters& printers = globalPrinters();
    printers.globalPrinterAddress = address;
    printers.globalPrinterConnected = true;
    // A size already in force is kept; connectPrinter has put the chosen one there before it gets
    // here.
    if (printers.globalBtPrinterPaperSize.isEmpty())
        printers.globalBtPrinterPaperSize = paperSize;
    if (m_refresh)
        m_refresh();
    // A failed write only brings a warning. The globals are already set, so the printer can be
    // used for now, but it may not be found on the next visit.
    if (!saved)
        ShowToast::warning(
            this, L10n::pick(QStringLiteral("The printer could not be saved."), QStringLiteral("تعذر حفظ الطابعة.")));
    setStatus(selectedText());
    // The link is closed a while after saving, yet globalPrinterConnected is left set: on this
    // page the flag means a printer is chosen and saved, not that a link is open. The timer is
    // tied to the page and reads the selection when it fires, so it does nothing if the selection
    // has been reset by then.
    QTimer::singleShot(scaledMs(disconnectAfterSaveMs), this, [] {
        GlobalPrinters& printers = globalPrinters();
        if (printers.globalSelectedPrinter)
            printers.globalPrinterManager.disconnectPrinter(printers.globalSelectedPrinter->typePrinter);
    });
    rebuild();
    // Nothing above waits, so this statement is what makes the function a coroutine and gives the
    // caller its Task.
    co_return;
}

// Closes the link, then forgets the saved printer in storage and in the globals. The selection is
// kept, so the row remains selected with SELECT enabled and the printer can be connected again
// without another tap.
QCoro::Task<> PrinterList::onDisconnectPrinter()
{
    const Mounted mounted(this);
    GlobalPrinters& printers = globalPrinters();
    if (printers.globalSelectedPrinter) {
        co_await printers.globalPrinterManager.disconnectPrinter(printers.globalSelectedPrinter->typePrinter);
        if (!mounted)
            co_return;
    }
    const QString empty;
    localStorage().setAll({
        {QStringLiteral("printer_name"), empty},
        {QStringLiteral("printer_address"), empty},
        {QStringLiteral("bt_printer_paper_size"), empty},
        {QStringLiteral("printer_product_id"), empty},
        {QStringLiteral("printer_vendor_id"), empty},
        {QStringLiteral("printer_printer_type"), empty},
    });
    // With the address emptied and the connected flag off, rebuild no longer sees a remembered
    // printer and disables the auto-print box.
    printers.globalPrinterAddress = QString();
    printers.globalPrinterConnected = false;
    // The size picked on this visit is dropped too, so a later save does not take it for a fresh
    // choice.
    m_paperSize.clear();
    setStatus(L10n::pick(QStringLiteral("Printer Removed"), QStringLiteral("تمت إزالة الطابعة")));
    rebuild();
}

// Switches to another kind of printer and starts over: the old devices and selection go first, so
// the list is already empty and the address row fits the new kind when the page is redrawn.
QCoro::Task<> PrinterList::changeKind(PrinterType kind)
{
    const Mounted mounted(this);
    GlobalPrinters& printers = globalPrinters();
    printers.globalPrinterDevices.clear();
    printers.globalPrinterType = kind;
    printers.globalSelectedPrinter.reset();
    printers.globalPrinterIsBle = false;
    printers.globalPrinterConnected = false;
    rebuild();
    // The saved keys must be blanked before the new search starts, because getSavedPrinter reads
    // them and could bring back the old printer together with its type.
    co_await onDisconnectPrinter();
    if (!mounted)
        co_return;
    initPrinterDevice();
}

QCoro::Task<> PrinterList::testPrint()
{
    const Mounted mounted(this);
    GlobalPrinters& printers = globalPrinters();
    if (!printers.globalSelectedPrinter)
        co_return;
    // The name is taken before the wait, since the selection may be gone by the time a failure has
    // to be reported.
    const QString name = printers.globalSelectedPrinter->deviceName;
    const bool ok = co_await globalThermalPrint().onTestPrint();
    if (!mounted)
        co_return;
    // Only a failure is announced; after success the printed page is the answer.
    if (!ok) {
        qDebug() << "Test print failed: " << printers.lastError();
        ShowToast::warning(this, GlobalPrinters::failureNotice(name));
    }
}

// Adds a typed address to those the network search covers and searches at once, without the delay
// of initPrinterDevice.
void PrinterList::addNetworkAddress()
{
    QString host;
    quint16 port = 0;
    const QString address = m_address->text().trimmed();
    // The split serves only as a check: host and port are not used afterwards, and the text is
    // kept as typed apart from outer spaces. When it is refused, the field is not cleared, so the
    // user can correct the entry.
    if (!NetworkLink::splitAddress(address, &host, &port)) {
        ShowToast::warning(
            this,
            L10n::pick(
                QStringLiteral("Enter the printer's address, such as 192.168.1.50."),
                QStringLiteral("أدخل عنوان الطابعة، مثل 192.168.1.50.")));
        return;
    }
    QStringList& addresses = globalPrinters().globalNetworkAddresses;
    // An address already listed is not added twice, but the search below still runs, so entering
    // it again works as a retry.
    if (!addresses.contains(address))
        addresses << address;
    m_address->clear();
    setStatus(pairedText(0));
    onPrinterDiscovery();
}

void PrinterList::openBluetoothSettings()
{
    // Desktops have no settings page to open for it.
    qDebug() << "Bluetooth settings are not available on this platform";
}

}  // namespace nv

#include "moc_printer_list.cpp"
