#pragma once

#include "customers_screen/core/account_payment.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/dialog_panel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace nv {


// The debit or credit entry on a party's account: the dialog and the post, kept by the list
// that hosts it (customers or suppliers, by its profile). The dialog closes as soon as the
// payment is started; the post goes on while the list is shown again.
class AccountPaymentEntry : public QObject {
    Q_OBJECT
public:
    struct Host {
        QWidget* screen = nullptr;
        // The list's reload, awaited after a success.
        std::function<QCoro::Task<>()> reload;
        // The list's busy flag (its progress bar and Export); AppData.globalIsLoading is not set.
        std::function<void(bool)> setBusy;
    };

    AccountPaymentEntry(const AccountPaymentProfile& profile, Host host);

    // Opens the dialog for the party as its tile shows it now; a reload meanwhile changes
    // nothing of whom the payment is for.
    void paymentDialog(PaymentParty party);
    // Posts a payment; a success reloads the list and makes a new payment id.
    QCoro::Task<> _addPayment(PaymentParty party, QString amountText, bool credit, QString reason);
    void _generatePaymentId();
    QString paymentId() const { return m_paymentId; }

    // The open dialog's parts (null while none is open).
    DialogPanel* dialog() const { return m_dialog; }
    QCheckBox* debitBox() const { return m_debit; }
    QCheckBox* creditBox() const { return m_credit; }
    TextField* amountField() const { return m_amount; }
    QLabel* amountLabel() const { return m_amountLabel; }
    TextField* reasonField() const { return m_reason; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* actionButton() const { return m_action; }

Q_SIGNALS:
    // A post has ended (true: the service took it).
    void postEnded(bool success);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setKind(bool credit);
    void onAction();

    const AccountPaymentProfile& m_profile;
    Host m_host;
    QString m_paymentId;
    PaymentParty m_party;
    bool m_isCredit = false;
    QPointer<DialogPanel> m_dialog;
    QPointer<QCheckBox> m_debit;
    QPointer<QCheckBox> m_credit;
    QPointer<TextField> m_amount;
    QPointer<TextField> m_reason;
    QPointer<QLabel> m_error;
    QPointer<QPushButton> m_action;
    QPointer<QLabel> m_amountLabel;
};

}  // namespace nv
