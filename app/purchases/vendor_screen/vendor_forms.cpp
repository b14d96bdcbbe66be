/*
 * Runs the supplier forms for adding and editing. The shared page builds its fields from kSpecs,
 * and a press of the button goes through onBottom, which checks the fields and then calls the
 * save() of the derived form. Each save() starts a coroutine that posts the values and waits; if
 * no answer came, a dialog offers Retry, which runs the same coroutine again. The busy flag blocks
 * a second press meanwhile, and rebuild() carries it to the button, the progress display and the
 * add form's retry dialog.
 */
#include "purchases/vendor_screen/vendor_forms.h"

#include "customers_screen/core/customer_form.h"
#include "platform/ids/time_ordered_id.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/home_icons.h"

#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

using namespace vendor_form;

namespace {

struct FieldSpec {
    TextPair label;
    const char* icon;
    const char* objectName;
    bool capitalised;
};

// The rows must stay in the order of the Field enum, because the index into this table is cast to
// Field below and also picks the slot in m_fields and in Values::texts.
const FieldSpec kSpecs[FieldCount] = {
    {{"Supplier Name", "اسم المورد"}, "building", "name", true},
    {{"Supplier Address", "عنوان المورد"}, "location", "address", true},
    {{"Supplier Phone", "هاتف المورد"}, "phone", "contact_no", false},
    {{"Supplier Email", "بريد المورد"}, "mail", "email", false},
};

}  // namespace

VendorFormPage::VendorFormPage(
    const QString& title, const QString& buttonText, const QString& buttonIcon, std::function<void()> refresh,
    QWidget* parent)
    : AccountFormPage(title, std::move(refresh), parent)
{
    QVBoxLayout* c = content();
    QWidget* host = contentWidget();
    // Both forms say the same, the add form too.
    m_instruction = introText(
        L10n::pick(
            QStringLiteral("Edit current supplier details and click on the edit button."),
            QStringLiteral("تعديل تفاصيل المورد الحالي والنقر على زر التحرير.")),
        host);
    m_instruction->setObjectName(QStringLiteral("instruction"));
    c->addWidget(m_instruction);
    for (int i = 0; i < FieldCount; ++i) {
        const auto f = static_cast<Field>(i);
        const FieldSpec& spec = kSpecs[i];
        auto* field = new FormField(spec.label.text(), limitOf(f), true, host);
        field->setObjectName(QString::fromLatin1(spec.objectName));
        field->edit()->addAction(
            QIcon(homeIcon(QString::fromLatin1(spec.icon), 18, home_colors::primary)), QLineEdit::LeadingPosition);
        // The name gets both filters, the address only the capitalising one, and the phone and
        // e-mail an empty list.
        QList<InputFilter> filters;
        if (f == Name)
            filters << DenyFilter(customer_form::nameDenyPattern());
        if (spec.capitalised)
            filters << capitalizeWords;
        field->edit()->setInputFilters(filters);
        if (f == Phone)
            field->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        else if (f == Email)
            field->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        m_fields[static_cast<std::size_t>(i)] = field;
        c->addWidget(field);
    }
    m_bottom = wideButton(buttonText, buttonIcon, host);
    m_bottom->setObjectName(QStringLiteral("bottomButton"));
    m_bottom->setFixedHeight(50);
    connect(m_bottom, &QPushButton::clicked, this, &VendorFormPage::onBottom);
    c->addWidget(m_bottom);
    c->addStretch();
    rebuild();
}

void VendorFormPage::showEvent(QShowEvent* event)
{
    FormPage::showEvent(event);
    // A show event comes each time the page is shown again. The flag limits the focus change to
    // the first one, so coming back to the page does not move the cursor.
    if (m_shown)
        return;
    m_shown = true;
    field(Name)->edit()->setFocus(Qt::OtherFocusReason);
}

Values VendorFormPage::values() const
{
    Values v;
    for (int i = 0; i < FieldCount; ++i)
        v.texts[static_cast<std::size_t>(i)] = m_fields[static_cast<std::size_t>(i)]->text();
    return v;
}

void VendorFormPage::rebuild()
{
    // Does nothing until the constructor has made the button; the constructor calls rebuild()
    // itself once everything is in place.
    if (!m_bottom)
        return;
    m_bottom->setEnabled(!m_busy);
    progress()->setBusy(m_busy);
    // m_retry is a QPointer and turns null when the dialog is deleted.
    if (m_retry)
        m_retry->setRetryEnabled(!m_busy);
}

