#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace nv {

// The printer that print jobs go to, as the receipt service sees it.
struct ReceiptPrinter {
    QString deviceName;
    QString productId;
    QString vendorId;
    QString kind;  // "usb", "network" or "bluetooth"
};

// Where the receipt service sends its jobs: the printer side implements it (the selected
// printer and its link); tests put a recorder in its place.
class ReceiptSink {
public:
    virtual ~ReceiptSink() = default;

    // The selected printer, or nothing when none is selected (jobs are then dropped unsent).
    virtual std::optional<ReceiptPrinter> selectedPrinter() const = 0;
    // The paper text saved with the printer, "58mm" or "80mm".
    virtual QString paperSize() const = 0;
    // Connects to the selected printer by its kind and sends the whole job in one piece; false
    // when the connection or the send failed.
    virtual QCoro::Task<bool> send(QByteArray job) = 0;
};

}  // namespace nv
