/*
 * Builds the form on which a customer is added or edited, checks it and sends it to the service.
 * The radio handlers and the fields' textChanged signal write into m_values and then call rebuild,
 * which sets the warnings, the visible parts and the button from those values. A press of the
 * bottom button goes to onBottom, which reads the fields again, applies the checks and calls the
 * derived page's save. There a coroutine posts the form and, when no answer comes, offers a retry.
 * All text fields must exist before fill runs, as it uses them without a null test.
 */
#include "customers_screen/customer_forms.h"

#include "customers_screen/screen_parts.h"

#include "models/basket_list_model.h"
#include "models/customer_list_model.h"
#include "models/purchase_model.h"
#include "platform/ids/time_ordered_id.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/date_picker.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

using namespace customer_form;

namespace {

// The fixed data of one text field. The label is a pointer to a member function and not a text, so
// the table can be constant while the caption comes from the AppLocalizations object in force when
// the form is built.
struct FieldSpec {
    QString (AppLocalizations::*label)() const;
    int limit;
    // True for the customer's name and the company's name, whose input is filtered with
    // nameDenyPattern(); the recipient names have no such filter.
    bool nameFilter;
};

// Indexed by Field, so the rows must stand in the order of that enum: kSpecs[Phone] has to be the
// row with lbl_customer_phone and its limit of 20. A Field without a row would get a null label
// pointer, which makeField would then call through.
const FieldSpec kSpecs[FieldCount] = {
    {&AppLocalizations::lbl_customer_name, 50, true},
    {&AppLocalizations::lbl_company_name, 50, true},
    {&AppLocalizations::lbl_customer_phone, 20, false},
    {&AppLocalizations::lbl_customer_email, 50, false},
    {&AppLocalizations::lbl_trn_gstin, 40, false},
    {&AppLocalizations::lbl_recipient_name, 50, false},
    {&AppLocalizations::lbl_billing_address, 180, false},
    {&AppLocalizations::lbl_city, 80, false},
    {&AppLocalizations::state, 80, false},
    {&AppLocalizations::lbl_country, 80, false},
    {&AppLocalizations::lbl_zip_pin_code, 80, false},
    {&AppLocalizations::lbl_phone, 20, false},
    {&AppLocalizations::lbl_fax, 20, false},
    {&AppLocalizations::lbl_email_billing, 50, false},
    {&AppLocalizations::lbl_recipient_name_shipping, 50, false},
    {&AppLocalizations::lbl_address_shipping, 180, false},
    {&AppLocalizations::lbl_city_shipping, 80, false},
    {&AppLocalizations::lbl_state_shipping, 80, false},
    {&AppLocalizations::lbl_country_shipping, 80, false},
    {&AppLocalizations::lbl_zip_pin_code_shipping, 30, false},
    {&AppLocalizations::lbl_phone_shipping, 20, false},
    {&AppLocalizations::lbl_fax_shipping, 20, false},
    {&AppLocalizations::lbl_email_shipping, 50, false},
};

QLabel* redLine(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    return l;
}

QString basketNotice()
{
    return QStringLiteral("Please clear item(s) from Basket or Purchase List.");
}

}  // namespace

