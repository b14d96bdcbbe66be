/*
 * Shows the account's users as rows and carries out the sign-out. The constructor builds the fixed
 * frame once; after that each load puts its records into the shared appData().globalUsers, and
 * rebuild() makes new row widgets from that list. The add and edit screens receive a callback to
 * refresh(), which starts another load. Sign-out runs from _confirmLogout() through
 * _uploadThenLogout() to _logout(), which is reached only when the upload is done and nothing is
 * left in the queue. The coroutines check Mounted after their co_await, because the screen may
 * have gone during the wait.
 */
#include "user_screens/user_list.h"

#include "shell/api/api_conventions.h"
#include "shell/api/app_exception.h"
#include "shell/api/call_api.h"
#include "models/offline_sales_model.h"
#include "models/user_list_model.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/utils/home_icons.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/mounted.h"
#include "sync/core/offline_sync.h"
#include "user_screens/add_new_user.h"
#include "user_screens/edit_user.h"
#include "user_screens/core/user_rights.h"

#include "platform/json/json_reader.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <simdjson.h>

namespace nv {

namespace {

// Runs parallel to UserRights::table(): editMap() writes member i under the key of table entry i,
// so both must keep the same order. Since every member is a bool, a swapped pair still compiles
// and stores one right under another's key. A list shorter than kUserRightCount would end in null
// member pointers.
const bool UserListModel::*const kRightMembers[kUserRightCount] = {
    &UserListModel::userAddProduct,
    &UserListModel::userEditProduct,
    &UserListModel::userDeleteProduct,
    &UserListModel::userExportStock,
    &UserListModel::userChangeProductNameBasket,
    &UserListModel::userChangePriceBasket,
    &UserListModel::userAddDiscount,
    &UserListModel::userReportSalesInvoices,
    &UserListModel::userReturnSalesInvoices,
    &UserListModel::userReportReturnSalesInvoices,
    &UserListModel::userDeleteSalesInvoice,
    &UserListModel::userAddCustomer,
    &UserListModel::userEditCustomer,
    &UserListModel::userRecordCustomerPayments,
    &UserListModel::userEnablePurchase,
    &UserListModel::userReportPurchaseInvoices,
    &UserListModel::userReturnPurchaseInvoices,
    &UserListModel::userReportReturnPurchaseInvoices,
    &UserListModel::userAddSupplier,
    &UserListModel::userEditSupplier,
    &UserListModel::userRecordSupplierPayments,
};

}  // namespace

UserList::UserList(QWidget* parent)
    : AccountPage(parent)
{
    setObjectName(QStringLiteral("UserList"));
    m_parts = UserScreenParts::build(
        this, UserScreenParts::Bar::IconName, {}, L10n::pick(QStringLiteral("Users"), QStringLiteral("المستخدمون")));
    // For any other role the button is never made, so m_addUser stays null and addUserButton()
    // returns null.
    if (appData().globalUserRole == QLatin1String(UserRights::kAdmin)) {
        m_addUser = new QToolButton(m_parts.appBar);
        m_addUser->setObjectName(QStringLiteral("addUser"));
        m_addUser->setIcon(QIcon(drawnIcon(DrawnIcon::AddUser, 28, Qt::white)));
        m_addUser->setIconSize(QSize(28, 28));
        m_addUser->setAutoRaise(true);
        m_addUser->setFixedSize(48, 48);
        m_addUser->setToolTip(L10n::pick(QStringLiteral("Add users"), QStringLiteral("إضافة مستخدمين")));
        m_parts.barRow->addWidget(m_addUser);
        // The callback given to the new page holds a QPointer, not `this`, because it may run
        // after this list is destroyed; it then does nothing.
        connect(m_addUser, &QToolButton::clicked, this, [this] {
            if (Navigator* nav = Navigator::of(this); nav && Navigator::isMounted(this))
                nav->push(EnterExitRoute(new AddNewUser([self = QPointer<UserList>(this)] {
                    if (self)
                        self->refresh();
                })));
        });
    }
    m_parts.form->setSpacing(0);
    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    m_parts.form->addWidget(m_spinner, 0, Qt::AlignHCenter);
    // Rows and dividers get a layout of their own, so rebuild() can append to it without minding
    // the spinner above or the stretch below.
    m_list = new QVBoxLayout;
    m_list->setSpacing(0);
    m_parts.form->addLayout(m_list);
    m_parts.form->addStretch();

    m_logout = formButton(QString(), this, QColor(0xFFD32F2Fu));
    m_logout->setObjectName(QStringLiteral("logout"));
    const QString logout = L10n::pick(QStringLiteral("LOGOUT"), QStringLiteral("تسجيل الخروج"));
    // The button's own text is empty, so the accessible name has to be set for screen readers.
    m_logout->setAccessibleName(logout);
    // Appended to the sheet from formButton() rather than replacing it, so the fill colour stays
    // and only the corners change.
    m_logout->setStyleSheet(m_logout->styleSheet() + QStringLiteral("QPushButton { border-radius: 0; }"));
    m_logout->setMinimumHeight(52);
    // Icon and text as labels: the button's own icon placement drifts under a right-to-left layout.
    auto* logoutRow = new QHBoxLayout(m_logout);
    logoutRow->addStretch();
    auto* power = new QLabel(m_logout);
    power->setPixmap(drawnIcon(DrawnIcon::Power, 22, Qt::white));
    auto* logoutText = new QLabel(logout, m_logout);
    logoutText->setObjectName(QStringLiteral("logoutText"));
    logoutText->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; }"));
    for (QLabel* part : {power, logoutText}) {
        // Mouse events pass through the two labels to the button beneath, so the whole bar reacts
        // as one control.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        logoutRow->addWidget(part);
    }
    logoutRow->addStretch();
    // Goes into the page's own layout, not the scrolled column, so the bar stays in place while
    // the rows scroll.
    layout()->addWidget(m_logout);
    connect(m_logout, &QPushButton::clicked, this, [this] { _confirmLogout(); });

