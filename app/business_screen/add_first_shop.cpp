/*
 * Collects the details of a business, posts them to the service and handles the answer, for an
 * account's first business and for further ones. The details stay hidden until a country is
 * chosen; submit() then runs validate() and hands over to the subclass, whose request goes through
 * the shared post(). On success the first business is written to the settings and AppData before
 * the home screen opens, while a further one runs the opener's callback and closes. m_kind must
 * match the concrete class, because submit() and the retries downcast on it.
 */
#include "business_screen/add_first_shop.h"
#include "business_screen/core/business_form_rules.h"

#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/date_picker.h"
#include "shell/utils/my_navigator.h"

#include "platform/ids/time_ordered_id.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

// The closing rebuild() uses the submit button, the details and the country button, so it has to
// stay after their creation. A new field also needs a line in business() and, if it is mandatory,
// in validate().
BusinessForm::BusinessForm(BusinessFormKind kind, QWidget* parent)
    : FormPage(L10n::pick("Business Profile", "إعدادات العمل"), parent),
      m_kind(kind),
      m_businessId(ids::next128(ids::Case::Lower))
{
    using R = BusinessFormRules;
    content()->addWidget(introText(
        L10n::pick(
            "To add a new business profile, select the country and enter the business profile details.",
            "أدخل تفاصيل عملك"),
        contentWidget()));
    m_countryButton = new QPushButton(L10n::pick("Select country", "اختر البلد"), contentWidget());
    m_countryButton->setObjectName(QStringLiteral("countryButton"));
    m_countryButton->setFont(flagFont(15));
    m_countryButton->setMinimumHeight(40);
    connect(m_countryButton, &QPushButton::clicked, this, [this] { pickCountry(); });
    content()->addWidget(m_countryButton);

    m_details = new QWidget(contentWidget());
    auto* column = new QVBoxLayout(m_details);
    column->setContentsMargins(0, 8, 0, 0);
    auto* fiscal = new QHBoxLayout;
    m_fiscalStart = new FormField(L10n::pick("Fiscal Starts", "بداية السنة المالية"), -1, false, m_details);
    m_fiscalEnd = new FormField(L10n::pick("Fiscal Ends", "نهاية السنة المالية"), -1, false, m_details);
    // The dates can't be typed: the edits are read-only and a tap opens the picker. The lambda
    // captures the field pointer by value, so each edit fills its own field.
    for (FormField* field : {m_fiscalStart, m_fiscalEnd}) {
        field->edit()->setReadOnly(true);
        connect(field->edit(), &TextField::tapped, this, [this, field] { pickDate(field); });
        fiscal->addWidget(field);
    }
    column->addLayout(fiscal);
    m_name = new FormField(L10n::pick("Business Name", "اسم العمل"), R::nameLimit, true, m_details);
    m_type = new FormField(L10n::pick("Business Type", "نوع العمل"), R::typeLimit, true, m_details);
    m_address = new FormField(L10n::pick("Business Address", "عنوان العمل"), R::addressLimit, true, m_details);
    m_contact = new FormField(L10n::pick("Contact Number", "رقم الاتصال"), R::contactLimit, true, m_details);
    m_contact->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Email and website have no check in validate(), so both may be sent empty.
    m_email = new FormField(L10n::pick("Business Email", "بريد العمل"), R::emailLimit, true, m_details);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_website =
        new FormField(L10n::pick("Business Website", "موقع العمل على الإنترنت"), R::websiteLimit, true, m_details);
    for (FormField* field : {m_name, m_type, m_address, m_contact, m_email, m_website})
        column->addWidget(field);
    m_submit = wideButton(L10n::pick("ADD BUSINESS PROFILE", "إضافة ملف تعريف العمل"), QStringLiteral("+"), m_details);
    m_submit->setObjectName(QStringLiteral("submit"));
    connect(m_submit, &QPushButton::clicked, this, &BusinessForm::submit);
    column->addSpacing(12);
    column->addWidget(m_submit);
    content()->addWidget(m_details);
    content()->addStretch();
    m_details->hide();
    rebuild();
}

// Brings the widgets in line with isLoading and m_country; m_loading has it as its callback. The
// button keeps its "Select country" caption until there is a country to show.
void BusinessForm::rebuild()
{
    progress()->setBusy(isLoading);
    m_submit->setEnabled(!isLoading);
    m_details->setVisible(m_country.has_value());
    if (m_country)
        m_countryButton->setText(m_country->flag() + QLatin1Char(' ') + m_country->name.toUpper());
}

void BusinessForm::_setFiscalDate()
{
    const auto [start, end] = fiscalYearOf(QDate::currentDate());
    m_fiscalStart->setText(start);
    m_fiscalEnd->setText(end);
}

void BusinessForm::_setLoadingFalse()
{
    m_loading.setLoadingFalse({&isLoading});
}