// Creates the widgets from top to bottom with m_bottom near the end, which rebuild takes as the
// sign that the form is complete. It does not call rebuild itself: the derived constructors first
// set their values and then call it, directly or through fill.
CustomerFormPage::CustomerFormPage(Form form, const QString& title, const QString& instruction,
                                   const QString& buttonText, std::function<void()> refresh, QWidget* parent)
    : AccountFormPage(title, std::move(refresh), parent)
    , m_form(form)
{
    const AppLocalizations& l = AppLocalizations::of();
    QVBoxLayout* c = content();
    QWidget* host = contentWidget();
    c->addWidget(introText(instruction, host));

    // A label's position in its list is the number the handler receives: here retail is 0 and
    // wholesale 1, and in the next group w_c2 is 2. Reordering the labels would change what a
    // click stores.
    m_typeBox = radioGroup(l.select_customer_type(), {l.retail_b2c(), l.wholesale_b2b()}, &m_type,
                           [this](int i) { _customerTypeChanged(i); });
    c->addWidget(m_typeBox);
    m_categoryBox = radioGroup(l.wholesale_customer_category(), {l.w_general(), l.w_c1(), l.w_c2(), l.w_c3()},
                               &m_category, [this](int i) { _wholesaleCategoryChanged(i); });
    c->addWidget(m_categoryBox);
    m_taxBox = radioGroup(l.tax_preference(), {l.taxable(), l.tax_exempt()}, &m_tax,
                          [this](int i) { _taxPreferenceChanged(i); });
    c->addWidget(m_taxBox);

    // Files the field in m_fields under its enum value, so the order on the screen may differ from
    // the enum's. The reference captures are fine because makeField is used within this
    // constructor only; the signal's lambda takes f by value since it lives on with the page.
    auto makeField = [&](Field f, QWidget* parentWidget) {
        const FieldSpec& s = kSpecs[f];
        auto* field = new FormField((l.*s.label)(), s.limit, true, parentWidget);
        field->setObjectName(QString::fromLatin1(keyOf(f)));
        if (s.nameFilter)
            field->edit()->setInputFilters({DenyFilter(nameDenyPattern())});
        m_fields[static_cast<std::size_t>(f)] = field;
        // textChanged also fires when code sets the text, not just on typing, and each time the
        // whole form is read and redrawn. Slots 0, 1 and 2 of m_touched stand for the name, the
        // phone and the billing address, the three fields that rebuild checks.
        connect(field->edit(), &QLineEdit::textChanged, this, [this, f] {
            if (f == Name)
                m_touched[0] = true;
            else if (f == Phone)
                m_touched[1] = true;
            else if (f == BillingAddress)
                m_touched[2] = true;
            readFields();
            rebuild();
        });
        return field;
    };
    for (Field f : {Name, CompanyName, Phone, Email})
        c->addWidget(makeField(f, host));
    m_placeBox = radioGroup(l.place_of_supply(), {l.state(), l.out_of_state()}, &m_place,
                            [this](int i) { _placeOfSupplyChanged(i); });
    c->addWidget(m_placeBox);
    c->addWidget(makeField(TaxNumber, host));
    c->addWidget(sectionTitle(l.billing_details(), host));
    c->addWidget(makeField(RecipientName, host));
    c->addWidget(makeField(BillingAddress, host));

    auto* moreRow = new QHBoxLayout;
    m_more = new QPushButton(l.more_options(), host);
    m_more->setObjectName(QStringLiteral("moreOptions"));
    m_more->setFlat(true);
    moreRow->addWidget(m_more);
    // showsLoyaltyBlock is static, so it can be asked here, before the EditCustomer part of the
    // object has been constructed.
    if (m_form == Form::Edit && EditCustomer::showsLoyaltyBlock()) {
        m_loyaltyButton = new QPushButton(l.lbl_loyalty_points(), host);
        m_loyaltyButton->setObjectName(QStringLiteral("loyaltyButton"));
        m_loyaltyButton->setFlat(true);
        moreRow->addWidget(m_loyaltyButton);
    }
    moreRow->addStretch();
    c->addLayout(moreRow);

    m_moreBlock = new QWidget(host);
    auto* more = new QVBoxLayout(m_moreBlock);
    more->setContentsMargins(0, 0, 0, 0);
    for (Field f : {City, State, Country, PinCode, BillingPhone, Fax, BillingEmail})
        more->addWidget(makeField(f, m_moreBlock));
    auto* shipRow = new QHBoxLayout;
    shipRow->addWidget(sectionTitle(l.shipping_details(), m_moreBlock), 1);
    m_copy = new QToolButton(m_moreBlock);
    m_copy->setObjectName(QStringLiteral("copyAll"));
    m_copy->setText(QStringLiteral("⧉"));
    m_copy->setToolTip(l.copy_all());
    m_copy->setAutoRaise(true);
    connect(m_copy, &QToolButton::clicked, this, [this] {
        readFields();
        copyAll(m_values);
        for (Field f : {ShippingRecipientName, ShippingAddress, ShippingCity, ShippingState, ShippingCountry,
                        ShippingPinCode, ShippingPhone, ShippingFax})
            field(f)->setText(m_values[f]);
        rebuild();
    });
    shipRow->addWidget(m_copy);
    more->addLayout(shipRow);
    for (Field f : {ShippingRecipientName, ShippingAddress, ShippingCity, ShippingState, ShippingCountry,
                    ShippingPinCode, ShippingPhone, ShippingFax, ShippingEmail})
        more->addWidget(makeField(f, m_moreBlock));
    m_explanation = new QLabel(l.wholesale_general_description(), m_moreBlock);
    more->addWidget(m_explanation);
    // The three red lines are children of the "More options" block, so even when rebuild makes
    // them visible they appear only while that block is open.
    m_typeMessage = redLine(l.select_customer_type_message(), m_moreBlock);
    m_typeMessage->setObjectName(QStringLiteral("typeMessage"));
    m_taxMessage = redLine(l.select_tax_preference_message(), m_moreBlock);
    m_taxMessage->setObjectName(QStringLiteral("taxMessage"));
    m_placeMessage = redLine(l.select_place_of_supply_message(), m_moreBlock);
    m_placeMessage->setObjectName(QStringLiteral("placeMessage"));
    more->addWidget(m_typeMessage);
    more->addWidget(m_taxMessage);
    more->addWidget(m_placeMessage);
    m_moreBlock->hide();
    c->addWidget(m_moreBlock);
    connect(m_more, &QPushButton::clicked, this, [this] {
        m_moreBlock->setVisible(!m_moreBlock->isVisible());
        rebuild();
    });

    if (m_form == Form::Edit)
        buildLoyaltyBlock();

    m_bottom = wideButton(buttonText, QString(), host);
    m_bottom->setObjectName(QStringLiteral("bottomButton"));
    m_bottom->setFixedHeight(50);
    connect(m_bottom, &QPushButton::clicked, this, &CustomerFormPage::onBottom);
    c->addWidget(m_bottom);
    c->addStretch();
}