    // The coroutine runs at once up to its first suspension and sets the busy state on the way, so
    // the widgets that rebuild() touches must exist before this call.
    _userList();
    appData().globalOfflineSales.clear();
    // While m_firstLoad is still true, this shows just the spinner and the busy strip, without
    // rows.
    rebuild();
}

void UserList::refresh()
{
    // The returned task is dropped on purpose of use: a QCoro task goes on without its handle, so
    // the caller does not wait for the answer.
    _userList();
}

// Hands over m_firstLoad together with the busy flag, so the first load's spinner ends with the
// wait. _userList() calls it after a failed load too; otherwise the spinner would stay for good.
void UserList::_setLoadingFalse()
{
    if (Mounted(this))
        m_loading.setLoadingFalse({&m_firstLoad, &m_isLoading});
}

// A row can be edited by someone who may change roles and rights, or by the user it describes. The
// empty test matters: without it, a record with no mobile would match an empty globalUserId and
// count as the user's own.
bool UserList::rowEditable(const UserListModel& user)
{
    const AppData& data = appData();
    return UserRights::mayChangeRolesAndRights(data) || (!user.mobile.isEmpty() && user.mobile == data.globalUserId);
}

// Both conditions must hold: the viewer is an Admin and the record is the owner's. Other viewers
// see the owner's row with the ordinary initial.
bool UserList::rowIsOwnerAsAdmin(const UserListModel& user)
{
    const AppData& data = appData();
    return data.globalUserRole == QLatin1String(UserRights::kAdmin) && UserRights::isOwnerRecord(user.mobile, data);
}

