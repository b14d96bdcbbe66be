/*
 * Lets the user choose GST or VAT with its details, then sends them to the server and keeps them
 * on the device. Handlers change a member or AppData and call rebuild(), which derives visibility,
 * checks and captions from that state. submit() checks the visible fields and hands over to
 * _updateTaxInfo(), which posts body() and, on success, copies the values to AppData and the
 * settings store and closes the page. State, scheme, the e-way switch and the price mode go to
 * AppData as soon as they are picked; rates, tax id and tax system wait for the server's success.
 */
#include "business_screen/tax_screen/sales_tax_screen.h"

#include "business_screen/core/business_form_rules.h"
#include "business_screen/core/global_states.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"

#include "platform/decimal/number_format.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace nv {

namespace {

// Only an empty text is replaced: "" gives "0.00", while "5" stays "5".
QString rateOr0(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("0.00") : text;
}

}  // namespace

SalesTaxScreen::SalesTaxScreen(QWidget* parent)
    : FormPage(L10n::pick("Sales Tax", "ضريبة المبيعات"), parent)
{
    setObjectName(QStringLiteral("SalesTaxScreen"));
    const AppData& d = appData();
    const GlobalStates& states = globalStates();
    content()->addWidget(introText(
        L10n::pick(
            "Opt for the Tax system and enter the Tax Registration Number in the field below.",
            "اختر نظام الضريبة وأدخل رقم التسجيل الضريبي في الحقل أدناه."),
        contentWidget()));
    auto* box = new QFrame(contentWidget());
    box->setObjectName(QStringLiteral("taxBox"));
    // The selector keeps the border on the box; a plain QFrame rule would also frame the labels
    // inside it.
    box->setStyleSheet(QStringLiteral("QFrame#taxBox { border: 1px solid #B0BEC5; border-radius: 6px; }"));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->addWidget(new QLabel(L10n::pick("Tax system followed.", "تم اتباع نظام الضريبة."), box));
    auto* warning = new QLabel(
        L10n::pick("Tax system once selected cannot be changed.", "لا يمكن تغيير نظام الضريبة بمجرد اختياره."), box);
    warning->setStyleSheet(QStringLiteral("color: %1;").arg(business_colors::error.name()));
    boxColumn->addWidget(warning);
    auto* radios = new QHBoxLayout;
    m_gst = new QRadioButton(L10n::pick("GST", "الضريبة"), box);
    m_vat = new QRadioButton(L10n::pick("VAT", "القيمة المضافة"), box);
    // With auto-exclusion on, Qt refuses to uncheck the checked button of a group. Both are
    // switched off so that rebuild() alone decides which one is checked.
    m_gst->setAutoExclusive(false);
    m_vat->setAutoExclusive(false);
    // The values are 0 for GST and 1 for VAT. clicked() comes from the user and not from
    // setChecked(), so rebuild() does not set off this handler again.
    connect(m_gst, &QRadioButton::clicked, this, [this] { _taxSystemChanged(0); });
    connect(m_vat, &QRadioButton::clicked, this, [this] { _taxSystemChanged(1); });
    radios->addWidget(m_gst);
    radios->addWidget(m_vat);
    radios->addStretch();
    boxColumn->addLayout(radios);
    m_state = new QComboBox(box);
    m_state->setObjectName(QStringLiteral("stateBox"));
    m_state->setPlaceholderText(L10n::pick("Select a State / Union Territories", "اختر الدولة / الأقاليم الاتحادية"));
    for (const IndianState& state : states.globalIndianStates)
        m_state->addItem(state.name);
    // activated() fires for a user's choice only, so the setCurrentIndex() in rebuild() does not
    // come back here as a new choice.
    connect(m_state, &QComboBox::activated, this, [this](int i) { stateChosen(m_state->itemText(i)); });
    boxColumn->addWidget(m_state);
    content()->addWidget(box);

    ctrTxtGSTRate = new FormField(
        L10n::pick("GST Common Rate %", "نسبة ضريبة السلعة والخدمات المشتركة %"), 6, false, contentWidget());
    ctrTxtVATRate = new FormField(
        L10n::pick("VAT Common Rate %", "نسبة الضريبة على القيمة المضافة المشتركة %"), 6, false, contentWidget());
    ctrTxtTaxRegId = new FormField(L10n::pick("GST Registration Number", "جيتسي رقم تسجيل"), 15, true, contentWidget());
    ctrTxtTaxRegId->setObjectName(QStringLiteral("taxRegId"));
    connect(ctrTxtTaxRegId->edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText() emits textChanged again, but the text then equals its upper case and the
        // second call stops here.
        if (text != text.toUpper()) {
            // setText() moves the cursor to the end, so its place is kept. Typing "a" into "22B"
            // after the digits gives "22aB" with the cursor at 3; it becomes "22AB" and the cursor
            // goes back to 3 instead of 4.
            const int cursor = ctrTxtTaxRegId->edit()->cursorPosition();
            ctrTxtTaxRegId->edit()->setText(text.toUpper());
            ctrTxtTaxRegId->edit()->setCursorPosition(cursor);
        }
    });
    for (FormField* field : {ctrTxtGSTRate, ctrTxtVATRate, ctrTxtTaxRegId})
        content()->addWidget(field);
    m_scheme = new QComboBox(contentWidget());
    m_scheme->setObjectName(QStringLiteral("schemeBox"));
    m_scheme->setPlaceholderText(L10n::pick("Select GST Scheme", "اختر نظام GST"));
    for (const GstScheme& scheme : states.globalGstSchemes)
        m_scheme->addItem(scheme.scheme);
    connect(m_scheme, &QComboBox::activated, this, [this](int i) { schemeChosen(m_scheme->itemText(i)); });
    content()->addWidget(m_scheme);
    m_eway = new QCheckBox(L10n::pick("Generate E-Way Bill via SMS", "توليد فاتورة E-Way عبر SMS"), contentWidget());
    // Flips the stored flag instead of reading the box; rebuild() then sets the box from the flag,
    // which keeps the two in step.
    connect(m_eway, &QCheckBox::clicked, this, [this] {
        appData().globalActiveSmsEwayBill = !appData().globalActiveSmsEwayBill;
        rebuild();
    });
    content()->addWidget(m_eway);
    ctrTxtEwayBillThreshold =
        new FormField(L10n::pick("Enter threshold limit", "أدخل حد العتبة"), 7, true, contentWidget());
    QPointer<TextField> threshold = ctrTxtEwayBillThreshold->edit();
    connect(threshold, &TextField::tapped, this, [threshold] {
        // A tap empties the field so that a new limit can be typed straight away. The zero timer
        // waits until the tap's own event has been handled, and the field as context drops the
        // call if it is destroyed before.
        QTimer::singleShot(0, threshold, [threshold] {
            if (threshold && !threshold->text().isEmpty())
                threshold->setText(QString());
        });
    });
    content()->addWidget(ctrTxtEwayBillThreshold);
    auto* inclusiveRow = new QHBoxLayout;
    m_inclusive = new QCheckBox(L10n::pick("Tax Included Bill", "السعر شامل الضريبة"), contentWidget());
    m_exclusive = new QCheckBox(L10n::pick("Tax Excluded Bill", "السعر بدون ضريبة"), contentWidget());
    // The two boxes show one flag between them. Clicking the box that is already checked unchecks
    // it for a moment, but the flag keeps its value and rebuild() checks it again, so one of the
    // two is always on.
    connect(m_inclusive, &QCheckBox::clicked, this, [this] {
        appData().globalTaxInclusivePrice = true;
        rebuild();
    });
    connect(m_exclusive, &QCheckBox::clicked, this, [this] {
        appData().globalTaxInclusivePrice = false;
        rebuild();
    });
    inclusiveRow->addWidget(m_inclusive);
    inclusiveRow->addWidget(m_exclusive);
    inclusiveRow->addStretch();
    content()->addLayout(inclusiveRow);
    m_explain = new QLabel(contentWidget());
    m_explain->setWordWrap(true);
    content()->addWidget(m_explain);
    m_submit = wideButton(L10n::pick("UPDATE TAX DETAILS", "تحديث تفاصيل الضريبة"), QString(), contentWidget());
    m_submit->setObjectName(QStringLiteral("submit"));
    connect(m_submit, &QPushButton::clicked, this, &SalesTaxScreen::submit);
    content()->addSpacing(12);
    content()->addWidget(m_submit);
    content()->addStretch();

    // Start from the record.
    ctrTxtTaxRegId->setText(d.globalTaxId);
    ctrTxtGSTRate->setText(d.globalGstRate);
    // These three rates have no field on the form. They are held as plain text and written back
    // with the rest after a successful update.
    ctrTxtCGSTRate = d.globalCgstRate;
    ctrTxtSGSTRate = d.globalSgstRate;
    ctrTxtUTGSTRate = d.globalUtgstRate;
    ctrTxtVATRate->setText(d.globalVatRate);
    // Shown with two decimals, so a limit of 500 reads "500.00".
    ctrTxtEwayBillThreshold->setText(NumberFormat::fixed(d.globalEwayBillThresholdLimit, 2));
    if (d.globalTaxSystem == QLatin1String("GST")) {
        taxSystemChoice = 0;
        taxSystem = QStringLiteral("GST");
        // A recorded state wins over the default one. The argument of value_or() is evaluated
        // either way, so both lists need an entry at their default position even when a choice is
        // recorded.
        chosenState =
            d.globalSelectedGstState.value_or(states.globalIndianStates[GlobalStates::defaultStatePosition].name);
        chosenScheme =
            d.globalSelectedGstScheme.value_or(states.globalGstSchemes[GlobalStates::defaultSchemePosition].scheme);
    } else if (d.globalTaxSystem == QLatin1String("VAT")) {
        taxSystemChoice = 1;
        taxSystem = QStringLiteral("VAT");
    }
    // Any other recorded text is not taken over. Under GST in India the update then waits until a
    // state is chosen.
    if (d.globalStateGst == QLatin1String("SGST") || d.globalStateGst == QLatin1String("UTGST"))
        stateGst = d.globalStateGst;
    // Runs last, once the fields and choices hold their starting values.
    rebuild();
}

