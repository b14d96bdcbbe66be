/*
 * Takes one payment from a dialog and posts it. paymentDialog keeps the party and builds the
 * fields, setKind switches the texts between debit and credit, onAction checks the amount and
 * hands the values on, and _addPayment posts them, has the host reload and reports the end through
 * postEnded. The payment id belongs to the entry and not to the dialog, so it can outlast a failed
 * post and go out again with the next one.
 */
#include "customers_screen/account_payment_entry.h"

#include "platform/ids/time_ordered_id.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace nv {

// The screen becomes the parent, so the entry lives no longer than the page it serves.
AccountPaymentEntry::AccountPaymentEntry(const AccountPaymentProfile& profile, Host host)
    : QObject(host.screen)
    , m_profile(profile)
    , m_host(std::move(host))
{
}

void AccountPaymentEntry::_generatePaymentId()
{
    m_paymentId = ids::next64();
}

void AccountPaymentEntry::paymentDialog(PaymentParty party)
{
    if (!m_host.screen)
        return;
    m_party = std::move(party);
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("paymentDialog"));
    panel->setPanelWidth(550);
    auto* body = new QWidget(panel);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* whom = new QLabel(account_payment::partyLine(m_party), body);
    whom->setObjectName(QStringLiteral("party"));
    whom->setStyleSheet(QStringLiteral("font-weight: bold;"));
    whom->setTextFormat(Qt::PlainText);
    column->addWidget(whom);
    column->addSpacing(6);
    auto* kinds = new QHBoxLayout;
    m_debit = new QCheckBox(account_payment::debitLabel().text(), body);
    m_debit->setObjectName(QStringLiteral("debit"));
    m_credit = new QCheckBox(m_profile.creditLabel.text(), body);
    m_credit->setObjectName(QStringLiteral("credit"));
    kinds->addWidget(m_debit);
    kinds->addWidget(m_credit);
    kinds->addStretch();
    column->addLayout(kinds);
    m_amountLabel = new QLabel(body);
    column->addWidget(m_amountLabel);
    m_amount = new TextField(body);
    m_amount->setObjectName(QStringLiteral("amount"));
    m_amount->setMinimumHeight(TextField::kFieldHeight);
    // Figures to the right in either language; the reason where its language starts.
    m_amount->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = m_amount->font();
    bold.setBold(true);
    m_amount->setFont(bold);
    m_amount->setInputFilters({PatternFilter(account_payment::amountPattern())});
    m_amount->installEventFilter(this);
    connect(m_amount, &TextField::tapped, this, [this] {
        // Clearing waits for the next turn of the event loop, so that the tap is fully handled
        // first. The field is tested when the timer fires, since the dialog may have closed by
        // then.
        QTimer::singleShot(0, this, [this] {
            if (m_amount)
                m_amount->clear();
        });
    });
    // The amount's message goes once an amount is there.
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_error && account_payment::amountToPost(text))
            m_error->clear();
    });
    column->addWidget(m_amount);
    column->addSpacing(10);
    column->addWidget(new QLabel(L10n::pick(QStringLiteral("Reason"), QStringLiteral("السبب")), body));
    m_reason = new TextField(body);
    m_reason->setObjectName(QStringLiteral("reason"));
    m_reason->setMinimumHeight(TextField::kFieldHeight);
    m_reason->setAlignment(L10n::readingStart() | Qt::AlignVCenter);
    m_reason->setInputLimit(m_profile.reasonLimit);
    column->addWidget(m_reason);
    m_error = new QLabel(body);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    column->addWidget(m_error);
    panel->addBody(body);
    QPushButton* cancel = panel->addButton(L10n::pick(QStringLiteral("Cancel"), QStringLiteral("إلغاء")),
                                           DialogPanel::ButtonStyle::Text);
    cancel->setObjectName(QStringLiteral("cancel"));
    m_action = panel->addButton(QString(), DialogPanel::ButtonStyle::Filled);
    m_action->setObjectName(QStringLiteral("action"));
    m_action->setStyleSheet(QStringLiteral("QPushButton { background: #D32F2F; color: white; }"));
    // These listen to clicked, not toggled: setKind calls setChecked on both boxes, which emits
    // toggled but not clicked, so it does not call itself again.
    connect(m_debit, &QCheckBox::clicked, this, [this] { setKind(false); });
    connect(m_credit, &QCheckBox::clicked, this, [this] { setKind(true); });
    connect(cancel, &QPushButton::clicked, panel, &DialogPanel::dismiss);
    connect(m_action, &QPushButton::clicked, this, &AccountPaymentEntry::onAction);
    m_dialog = panel;
    ModalOverlay::open(m_host.screen, panel);
    // Must come after m_dialog is set, because setKind returns early without a dialog. This call
    // gives the title, the amount label and the action button their first texts, with debit as the
    // starting kind.
    setKind(false);
    m_error->clear();
}

