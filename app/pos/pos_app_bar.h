#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace nv {

// The counter's app bar: the product drawer's button and the program's name, then the
// offline sales (while sales wait), the last receipt's options, its printing and the payment
// QR code of its bill, today's sales, and the basket with its item count (a tap offers to
// clear it). It shows what the sale, the printer and the user's rights call for.
class PosAppBar : public QFrame {
    Q_OBJECT
public:
    explicit PosAppBar(QWidget* parent = nullptr);

    // The buttons and the count as AppData and the printer stand now; while `loading` the
    // basket button is off.
    void refresh(bool loading);

    QToolButton* menuButton() const { return m_menuButton; }
    QToolButton* basketButton() const { return m_basketButton; }
    QToolButton* offlineSalesButton() const { return m_offlineSalesButton; }
    QToolButton* lastReceiptButton() const { return m_lastReceiptButton; }
    QToolButton* printButton() const { return m_printButton; }
    QToolButton* upiQrButton() const { return m_upiQrButton; }
    QToolButton* salesTodayButton() const { return m_salesTodayButton; }

Q_SIGNALS:
    void menuClicked();
    void offlineSalesClicked();
    void lastReceiptClicked();
    void printClicked();
    void upiQrClicked();
    void salesTodayClicked();
    void basketClicked();

private:
    QToolButton* m_menuButton = nullptr;
    QToolButton* m_basketButton = nullptr;
    QToolButton* m_offlineSalesButton = nullptr;
    QToolButton* m_lastReceiptButton = nullptr;
    QToolButton* m_printButton = nullptr;
    QToolButton* m_upiQrButton = nullptr;
    QToolButton* m_salesTodayButton = nullptr;
    QLabel* m_badge = nullptr;
};

}  // namespace nv