// Also the entry point for setting a country without the picker. Dates already present are kept;
// if either one is empty, both are replaced, so start and end belong to the same fiscal year.
void BusinessForm::chooseCountry(const Country& country)
{
    m_country = country;
    // The further form leaves the current business's country code alone.
    if (m_kind == BusinessFormKind::First)
        appData().globalBusinessCountryCode = country.phoneCode;
    // India fixes the fiscal year and locks the pickers: fill the dates the rule gives.
    if (isIndia(country.phoneCode) && (m_fiscalStart->text().isEmpty() || m_fiscalEnd->text().isEmpty()))
        _setFiscalDate();
    rebuild();
}

QCoro::Task<> BusinessForm::pickCountry()
{
    // The form can be destroyed while the picker is open, so mounted is tested before any member
    // is touched. A cancelled picker leaves the earlier country in place.
    Mounted mounted(this);
    const std::optional<Country> country = co_await showCountryPicker(this);
    if (!mounted || !country)
        co_return;
    chooseCountry(*country);
}

QCoro::Task<> BusinessForm::pickDate(FormField* field)
{
    // For India the dates follow from the rule in fiscalYearOf(), so a tap does nothing.
    if (!m_country || isIndia(m_country->phoneCode))
        co_return;
    Mounted mounted(this);
    QList<QDate> initial{QDate::currentDate()};
    const std::optional<QDateTime> picked = co_await datePicker(this, initial);
    if (!mounted || !picked)
        co_return;
    // Same "yyyy/MM/dd" format as fiscalYearOf(), so picked and computed dates reach the service
    // alike, for example 2024/04/01.
    field->setText(picked->date().toString(QStringLiteral("yyyy/MM/dd")));
}

// Each check stands to the left of "&& ok", so it runs even after an earlier failure and every
// refused field gets its message at once. Written as "ok && check", an empty start date would hide
// the message for a short name.
bool BusinessForm::validate()
{
    using R = BusinessFormRules;
    bool ok = m_fiscalStart->check(R::fiscalStart(m_fiscalStart->text()));
    ok = m_fiscalEnd->check(R::fiscalEnd(m_fiscalEnd->text())) && ok;
    ok = m_name->check(R::name(m_name->text())) && ok;
    ok = m_type->check(R::type(m_type->text(), m_kind)) && ok;
    ok = m_address->check(R::address(m_address->text())) && ok;
    ok = m_contact->check(R::contactNumber(m_contact->text(), m_kind)) && ok;
    return ok;
}

NewBusiness BusinessForm::business() const
{
    NewBusiness b;
    b.businessId = m_businessId;
    b.fiscalStart = m_fiscalStart->text();
    b.fiscalEnd = m_fiscalEnd->text();
    b.name = m_name->text();
    b.type = m_type->text();
    b.address = m_address->text();
    // Without a country both the name and the code stay empty; submit() doesn't let that state
    // through.
    if (m_country) {
        b.country = m_country->name;
        b.countryCode = m_country->phoneCode;
    }
    b.contactNumber = m_contact->text();
    b.email = m_email->text();
    b.website = m_website->text();
    return b;
}

void BusinessForm::submit()
{
    // The button is disabled while loading, but submit() is public, so a second call during a
    // request is stopped here too.
    if (isLoading || !m_country)
        return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    if (!validate())
        return;
    // The first form fixes its body here, and a retry repeats that body. The further form builds
    // its body inside _postAddress(), so a retry there picks up the current field texts.
    if (m_kind == BusinessFormKind::First)
        static_cast<AddFirstShop*>(this)->_postFirstBusiness(newBusinessBody(business(), m_kind));
    else
        static_cast<AddNewShop*>(this)->_postAddress();
}

// The body is taken by value because the coroutine needs it after the caller has returned, both
// for the request and for the retry.
QCoro::Task<> BusinessForm::post(nv::json::Json body)
{
    Mounted mounted(this);
    const bool first = m_kind == BusinessFormKind::First;
    m_loading.setLoading({&isLoading}, !first);
    // Kept because the fields could change while the request is under way;
    // AddFirstShop::onSuccess() stores from this copy.
    m_postedBody = body;
    const QString route = first ? QStringLiteral("nv-add-first-business") : QStringLiteral("nv-add-business");
    const ActionResult result = co_await postAction(body, route);
    if (!mounted)
        co_return;
    // Done before the outcomes are told apart, so success, refusal and no answer all leave the
    // form usable again.
    _setLoadingFalse();
    if (result.succeeded()) {
        onSuccess();
        co_return;
    }
    // The service answered and said no, so its own text is shown and no retry is offered.
    if (result.outcome == ActionResult::Outcome::Refused) {
        globalAlertDialog(this, result.answer.response, result.answer.message);
        co_return;
    }
    // The retry callback can run after this form is gone; the QPointer is then null and the retry
    // is dropped.
    QPointer<BusinessForm> self = this;
    if (first) {
        NetworkDialogOptions options;
        options.closeIcon = false;
        options.closeBeforeRetry = true;
        tellNoAnswer(
            this,
            result,
            [self, body] {
                if (self)
                    static_cast<AddFirstShop*>(self.data())->_postFirstBusiness(body);
            },
            options);
    } else {
        tellNoAnswer(this, result, [self] {
            if (self)
                static_cast<AddNewShop*>(self.data())->_postAddress();
        });
    }
}

