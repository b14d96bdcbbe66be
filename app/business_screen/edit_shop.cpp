/*
 * Builds the business profile form from a table of fields, sends it to the service and carries a
 * saved profile into the app's local state. Text lives in the fields, while the tick boxes mirror
 * flags held in the page or in AppData; handlers change a flag and then call rebuild(), which
 * brings the widgets into line. Pressing the button runs submit(), then _updateBusiness(), which
 * sends body() and waits. On success it updates the settings store and AppData if the selected
 * business was edited, calls the refresh callback and closes the page.
 */
#include "business_screen/edit_shop.h"

#include "business_screen/core/business_form_rules.h"
#include "models/basket_list_model.h"
#include "models/purchase_model.h"
#include "printing/core/global_printers.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

namespace {

// A missing key and a value of another type both read as true, so a switch is on until false has
// been stored for it.
bool storedSwitch(const char* key)
{
    try {
        return localStorage().getBool(QString::fromLatin1(key)).value_or(true);
    } catch (const PreferenceTypeError&) {
        return true;
    }
}

// Automatic printing needs a printer found by discovery and a remembered printer address.
bool printerReady()
{
    const GlobalPrinters& printers = globalPrinters();
    return !printers.globalPrinterDevices.isEmpty() && printers.globalPrinterAddress
        && !printers.globalPrinterAddress->isEmpty();
}

// One row of the form. The key serves as the widget's object name and is what field() looks up;
// the member pointer tells which part of ShopListModel fills the field.
struct FieldSpec {
    const char* key;
    const char* en;
    const char* ar;
    int limit;
    bool clear;
    QString ShopListModel::*member;
};

// Row order is display order, and the constructor hangs extra widgets on two keys: the bank title
// goes before business_bank_name, the bank tick box and QR title before business_upi_id. Keep the
// bank rows between them. The "business_bank" prefix also matters: rebuild() needs those five
// fields filled before it enables the print box.
const FieldSpec kFields[] = {
    {"business_name", "Business Name", "اسم العمل", 50, true, &ShopListModel::businessName},
    {"business_description", "Business Type", "نوع العمل", 50, true, &ShopListModel::businessDescription},
    {"business_address", "Business Address", "عنوان العمل", 96, true, &ShopListModel::businessAddress},
    {"contact_number", "Business Phone", "هاتف العمل", 15, true, &ShopListModel::contactNumber},
    {"business_email", "Business Email", "بريد العمل", 50, true, &ShopListModel::businessEmail},
    {"business_website", "Business Website", "موقع العمل على الإنترنت", 50, true, &ShopListModel::businessWebsite},
    {"business_bank_name", "Bank Name", "اسم البنك", 50, false, &ShopListModel::businessBankName},
    {"business_bank_account_holder_name",
     "Account Holder Name",
     "اسم صاحب الحساب",
     50,
     false,
     &ShopListModel::businessBankAccountHolderName},
    {"business_bank_account_number",
     "Account Number",
     "رقم الحساب",
     30,
     false,
     &ShopListModel::businessBankAccountNumber},
    {"business_bank_branch", "Branch", "الفرع", 50, false, &ShopListModel::businessBankBranch},
    {"business_bank_ifsc", "IFSC", "رمز IFSC", 50, false, &ShopListModel::businessBankIfsc},
    {"business_upi_id",
     "Enter UPI ID / Scan your QR Code",
     "أدخل معرف UPI / امسح رمز QR الخاص بك",
     50,
     false,
     &ShopListModel::businessUpiId},
};

}  // namespace