// Runs for every edit form, with or without the loyalty button. Without it the block stays hidden,
// but its fields still take the stored values in fill and give them back in readFields. Their
// changes are not connected to readFields, so an entry reaches m_values with the next read, at the
// latest in onBottom.
void CustomerFormPage::buildLoyaltyBlock()
{
    const AppLocalizations& l = AppLocalizations::of();
    m_loyaltyBlock = new QWidget(contentWidget());
    m_loyaltyBlock->setObjectName(QStringLiteral("loyaltyBlock"));
    auto* col = new QVBoxLayout(m_loyaltyBlock);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(sectionTitle(l.lbl_loyalty_points(), m_loyaltyBlock));
    // Kept in the order of LoyaltyField, because the loop uses one index for the label, the slot
    // in m_loyalty and the choice of input.
    const QString labels[LoyaltyFieldCount] = {l.lbl_loyalty_programme_name(),
                                               l.lbl_loyalty_programme_start_date(),
                                               l.lbl_loyalty_programme_expiry_date(),
                                               l.lbl_loyalty_maximum_allowed_loyalty_points(),
                                               l.lbl_loyalty_points_reduction_rate(),
                                               l.lbl_loyalty_maximum_bill_amount(),
                                               l.lbl_loyalty_points_redeem_threshold()};
    for (int i = 0; i < LoyaltyFieldCount; ++i) {
        auto* f = new FormField(labels[i], -1, true, m_loyaltyBlock);
        f->setObjectName(QStringLiteral("loyalty%1").arg(i));
        m_loyalty[static_cast<std::size_t>(i)] = f;
        // The dates cannot be typed, only picked after a tap. Of the rest, the programme name
        // takes free text, ReductionRate uses amountPatternB and the others amountPatternA.
        if (i == StartDate || i == ExpiryDate) {
            f->edit()->setReadOnly(true);
            connect(f->edit(), &TextField::tapped, this, [this, f] { customer_screen::pickDateInto(this, f); });
        } else if (i != ProgrammeName) {
            f->edit()->setInputFilters({PatternFilter(i == ReductionRate ? amountPatternB() : amountPatternA())});
        }
        col->addWidget(f);
    }
    m_loyaltyBlock->hide();
    content()->addWidget(m_loyaltyBlock);
    if (m_loyaltyButton)
        connect(m_loyaltyButton, &QPushButton::clicked, this, [this] {
            m_loyaltyBlock->setVisible(!m_loyaltyBlock->isVisible());
        });
}