bool SalesTaxScreen::onBackPressed()
{
    return !appData().globalIsLoading;
}

// Asks for the recorded system, not the one picked on the screen, so the user can switch freely
// until an update succeeds.
bool SalesTaxScreen::isSetTax() const
{
    return !appData().globalTaxSystem.isEmpty();
}

void SalesTaxScreen::_taxSystemChanged(int value)
{
    if (isSetTax()) {
        ShowToast::info(
            this,
            L10n::pick(
                "YOU HAVE ALREADY SET THE TAX SYSTEM FOR YOUR CURRENT SHOP",
                "لقد قمت بالفعل بتعيين نظام الضرائب لمتجرك الحالي."));
        // The click has already changed the radio button; this puts the check back on the recorded
        // system.
        rebuild();
        return;
    }
    taxSystemChoice = value;
    taxSystem = value == 0 ? QStringLiteral("GST") : QStringLiteral("VAT");
    rebuild();
}

void SalesTaxScreen::stateChosen(const QString& name)
{
    if (name.isEmpty())
        return;
    chosenState = name;
    appData().globalSelectedGstState = name;
    const IndianState* state = globalStates().stateNamed(name);
    // A name that is not found counts as a state, not a union territory, and so gives "SGST".
    unionTerritory = state && state->is_union_territory;
    stateGst = unionTerritory ? QStringLiteral("UTGST") : QStringLiteral("SGST");
    // Takes effect in AppData at once, without waiting for the update button.
    appData().globalStateGst = stateGst;
    rebuild();
}