EditShop::EditShop(ShopListModel record, std::function<void()> refresh, QWidget* parent)
    : FormPage(L10n::pick("Business Profile", "إعدادات العمل"), parent),
      m_record(std::move(record)),
      m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("EditShop"));
    content()->addWidget(introText(
        L10n::pick("These shop details will reflect in your bills.", "ستظهر تفاصيل هذا المتجر في فواتيرك"),
        contentWidget()));
    const QStringList capitals{
        "business_name",
        "business_bank_name",
        "business_bank_account_holder_name",
        "business_bank_branch",
        "business_bank_ifsc"};
    for (const FieldSpec& spec : kFields) {
        if (QLatin1String(spec.key) == QLatin1String("business_bank_name"))
            content()->addWidget(sectionTitle(L10n::pick("Bank Details", "تفاصيل البنك"), contentWidget()));
        if (QLatin1String(spec.key) == QLatin1String("business_upi_id")) {
            m_printBank =
                new QCheckBox(L10n::pick("Print in Invoice & Estimate", "طباعة في الفاتورة والتقدير"), contentWidget());
            content()->addWidget(m_printBank);
            content()->addWidget(
                sectionTitle(L10n::pick("QR Code Payment", "الدفع عبر رمز الاستجابة السريعة"), contentWidget()));
        }
        auto* field = new FormField(L10n::pick(spec.en, spec.ar), spec.limit, spec.clear, contentWidget());
        field->setObjectName(QString::fromLatin1(spec.key));
        // The text goes in before textChanged is connected. The other way round, rebuild() would
        // run here while m_submit and the tick boxes are still null.
        field->setText(m_record.*spec.member);
        if (capitals.contains(QLatin1String(spec.key)))
            field->edit()->setInputMethodHints(Qt::ImhUppercaseOnly);
        content()->addWidget(field);
        m_fields.append({spec.key, field});
        if (QString(spec.key).startsWith(QLatin1String("business_bank")))
            connect(field->edit(), &QLineEdit::textChanged, this, [this] { rebuild(); });
    }
    // textEdited reports typing but not setText(), so text set by code leaves the two QR flags as
    // they are.
    connect(field("business_upi_id")->edit(), &QLineEdit::textEdited, this, &EditShop::onUpiChanged);
    m_printThermalQr = new QCheckBox(
        L10n::pick("Print QR code in Thermal Paper Bill", "طباعة رمز الاستجابة السريعة في فاتورة الورق الحراري"),
        contentWidget());
    m_printInvoiceQr = new QCheckBox(
        L10n::pick("Print QR code in Invoice & Estimate", "طباعة رمز الاستجابة السريعة في الفاتورة والتقدير"),
        contentWidget());
    m_smartCheckout = new QCheckBox(L10n::pick("Easy Sale Checkout", "الخروج السهل من البيع"), contentWidget());
    m_autoPrint = new QCheckBox(L10n::pick("Auto-Print Bill", "طباعة تلقائية للفاتورة"), contentWidget());
    m_rounding = new QCheckBox(L10n::pick("Rounding Off Billing Amount", "تدوير مبلغ الفاتورة"), contentWidget());
    for (QCheckBox* box : {m_printThermalQr, m_printInvoiceQr, m_smartCheckout, m_autoPrint, m_rounding})
        content()->addWidget(box);
    m_submit = wideButton(L10n::pick("UPDATE BUSINESS", "تحديث العمل"), QStringLiteral("⇪"), contentWidget());
    m_submit->setObjectName(QStringLiteral("submit"));
    content()->addSpacing(12);
    content()->addWidget(m_submit);
    content()->addStretch();

    printBankDetails = m_record.businessPrintBankDetailsInvoice == QLatin1String("yes");
    printQrInvoice = m_record.businessPrintQrCodeInvoice == QLatin1String("yes");
    printQrThermal = m_record.businessQrCodeThermalPrint == QLatin1String("yes");
    AppData& d = appData();
    d.globalSmartCheckout = storedSwitch("smart_checkout");
    d.globalAutoPrint = storedSwitch("auto_print");
    d.globalEnableRoundingOff = storedSwitch("enable_bill_rounding_off");

    // clicked comes from the user and not from setChecked(), so the setChecked() calls in
    // rebuild() cannot flip a flag again.
    connect(m_printBank, &QCheckBox::clicked, this, [this] {
        printBankDetails = !printBankDetails;
        rebuild();
    });
    connect(m_printThermalQr, &QCheckBox::clicked, this, [this] {
        printQrThermal = !printQrThermal;
        rebuild();
    });
    connect(m_printInvoiceQr, &QCheckBox::clicked, this, [this] {
        printQrInvoice = !printQrInvoice;
        rebuild();
    });
    // The inner lambda copies the member pointer and the key because it runs after this call has
    // returned. A click flips the AppData flag and writes it to the store without waiting for the
    // submit button.
    auto deviceSwitch = [this](QCheckBox* box, bool AppData::*member, const char* key) {
        connect(box, &QCheckBox::clicked, this, [this, member, key] {
            AppData& data = appData();
            data.*member = !(data.*member);
            localStorage().setBool(QString::fromLatin1(key), data.*member);
            rebuild();
        });
    };
    deviceSwitch(m_smartCheckout, &AppData::globalSmartCheckout, "smart_checkout");
    deviceSwitch(m_autoPrint, &AppData::globalAutoPrint, "auto_print");
    deviceSwitch(m_rounding, &AppData::globalEnableRoundingOff, "enable_bill_rounding_off");
    connect(m_submit, &QPushButton::clicked, this, &EditShop::submit);
    rebuild();
}