// Numbers the buttons from 0 in label order and returns the button group through the pointer; the
// box owns both. The handler hangs on idClicked, which a click raises and setChecked does not, so
// mark can set the radios without running it.
QGroupBox* CustomerFormPage::radioGroup(const QString& caption, const QStringList& labels, QButtonGroup** group,
                                        std::function<void(int)> changed)
{
    auto* box = new QGroupBox(caption, contentWidget());
    auto* row = new QHBoxLayout(box);
    *group = new QButtonGroup(box);
    (*group)->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto* radio = new QRadioButton(labels[i], box);
        (*group)->addButton(radio, i);
        row->addWidget(radio);
    }
    row->addStretch();
    connect(*group, &QButtonGroup::idClicked, this, std::move(changed));
    return box;
}

namespace {

// Shows a stored choice, or no choice at all when the optional is empty. Qt refuses to uncheck the
// checked button of an exclusive group, so exclusivity is lifted during the loop; otherwise an old
// mark could not be cleared. With choice 2 among the four categories, ids 0, 1 and 3 end
// unchecked.
void mark(QButtonGroup* group, std::optional<int> choice)
{
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(choice && group->id(b) == *choice);
    group->setExclusive(true);
}

}  // namespace

// The wholesale category may change along with the type, so its radios are marked again from what
// chooseCustomerType left in m_values. rebuild then shows or hides their box by the same value.
void CustomerFormPage::_customerTypeChanged(int choice)
{
    chooseCustomerType(m_values, choice);
    mark(m_category, categoryChoice(m_values.wholesaleCategory));
    rebuild();
}

// Like the two handlers after it, this needs no call to mark: the click has already moved the
// radio, and only the stored value has to follow.
void CustomerFormPage::_wholesaleCategoryChanged(int choice)
{
    m_values.wholesaleCategory = categoryOf(choice);
    rebuild();
}

void CustomerFormPage::_taxPreferenceChanged(int choice)
{
    m_values.taxPreference = taxPreferenceOf(choice);
    rebuild();
}

void CustomerFormPage::_placeOfSupplyChanged(int choice)
{
    m_values.placeOfSupply = placeOfSupplyOf(choice);
    rebuild();
}

// v must not refer to m_values: each setText can fire textChanged, whose readFields writes the
// half-filled form over m_values while the loop is still reading v.
void CustomerFormPage::fill(const Values& v)
{
    m_values = v;
    for (int f = 0; f < FieldCount; ++f)
        m_fields[static_cast<std::size_t>(f)]->setText(v.texts[static_cast<std::size_t>(f)]);
    // The loyalty fields exist on the edit form only, hence the null test.
    for (int i = 0; i < LoyaltyFieldCount; ++i)
        if (m_loyalty[static_cast<std::size_t>(i)])
            m_loyalty[static_cast<std::size_t>(i)]->setText(v.loyalty[static_cast<std::size_t>(i)]);
    // Restores what those signals overwrote. After the first setText, readFields has already
    // copied the fields not yet filled, and the loyalty fields too, into m_values.
    m_values = v;
    // The same signals marked the name, phone and address as touched. Clearing the marks lets a
    // stored customer open without complaints about fields that nobody has changed.
    m_touched = {};
    mark(m_type, customerTypeChoice(v.customerType));
    mark(m_category, categoryChoice(v.wholesaleCategory));
    mark(m_tax, taxPreferenceChoice(v.taxPreference));
    mark(m_place, placeOfSupplyChoice(v.placeOfSupply));
    rebuild();
}

// Takes the texts only, as the radio handlers store their own values. A null entry, such as a
// loyalty field on the add form, is passed over and its value stays as it was.
void CustomerFormPage::readFields()
{
    for (int f = 0; f < FieldCount; ++f)
        if (FormField* field = m_fields[static_cast<std::size_t>(f)])
            m_values.texts[static_cast<std::size_t>(f)] = field->text();
    for (int i = 0; i < LoyaltyFieldCount; ++i)
        if (FormField* field = m_loyalty[static_cast<std::size_t>(i)])
            m_values.loyalty[static_cast<std::size_t>(i)] = field->text();
}

