/*
 * Lets one user record of the account be edited and sent to the server, and starts a change of
 * that user's password. The constructor copies the record into the text fields, role, status and
 * rights and builds the widgets once; later, rebuild() only brings them in line with the members.
 * Clicks change m_rights, m_role, m_status or m_optionsHidden, and updateBody() reads the members
 * and the text fields when an update is sent. Both requests are coroutines that wait for an answer
 * and check that the page still exists before they go on.
 */
#include "user_screens/edit_user.h"

#include "shell/api/api_conventions.h"
#include "user_screens/account_request.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/utils/home_icons.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/mounted.h"
#include "user_screens/add_new_user.h"
#include "user_screens/reset_password_form.h"

#include "platform/ids/time_ordered_id.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

namespace {

// The Arabic twins of the checkbox labels, in the order of the rights.
constexpr std::array<const char*, kUserRightCount> kArabicLabels{
    "إضافة منتج", "تعديل منتج", "حذف منتج", nullptr, "تغيير اسم المنتج في السلة", "تغيير السعر في السلة",
    "إضافة خصم في السلة", "تقرير فواتير المبيعات", "إرجاع فواتير المبيعات", "تقرير فواتير مرتجعات المبيعات",
    "حذف فواتير المبيعات", "إضافة عميل جديد", "تعديل عميل", "تسجيل دفعات العملاء", "تفعيل المشتريات",
    "تقرير فواتير المشتريات", "إرجاع فواتير المشتريات", "تقرير فواتير مرتجعات المشتريات", "إضافة مورد جديد",
    "تعديل مورد", "تسجيل دفعات الموردين",
};

// The five groups of the privilege block.
const std::array<std::vector<std::size_t>, 5> kGroups{{
    {0, 1, 2},
    {4, 5, 6, 7, 8, 9, 10},
    {11, 12, 13},
    {14, 15, 16, 17},
    {18, 19, 20},
}};

// The type is tested before the value is taken, so a missing key or a value that is not a JSON
// boolean gives false. The number 1 or the text "true" therefore counts as a right that is off.
bool mapFlag(const nv::json::Json& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

EditUser::EditUser(nv::json::Json map, std::function<void()> refresh, QWidget* parent)
    : AccountPage(parent)
    , m_map(std::move(map))
    , m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("EditUser"));
    // Made once per page, so repeated password requests from it, retries included, carry the same
    // token.
    m_token = ids::next128(ids::Case::Lower);
    m_userId = mapText(m_map, "user_id");
    // One index ties everything together: the right at i in table() is also m_rights[i],
    // m_boxes[i] and kArabicLabels[i].
    for (std::size_t i = 0; i < kUserRightCount; ++i)
        m_rights[i] = mapFlag(m_map, UserRights::table()[i].key);

    const AppData& data = appData();
    m_parts = UserScreenParts::build(this, UserScreenParts::Bar::IconName, {},
                                     L10n::pick(QStringLiteral("Edit User Profile"), QStringLiteral("تعديل ملف المستخدم")));
    QVBoxLayout* form = m_parts.form;
    form->addWidget(formHeading(L10n::pick(QStringLiteral("Personal information"), QStringLiteral("المعلومات الشخصية")), this));
    const PersonalFields personal = PersonalFields::build(
        this, false, L10n::pick(QStringLiteral("Please enter the user email"), QStringLiteral("يرجى إدخال البريد الإلكتروني للمستخدم")));
    m_name = personal.name;
    m_displayName = personal.displayName;
    m_address = personal.address;
    m_email = personal.email;
    m_name->setText(mapText(m_map, "name"));
    m_displayName->setText(mapText(m_map, "display_name"));
    m_address->setText(mapText(m_map, "address"));
    m_email->setText(mapText(m_map, "email"));
    for (AccountField* field : {m_name, m_displayName, m_address, m_email})
        form->addWidget(field);