void SalesTaxScreen::schemeChosen(const QString& scheme)
{
    if (scheme.isEmpty())
        return;
    chosenScheme = scheme;
    appData().globalSelectedGstScheme = scheme;
    rebuild();
}

// Under GST in India a state must have been chosen, since stateGst comes from that choice. With
// VAT, or outside India, an empty stateGst does not block the update. It is also false during a
// request, which disables the button.
bool SalesTaxScreen::canUpdate() const
{
    return !isLoading
        && (!stateGst.isEmpty() || !isIndia(appData().globalBusinessCountryCode) || taxSystem == QLatin1String("VAT"));
}

// Every handler ends here, so a new control needs its visibility and value set in this method too.
// GST in India shows state and scheme, GST elsewhere the common rate, and VAT its own rate; the
// tax id appears with either system.
void SalesTaxScreen::rebuild()
{
    const AppData& d = appData();
    const bool india = isIndia(d.globalBusinessCountryCode);
    const bool gst = taxSystem == QLatin1String("GST");
    progress()->setBusy(isLoading);
    m_gst->setChecked(taxSystemChoice == 0);
    m_vat->setChecked(taxSystemChoice == 1);
    m_state->setVisible(gst && india);
    // Index -1 clears the selection and lets the placeholder show; findText() gives the same -1
    // for a name that is not in the list.
    m_state->setCurrentIndex(chosenState ? m_state->findText(*chosenState) : -1);
    ctrTxtGSTRate->setVisible(gst && !india);
    ctrTxtVATRate->setVisible(taxSystem == QLatin1String("VAT"));
    ctrTxtTaxRegId->setVisible(!taxSystem.isEmpty());
    // Takes the first label found inside the field as its caption. The result is used without a
    // null test, so FormField has to contain a QLabel.
    ctrTxtTaxRegId->findChild<QLabel*>()->setText(
        taxSystemChoice == 1 ? L10n::pick("Tax Registration Number", "رقم تسجيل الضريبة")
                             : L10n::pick("GST Registration Number", "جيتسي رقم تسجيل"));
    m_scheme->setVisible(gst && india);
    m_scheme->setCurrentIndex(chosenScheme ? m_scheme->findText(*chosenScheme) : -1);
    // Offered only after a scheme has been chosen.
    m_eway->setVisible(gst && india && chosenScheme.has_value());
    m_eway->setChecked(d.globalActiveSmsEwayBill);
    ctrTxtEwayBillThreshold->setVisible(gst && d.globalActiveSmsEwayBill);
    m_inclusive->setVisible(!taxSystem.isEmpty());
    m_exclusive->setVisible(!taxSystem.isEmpty());
    m_inclusive->setChecked(d.globalTaxInclusivePrice);
    m_exclusive->setChecked(!d.globalTaxInclusivePrice);
    m_explain->setText(
        d.globalTaxInclusivePrice
            ? L10n::pick(
                "The item prices on the bill include applicable taxes that have already been added",
                "أسعار العناصر في الفاتورة تشمل الضرائب المطبقة التي تمت إضافتها بالفعل")
            : L10n::pick(
                "The item prices on the bill do not include taxes, which are added separately to the subtotal",
                "أسعار العناصر في الفاتورة لا تشمل الضرائب، التي تضاف بشكل منفصل إلى الإجمالي"));
    m_submit->setEnabled(canUpdate());
}

