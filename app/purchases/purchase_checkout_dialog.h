#pragma once

#include "purchases/core/purchase_checkout.h"
#include "shell/global/dialogs/dialog_panel.h"

#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace nv {

class TextField;

// The purchase's checkout dialog: the paid amount (editable) and the bill (a tap pays it in
// full), the balance line under them, CANCEL and CHECKOUT. CHECKOUT closes it with "post" or
// "prompt" (the debit/credit question comes first) when the checkout rule lets it go on; the
// amounts are in values(). A tap outside does not close it.
class PurchaseCheckoutDialog : public DialogPanel {
    Q_OBJECT
public:
    PurchaseCheckoutDialog(
        std::shared_ptr<purchase_checkout::Values> values, QString vendorId, QWidget* parent = nullptr);

    const purchase_checkout::Values& values() const { return *m_values; }
    TextField* paidField() const { return m_paid; }
    TextField* billField() const { return m_bill; }
    QLabel* balanceLine() const { return m_line; }
    QPushButton* checkoutButton() const { return m_checkout; }
    // Null without the right to add suppliers.
    QToolButton* addSupplierButton() const { return m_addSupplier; }

    void checkout();
    void computeBalance();

Q_SIGNALS:
    void addSupplierClicked();

private:
    void showLine();

    std::shared_ptr<purchase_checkout::Values> m_values;
    QString m_vendorId;
    TextField* m_paid = nullptr;
    TextField* m_bill = nullptr;
    QLabel* m_line = nullptr;
    QPushButton* m_checkout = nullptr;
    QToolButton* m_addSupplier = nullptr;
};

}  // namespace nv