AddFirstShop::AddFirstShop(QWidget* parent)
    : BusinessForm(BusinessFormKind::First, parent)
{
    setObjectName(QStringLiteral("AddFirstShop"));
    // The dates are filled before a country is chosen, so the first form starts with the current
    // April to March year; outside India the pickers can change it.
    _setFiscalDate();
}

// The settings are written first and AppData only after that worked, so a failure leaves the
// running program on its old values. The fiscal dates and the country name are not stored here.
bool AddFirstShop::storeFirstBusiness(const NewBusiness& b)
{
    const QString campaign = QStringLiteral("customer support service");
    QList<std::pair<QString, PreferenceValue>> entries{
        {QStringLiteral("business_id"), b.businessId},
        {QStringLiteral("business_country_code"), b.countryCode},
        {QStringLiteral("business_name"), b.name},
        {QStringLiteral("business_description"), b.type},
        {QStringLiteral("business_address"), b.address},
        {QStringLiteral("contact_number"), b.contactNumber},
        {QStringLiteral("business_email"), b.email},
        {QStringLiteral("business_website"), b.website},
    };
    // Empty texts and false switches overwrite whatever an earlier business left under these keys.
    // They match what clearBankDetails() resets in AppData, so a new bank setting has to be added
    // in both places.
    for (const char* key :
         {"business_bank_name",
          "business_bank_account_holder_name",
          "business_bank_account_number",
          "business_bank_branch",
          "business_bank_ifsc",
          "business_upi_id"})
        entries.append({QString::fromLatin1(key), QString()});
    for (const char* key :
         {"business_print_bank_details_invoice", "business_print_qr_code_invoice", "business_qr_code_thermal_print"})
        entries.append({QString::fromLatin1(key), false});
    entries.append({QStringLiteral("campaign_name"), campaign});
    if (!localStorage().setAll(entries))
        return false;
    AppData& d = appData();
    d.globalBusinessId = b.businessId;
    d.globalBusinessCountryCode = b.countryCode;
    d.globalBusinessName = b.name;
    d.globalBusinessDescription = b.type;
    d.globalBusinessAddress = b.address;
    d.globalContactNumber = b.contactNumber;
    d.globalBusinessEmail = b.email;
    d.globalBusinessWebsite = b.website;
    d.globalCampaignName = campaign;
    clearBankDetails(d);
    return true;
}

void AddFirstShop::onSuccess()
{
    // What was sent, not what the fields hold now.
    auto sent = [this](const char* key) { return QString::fromStdString(m_postedBody.value(key, std::string())); };
    // country, fiscalStart and fiscalEnd stay empty, as storeFirstBusiness() doesn't read them.
    NewBusiness b;
    b.businessId = sent("business_id");
    b.countryCode = sent("business_country_code");
    b.name = sent("business_name");
    b.type = sent("business_description");
    b.address = sent("business_address");
    b.contactNumber = sent("contact_number");
    b.email = sent("business_email");
    b.website = sent("business_website");
    // At this point the service has already accepted the business. If storing fails the form stays
    // open, and another submit sends the same business id.
    if (!storeFirstBusiness(b)) {
        globalAlertDialog(this, L10n::pick("Business Profile", "إعدادات العمل"), localStorage().errorString());
        return;
    }
    MyNavigator::goToHomeScreen(this);
}

AddNewShop::AddNewShop(std::function<void()> done, QWidget* parent)
    : BusinessForm(BusinessFormKind::Further, parent),
      m_done(std::move(done))
{
    setObjectName(QStringLiteral("AddNewShop"));
    // This looks at the current business's country, since none has been chosen on this form yet.
    // For other countries the dates start empty and validate() asks for them.
    if (isIndia(appData().globalBusinessCountryCode))
        _setFiscalDate();
}

// Holds the page open against the back key while the global loading flag is set.
bool AddNewShop::onBackPressed()
{
    return !appData().globalIsLoading;
}

QCoro::Task<> AddNewShop::_postAddress()
{
    return post(newBusinessBody(business(), BusinessFormKind::Further));
}

void AddNewShop::onSuccess()
{
    // The callback runs before the page closes. The pop is then limited to the case where this
    // form is still on top, so a page opened in the meantime isn't closed in its place.
    if (m_done)
        m_done();
    if (Navigator* nav = Navigator::of(this); nav && nav->currentPage() == this)
        nav->pop();
}

}  // namespace nv

#include "moc_add_first_shop.cpp"