void SalesTaxScreen::submit()
{
    // The same test that enables the button, repeated here because the method can also be called
    // directly.
    if (!canUpdate())
        return;
    bool ok = true;
    // isVisibleTo() tells whether the field would show with the page, so a field that rebuild()
    // has hidden cannot block the update.
    if (ctrTxtTaxRegId->isVisibleTo(this))
        ok = ctrTxtTaxRegId->check(
                 ctrTxtTaxRegId->text().isEmpty() ? std::optional<QString>(
                     taxSystemChoice == 1 ? QStringLiteral("Please enter Tax Registration Number")
                                          : QStringLiteral("Please enter GST Registration Number"))
                                                  : std::nullopt)
            && ok;
    if (ctrTxtEwayBillThreshold->isVisibleTo(this))
        ok = ctrTxtEwayBillThreshold->check(ewayBillThresholdProblem(ctrTxtEwayBillThreshold->text())) && ok;
    if (ok)
        _updateTaxInfo();
}

// Mixes form fields with AppData, so the caller must have stored state, scheme and threshold in
// AppData first. Rates, flags and the limit all travel as text: true is sent as "true" and a limit
// of 500 as "500.00".
nv::json::Json SalesTaxScreen::body() const
{
    const AppData& d = appData();
    nv::json::Json b = nv::json::Json::object();
    b["auth"] = d.globalAuth.toStdString();
    b["client_id"] = d.globalClientId.toStdString();
    b["business_id"] = d.globalBusinessId.toStdString();
    b["gst_rate"] = rateOr0(ctrTxtGSTRate->text()).toStdString();
    b["cgst_rate"] = "0.00";
    b["sgst_rate"] = "0.00";
    b["utgst_rate"] = "0.00";
    b["vat_rate"] = rateOr0(ctrTxtVATRate->text()).toStdString();
    b["tax_id"] = ctrTxtTaxRegId->text().toStdString();
    b["state_gst"] = stateGst.toStdString();
    b["tax_system"] = taxSystem.toStdString();
    b["tax_inclusive"] = d.globalTaxInclusivePrice ? "true" : "false";
    // A state or scheme that was never chosen goes out as an empty text, so the key is present in
    // each request.
    b["selected_gst_state"] = d.globalSelectedGstState.value_or(QString()).toStdString();
    b["selected_gst_scheme"] = d.globalSelectedGstScheme.value_or(QString()).toStdString();
    b["active_sms_eway_bill"] = d.globalActiveSmsEwayBill ? "true" : "false";
    b["eway_bill_threshold_limit"] = NumberFormat::fixed(d.globalEwayBillThresholdLimit, 2).toStdString();
    return b;
}

void SalesTaxScreen::_setLoadingFalse()
{
    m_loading.setLoadingFalse({&isLoading});
}

