/*
 * Connects the receipt service to the printer selection. The printer and its paper text are read
 * from GlobalPrinters at each call and not kept here, so a newly selected printer takes effect
 * without another install.
 */
#include "printing/core/printer_sink.h"

#include "printing/core/global_printers.h"
#include "printing/core/global_thermal_print_service.h"

#include <QDebug>

namespace nv {

std::optional<ReceiptPrinter> PrinterSink::selectedPrinter() const
{
    const std::optional<BluetoothPrinter>& selected = globalPrinters().globalSelectedPrinter;
    if (!selected)
        return std::nullopt;
    // A missing product or vendor id becomes an empty string.
    return ReceiptPrinter{selected->deviceName, selected->productId.value_or(QString()), selected->vendorId.value_or(QString()),
                          printerKindName(selected->typePrinter)};
}

QString PrinterSink::paperSize() const
{
    return globalPrinters().globalBtPrinterPaperSize;
}

QCoro::Task<bool> PrinterSink::send(QByteArray job)
{
    GlobalPrinters& printers = globalPrinters();
    const bool ok = co_await printers.send(std::move(job));
    if (!ok)
        qDebug() << "Print job not taken: " << printers.lastError();
    co_return ok;
}

void PrinterSink::install()
{
    GlobalThermalPrintService& service = globalThermalPrint();
    // A sink already in place stays, so a repeated call changes nothing.
    if (!service.sink())
        service.setSink(std::make_shared<PrinterSink>());
}

}  // namespace nv