// Takes a snapshot of one record for the edit form. `index` is the row's position in globalUsers
// at the time of the rebuild, and the mobile number is stored under "user_id".
nv::json::Json UserList::editMap(int index, const UserListModel& user)
{
    nv::json::Json map = nv::json::Json::object();
    map["index"] = index;
    map["name"] = user.name.toStdString();
    map["display_name"] = user.displayName.toStdString();
    map["address"] = user.address.toStdString();
    map["user_id"] = user.mobile.toStdString();
    map["email"] = user.email.toStdString();
    map["profile_image"] = user.profileImage.toStdString();
    map["role"] = user.role.toStdString();
    map["status"] = user.status.toStdString();
    map["joined_date"] = user.joinedDate.toStdString();
    // Entry 0, for example, writes userAddProduct under the key of table()[0].
    for (std::size_t i = 0; i < kUserRightCount; ++i)
        map[UserRights::table()[i].key] = user.*kRightMembers[i];
    return map;
}

// Makes one row but leaves placing it to rebuild(). Each call appends one entry to m_arrows, so
// calls must come in list order after m_arrows has been cleared.
QWidget* UserList::makeRow(int index, const UserListModel& user)
{
    auto* row = new QFrame(this);
    row->setObjectName(QStringLiteral("userRow"));
    row->setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 10, 8, 10);

    auto* avatar = new QLabel(row);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    const bool owner = rowIsOwnerAsAdmin(user);
    // A radius of 22 is half of the fixed 44 pixel side, which makes the label a circle.
    avatar->setStyleSheet(QStringLiteral("QLabel { border-radius: 22px; background: %1; color: white; font-size: 20px;"
                                         " font-weight: bold; }")
                              .arg(owner ? QStringLiteral("#D32F2F") : QStringLiteral("#607D8B")));
    if (owner) {
        avatar->setText(QStringLiteral("★"));
        avatar->setAccessibleName(QStringLiteral("admin"));
    } else {
        // A record without a name still gets a round avatar, with nothing in it.
        avatar->setText(user.name.left(1).toUpper());
    }
    layout->addWidget(avatar, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    const Qt::Alignment side = L10n::readingStart();
    auto* title = new QLabel(user.name.toUpper(), row);
    title->setAlignment(side | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("name"));
    title->setWordWrap(true);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPixelSize(15);
    title->setFont(tf);
    // Limits a wrapped name to about three lines: a line spacing of 18 gives 18 * 3 + 2 = 56
    // pixels, and text beyond that is cut.
    title->setMaximumHeight(QFontMetrics(tf).lineSpacing() * 3 + 2);
    text->addWidget(title);
    const auto line = [row, text, side](const QString& label, const QString& value) {
        auto* l = new QLabel(label + QStringLiteral(": ") + value, row);
        // QLabel would otherwise detect rich text by itself; as plain text, a value containing
        // tags is shown as it was typed.
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(side | Qt::AlignVCenter);
        text->addWidget(l);
        return l;
    };
    line(L10n::pick(QStringLiteral("Display Name"), QStringLiteral("الاسم المعروض")), user.displayName);
    line(L10n::pick(QStringLiteral("User ID"), QStringLiteral("معرّف المستخدم")), leftToRight(user.mobile));
    line(L10n::pick(QStringLiteral("Email"), QStringLiteral("البريد الإلكتروني")), leftToRight(user.email));
    // Two facts share one label: in English, role "Admin" with status "active" reads "Role: Admin
    // Status: ACTIVE".
    line(
        L10n::pick(QStringLiteral("Role"), QStringLiteral("الدور")),
        user.role + QStringLiteral("    ") + L10n::pick(QStringLiteral("Status"), QStringLiteral("الحالة"))
            + QStringLiteral(": ") + user.status.toUpper())
        ->setObjectName(QStringLiteral("roleStatus"));
    line(L10n::pick(QStringLiteral("Joined on"), QStringLiteral("تاريخ الانضمام")), leftToRight(user.joinedDate))
        ->setObjectName(QStringLiteral("joined"));
    layout->addLayout(text, 1);

    QToolButton* arrow = nullptr;
    if (rowEditable(user)) {
        arrow = new QToolButton(row);
        arrow->setObjectName(QStringLiteral("editArrow"));
        arrow->setAutoRaise(true);
        arrow->setText(L10n::isArabic() ? QStringLiteral("‹") : QStringLiteral("›"));
        QFont af = arrow->font();
        af.setPixelSize(30);
        arrow->setFont(af);
        arrow->setFixedSize(40, 40);
        layout->addWidget(arrow, 0, Qt::AlignVCenter);
        // The click handler keeps its own copy of the map, because `user` refers into globalUsers,
        // which a later load replaces.
        const nv::json::Json map = editMap(index, user);
        connect(arrow, &QToolButton::clicked, this, [this, map] {
            if (Navigator* nav = Navigator::of(this); nav && Navigator::isMounted(this))
                nav->push(EnterExitRoute(new EditUser(map, [self = QPointer<UserList>(this)] {
                    if (self)
                        self->refresh();
                })));
        });
    }
    // Null is appended as well, so that m_arrows[i] always belongs to row i.
    m_arrows.append(arrow);
    return row;
}

