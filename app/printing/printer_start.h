#pragma once

#include "printing/printer_connection.h"

class QObject;

namespace nv {

// Reconnects the printer saved in the settings store: with a saved name and address, the
// discovery of its type starts 500 ms later and the printer is connected again. Ends quietly
// on any failure; nothing runs once `owner` is gone.
void initPrinterDevice(QObject* owner);

// What a "connected" or "none" status of the USB or network link means for the printer
// state. Other statuses change nothing.
void applyPrinterStatus(PrinterStatus status);

}  // namespace nv
