#pragma once

#include <QMetaObject>

namespace nv {

enum class PrinterType { Bluetooth, Usb, Network };

// The printer state of the receipt service, one for the run.
class GlobalPrinters {
public:
    static GlobalPrinters& instance();

    PrinterType globalPrinterType = PrinterType::Bluetooth;
    bool globalPrinterConnected = false;
    int globalThermalPaperFeed = 3;
    bool globalThermalPrintCut = false;

    // Listening to the printer connection layer; cancelled by whoever made them.
    QMetaObject::Connection globalDiscoverySubscription;
    QMetaObject::Connection globalUsbStatusSubscription;
    QMetaObject::Connection globalTcpStatusSubscription;

private:
    GlobalPrinters() = default;
};

// The type as the settings store names it ("printer_printer_type"); unknown names read as Bluetooth.
PrinterType printerTypeFromName(const QString& name);

}  // namespace nv
