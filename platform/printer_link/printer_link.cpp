/*
 * Turns a printer kind into a lower-case word; "bluetooth" is also the answer for a value outside
 * the enumeration.
 */
#include "platform/printer_link/printer_link.h"

namespace nv {

QString printerKindName(PrinterKind kind)
{
    switch (kind) {
    case PrinterKind::Usb:
        return QStringLiteral("usb");
    case PrinterKind::Network:
        return QStringLiteral("network");
    case PrinterKind::Bluetooth:
        break;
    }
    return QStringLiteral("bluetooth");
}

}  // namespace nv

#include "moc_printer_link.cpp"
