#pragma once

#include "printing/core/receipt_sink.h"

namespace nv {

// The receipt service's jobs go to the printer selected in GlobalPrinters, through its link.
class PrinterSink : public ReceiptSink {
public:
    std::optional<ReceiptPrinter> selectedPrinter() const override;
    QString paperSize() const override;
    QCoro::Task<bool> send(QByteArray job) override;

    // Puts it in place unless the receipt service already has a sink (a test's).
    static void install();
};

}  // namespace nv