    auto* buttons = new QHBoxLayout;
    // Anyone but the account owner gets no such button, and m_more stays null for them.
    if (UserRights::isOwnerSignedIn(data)) {
        m_more = formButton(L10n::pick(QStringLiteral("More options"), QStringLiteral("خيارات إضافية")), this,
                            home_colors::hint);
        m_more->setObjectName(QStringLiteral("moreOptions"));
        buttons->addWidget(m_more);
        connect(m_more, &QPushButton::clicked, this, [this] {
            // The flag starts as true, so the first click asks for the block to open.
            // optionsVisible() still decides, because it also checks who is signed in.
            m_optionsHidden = !m_optionsHidden;
            rebuild();
        });
    }
    m_resetPassword = new QPushButton(L10n::pick(QStringLiteral("Reset password"), QStringLiteral("إعادة تعيين كلمة المرور")),
                                      this);
    m_resetPassword->setObjectName(QStringLiteral("resetPassword"));
    m_resetPassword->setMinimumHeight(44);
    // The single arg() fills both places of %1, so border and text share the primary colour.
    m_resetPassword->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 6px; color: %1;"
                                                  " background: white; padding: 0 18px; }")
                                       .arg(home_colors::primary.name()));
    buttons->addWidget(m_resetPassword);
    form->addLayout(buttons);
    connect(m_resetPassword, &QPushButton::clicked, this, [this] {
        // focusWidget() can be null, hence the test before the focus is cleared.
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        _initPasswordChangeRequest();
    });

    m_options = new QWidget(this);
    auto* options = new QVBoxLayout(m_options);
    options->setContentsMargins(0, 0, 0, 0);
    options->addWidget(formHeading(L10n::pick(QStringLiteral("Roles & status"), QStringLiteral("الأدوار والحالة")), m_options));
    m_roleRow = new ChoiceRow(L10n::pick(QStringLiteral("USER ROLE"), QStringLiteral("دور المستخدم")),
                              L10n::pick(QStringLiteral("User"), QStringLiteral("مستخدم")),
                              L10n::pick(QStringLiteral("Admin"), QStringLiteral("مسؤول")), m_options);
    m_statusRow = new ChoiceRow(L10n::pick(QStringLiteral("STATUS"), QStringLiteral("الحالة")),
                                L10n::pick(QStringLiteral("Active"), QStringLiteral("نشط")),
                                L10n::pick(QStringLiteral("Blocked"), QStringLiteral("محظور")), m_options);
    // The rows report a number, while the page keeps the text that the request needs: choice 2
    // makes m_role "Admin" here and m_status "blocked" in the next line.
    connect(m_roleRow, &ChoiceRow::chosen, this, [this](int choice) { m_role = UserRights::roleOfChoice(choice); });
    connect(m_statusRow, &ChoiceRow::chosen, this, [this](int choice) { m_status = UserRights::statusOfChoice(choice); });
    options->addWidget(m_roleRow);
    options->addWidget(m_statusRow);

    auto* privileges = new QFrame(m_options);
    privileges->setObjectName(QStringLiteral("privileges"));
    // The id selector keeps the border on this frame. A plain QFrame rule would also reach the
    // labels and separator lines inside, since QLabel is a QFrame too.
    privileges->setStyleSheet(QStringLiteral("QFrame#privileges { border: 1px solid #b0bcc4; border-radius: 6px; }"));
    auto* block = new QVBoxLayout(privileges);
    block->addWidget(formHeading(L10n::pick(QStringLiteral("Privilege settings"), QStringLiteral("إعدادات الصلاحيات")),
                                 privileges));
    // On the owner's own record the boxes are shown but disabled, and toggleRight() turns them
    // down as well.
    const bool ownersRecord = UserRights::isOwnerRecord(m_userId, data);
    for (std::size_t g = 0; g < kGroups.size(); ++g) {
        if (g > 0) {
            auto* rule = new QFrame(privileges);
            rule->setFrameShape(QFrame::HLine);
            rule->setStyleSheet(QStringLiteral("color: #d5dbdf;"));
            block->addWidget(rule);
        }
        // Index 3 is in no group because that right has no label, so m_boxes[3] stays null while
        // the other 20 are filled (3 + 7 + 3 + 4 + 3). Code that walks m_boxes has to test for
        // null.
        for (const std::size_t i : kGroups[g]) {
            const UserRightSpec& spec = UserRights::table()[i];
            auto* box = new QCheckBox(L10n::pick(QString::fromUtf8(spec.label), QString::fromUtf8(kArabicLabels[i])),
                                      privileges);
            box->setObjectName(QString::fromLatin1(spec.key));
            box->setEnabled(!ownersRecord);
            m_boxes[i] = box;
            block->addWidget(box);
            // Qt emits clicked for a user's click but not for setChecked(), so the calls in
            // rebuild() do not lead back into toggleRight().
            connect(box, &QCheckBox::clicked, this, [this, i] { toggleRight(i); });
        }
    }
    options->addWidget(privileges);
    form->addWidget(m_options);

    m_update = formButton(L10n::pick(QStringLiteral("UPDATE PROFILE"), QStringLiteral("تحديث الملف")), this);
    m_update->setObjectName(QStringLiteral("update"));
    form->addWidget(m_update);
    form->addStretch();
    connect(m_update, &QPushButton::clicked, this, &EditUser::onUpdate);

    // These two calls come last because they use the choice rows, buttons, options block and boxes
    // through pointers set above.
    _currentUserSettings();
    rebuild();
}

