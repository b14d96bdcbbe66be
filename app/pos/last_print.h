#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

class QWidget;

namespace nv {

// What the counter does with the sale or estimate it has just saved: the stored "last_print"
// becomes a receipt, the share/print dialog, and for large bills the e-way bill prompt. The
// counter's last-receipt buttons use the same operations.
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
    // test with `billAmount`. Completes once a receipt that prints has been sent.
    QCoro::Task<> handOff(double billAmount);

private:
    QPointer<QWidget> m_counter;
    QString m_selectedPaymentMethod = QStringLiteral("Cash");
};

}  // namespace nv