// Compares the characters, not the pointers, and returns null for an unknown key. body() and
// submit() use the result unchecked, so the keys they pass must be in kFields.
FormField* EditShop::field(const char* recordKey) const
{
    for (const auto& [key, field] : m_fields)
        if (qstrcmp(key, recordKey) == 0)
            return field;
    return nullptr;
}

bool EditShop::onBackPressed()
{
    return !appData().globalIsLoading;
}

// The empty check keeps a record without an id from matching when the selected business id is
// empty as well.
bool EditShop::editsSelectedBusiness() const
{
    return !m_record.businessId.isEmpty() && m_record.businessId == appData().globalBusinessId;
}

// Both QR flags follow the rule's verdict at each edit: an id that allows a QR code ticks both
// boxes, any other clears them.
void EditShop::onUpiChanged(const QString& text)
{
    const bool allowed = ProfileFormRules::upiIdAllowsQr(text);
    printQrThermal = allowed;
    printQrInvoice = allowed;
    rebuild();
}

// Copies state to the widgets and changes none of the flags, so it can be called after any change.
// The handlers above and the callback given to m_loading lead here.
void EditShop::rebuild()
{
    progress()->setBusy(isLoading);
    m_submit->setEnabled(!isLoading);
    // One empty bank field is enough to disable the print box, even with the other four filled.
    bool bankComplete = true;
    for (const auto& [key, field] : m_fields)
        if (QString(key).startsWith(QLatin1String("business_bank")) && field->text().isEmpty())
            bankComplete = false;
    // The id is judged again from the field's text, so a record loaded with an unsuitable id has
    // its QR boxes disabled before any typing.
    const bool qr = ProfileFormRules::upiIdAllowsQr(field("business_upi_id")->text());
    m_printBank->setEnabled(bankComplete);
    m_printBank->setChecked(printBankDetails);
    m_printThermalQr->setEnabled(qr);
    m_printThermalQr->setChecked(printQrThermal);
    m_printInvoiceQr->setEnabled(qr);
    m_printInvoiceQr->setChecked(printQrInvoice);
    const AppData& d = appData();
    m_smartCheckout->setChecked(d.globalSmartCheckout);
    m_autoPrint->setEnabled(printerReady());
    m_autoPrint->setChecked(d.globalAutoPrint);
    m_rounding->setChecked(d.globalEnableRoundingOff);
}

void EditShop::_setLoadingFalse()
{
    m_loading.setLoadingFalse({&isLoading});
}

// Reads the texts from the fields as they are now; the business id and campaign name, which have
// no field here, come from the record.
nv::json::Json EditShop::body() const
{
    const AppData& d = appData();
    nv::json::Json b = nv::json::Json::object();
    b["auth"] = d.globalAuth.toStdString();
    b["client_id"] = d.globalClientId.toStdString();
    b["business_id"] = m_record.businessId.toStdString();
    // Pairs of the name sent and the form key. They differ twice: contact_number goes out as
    // business_phone and business_website as business_web.
    const std::pair<const char*, const char*> keys[] = {
        {"business_name", "business_name"},
        {"business_description", "business_description"},
        {"business_address", "business_address"},
        {"business_phone", "contact_number"},
        {"business_email", "business_email"},
        {"business_web", "business_website"},
        {"business_bank_name", "business_bank_name"},
        {"business_bank_account_holder_name", "business_bank_account_holder_name"},
        {"business_bank_account_number", "business_bank_account_number"},
        {"business_bank_branch", "business_bank_branch"},
        {"business_bank_ifsc", "business_bank_ifsc"},
        {"business_upi_id", "business_upi_id"},
    };
    for (const auto& [sent, recordKey] : keys)
        b[sent] = field(recordKey)->text().toStdString();
    // The flags travel as words, in the form the constructor reads from a record: true is sent as
    // "yes" and false as "no".
    auto yesNo = [](bool flag) { return flag ? "yes" : "no"; };
    b["business_print_bank_details_invoice"] = yesNo(printBankDetails);
    b["business_print_qr_code_invoice"] = yesNo(printQrInvoice);
    b["business_qr_code_thermal_print"] = yesNo(printQrThermal);
    b["campaign_name"] = m_record.campaignName.toStdString();
    return b;
}