// Throws away all rows and makes them anew from globalUsers, so no row has to be updated in place.
void UserList::rebuild()
{
    m_parts.progress->setBusy(m_firstLoad || m_isLoading);
    m_spinner->setVisible(m_firstLoad);
    // Deletion is deferred, so the old rows can remain in m_list until the event loop runs, ahead
    // of the new ones.
    for (QWidget* row : std::as_const(m_rows))
        row->deleteLater();
    for (QWidget* divider : std::as_const(m_dividers))
        divider->deleteLater();
    m_rows.clear();
    m_dividers.clear();
    m_arrows.clear();
    // globalUsers may hold records from an earlier visit; they are not shown before this screen's
    // first load has ended.
    if (m_firstLoad)
        return;
    const QList<UserListModel>& users = appData().globalUsers;
    for (int i = 0; i < users.size(); ++i) {
        QWidget* row = makeRow(i, users[i]);
        m_list->addWidget(row);
        m_rows.append(row);
    }
    for (QWidget* divider : std::as_const(m_dividers))
        divider->deleteLater();
    m_dividers.clear();
    // Starts at 1 so that dividers stand only between rows: three rows get two, and none lies
    // above the first.
    for (int i = 1; i < m_rows.size(); ++i) {
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #d5dbdf;"));
        // The position is looked up rather than worked out from i, since old rows awaiting
        // deletion and dividers already inserted shift the places.
        m_list->insertWidget(m_list->indexOf(m_rows[i]), divider);
        m_dividers.append(divider);
    }
}

QCoro::Task<> UserList::_userList()
{
    const Mounted mounted(this);
    setLoading();
    const AppData& data = appData();
    nv::json::Json body = requestBody(data.globalAuth, "client_id", data.globalClientId);
    ListAnswer<UserListModel> users = co_await fetchRecords<UserListModel>(body, QStringLiteral("nv-get-users"));
    if (!mounted)
        co_return;
    // Without a usable answer the previous list is kept, so a failed refresh does not empty the
    // screen.
    if (users)
        appData().globalUsers = users.records;
    // Must follow the assignment above, because the rebuild that ends the wait reads globalUsers.
    _setLoadingFalse();
    // A partial answer is reported too, although its records are already stored; the callback
    // loads the whole list again.
    if (!users.loaded() || users.partly())
        tellListStatus(
            this, users, L10n::pick(QStringLiteral("user list"), QStringLiteral("قائمة المستخدمين")), [this] {
                _userList();
            });
}

namespace {

// Shown in English whatever the message set.
void offlineDataAlert(QWidget* screen)
{
    globalAlertDialog(
        screen,
        QStringLiteral("OFFLINE DATA"),
        QStringLiteral("You have offline data stored on this device, please check your internet "
                       "connection to sync data with the server."));
}

}  // namespace

