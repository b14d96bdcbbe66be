/*
 * Brings back the remembered printer in two delayed steps that share state through GlobalPrinters.
 * The first reads the saved keys, waits, empties the device list and starts discovery; the second
 * reads the keys again, stores address and paper size, waits once more and looks for the printer
 * among the devices then listed. Matching by address uses the shared address, so that has to be
 * stored before matchSavedPrinter runs. A match becomes the selected printer and is connected by a
 * coroutine, which reports failure on the frame.
 */
#include "printing/printer_start.h"

#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/utils/navigator.h"
#include "platform/timing/time_scale.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace nv {
namespace {

constexpr int waitMs = 500;

// Everything is taken by value because the coroutine goes on after its caller has returned. The
// frame can be destroyed during the await, so it is held by a QPointer and checked again before
// any notice or rebuild.
QCoro::Task<> connectAtStart(QPointer<QWidget> frame, BluetoothPrinter device, std::function<void()> rebuild)
{
    GlobalPrinters& printers = globalPrinters();
    const bool ok = co_await printers.connectPrinter(device);
    if (!frame || !Navigator::isMounted(frame))
        co_return;
    if (!ok) {
        qDebug() << "Printer connection failed: " << printers.lastError();
        ShowToast::warning(frame, GlobalPrinters::failureNotice(device.deviceName));
        co_return;
    }
    // Bluetooth stops here: neither globalPrinterConnected nor rebuild is touched for it, only for
    // the other kinds.
    if (device.typePrinter == PrinterType::Bluetooth)
        co_return;
    printers.globalPrinterConnected = true;
    if (rebuild)
        rebuild();
}

void getSavedPrinter(QPointer<QWidget> frame, std::function<void()> rebuild)
{
    const std::optional<SavedPrinterKeys> keys = readSavedPrinterKeys();
    if (!keys || !keys->name)
        return;
    GlobalPrinters& printers = globalPrinters();
    // USB printers are matched by name, so a fixed text takes the place of their address.
    printers.globalPrinterAddress = keys->kind == QLatin1String("usb") ? QStringLiteral("Unknown usb address") : keys->address;
    printers.globalBtPrinterPaperSize = keys->paperSize;
    // The frame is the timer's context object, so the lambda is dropped if the frame is destroyed
    // first. The keys are copied in because the local ones end with this function.
    QTimer::singleShot(scaledMs(waitMs), frame, [frame, keys = *keys, rebuild] {
        const std::optional<BluetoothPrinter> device = matchSavedPrinter(keys.kind, *keys.name, keys.productId, keys.vendorId);
        if (!device)
            return;
        // Selected before the outcome is known; a failed connection does not undo it here.
        globalPrinters().globalSelectedPrinter = *device;
        connectAtStart(frame, *device, rebuild);
    });
}

}  // namespace

std::optional<SavedPrinterKeys> readSavedPrinterKeys()
{
    try {
        const SharedPreferences& store = localStorage();
        SavedPrinterKeys keys;
        keys.name = store.getString(QStringLiteral("printer_name"));
        const std::optional<QString> address = store.getString(QStringLiteral("printer_address"));
        // Keeps an absent address apart from an empty one: initPrinterDevice gives up on the first
        // but goes on with the second.
        keys.addressStored = address.has_value();
        keys.address = address.value_or(QString());
        keys.productId = store.getString(QStringLiteral("printer_product_id")).value_or(QString());
        keys.vendorId = store.getString(QStringLiteral("printer_vendor_id")).value_or(QString());
        keys.kind = store.getString(QStringLiteral("printer_printer_type")).value_or(QStringLiteral("bluetooth"));
        keys.paperSize = store.getString(QStringLiteral("bt_printer_paper_size")).value_or(QString());
        if (keys.paperSize.isEmpty())
            keys.paperSize = QStringLiteral("58mm");
        return keys;
    } catch (const std::exception& error) {
        qDebug() << "Bluetooth scan exception: " << error.what();
        return std::nullopt;
    }
}

std::optional<BluetoothPrinter> matchSavedPrinter(const QString& kindText, const QString& storedName,
                                                  const QString& storedProductId, const QString& storedVendorId)
{
    GlobalPrinters& printers = globalPrinters();
    if (printers.globalPrinterDevices.isEmpty())
        return std::nullopt;
    const std::optional<PrinterType> kind = printerTypeFromStored(kindText);
    if (!kind)
        return std::nullopt;
    switch (*kind) {
    case PrinterType::Bluetooth:
        for (const BluetoothPrinter& device : printers.globalPrinterDevices)
            if (device.address == printers.globalPrinterAddress)
                return device;
        return std::nullopt;
    case PrinterType::Usb:
        // The printer selected earlier gets the stored ids even if no device below has the stored
        // name. The device returned keeps the ids discovery gave it.
        if (printers.globalSelectedPrinter) {
            printers.globalSelectedPrinter->productId = storedProductId;
            printers.globalSelectedPrinter->vendorId = storedVendorId;
        }
        for (const BluetoothPrinter& device : printers.globalPrinterDevices)
            if (device.deviceName == storedName)
                return device;
        return std::nullopt;
    case PrinterType::Network:
        for (const BluetoothPrinter& device : printers.globalPrinterDevices) {
            if (device.address == printers.globalPrinterAddress) {
                if (printers.globalSelectedPrinter)
                    printers.globalSelectedPrinter->address = printers.globalPrinterAddress;
                return device;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void initPrinterDevice(QWidget* frame, std::function<void()> rebuild)
{
    // Stricter than the check in getSavedPrinter: the name must not be empty and the address key
    // must exist, even for USB, which is not matched by address.
    const std::optional<SavedPrinterKeys> keys = readSavedPrinterKeys();
    if (!keys || !keys->name || !keys->addressStored || keys->name->isEmpty())
        return;
    QPointer<QWidget> guard(frame);
    QTimer::singleShot(scaledMs(waitMs), frame, [guard, kind = keys->kind, rebuild] {
        GlobalPrinters& printers = globalPrinters();
        // Emptied first so that a device left from an earlier search cannot be matched. An unknown
        // kind leaves the printer type as it was, and matchSavedPrinter later finds nothing for
        // it.
        printers.globalPrinterDevices.clear();
        if (const std::optional<PrinterType> type = printerTypeFromStored(kind))
            printers.globalPrinterType = *type;
        printers.discover(guard, {});
        getSavedPrinter(guard, rebuild);
    });
}

void applyPrinterStatus(PrinterStatus status)
{
    if (status == PrinterStatus::Connected)
        globalPrinters().globalPrinterConnected = true;
    else if (status == PrinterStatus::None)
        globalPrinters().globalPrinterConnected = false;
}

}  // namespace nv