// Derives the look of the form from m_values and the flags, so it may be called after any change.
// It must not set a field's text, as textChanged would lead straight back here.
void CustomerFormPage::rebuild()
{
    // While m_bottom is null, widgets used below may not exist yet.
    if (!m_bottom)
        return;
    const AppData& d = appData();
    const QString warn = QStringLiteral("QGroupBox { border: 1px solid #D32F2F; margin-top: 8px; padding-top: 6px; }"
                                        "QGroupBox::title { subcontrol-origin: margin; left: 8px; }");
    const QString normal = QStringLiteral("QGroupBox { border: 1px solid #B0BEC5; margin-top: 8px; padding-top: 6px; }"
                                          "QGroupBox::title { subcontrol-origin: margin; left: 8px; }");
    const bool add = m_form == Form::Add;
    // The red frame around an unanswered group is for the add form; the red message lines below
    // apply to both forms.
    m_typeBox->setStyleSheet(add && m_values.customerType.isEmpty() ? warn : normal);
    m_taxBox->setStyleSheet(add && m_values.taxPreference.isEmpty() ? warn : normal);
    m_placeBox->setStyleSheet(add && m_values.placeOfSupply.isEmpty() ? warn : normal);
    m_categoryBox->setStyleSheet(normal);
    m_categoryBox->setVisible(m_values.wholesaleCategory != QLatin1String("na"));
    // Decided with the stored preference and not the current choice, so clicking a tax radio does
    // not itself make the box vanish.
    m_taxBox->setVisible(showsTaxPreference(m_form, d.globalTaxSystem, m_storedTaxPreference));
    const bool more = m_moreBlock->isVisible();
    Q_UNUSED(more);
    m_explanation->setVisible(m_values.wholesaleCategory != QLatin1String("na"));
    m_typeMessage->setVisible(m_values.customerType.isEmpty());
    // On the add form an empty preference counts only under GST or VAT; on the edit form it counts
    // under any tax system.
    const bool taxLine = add ? ((d.globalTaxSystem == QLatin1String("GST") || d.globalTaxSystem == QLatin1String("VAT"))
                                && m_values.taxPreference.isEmpty())
                             : m_values.taxPreference.isEmpty();
    m_taxMessage->setVisible(taxLine);
    m_placeMessage->setVisible(m_values.placeOfSupply.isEmpty());
    const bool showChecks = add || m_submitted;
    // The || binds tighter than the ?:, so this reads (showChecks || touched) ? problem : none.
    // The add form therefore shows its problems from the start.
    field(Name)->check(showChecks || m_touched[0] ? nameProblem(m_values[Name]) : std::nullopt);
    field(Phone)->check(showChecks || m_touched[1] ? phoneProblem(m_values[Phone]) : std::nullopt);
    field(BillingAddress)->check(showChecks || m_touched[2] ? addressProblem(m_values[BillingAddress], m_form)
                                                            : std::nullopt);
    // passesChecks plays no part in enabling the button; onBottom applies it, so that a press can
    // bring out the messages on an edit form.
    m_bottom->setEnabled(canSave(m_values, m_busy));
    progress()->setVisible(m_busy);
}

// The fields are read first because the loyalty fields do not report their changes. m_submitted is
// set before rebuild, so a press that is then refused still shows the problems of fields never
// touched.
void CustomerFormPage::onBottom()
{
    readFields();
    m_submitted = true;
    rebuild();
    if (!canSave(m_values, m_busy) || !passesChecks(m_values, m_form))
        return;
    save();
}

// --- AddCustomer ---

AddCustomer::AddCustomer(std::function<void()> refresh, QWidget* parent)
    : CustomerFormPage(Form::Add, L10n::pick(QStringLiteral("Add new customer"), QStringLiteral("إضافة عميل جديد")),
                       AppLocalizations::of().enter_details_to_add_customer(),
                       L10n::pick(QStringLiteral("ADD NEW CUSTOMER"), QStringLiteral("إضافة عميل جديد")),
                       std::move(refresh), parent)
{
    setObjectName(QStringLiteral("AddCustomer"));
    // Preset whatever the tax system; no radio is marked for it.
    m_values.taxPreference = QStringLiteral("taxable");
    // Has to be set before rebuild, which passes it to showsTaxPreference.
    m_storedTaxPreference = m_values.taxPreference;
    rebuild();
}

