/*
 * Holds the printer state shared by the whole run and reads saved type names regardless of case
 * and outer spaces; "tcp" also means network.
 */
#include "printing/global_printers.h"

#include <QString>

namespace nv {

GlobalPrinters& GlobalPrinters::instance()
{
    static GlobalPrinters printers;
    return printers;
}

PrinterType printerTypeFromName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("usb"))
        return PrinterType::Usb;
    if (n == QLatin1String("network") || n == QLatin1String("tcp"))
        return PrinterType::Network;
    return PrinterType::Bluetooth;
}

}  // namespace nv