// Going from text to choice and back gives the fixed spelling: "ADMIN" matches choice 2, and
// m_role becomes "Admin". Text that matches neither value gives choice 0 and an empty m_role or
// m_status, which stays until a choice is made.
void EditUser::_currentUserSettings()
{
    const int role = UserRights::choiceOfRole(mapText(m_map, "role"));
    const int status = UserRights::choiceOfStatus(mapText(m_map, "status"));
    m_role = UserRights::roleOfChoice(role);
    m_status = UserRights::statusOfChoice(status);
    m_roleRow->setChoice(role);
    m_statusRow->setChoice(status);
}

bool EditUser::optionsVisible() const
{
    return !m_optionsHidden && UserRights::mayChangeRolesAndRights(appData());
}

void EditUser::toggleRight(std::size_t index)
{
    // The method is public, so an index out of range, a right without a box and a disabled box are
    // ignored here.
    if (index >= kUserRightCount || !m_boxes[index] || !m_boxes[index]->isEnabled())
        return;
    // The new value comes from m_rights, not from the box, which Qt has already flipped. One
    // switch can change several rights, so rebuild() sets all boxes again: turning off index 7,
    // the sales invoice report, also turns off 8 and 10, returning and deleting sales invoices.
    UserRights::switchRight(m_rights, index, !m_rights[index]);
    rebuild();
}

void EditUser::rebuild()
{
    m_parts.progress->setBusy(m_isLoading);
    m_update->setEnabled(!m_isLoading);
    m_resetPassword->setEnabled(!m_isLoading);
    m_options->setVisible(optionsVisible());
    for (std::size_t i = 0; i < kUserRightCount; ++i) {
        if (m_boxes[i])
            m_boxes[i]->setChecked(m_rights[i]);
    }
}

nv::json::Json EditUser::updateBody() const
{
    const AppData& data = appData();
    nv::json::Json body = nv::json::Json::object();
    body["auth"] = data.globalAuth.toStdString();
    body["parent"] = data.globalClientId.toStdString();
    // The user's id travels under the key "mobile", here and in the password request.
    body["mobile"] = m_userId.toStdString();
    // Only the name is put in capitals, so "ali hassan" is sent as "ALI HASSAN"; the display name
    // goes as typed.
    body["name"] = m_name->text().toUpper().toStdString();
    body["display_name"] = m_displayName->text().toStdString();
    body["address"] = m_address->text().toStdString();
    body["email"] = m_email->text().toStdString();
    body["profile_image"] = "";
    // Role, status and rights are sent even while their block is hidden; they then hold what was
    // read from the record.
    body["role"] = m_role.toStdString();
    body["status"] = m_status.toStdString();
    UserRights::writeTo(body, m_rights);
    return body;
}

void EditUser::onUpdate()
{
    // The loading test stands first, so a click during a request neither validates the fields nor
    // sends a second update.
    if (m_isLoading || !validateAll({m_name, m_displayName, m_address, m_email}))
        return;
    _updateUser();
}

QCoro::Task<> EditUser::_updateUser()
{
    // Taken before the wait, because the page can be closed while the answer is on its way. After
    // co_await it has to be tested before any member is touched.
    const Mounted mounted(this);
    setLoading();
    const AccountAnswer answer = co_await postAction(updateBody(), QStringLiteral("nv-user-edit"));
    if (!mounted)
        co_return;
    _setLoadingFalse();
    // The retry calls the coroutine afresh, so its body is built again from what the fields hold
    // by then.
    if (!acceptAnswer(this, answer, [this] { _updateUser(); }))
        co_return;
    // When users edit their own record, the display name held in AppData has to follow, or it
    // would keep the old text.
    if (m_userId == appData().globalUserId)
        appData().globalDisplayName = m_displayName->text();
    if (m_refresh)
        m_refresh();
    // Pops only while this page is on top; otherwise pop() would take away the page above it.
    if (Navigator* nav = Navigator::of(this); nav && nav->currentPage() == this)
        nav->pop();
}

QCoro::Task<> EditUser::_initPasswordChangeRequest()
{
    const Mounted mounted(this);
    setLoading();
    // The map serves twice: as the request body and, once the answer is accepted, as the input of
    // the new-password form, which thus gets the same auth, token and user id.
    nv::json::Json map = nv::json::Json::object();
    map["auth"] = appData().globalAuth.toStdString();
    map["token"] = m_token.toStdString();
    map["mobile"] = m_userId.toStdString();
    const AccountAnswer answer = co_await postAction(map, QStringLiteral("nv-client-init-password-change"));
    if (!mounted)
        co_return;
    _setLoadingFalse();
    if (!acceptAnswer(this, answer, [this] { _initPasswordChangeRequest(); }))
        co_return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new UserResetPassword(map)));
}

}  // namespace nv

#include "moc_edit_user.cpp"