// The id is made here and not in _addCustomer, because the retry calls _addCustomer directly.
void AddCustomer::save()
{
    _addCustomer(ids::next128());
}

// customerId is taken by value, as a reference could dangle once the coroutine is suspended. An
// empty result means nothing is left to do here; a filled one means that no answer came, and it
// goes to tellNoAnswer.
QCoro::Task<> AddCustomer::_addCustomer(QString customerId)
{
    m_lastId = customerId;
    QCoro::Task<std::optional<ActionResult>> saving = postForm(
        addBody(appData(), m_values, customerId),
        QStringLiteral("nv-add-customer"),
        [this](const ActionAnswer& answer) {
            // This one answer gets its own toast and returns true; any other is left to postForm
            // with false.
            if (!answer.is(u"customer exists"))
                return false;
            ShowToast::info(this, L10n::pick(QStringLiteral("CUSTOMER EXISTS"), QStringLiteral("العميل موجود")));
            return true;
        });
    const std::optional<ActionResult> unanswered = co_await std::move(saving);
    if (!unanswered)
        co_return;
    // The retry may come after the page has been closed, hence the QPointer. It posts the form as
    // it stands then, under the same id. Its Task can be dropped, since a QCoro task starts at
    // once and runs on without an owner.
    QPointer<AddCustomer> self = this;
    tellNoAnswer(this, *unanswered, [self, customerId] {
        if (self)
            self->_addCustomer(customerId);
    });
}

// --- EditCustomer ---

bool EditCustomer::showsLoyaltyBlock()
{
    const AppData& d = appData();
    return d.globalUserRole == QLatin1String("Admin") && d.globalUserId == d.globalClientId;
}

EditCustomer::EditCustomer(nv::json::Json map, std::function<void()> refresh, QWidget* parent)
    : CustomerFormPage(Form::Edit, L10n::pick(QStringLiteral("Edit customer details"), QStringLiteral("تعديل بيانات العميل")),
                       AppLocalizations::of().edit_customer_instruction(),
                       L10n::pick(QStringLiteral("UPDATE CUSTOMER"), QStringLiteral("تحديث العميل")),
                       std::move(refresh), parent)
    , m_map(std::move(map))
{
    setObjectName(QStringLiteral("EditCustomer"));
    // A key that is missing or holds something other than a string gives an empty text.
    const auto text = [this](const char* key) {
        const auto it = m_map.find(key);
        return it != m_map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    m_businessId = text("business_id");
    m_customerId = text("customer_id");
    const Values v = fromEditMap(m_map);
    // Comes before fill, whose rebuild already uses it to decide on the tax box.
    m_storedTaxPreference = v.taxPreference;
    fill(v);
}

// Nothing is sent while either basket holds items; the form stays open with its entries. The test
// sits here and not in _editCustomer so that the retry, which calls save, repeats it.
void EditCustomer::save()
{
    const AppData& d = appData();
    if (!d.globalBasket.isEmpty() || !d.globalPurchaseBasket.isEmpty()) {
        ShowToast::info(this, basketNotice());
        return;
    }
    _editCustomer();
}

QCoro::Task<> EditCustomer::_editCustomer()
{
    // The form can change while the request runs. With this copy the shared customer receives the
    // choices that were posted, not later ones.
    const Values sent = m_values;
    QCoro::Task<std::optional<ActionResult>> saving = postForm(
        editBody(appData(), sent, m_businessId, m_customerId), QStringLiteral("nv-edit-customer"), {}, [this, sent] {
            // Searched by id when the handler runs, because the shared list may have been reloaded
            // since the form opened. A customer no longer in it is passed over.
            for (CustomerListModel& c : appData().globalCustomers)
                if (c.customerId == m_customerId) {
                    applyChoices(c, sent);
                    break;
                }
        });
    const std::optional<ActionResult> unanswered = co_await std::move(saving);
    if (!unanswered)
        co_return;
    QPointer<EditCustomer> self = this;
    tellNoAnswer(this, *unanswered, [self] {
        if (self)
            self->save();
    });
}

}  // namespace nv

#include "moc_customer_forms.cpp"
