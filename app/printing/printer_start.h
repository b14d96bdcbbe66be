#pragma once

#include "printing/core/global_printers.h"

#include <functional>

class QWidget;

namespace nv {

// The main frame's reconnection of the remembered printer: with a saved name and address,
// discovery of its kind starts 500 ms later, the saved keys are read again and, 500 ms after
// that, the remembered printer is picked out of the devices found and connected. `rebuild`
// runs once a USB or network printer has connected while `frame` is still shown; a printer
// that does not connect is told with a warning notice on the frame. Nothing runs once
// `frame` is gone.
void initPrinterDevice(QWidget* frame, std::function<void()> rebuild);

// The remembered printer among the devices found, by the stored kind: Bluetooth and
// network by address, USB by name (updating the printer selected before, as the keys say).
std::optional<BluetoothPrinter> matchSavedPrinter(const QString& kindText, const QString& storedName,
                                                  const QString& storedProductId, const QString& storedVendorId);

// What a "connected" or "none" status of the USB or network link means for the printer
// state. Other statuses change nothing.
void applyPrinterStatus(PrinterStatus status);

// The six printer keys as stored; absent keys read as the empty text, the kind as
// "bluetooth" and the paper as "58mm" (an empty paper too: a receipt needs one).
struct SavedPrinterKeys {
    std::optional<QString> name;
    QString address;
    QString productId;
    QString vendorId;
    QString kind;
    QString paperSize;
    bool addressStored = false;
};
// None when the store cannot be read (the error is written to the debug log).
std::optional<SavedPrinterKeys> readSavedPrinterKeys();

}  // namespace nv