// Switching the kind starts the entry over: the preset replaces a reason already typed, and the
// amount is emptied.
void AccountPaymentEntry::setKind(bool credit)
{
    m_isCredit = credit;
    if (!m_dialog)
        return;
    // Both boxes are set on every call, so exactly one stays checked. Clicking the box that is
    // already checked unchecks it for a moment, and this checks it again.
    m_debit->setChecked(!credit);
    m_credit->setChecked(credit);
    m_dialog->setTitle(credit ? m_profile.creditTitle.text() : m_profile.debitTitle.text());
    m_amountLabel->setText(credit ? m_profile.creditAmountLabel.text() : account_payment::debitAmountLabel().text());
    m_action->setText(credit ? m_profile.creditLabel.text() : account_payment::debitLabel().text());
    m_reason->setText(credit ? m_profile.creditPreset.text() : m_profile.debitPreset.text());
    QTimer::singleShot(0, this, [this] {
        if (m_amount)
            m_amount->clear();
    });
}

bool AccountPaymentEntry::eventFilter(QObject* watched, QEvent* event)
{
    // Only the amount field is watched. A field whose destructor runs loses the focus too, and
    // is then no TextField any more: the cast keeps it from being read or written.
    if (event->type() == QEvent::FocusOut) {
        // Rewriting the text also emits textChanged when it differs, so a valid amount clears the
        // error here as it does while typing.
        if (auto* amount = qobject_cast<TextField*>(watched))
            amount->setText(account_payment::formatOnFocusLoss(amount->text()));
    }
    return QObject::eventFilter(watched, event);
}

void AccountPaymentEntry::onAction()
{
    if (!m_dialog)
        return;
    if (!account_payment::amountToPost(m_amount->text())) {
        m_error->setText(account_payment::invalidAmountText(m_profile));
        return;
    }
    // The texts are copied out before the dialog is dismissed, because the fields go away with it.
    const QString amount = m_amount->text();
    const QString reason = m_reason->text();
    m_dialog->dismiss();
    _addPayment(m_party, amount, m_isCredit, reason);
}

// The parameters are taken by value and live in the coroutine's frame. A post under way therefore
// keeps its own party, amount and reason even if the dialog is opened for another party meanwhile.
QCoro::Task<> AccountPaymentEntry::_addPayment(PaymentParty party, QString amountText, bool credit, QString reason)
{
    QPointer<AccountPaymentEntry> self = this;
    QPointer<QWidget> screen = m_host.screen;
    // The window is remembered because it can outlive the page: a payment that was saved is still
    // confirmed by the toast after the user has left the list.
    const QPointer<QWidget> shell = screen ? screen->window() : nullptr;
    const Mounted mounted(screen);
    // onAction has already checked this text. For any other caller, an invalid amount ends here
    // with no post, no busy flag and no postEnded.
    const std::optional<double> amount = account_payment::amountToPost(amountText);
    if (!amount)
        co_return;
    // Without newIdPerPost an id is made once and kept until a post succeeds. If a post under id A
    // fails, the next attempt sends A again; after a success the following payment gets a new id
    // B. With newIdPerPost each attempt gets its own.
    if (m_profile.newIdPerPost || m_paymentId.isEmpty())
        _generatePaymentId();
    const QString failureTitle = account_payment::failureTitle();
    const QString failureMessage = m_profile.failureMessage.text();
    m_host.setBusy(true);
    const nv::json::Json body =
        account_payment::body(m_profile, appData(), party, m_paymentId, *amount, credit, reason);
    const ActionResult result = co_await postAction(body, QString::fromLatin1(m_profile.route));
    if (result.succeeded() && shell)
        ShowToast::info(shell, account_payment::savedText(party, *amount, credit));
    if (!self || !mounted)
        co_return;
    if (result.succeeded()) {
        if (m_host.reload) {
            QCoro::Task<> reload = m_host.reload();
            co_await std::move(reload);
        }
        // The reload was a wait too, so the entry and the screen may have gone since the last
        // check.
        if (!self || !mounted)
            co_return;
        // The stored payment has used up this id; keeping it would send the next payment under the
        // same one.
        if (!m_profile.newIdPerPost)
            _generatePaymentId();
        m_host.setBusy(false);
        Q_EMIT postEnded(true);
        co_return;
    }
    m_host.setBusy(false);
    // The more the service said, the less is added: a refusal or a plain other status shows its
    // own words, a fault gets the profile's failure message after a blank line, and whatever is
    // left shows that message alone.
    if (result.outcome == ActionResult::Outcome::Refused)
        globalAlertDialog(screen, result.answer.response, result.answer.message);
    else if (result.outcome == ActionResult::Outcome::OtherStatus && !result.statusAnswer.isFault())
        globalAlertDialog(screen, result.statusAnswer.title(), result.statusAnswer.text());
    else if (result.outcome == ActionResult::Outcome::OtherStatus)
        // The service's own fault may come after the payment was stored.
        globalAlertDialog(
            screen, result.statusAnswer.title(), result.statusAnswer.text() + QStringLiteral("\n\n") + failureMessage);
    else
        globalAlertDialog(screen, failureTitle, failureMessage);
    Q_EMIT postEnded(false);
}

}  // namespace nv

#include "moc_account_payment_entry.cpp"
