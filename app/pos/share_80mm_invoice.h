#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace nv {

// The counter's SHARE of the last sale as the 80 mm PDF invoice: the counter's busy flags
// (`setBusy`, with AppData.globalIsLoading) for the whole export, the last print read, the
// figures, 250 ms, the payment link stored as AppData.globalUpiPayload, the document laid out
// and handed to the share sheet as "INVOICE_<number>.pdf". A failure says why while the
// counter is shown and shares nothing. True when the sheet was given the file.
QCoro::Task<bool> share80mmInvoice(QPointer<QWidget> counter, std::function<void(bool)> setBusy,
                                   QString selectedPaymentMethod);

}  // namespace nv