// Stores the choices that body() reads, posts them, and commits the rest only on success. The
// isLoading test at the start keeps a second call from posting while the first is under way.
QCoro::Task<> SalesTaxScreen::_updateTaxInfo()
{
    if (isLoading)
        co_return;
    Mounted mounted(this);
    m_loading.setLoading({&isLoading});
    AppData& d = appData();
    const GlobalStates& states = globalStates();
    if (taxSystem == QLatin1String("GST")) {
        // Fills in the default for a choice not made on the form; under VAT both values stay as
        // they are.
        d.globalSelectedGstState =
            chosenState.value_or(states.globalIndianStates[GlobalStates::defaultStatePosition].name);
        d.globalSelectedGstScheme =
            chosenScheme.value_or(states.globalGstSchemes[GlobalStates::defaultSchemePosition].scheme);
    }
    // A threshold that does not read as a number keeps the one held.
    bool ok = false;
    const double threshold = ctrTxtEwayBillThreshold->text().trimmed().toDouble(&ok);
    if (ok)
        d.globalEwayBillThresholdLimit = threshold;
    const ActionResult result = co_await postAction(body(), QStringLiteral("update-tax-system"));
    // The page may have been closed during the request; neither its fields nor its flags may be
    // touched then.
    if (!mounted)
        co_return;
    if (result.succeeded()) {
        AppData& w = appData();
        w.globalGstRate = rateOr0(ctrTxtGSTRate->text());
        w.globalCgstRate = rateOr0(ctrTxtCGSTRate);
        w.globalSgstRate = rateOr0(ctrTxtSGSTRate);
        w.globalUtgstRate = rateOr0(ctrTxtUTGSTRate);
        w.globalVatRate = rateOr0(ctrTxtVATRate->text());
        w.globalTaxId = ctrTxtTaxRegId->text();
        // Once this holds a system, isSetTax() is true and _taxSystemChanged() turns down further
        // switches.
        w.globalTaxSystem = taxSystem;
        w.globalStateGst = stateGst;
        // The list is built from AppData after the update above, so memory and store receive the
        // same values. The entries keep their types: text for the rates, booleans for the two
        // switches.
        QList<std::pair<QString, PreferenceValue>> entries{
            {QStringLiteral("tax_system"), w.globalTaxSystem},
            {QStringLiteral("state_gst"), w.globalStateGst},
            {QStringLiteral("tax_id"), w.globalTaxId},
            {QStringLiteral("gst_rate"), w.globalGstRate},
            {QStringLiteral("vat_rate"), w.globalVatRate},
            {QStringLiteral("cgst_rate"), w.globalCgstRate},
            {QStringLiteral("sgst_rate"), w.globalSgstRate},
            {QStringLiteral("utgst_rate"), w.globalUtgstRate},
            {QStringLiteral("tax_inclusive_price"), w.globalTaxInclusivePrice},
            {QStringLiteral("active_sms_eway_bill"), w.globalActiveSmsEwayBill},
        };
        // An optional without a value is left out of the list, and setAll() is given no entry for
        // it.
        if (w.globalSelectedGstState)
            entries.append({QStringLiteral("selected_gst_state"), *w.globalSelectedGstState});
        if (w.globalSelectedGstScheme)
            entries.append({QStringLiteral("selected_gst_scheme"), *w.globalSelectedGstScheme});
        entries.append({QStringLiteral("eway_bill_threshold_limit"), w.globalEwayBillThresholdLimit});
        localStorage().setAll(entries);
        // The flags are cleared while the page still exists, before pop() can take it away.
        _setLoadingFalse();
        // Closes the page only while it is on top; otherwise pop() would close a page opened above
        // it.
        if (Navigator* nav = Navigator::of(this); nav && nav->currentPage() == this)
            nav->pop();
        co_return;
    }
    _setLoadingFalse();
    // A refusal is the server's decision, so its own words are shown without a retry.
    if (result.outcome == ActionResult::Outcome::Refused) {
        globalAlertDialog(this, result.answer.response, result.answer.message);
        co_return;
    }
    QPointer<SalesTaxScreen> self = this;
    // The other failures offer a retry, which calls _updateTaxInfo() directly without the field
    // checks of submit(). isLoading has to be false by then, or its first test would end the
    // retry.
    tellNoAnswer(this, result, [self] {
        if (self)
            self->_updateTaxInfo();
    });
}

}  // namespace nv

#include "moc_sales_tax_screen.cpp"
