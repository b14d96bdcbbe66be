#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace nv {

class DialogPanel;

// What the counter does with the sale or estimate it has just saved: the stored "last_print"
// becomes a receipt, the share/print dialog, and for large bills the e-way bill prompt. The
// counter's last-receipt buttons use the same operations; each reads "last_print" again, so
// they work on the last sale also after a restart and while the basket is cleared.
class LastPrint {
public:
    explicit LastPrint(QWidget* counter) : m_counter(counter) {}

    // The payment mode of the latest checkout on this counter, its blanks removed; "Cash" until then.
    void setSelectedPaymentMethod(const QString& label);
    QString selectedPaymentMethod() const { return m_selectedPaymentMethod; }

    // Marks that a last print is stored (the counter then shows its last-receipt buttons).
    // Returns whether it is.
    bool checkLastPrint();

    // After a save has written "last_print": print it, or offer the dialog, then the e-way bill
    // test with `billAmount`; without a connected printer a notice says the save printed
    // nothing (and where a printer is chosen). Completes once a receipt that prints has been sent.
    QCoro::Task<> handOff(double billAmount);

    // Reads "last_print" into AppData.globalLastPrint; false (the list then empty) when the key
    // is missing or holds no readable, non-empty list of lines.
    static bool readLastPrint();

    // The last print on the receipt printer in the layout of the business's tax system and on
    // the paper of the printer. True when it reached the printer; a printer that did not take
    // it is reported with a warning notice.
    QCoro::Task<bool> doReceiptPrint();

    // "SHARE / PRINT INVOICE"; `billAmount` serves the e-way bill test after PRINT (0 from the
    // counter's "Last receipt options").
    DialogPanel* printReceiptDialog(double billAmount);

    // The e-way bill test: the prompt, over the counter, when SMS e-way bills are on and the
    // bill reaches the threshold. Returns the prompt, or null when it is not due.
    DialogPanel* eWayBillTest(double billAmount);
    static bool eWayBillDue(double billAmount);
    DialogPanel* eWayBillConfirmDialog();
    // Opens the e-way bill SMS screen with the first line of the last print.
    void goToSmsEwayBill();

    // "SCAN TO PAY" with the payment link of the last print; null when there is none.
    DialogPanel* showUpiQrCodeDialog();

    // The counter's busy flags, set over the PDF invoice's export (SHARE).
    void setBusyHandler(std::function<void(bool)> setBusy) { m_setBusy = std::move(setBusy); }

private:
    QPointer<QWidget> m_counter;
    std::function<void(bool)> m_setBusy;
    QString m_selectedPaymentMethod = QStringLiteral("Cash");
};

}  // namespace nv
