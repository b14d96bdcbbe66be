#include "printing/printer_start.h"

#include "shell/global/shared_preferences_helper.h"
#include "shell/global/shared_preferences.h"
#include "platform/timing/time_scale.h"

#include <QTimer>

namespace nv {

void initPrinterDevice(QObject* owner)
{
    try {
        const SharedPreferences& store = localStorage();
        const std::optional<QString> name = store.getString(QStringLiteral("printer_name"));
        const std::optional<QString> address = store.getString(QStringLiteral("printer_address"));
        const PrinterType type = printerTypeFromName(
            store.getString(QStringLiteral("printer_printer_type")).value_or(QStringLiteral("bluetooth")));
        if (!name || !address || name->isEmpty())
            return;
        QTimer::singleShot(scaledMs(500), owner, [type, name = *name, address = *address] {
            auto& connection = PrinterConnection::instance();
            connection.startDiscovery(type);
            connection.connectPrinter(type, name, address);
        });
    } catch (const std::exception&) {
        // A printer key of another kind: no reconnection.
    }
}

void applyPrinterStatus(PrinterStatus status)
{
    if (status == PrinterStatus::Connected)
        GlobalPrinters::instance().globalPrinterConnected = true;
    else if (status == PrinterStatus::None)
        GlobalPrinters::instance().globalPrinterConnected = false;
}

}  // namespace nv
