/*
 * Keeps the program's printer state and carries jobs to the selected printer. Discovery fills the
 * device list through a signal connection, while connectPrinter() and send() work through the
 * shared PrinterManager and leave their outcome in m_lastError, which the next call overwrites.
 * send() needs a selected printer and connects by itself when the link's target is a different
 * one. Two functions at the end turn stored names into printer kinds.
 */
#include "printing/core/global_printers.h"

#include "printing/core/printer_sink.h"

#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"

#include <QDebug>
#include <QPointer>

namespace nv {

// Runs inside the initialisation of the static in instance(), so nothing called from here may call
// instance() again; re-entering that initialisation is undefined.
GlobalPrinters::GlobalPrinters()
    : globalPrinterManager(PrinterManager::instance())
{
    PrinterSink::install();
}

GlobalPrinters& GlobalPrinters::instance()
{
    static GlobalPrinters printers;
    return printers;
}

// Repeats the initial values of the header's fields, so a changed default has to be changed in
// both places. It calls nothing on the printer manager.
void GlobalPrinters::reset()
{
    QObject::disconnect(globalDiscoverySubscription);
    QObject::disconnect(globalUsbStatusSubscription);
    QObject::disconnect(globalTcpStatusSubscription);
    globalPrinterDevices.clear();
    globalDiscoverySubscription = {};
    globalUsbStatusSubscription = {};
    globalTcpStatusSubscription = {};
    globalSelectedPrinter.reset();
    globalPrinterType = PrinterType::Bluetooth;
    globalPrinterIsBle = false;
    globalPrinterReconnect = true;
    globalPrinterConnected = false;
    globalKotPrinterSelected = false;
    globalPrinterAddress.reset();
    globalBtPrinterPaperSize = QStringLiteral("58mm");
    globalKOTPrinterName.reset();
    globalKOTPrinterAddress.reset();
    globalThermalPaperFeed = 3;
    globalThermalPrintCut = false;
    globalNetworkAddresses.clear();
    m_lastError.clear();
}

void GlobalPrinters::discover(QObject* context, std::function<void()> onFound)
{
    globalPrinterDevices.clear();
    // Without this an earlier discovery's handler would stay connected and add each found printer
    // a second time.
    QObject::disconnect(globalDiscoverySubscription);
    // Copied, so a change of globalPrinterType during the search does not alter which printers
    // this handler accepts.
    const PrinterType kind = globalPrinterType;
    globalDiscoverySubscription = QObject::connect(
        &globalPrinterManager, &PrinterManager::found, context,
        [this, kind, onFound = std::move(onFound)](PrinterKind foundKind, const FoundPrinter& found) {
            if (foundKind != kind)
                return;
            BluetoothPrinter printer;
            printer.deviceName = found.name;
            printer.typePrinter = kind;
            // Empty texts leave the optional unset. The comparison of two printers tells an unset
            // value from an empty one, so the two must not be mixed.
            if (!found.address.isEmpty())
                printer.address = found.address;
            if (!found.vendorId.isEmpty())
                printer.vendorId = found.vendorId;
            if (!found.productId.isEmpty())
                printer.productId = found.productId;
            globalPrinterDevices << printer;
            if (onFound)
                onFound();
        });
    // A copy, so the typed addresses stay unchanged. With A stored and B and C typed, the hints
    // are A, B, C. If reading the store throws, the search goes on with the typed ones.
    QStringList hints = globalNetworkAddresses;
    if (kind == PrinterType::Network) {
        try {
            if (const auto stored = localStorage().getString(QStringLiteral("printer_address")); stored && !stored->isEmpty())
                hints.prepend(*stored);
        } catch (const std::exception& error) {
            qDebug() << "Bluetooth scan exception: " << error.what();
        }
    }
    // Started after the connection is made, so a printer reported at once is not missed.
    globalPrinterManager.startDiscovery(kind, hints);
}

// The printer is taken by value because a coroutine may suspend: the copy lives in its frame,
// whatever happens to the caller's object.
QCoro::Task<bool> GlobalPrinters::connectPrinter(BluetoothPrinter printer)
{
    QString target = printer.deviceName;
    if (printer.typePrinter != PrinterType::Usb) {
        if (!printer.address || printer.address->isEmpty()) {
            m_lastError = QStringLiteral("the printer has no address");
            co_return false;
        }
        target = *printer.address;
    }
    PrinterLink& link = globalPrinterManager.link(printer.typePrinter);
    const bool ok = co_await globalPrinterManager.connectPrinter(printer.typePrinter, target);
    // Success clears the text of an earlier failure.
    m_lastError = ok ? QString() : link.lastError();
    if (!ok && printer.typePrinter == PrinterType::Network)
        qDebug() << " --- please review your connection ---";
    co_return ok;
}

QCoro::Task<bool> GlobalPrinters::send(QByteArray bytes)
{
    if (!globalSelectedPrinter) {
        m_lastError = QStringLiteral("no printer selected");
        co_return false;
    }
    // A copy, so a selection changed while this waits does not redirect the job halfway.
    const BluetoothPrinter printer = *globalSelectedPrinter;
    PrinterLink& link = globalPrinterManager.link(printer.typePrinter);
    // A missing address and an empty one both end in the check below.
    const QString target = printer.typePrinter == PrinterType::Usb ? printer.deviceName : printer.address.value_or(QString());
    if (target.isEmpty()) {
        m_lastError = QStringLiteral("the printer has no address");
        co_return false;
    }
    // Another printer than the link last reached: connect to this one first.
    if (link.target() != target) {
        // On failure connectPrinter() has already set m_lastError, so it is left as it is.
        const bool connected = co_await connectPrinter(printer);
        if (!connected)
            co_return false;
    }
    const bool ok = co_await globalPrinterManager.send(bytes, printer.typePrinter);
    m_lastError = ok ? QString() : globalPrinterManager.link(printer.typePrinter).lastError();
    co_return ok;
}

QString GlobalPrinters::failureNotice(const QString& printerName)
{
    return L10n::pick(QStringLiteral("The printer %1 could not be reached. Check that it is on and connected.").arg(printerName),
                      QStringLiteral("تعذر الوصول إلى الطابعة %1. تأكد من أنها تعمل ومتصلة.").arg(printerName));
}

PrinterType printerTypeFromName(const QString& name)
{
    return printerTypeFromStored(name).value_or(PrinterType::Bluetooth);
}

// The match is exact and case-sensitive: "usb" gives Usb, while "USB" gives none here and
// Bluetooth through printerTypeFromName().
std::optional<PrinterType> printerTypeFromStored(const QString& name)
{
    if (name == QLatin1String("usb"))
        return PrinterType::Usb;
    if (name == QLatin1String("network"))
        return PrinterType::Network;
    if (name == QLatin1String("bluetooth"))
        return PrinterType::Bluetooth;
    return std::nullopt;
}

}  // namespace nv
