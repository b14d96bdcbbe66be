#pragma once

#include "platform/printer_link/printer_manager.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace nv {

using PrinterType = PrinterKind;
using PrinterStatus = LinkStatus;

// One receipt printer of any kind, as discovery found it or as it was saved.
struct BluetoothPrinter {
    QString deviceName;
    std::optional<QString> address;
    std::optional<QString> vendorId;
    std::optional<QString> productId;
    bool isBle = false;
    PrinterType typePrinter = PrinterType::Bluetooth;

    bool operator==(const BluetoothPrinter&) const = default;
};

// The receipt printer of the run: what discovery found, the printer jobs go to, whether it
// counts as connected, and the feed and cut every job ends with.
class GlobalPrinters {
public:
    static GlobalPrinters& instance();

    PrinterManager& globalPrinterManager;
    QList<BluetoothPrinter> globalPrinterDevices;
    QMetaObject::Connection globalDiscoverySubscription;
    QMetaObject::Connection globalUsbStatusSubscription;
    QMetaObject::Connection globalTcpStatusSubscription;
    std::optional<BluetoothPrinter> globalSelectedPrinter;
    PrinterType globalPrinterType = PrinterType::Bluetooth;
    bool globalPrinterIsBle = false;
    bool globalPrinterReconnect = true;
    bool globalPrinterConnected = false;
    bool globalKotPrinterSelected = false;
    std::optional<QString> globalPrinterAddress;
    QString globalBtPrinterPaperSize = QStringLiteral("58mm");
    std::optional<QString> globalKOTPrinterName;
    std::optional<QString> globalKOTPrinterAddress;
    qint64 globalThermalPaperFeed = 3;
    bool globalThermalPrintCut = false;
    // Network addresses typed into the printer list, tried by every network discovery.
    QStringList globalNetworkAddresses;

    // Empties the device list and discovers printers of globalPrinterType; each one found is
    // appended (with what its link needs to reach it) and `onFound` runs. Only the newest
    // discovery fills the list; it ends with `context`.
    void discover(QObject* context, std::function<void()> onFound);

    // Connects to a printer by its kind: USB by its name, network and Bluetooth by its
    // address (false at once without one).
    QCoro::Task<bool> connectPrinter(BluetoothPrinter printer);

    // Sends a finished job to the selected printer, connecting first when needed. False, with
    // lastError(), when no printer is selected or it did not take the whole job.
    QCoro::Task<bool> send(QByteArray bytes);
    QString lastError() const { return m_lastError; }

    // The notice for a printer that could not be reached or did not take a job.
    static QString failureNotice(const QString& printerName);

    // Defaults again (tests).
    void reset();

private:
    GlobalPrinters();
    QString m_lastError;
};

inline GlobalPrinters& globalPrinters()
{
    return GlobalPrinters::instance();
}

// The kind as the settings store names it ("printer_printer_type"); unknown names read as Bluetooth.
PrinterType printerTypeFromName(const QString& name);
// "bluetooth", "usb" or "network"; none for any other text.
std::optional<PrinterType> printerTypeFromStored(const QString& name);

}  // namespace nv