// Both checks run before the results are joined, so a bad name does not keep the address from
// being checked in the same press.
void EditShop::submit()
{
    const bool nameOk = field("business_name")->check(ProfileFormRules::name(field("business_name")->text()));
    const bool addressOk =
        field("business_address")->check(ProfileFormRules::address(field("business_address")->text()));
    if (nameOk && addressOk)
        _updateBusiness();
}

QCoro::Task<> EditShop::_updateBusiness()
{
    const AppData& d = appData();
    if (!d.globalBasket.isEmpty() || !d.globalPurchaseBasket.isEmpty()) {
        ShowToast::info(
            this,
            L10n::pick(
                "PLEASE CLEAR THE ITEM(S) FROM THE BASKET OR PURCHASE LIST",
                "يرجى تفريغ العناصر من السلة أو قائمة الشراء."));
        co_return;
    }
    // The page can be destroyed during the await, so the guard must exist before it and be asked
    // before any member is touched.
    Mounted mounted(this);
    m_loading.setLoading({&isLoading});
    // Kept for the whole call: the texts stored after success are taken from here, so typing
    // during the wait cannot make them differ from what was sent.
    const nv::json::Json sent = body();
    const ActionResult result = co_await postAction(sent, QStringLiteral("nv-edit-shop"));
    if (!mounted)
        co_return;
    if (!result.succeeded()) {
        _setLoadingFalse();
        // The retry may be invoked after the page is gone, hence the QPointer. It starts from the
        // top, with a new basket check and a body built from the current fields.
        QPointer<EditShop> self = this;
        tellNoAnswer(this, result, [self] {
            if (self)
                self->_updateBusiness();
        });
        co_return;
    }
    if (editsSelectedBusiness()) {
        // Looks up by the sent names, so the phone is read as business_phone though it is stored
        // under contact_number. The three print flags are stored as booleans, not as the words
        // sent.
        auto text = [&](const char* key) { return QString::fromStdString(sent.value(key, std::string())); };
        const QList<std::pair<QString, PreferenceValue>> entries{
            {QStringLiteral("business_name"), text("business_name")},
            {QStringLiteral("business_description"), text("business_description")},
            {QStringLiteral("business_address"), text("business_address")},
            {QStringLiteral("contact_number"), text("business_phone")},
            {QStringLiteral("business_email"), text("business_email")},
            {QStringLiteral("business_website"), text("business_web")},
            {QStringLiteral("business_bank_name"), text("business_bank_name")},
            {QStringLiteral("business_bank_account_holder_name"), text("business_bank_account_holder_name")},
            {QStringLiteral("business_bank_account_number"), text("business_bank_account_number")},
            {QStringLiteral("business_bank_branch"), text("business_bank_branch")},
            {QStringLiteral("business_bank_ifsc"), text("business_bank_ifsc")},
            {QStringLiteral("business_upi_id"), text("business_upi_id")},
            {QStringLiteral("business_print_bank_details_invoice"), printBankDetails},
            {QStringLiteral("business_print_qr_code_invoice"), printQrInvoice},
            {QStringLiteral("business_qr_code_thermal_print"), printQrThermal},
            {QStringLiteral("campaign_name"), text("campaign_name")},
        };
        localStorage().setAll(entries);
        AppData& w = appData();
        w.globalBusinessName = text("business_name");
        w.globalBusinessDescription = text("business_description");
        w.globalBusinessAddress = text("business_address");
        w.globalContactNumber = text("business_phone");
        w.globalBusinessEmail = text("business_email");
        w.globalBusinessWebsite = text("business_web");
        w.globalBusinessBankName = text("business_bank_name");
        w.globalBusinessBankAccountHolderName = text("business_bank_account_holder_name");
        w.globalBusinessBankAccountNumber = text("business_bank_account_number");
        w.globalBusinessBankBranch = text("business_bank_branch");
        w.globalBusinessBankIfsc = text("business_bank_ifsc");
        w.globalBusinessUpiId = text("business_upi_id");
        w.globalCampaignName = text("campaign_name");
        w.globalPrintBankDetailsInInvoice = printBankDetails;
        w.globalPrintQrCodeInInvoice = printQrInvoice;
        w.globalPrintUPIQrCodeInThermalBill = printQrThermal;
    }
    _setLoadingFalse();
    if (m_refresh)
        m_refresh();
    // Pops only while this page is on top, since otherwise another page would be closed. No member
    // is used afterwards, as popping may destroy the page.
    if (Navigator* nav = Navigator::of(this); nav && nav->currentPage() == this)
        nav->pop();
}

}  // namespace nv

#include "moc_edit_shop.cpp"