void VendorFormPage::onBottom()
{
    if (m_busy)
        return;
    // Every failing field shows its message at once, until it is filled; the e-mail has no check.
    const bool name = field(Name)->check(&nameProblem);
    // Each result is kept in its own variable before the test. Chaining the calls with && would
    // stop at the first failure and leave the later fields without their messages.
    const bool address = field(Address)->check(&addressProblem);
    const bool phone = field(Phone)->check(&phoneProblem);
    if (!name || !address || !phone)
        return;
    save();
}

// --- AddVendor ---

AddVendor::AddVendor(std::function<void()> refresh, QWidget* parent)
    : VendorFormPage(
        L10n::pick(QStringLiteral("Add new supplier"), QStringLiteral("إضافة مورد جديد")),
        L10n::pick(QStringLiteral("Add Supplier"), QStringLiteral("إضافة مورد")), QStringLiteral("+"),
        std::move(refresh), parent)
{
    setObjectName(QStringLiteral("AddVendor"));
}

void AddVendor::save()
{
    _addVendor(ids::next128());
}

QCoro::Task<> AddVendor::_addVendor(QString vendorId)
{
    m_lastId = vendorId;
    // The phone is taken before the request goes out, so the notice and the clash check use the
    // number that was sent, even if the field has been edited since.
    const QString phone = sentPhone(values());
    QCoro::Task<std::optional<ActionResult>> saving = postForm(
        addBody(appData(), values(), vendorId),
        QStringLiteral("nv-add-vendor"),
        [this, phone](const ActionAnswer& answer) {
            // Any other answer is not dealt with here and is left to postForm.
            if (!answer.is(u"vendor exists"))
                return false;
            ShowToast::info(this, existsNotice(phone));
            // The new check compares what is typed with the refused number.
            field(Phone)->check([phone](const QString& typed) { return phoneClash(typed, phone); });
            return true;
        });
    // A value here means the service gave no answer; with an empty result there is nothing left to
    // do.
    if (const std::optional<ActionResult> unanswered = co_await std::move(saving))
        _noConnectivity(vendorId, *unanswered);
}

NetworkDialog* AddVendor::_noConnectivity(QString vendorId, const ActionResult& result)
{
    _setLoadingFalse();
    // The dialog's callback may run after the form is gone; the guarded pointer is then null and
    // nothing is sent.
    QPointer<AddVendor> self = this;
    NetworkDialogOptions options;
    options.retryEnabled = !m_busy;
    // Kept in m_retry so that rebuild() can switch Retry off while a save runs and on again
    // afterwards.
    m_retry = tellNoAnswer(
        this,
        result,
        [self, vendorId] {
            if (self)
                self->_addVendor(vendorId);
        },
        options);
    return m_retry;
}

// --- EditVendor ---

EditVendor::EditVendor(nv::json::Json map, std::function<void()> refresh, QWidget* parent)
    : VendorFormPage(
        QStringLiteral("Edit Supplier Details"),
        L10n::pick(QStringLiteral("UPDATE SUPPLIER"), QStringLiteral("تحديث المورد")), QStringLiteral("⇪"),
        std::move(refresh), parent)
{
    setObjectName(QStringLiteral("EditVendor"));
    // The form has no fields for the two ids, so they are held here and go back to the service in
    // editBody.
    m_businessId = mapText(map, "business_id");
    m_vendorId = mapText(map, "vendor_id");
    const Values v = fromEditMap(map);
    for (int i = 0; i < FieldCount; ++i)
        field(static_cast<Field>(i))->setText(v.texts[static_cast<std::size_t>(i)]);
}

void EditVendor::save()
{
    _editVendor();
}

QCoro::Task<> EditVendor::_editVendor()
{
    // The check stands inside the coroutine, not in save(), so a Retry repeats it: a basket filled
    // since the first try stops the second one, and nothing is posted.
    if (!basketsEmpty(appData())) {
        ShowToast::info(this, basketNotice());
        co_return;
    }
    QCoro::Task<std::optional<ActionResult>> saving =
        postForm(editBody(appData(), values(), m_businessId, m_vendorId), QStringLiteral("nv-edit-vendor"));
    const std::optional<ActionResult> unanswered = co_await std::move(saving);
    if (!unanswered)
        co_return;
    QPointer<EditVendor> self = this;
    // Retry starts from the top and reads values() again, so it sends what the fields hold at that
    // moment.
    tellNoAnswer(this, *unanswered, [self] {
        if (self)
            self->_editVendor();
    });
}

}  // namespace nv

#include "moc_vendor_forms.cpp"