QCoro::Task<> UserList::_confirmLogout()
{
    const Mounted mounted(this);
    ConfirmDialogOptions options;
    options.title = L10n::pick(QStringLiteral("LOGOUT"), QStringLiteral("تسجيل الخروج"));
    options.message = L10n::pick(
        QStringLiteral("Do you really want to log out from the current user?"),
        QStringLiteral("هل ترغب حقًا في تسجيل الخروج من المستخدم الحالي؟"));
    options.yesText = L10n::pick(QStringLiteral("YES"), QStringLiteral("نعم"));
    options.noText = L10n::pick(QStringLiteral("NO"), QStringLiteral("لا"));
    const std::optional<ConfirmAction> answer = co_await confirmDialog(this, options);
    // An empty optional also differs from YES, so a dialog that ends without an answer cancels the
    // sign-out.
    if (!mounted || answer != ConfirmAction::YES)
        co_return;
    AppData& data = appData();
    if (!data.globalDataConnected) {
        offlineDataAlert(this);
        co_return;
    }
    if (OfflineSync::isRunning())
        co_return;  // an upload runs already (the main frame's, or an earlier sign-out's)
    // A fresh sign-out begins at Products; a retry passes the step that stopped instead.
    _uploadThenLogout(OfflineSync::Step::Products);
}

// What waits on this device goes up first; while any of it cannot, nobody signs out, so
// nothing queued here is lost.
QCoro::Task<> UserList::_uploadThenLogout(OfflineSync::Step from)
{
    const Mounted mounted(this);
    setLoading();
    const OfflineSync::Result result = co_await OfflineSync::run(OfflineSync::Options::signOut().startingAt(from));
    if (!mounted)
        co_return;
    // The wait ends before any outcome is handled, so the alerts below do not appear over a busy
    // screen.
    _setLoadingFalse();
    if (result.refused)
        co_return;
    if (result.done) {
        if (OfflineSync::hasQueued())
            offlineDataAlert(this);  // queued while the upload ran
        else
            _logout();
        co_return;
    }
    using Step = OfflineSync::Step;
    const ActionResult& action = result.action;
    QPointer<UserList> self = this;
    // The step is copied into the callback, so Retry resumes where the run stopped: a failure at
    // Sales starts again from Sales.
    const auto retry = [self, step = result.step] {
        if (self)
            self->_uploadThenLogout(step);
    };
    // No branch below leads to _logout(), so after an unfinished upload the user stays signed in.
    switch (result.step) {
    case Step::Products:
        if (result.productsRefused)
            globalAlertDialog(this, result.productsRefused->response, result.productsRefused->message);
        else if (!result.problem.isEmpty())
            offlineDataAlert(this);
        break;  // no connection for the items: the sign-out ends without a word
    case Step::InvoiceNumber:
    case Step::Sales:
        if (action.failed())
            noConnectivity(this, retry);
        else if (action.refused())
            // Said, so that nobody waits for a sign-out that cannot come; the sales stay queued.
            globalAlertDialog(this, action.refusalTitle(), action.refusalText());
        break;
    case Step::Estimates:
        if (action.refused())
            globalAlertDialog(this, action.refusalTitle(), action.refusalText());
        else if (action.failed())
            noConnectivity(this, retry);
        else
            offlineDataAlert(this);
        break;
    default:
        offlineDataAlert(this);  // a queue that cannot be read or written
        break;
    }
}

// Ends the session, clears the stored and the in-memory data, then opens the splash page in place
// of the whole page stack.
void UserList::_logout()
{
    AppData& data = appData();
    CallApi::endSession();
    data.clearSharedPreference();
    // Copied by value before reset(), because the display name is the one field carried over to
    // the next sign-in.
    const QString displayName = data.globalDisplayName;
    data.reset();
    data.globalDisplayName = displayName;
    data.globalDataConnected = false;
    if (Navigator* nav = Navigator::of(this)) {
        // If no splash page can be built, the stack is left alone, though the session data is
        // already cleared.
        if (QWidget* splash = nav->buildRoute(QStringLiteral("/splash")))
            nav->pushAndRemoveAll(splash, QStringLiteral("/splash"));
    }
}

}  // namespace nv

#include "moc_user_list.cpp"
