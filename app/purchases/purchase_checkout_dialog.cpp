/*
 * Shows the paid and the bill amount of a purchase and keeps them in step with a Values object
 * shared with the caller, while purchase_checkout does the sums and decides whether the purchase
 * can go on. Typing writes the paid text to Values at once; leaving the field or pressing Enter
 * works out the balance and may rewrite the text. CHECKOUT runs the rule again and closes the
 * dialog with "post" or "prompt". As edits land in the shared object, the caller sees them however
 * the dialog ends.
 */
#include "purchases/purchase_checkout_dialog.h"

#include "pos/pos_look.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/utils/dialog_keys.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace nv {

using namespace pos_look;

namespace {

TextField* amountField(QWidget* parent)
{
    auto* f = new TextField(parent);
    f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->addInputFilter(moneyFilter());
    f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    f->setStyleSheet(QStringLiteral("border: 1px solid #CFD8DC; border-radius: 6px; padding: 6px 8px; font-size: 24px;"
                                    " font-weight: bold;"));
    return f;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: #546E7A; font-weight: bold;"));
    return l;
}

}  // namespace

PurchaseCheckoutDialog::PurchaseCheckoutDialog(
    std::shared_ptr<purchase_checkout::Values> values, QString vendorId, QWidget* parent)
    : DialogPanel(parent),
      m_values(std::move(values)),
      m_vendorId(std::move(vendorId))
{
    setObjectName(QStringLiteral("purchaseCheckoutDialog"));
    setPanelWidth(520);
    setTitle(t("PURCHASE", "شراء"), true);
    if (appData().globalUserAddSupplier) {
        m_addSupplier =
            iconButton(QStringLiteral("group"), t("Add a new supplier", "إضافة مورد جديد"), kPrimary, 22, this);
        m_addSupplier->setObjectName(QStringLiteral("addSupplier"));
        connect(m_addSupplier, &QToolButton::clicked, this, [this] {
            // Taking the focus away ends an edit in the paid field, so its balance is worked out
            // before anyone hears addSupplierClicked.
            if (QWidget* f = focusWidget())
                f->clearFocus();
            Q_EMIT addSupplierClicked();
        });
        // Beside the title, in its row.
        if (auto* column = qobject_cast<QBoxLayout*>(layout()))
            for (int i = 0; i < column->count(); ++i)
                if (auto* row = qobject_cast<QBoxLayout*>(column->itemAt(i)->layout());
                    row && row->indexOf(titleLabel()) >= 0)
                    row->addWidget(m_addSupplier, 0, Qt::AlignTop);
    }

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    grid->addWidget(caption(t("Paid Amount", "المبلغ المدفوع"), body), 0, 0);
    grid->addWidget(caption(t("Bill Amount", "مبلغ الفاتورة"), body), 0, 1);
    m_paid = amountField(body);
    m_paid->setObjectName(QStringLiteral("paidAmount"));
    m_paid->setAlignment(Qt::AlignCenter);
    m_paid->setText(m_values->paidText);
    m_bill = amountField(body);
    m_bill->setObjectName(QStringLiteral("billAmount"));
    m_bill->setAlignment(Qt::AlignCenter);
    // Read-only, as the bill comes from Values; a tap on it still arrives and copies it to the
    // paid field.
    m_bill->setReadOnly(true);
    m_bill->setText(m_values->billText);
    grid->addWidget(m_paid, 1, 0);
    grid->addWidget(m_bill, 1, 1);
    m_line = new QLabel(body);
    m_line->setObjectName(QStringLiteral("balanceLine"));
    m_line->setWordWrap(true);
    m_line->setAlignment(Qt::AlignCenter);
    // Room for two lines is kept even while the line is empty, so the dialog barely moves when a
    // balance appears or goes. With a line spacing of 17 the height stays between 38 and 42.
    m_line->setMinimumHeight(m_line->fontMetrics().lineSpacing() * 2 + 4);
    m_line->setMaximumHeight(m_line->fontMetrics().lineSpacing() * 2 + 8);
    grid->addWidget(m_line, 2, 0, 1, 2);
    addBody(body);
    setInitialFocus(m_paid);

    QPushButton* cancel = addButton(t("CANCEL", "إلغاء"), ButtonStyle::Text);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { dismiss(); });
    m_checkout = addButton(t("CHECKOUT", "الدفع"), ButtonStyle::Filled);
    m_checkout->setObjectName(QStringLiteral("checkout"));
    setMainButton(m_checkout);
    connect(m_checkout, &QPushButton::clicked, this, [this] { checkout(); });

    // A tap starts the paid amount afresh; leaving it works out the balance.
    connect(m_paid, &TextField::tapped, this, [this] {
        // The clearing waits for the event loop, so the tap is fully handled first. clear() does
        // not raise textEdited, so paidText keeps the old amount until the user types or leaves
        // the field.
        QTimer::singleShot(0, m_paid, [this] { m_paid->clear(); });
        m_values->balance = {};
        m_values->balanceLine.clear();
        showLine();
    });
    // textEdited is raised by the user's typing only, not by setText, so the texts that
    // computeBalance and checkout write back do not come round again.
    connect(m_paid, &QLineEdit::textEdited, this, [this](const QString& text) { m_values->paidText = text; });
    connect(m_paid, &QLineEdit::editingFinished, this, [this] { computeBalance(); });
    // Enter shows the balance and leaves CHECKOUT for the next Enter: the focus moves once this
    // Enter is over, or the dialog would take it for a press on CHECKOUT.
    connect(m_paid, &QLineEdit::returnPressed, this, [this] {
        QTimer::singleShot(0, m_checkout, [this] { m_checkout->setFocus(Qt::OtherFocusReason); });
    });
    // A tap on the bill pays it in full.
    connect(m_bill, &TextField::tapped, this, [this] {
        // setText raises no textEdited, hence the copy to paidText by hand. The old balance
        // belonged to the earlier amount, so it is dropped until the next computation.
        m_paid->setText(m_bill->text());
        m_values->paidText = m_bill->text();
        m_values->balance = {};
        m_values->balanceLine.clear();
        showLine();
    });
    showLine();
}

void PurchaseCheckoutDialog::showLine()
{
    // Zero counts as settled and is green like a positive balance; only a negative one is red.
    // Call this after each change to the balance or its line, since the label does not follow
    // Values by itself.
    m_line->setText(m_values->balanceLine);
    m_line->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1;")
            .arg(m_values->balance.sign() >= 0 ? QStringLiteral("#2E7D32") : QStringLiteral("#E53935")));
}

void PurchaseCheckoutDialog::computeBalance()
{
    // Reads the field first, because a cleared field has not told Values; the rule may then change
    // paidText, so it goes back into the field.
    m_values->paidText = m_paid->text();
    purchase_checkout::computeBalance(*m_values);
    m_paid->setText(m_values->paidText);
    showLine();
}

void PurchaseCheckoutDialog::checkout()
{
    m_values->paidText = m_paid->text();
    // Works from the field's present text, so it does not depend on an earlier computeBalance.
    // With a step other than Post or Prompt the dialog stays open, showing the line the rule left
    // in Values.
    const purchase_checkout::Step step = purchase_checkout::checkout(*m_values, m_vendorId);
    m_paid->setText(m_values->paidText);
    showLine();
    if (step == purchase_checkout::Step::Post)
        done(QStringLiteral("post"));
    else if (step == purchase_checkout::Step::Prompt)
        done(QStringLiteral("prompt"));
}

}  // namespace nv

#include "moc_purchase_checkout_dialog.cpp"
