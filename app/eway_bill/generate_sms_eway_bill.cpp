/*
 * Lets the user complete the e-way bill request of a sale and send it by SMS. The constructor
 * makes a label, an input and a hidden message for each EwayBillForm field and fills them from the
 * sale. Submitting reads the inputs back through form(), shows a message under each blank field,
 * and sends only when none is left. m_isLoading swaps the form for the spinner through rebuild()
 * and also blocks a second submit. A sent text closes the page after a short delay; a failed one
 * brings the form back as it was typed.
 */
#include "eway_bill/generate_sms_eway_bill.h"

#include "business_screen/core/global_states.h"
#include "platform/timing/time_scale.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/mounted.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace nv {

GenerateSmsEwayBill::GenerateSmsEwayBill(EwayBillEntries entries, QWidget* parent)
    : Page(parent)
    , m_entries(std::move(entries))
{
    setObjectName(QStringLiteral("GenerateSmsEwayBill"));
    const QString title = L10n::pick(QStringLiteral("Generate E-Way Bill"), QStringLiteral("إنشاء فاتورة الطريق"));
    QVBoxLayout* layout = pageColumn(this);
    layout->addWidget(pageAppBar(this, appData().globalAppName));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);
    auto* heading = new QLabel(title, this);
    QFont font = heading->font();
    font.setPixelSize(18);
    font.setBold(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    heading->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(heading);

    m_formArea = new QScrollArea(this);
    m_formArea->setWidgetResizable(true);
    m_formArea->setFrameShape(QFrame::NoFrame);
    auto* formWidget = new QWidget(m_formArea);
    auto* form = new QVBoxLayout(formWidget);
    form->setContentsMargins(24, 8, 24, 16);
    form->setSpacing(4);
    m_type = new QComboBox(formWidget);
    m_type->setObjectName(QStringLiteral("transactionType"));
    m_type->setPlaceholderText(L10n::pick(QStringLiteral("Transaction Type"), QStringLiteral("نوع المعاملة")));
    // The description is shown and the code is kept as item data, which is what form() reads back.
    for (const EwayBillSupplyType& t : globalStates().globalEwayBillTransactionTypes)
        m_type->addItem(t.description, t.code);
    form->addWidget(m_type);

    const EwayBillForm filled = EwayBillForm::prefilled(m_entries, appData().globalCustomers);
    // findData() gives -1 when there is no such type; the box then shows its placeholder and
    // form() reads an empty code.
    m_type->setCurrentIndex(m_type->findData(filled.transactionType));
    for (int i = 0; i < EwayBillForm::FieldCount; ++i) {
        const auto f = EwayBillForm::Field(i);
        auto* label = new QLabel(EwayBillForm::label(f), formWidget);
        // "GSTIN ..." under Arabic still starts at the reading side.
        label->setAlignment(L10n::readingStart() | Qt::AlignVCenter);
        auto* edit = new QLineEdit(formWidget);
        edit->setObjectName(QStringLiteral("ewayField%1").arg(i));
        edit->setMaxLength(EwayBillForm::maxLength(f));
        edit->setText(filled.texts[i]);
        if (EwayBillForm::numericKeyboard(f))
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
        // Setting hints replaces the earlier ones. VehicleNo is not a numeric field, so the two
        // calls never meet on one input.
        if (f == EwayBillForm::VehicleNo)
            edit->setInputMethodHints(Qt::ImhUppercaseOnly);
        connect(edit, &QLineEdit::returnPressed, this, [this] { _eWayBillSubmit(); });  // Enter: the button
        auto* message = new QLabel(formWidget);
        message->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 11px;"));
        message->hide();
        form->addWidget(label);
        form->addWidget(edit);
        form->addWidget(message);
        // Kept under the field's enum index, so form() and _eWayBillSubmit() find the input and
        // message that belong together.
        m_fields[i] = edit;
        m_messages[i] = message;
    }
    m_submit = new QPushButton(title, formWidget);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: #465866; color: white; padding: 8px 18px;"
                                           " border-radius: 4px; }"));
    connect(m_submit, &QPushButton::clicked, this, [this] { _eWayBillSubmit(); });
    form->addSpacing(8);
    form->addWidget(m_submit);
    form->addStretch();
    m_formArea->setWidget(formWidget);
    layout->addWidget(m_formArea, 1);

    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    // The form area and the spinner both stretch, but rebuild() shows only one at a time and a
    // hidden widget takes no room, so either fills the page.
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    // Comes last because it touches the progress bar, the form area and the spinner, which must
    // all exist by then.
    rebuild();
}

// Takes the texts as typed, without trimming: failing() ignores outer white space and smsText()
// shortens runs of it.
EwayBillForm GenerateSmsEwayBill::form() const
{
    EwayBillForm f;
    f.transactionType = m_type->currentData().toString();
    for (int i = 0; i < EwayBillForm::FieldCount; ++i)
        f.texts[i] = m_fields[i]->text();
    return f;
}

void GenerateSmsEwayBill::rebuild()
{
    m_progress->setVisible(m_isLoading);
    m_formArea->setVisible(!m_isLoading);
    m_spinner->setVisible(m_isLoading);
}

QCoro::Task<> GenerateSmsEwayBill::_eWayBillSubmit()
{
    // Enter in any input and the button both lead here, so a second press during a hand-over has
    // to stop at this test.
    if (m_isLoading)
        co_return;
    const EwayBillForm filled = form();
    const QList<EwayBillForm::Field> failing = filled.failing();
    // Goes through all fields, not just the failing ones, so that the message of a field filled in
    // since the last try disappears.
    for (int i = 0; i < EwayBillForm::FieldCount; ++i) {
        const bool fails = failing.contains(EwayBillForm::Field(i));
        m_messages[i]->setText(fails ? EwayBillForm::emptyMessage(EwayBillForm::Field(i)) : QString());
        m_messages[i]->setVisible(fails);
    }
    if (!failing.isEmpty())
        co_return;
    // Set before the wait below; later would leave a gap in which the same text could be sent
    // twice.
    m_isLoading = true;
    rebuild();
    // A desktop grants the permission to send; the text goes to the SMS gateway. Leaving the
    // screen does not stop a started hand-over.
    const QPointer<GenerateSmsEwayBill> self = this;
    const bool sent = co_await EwayBillSms::send(filled.smsText());
    if (!self)
        co_return;
    if (!sent) {
        // The inputs were only hidden, so the user can try again without typing anything anew.
        m_isLoading = false;
        rebuild();
        ShowToast::error(this, EwayBillSms::failedText());
        co_return;
    }
    // m_isLoading stays true during the delay, so the sent form can't be submitted again. With the
    // page as its context object the timer does not fire once the page is destroyed.
    QTimer::singleShot(scaledMs(2000), this, [self] {
        if (!self)
            return;
        self->m_isLoading = false;
        self->rebuild();
        // The user may have left within the delay, so only a page that is still mounted is popped.
        // It comes last since pop() may destroy the page.
        if (Navigator* nav = Navigator::of(self); nav && Navigator::isMounted(self))
            nav->pop();
    });
}

}  // namespace nv

#include "moc_generate_sms_eway_bill.cpp"
