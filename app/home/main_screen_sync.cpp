/*
 * Keeps the shared application record filled for the main frame, first from lists stored on the
 * device and then from the service. Short timers read the stored lists, and a connection that
 * returns starts getInventoryCount(), whose success leads to the offline upload, the customers,
 * the vendors and a repeated login; a good login then reloads items and categories. Results go
 * into appData() and mostly into localStorage() too, and the frame hears of them through signals.
 * The requests are coroutines that overlap, so after a wait they check that this object and its
 * frame are still there before going on.
 */
#include "home/main_screen_sync.h"

#include "models/cess_list_model.h"
#include "models/customer_list_model.h"
#include "models/inventory_list_model.h"
#include "models/product_category_model.h"
#include "models/record_table.h"
#include "models/vendor_list_model.h"
#include "pos/core/customer_choice.h"
#include "pos/core/inventory_loader.h"
#include "shell/api/api_conventions.h"
#include "shell/api/app_exception.h"
#include "shell/api/list_answer.h"
#include "shell/api/call_api.h"
#include "shell/api/with_timeout.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/stored_value.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/mounted.h"
#include "shell/utils/navigator.h"
#include "sync/core/offline_sync.h"
#include "user_screens/login_screen.h"
#include "user_screens/core/signed_in_user.h"
#include "platform/json/json_reader.h"
#include "platform/json/read_error.h"
#include "platform/timing/time_scale.h"

#include <simdjson.h>

#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace nv {
namespace {

// An item or category list from the service that does not read: the stored one stays, and the
// user hears of it once for this load.
void tellUnreadable(QWidget* frame, bool items, const json::ReadError& error)
{
    const QString what = items ? L10n::pick(QStringLiteral("item list"), QStringLiteral("قائمة الأصناف"))
                               : L10n::pick(QStringLiteral("category list"), QStringLiteral("قائمة الفئات"));
    // The arguments are filled in after the language is chosen, so both texts must keep %1 for the
    // list and %2 for the place of the error.
    globalAlertDialog(
        frame,
        L10n::pick(QStringLiteral("LIST NOT READ"), QStringLiteral("تعذرت قراءة القائمة")),
        L10n::pick(
            QStringLiteral("The %1 from the service could not be read (%2). The list saved on this "
                           "device stays in use."),
            QStringLiteral("تعذرت قراءة %1 الواردة من الخدمة (%2). تبقى القائمة المحفوظة على هذا "
                           "الجهاز قيد الاستخدام."))
            .arg(what, placeOf(error)));
}

// A missing key and a JSON null both give an empty string, so callers can't tell them apart from
// empty text. The result is a copy and outlives the parser's buffer.
QString textOf(const simdjson::dom::object& object, const char* key)
{
    simdjson::dom::element value;
    if (object[key].get(value) || value.is_null())
        return {};
    return QString::fromStdString(json::textForm(value));
}

// Like textOf(), but a missing key or null counts as 0.0.
double decimalOf(const simdjson::dom::object& object, const char* key)
{
    simdjson::dom::element value;
    if (object[key].get(value) || value.is_null())
        return 0.0;
    return json::parseDecimal(json::textForm(value));
}

// "auth", `idKey`, "business_id" of the signed-in user and business.
json::Json ownBody(const char* idKey)
{
    // The value is globalClientId whichever key is asked for: "user_id" and "client_id" differ in
    // name only, by what the route expects. The record is read at the moment of the call, so a
    // body made after a login carries the new values.
    const AppData& data = appData();
    return requestBody(data.globalAuth, idKey, data.globalClientId, data.globalBusinessId);
}

// The body of a status-200 answer to `route` within `bound`; StatusAnswerException for another
// status, NoInternetException for none, TimeoutException at the bound.
QCoro::Task<QByteArray> postFor(json::Json body, QString route, std::chrono::milliseconds bound)
{
    // Named, not temporaries of the co_await: g++ 12 destroys those twice.
    QCoro::Task<std::optional<ApiResponse>> request = withTimeout(CallApi().postData(body, route), bound);
    const std::optional<ApiResponse> answer = co_await std::move(request);
    co_return requireStatusOk(answer);
}

// After `delayMs`, the text under `key`, when present and not empty, read as a list of T and
// handed to `apply`; a text that does not read leaves the list as it was. Then `ended` hears
// whether the text was there and did not read.
template <class T>
void readCachedLater(
    MainScreenSync* owner, std::function<bool()> shown, int delayMs, const QString& key,
    std::function<void(QList<T>)> apply, std::function<void(bool unreadable)> ended = {})
{
    // The owner is the timer's context, so the timer dies with it and a callback that captured
    // `this` is not run on a destroyed object.
    QTimer::singleShot(
        scaledMs(delayMs), owner, [shown = std::move(shown), key, apply = std::move(apply), ended = std::move(ended)] {
            // With the frame gone `ended` is not called either, so a caller can't count on hearing
            // from every read.
            if (!shown())
                return;
            // There, and not to be read back, counts as a text that does not read.
            const std::optional<QByteArray> text = storedUtf8(localStorage(), key);
            bool unreadable = !text && localStorage().containsKey(key);
            // Three cases stay apart here: an absent key or an empty text is no error and applies
            // nothing; a text that parses is applied; one that does not sets `unreadable` and
            // applies nothing.
            if (text && !text->isEmpty()) {
                QList<T> list;
                QString error;
                if (models::tryReadList(*text, list, &error)) {
                    apply(std::move(list));
                } else {
                    qDebug("Local %s exception: %s", qPrintable(key), qPrintable(error));
                    unreadable = true;
                }
            }
            // Called after `apply`, and also when there was nothing to apply, so a caller that
            // counts pending reads gets its count down.
            if (ended)
                ended(unreadable);
        });
}

void takeCess(QList<CessListModel> list)
{
    AppData& data = appData();
    // The rate is worked out before the list is moved away; in the other order it would be
    // computed from a moved-from list.
    data.globalCessRate = CessListModel::businessRate(list);
    data.globalCessList = std::move(list);
}

void takeCustomers(QList<CustomerListModel> list)
{
    AppData& data = appData();
    data.globalCustomers = std::move(list);
    // The counter offers the walk-in parties at the head of whatever list it has.
    customer_choice::addCashCustomers(data);
}

}  // namespace

// The frame is also the QObject parent, so this object is destroyed with it, and running
// coroutines have to expect that.
MainScreenSync::MainScreenSync(QWidget* frame)
    : QObject(frame),
      m_frame(frame)
{
    // Whichever run took the sales up, the counter shows the emptied queue.
    connect(&OfflineSync::engine(), &OfflineSyncEngine::salesUploaded, this, [this] {
        if (!frameShown())
            return;
        Q_EMIT offlineSalesUploaded();
        qDebug("Trigger send to child");
    });
}

bool MainScreenSync::frameShown() const
{
    return m_frame && Navigator::isMounted(m_frame);
}

// --- The watch --------------------------------------------------------------------------------

QCoro::Task<> MainScreenSync::initConnectivity()
{
    // The coroutine may resume after this object is destroyed. The guarded pointer is taken before
    // the wait and tested after it, ahead of any member access; the other coroutines here follow
    // the same pattern.
    QPointer<MainScreenSync> self = this;
    QCoro::Task<std::optional<ConnectivityResult>> check = ConnectivityMonitor::instance().checkConnectivity();
    const std::optional<ConnectivityResult> state = co_await std::move(check);
    if (!state)
        qDebug("Connectivity: the platform reported no state");
    if (!self || !self->frameShown() || !state)
        co_return;
    self->updateConnectionStatus(*state);
}

// Takes both the first state from initConnectivity() and the later changes. The status text is
// stored and signalled for each of them, but the refresh runs only on the step from not connected
// to connected.
void MainScreenSync::updateConnectionStatus(ConnectivityResult result)
{
    if (!frameShown())
        return;
    m_connectionStatus = connectivityName(result);
    Q_EMIT statusChanged();
    AppData& data = appData();
    if (result == ConnectivityResult::None) {
        // Clearing the flag makes the next connection count as new, which starts the refresh
        // again.
        data.globalDataConnected = false;
        data.globalOfflineSalesIsUploading = false;
        qDebug("Connection status: %s", qPrintable(m_connectionStatus));
        return;
    }
    // From none to a connection both requests start; from one kind of connection to another the
    // flag is already true and only the text changes.
    if (!data.globalDataConnected) {
        getInventoryCount();
        getCess();
    }
    qDebug("Connection status: %s", qPrintable(m_connectionStatus));
    // Set after the test above, which needs the previous value.
    data.globalDataConnected = true;
}

// --- The refresh ------------------------------------------------------------------------------

QCoro::Task<> MainScreenSync::getInventoryCount()
{
    // The head of the refresh chain. It is started by a returning connection and again by the
    // retry of the login dialogs.
    QPointer<MainScreenSync> self = this;
    try {
        QCoro::Task<QByteArray> request =
            postFor(ownBody("user_id"), QStringLiteral("get-inventory-count"), appData().globalApiTimeout);
        const QByteArray body = co_await std::move(request);
        if (!self || !self->frameShown())
            co_return;
        const simdjson::dom::object answer = answerObject(body);
        // Compared in lower case, so "Success" passes too. Any other answer ends the refresh
        // quietly and leaves m_inventoryCountOk as it was.
        if (textOf(answer, "response").toLower() != QLatin1String("success"))
            co_return;
        // Opens the gate that getParties() and getInventory() test. It has to be set before they
        // are started below, and the catch closes it again.
        m_inventoryCountOk = true;
        // Read before the upload starts: its queues are parsed with the same parser, which
        // leaves `answer` pointing at freed text.
        int64_t count = 0;
        // The result is only noted here and judged after the upload has been started, so a count
        // such as "12" in quotes does not hold back the queued sales.
        const bool countRead = answer["count"].get_int64().get(count) == simdjson::SUCCESS;
        const AppData& data = appData();
        // "none" clears the sales flag while a run may still wait: the engine's own guard counts too.
        if (!data.globalOfflineSalesIsUploading && !data.globalOfflineInventoryIsUploading && !OfflineSync::isRunning())
            uploadQueues();
        // The upload runs on its own; a count that is not a whole number stops only the rest.
        if (!countRead)
            throw json::ReadError("\"count\" is not a JSON integer");
        appData().globalInventoryCount = count;
        // None of these is awaited: customers, vendors and login run side by side, and a failure
        // in one does not stop the others.
        getCustomers();
        getVendors();
        userLogin();
        qDebug("count: %lld", static_cast<long long>(count));
    } catch (const std::exception& e) {
        // The exception may arrive after the object is gone, so even this reset goes through the
        // guard. With the flag false, the party and item requests are skipped until a later count
        // succeeds.
        if (self)
            self->m_inventoryCountOk = false;
        qDebug("Get inventory count exception: %s", e.what());
    }
}

// Runs the offline queues and then tells the user about refusals. The run itself belongs to
// OfflineSync, so it goes on if the frame disappears, and only the messages are dropped.
QCoro::Task<> MainScreenSync::uploadQueues()
{
    QPointer<MainScreenSync> self = this;
    QCoro::Task<OfflineSync::Result> run = OfflineSync::run(OfflineSync::Options::mainFrame());
    const OfflineSync::Result result = co_await std::move(run);
    // A refusal is not logged as a stop, since it is told below. The run's own problem text goes
    // first, and the action's text stands in when that is empty.
    if (!result.done && !result.refused)
        qDebug(
            "Offline upload stopped: %s",
            qPrintable(result.problem.isEmpty() ? result.action.problem : result.problem));
    if (!self || !self->frameShown())
        co_return;
    // Refused items have their own message and flag, which is why the second message leaves out
    // the Products step; otherwise one refusal could be shown twice.
    if (result.tellProductsRefused && result.productsRefused)
        ShowToast::warning(
            m_frame,
            L10n::pick(
                QStringLiteral("The items added offline were not accepted and stay on "
                               "this device: "),
                QStringLiteral("لم تُقبل الأصناف المضافة دون اتصال وتبقى على هذا "
                               "الجهاز: "))
                + result.productsRefused->message);
    // What waits behind a refusal is said once; it is sent again on the next connection.
    if (result.newRefusal && result.step != OfflineSync::Step::Products)
        ShowToast::warning(
            m_frame,
            (result.step == OfflineSync::Step::Estimates
                 ? L10n::pick(
                     QStringLiteral("The estimates saved offline were not accepted and stay on this device: "),
                     QStringLiteral("لم تُقبل عروض الأسعار المحفوظة دون اتصال وتبقى على هذا الجهاز: "))
                 : L10n::pick(
                     QStringLiteral("The offline sales were not accepted and stay on this device: "),
                     QStringLiteral("لم تُقبل المبيعات دون اتصال وتبقى على هذا الجهاز: ")))
                + result.action.refusalText());
}

QCoro::Task<> MainScreenSync::getCess()
{
    QPointer<MainScreenSync> self = this;
    try {
        QCoro::Task<QByteArray> request =
            postFor(ownBody("user_id"), QStringLiteral("get-cess"), appData().globalApiTimeout);
        const QByteArray body = co_await std::move(request);
        if (!self || !self->frameShown())
            co_return;
        // Parsing comes before storing: a body that does not read throws here, and the stored
        // "cesses" text from an earlier run stays usable for fetchLocalCess().
        takeCess(models::readList<CessListModel>(body));
        localStorage().setUtf8(QStringLiteral("cesses"), body);
        qDebug("Server cess total: %.2f", appData().globalCessRate);
    } catch (const std::exception& e) {
        qDebug("Get cess exception: %s", e.what());
    }
}

QCoro::Task<> MainScreenSync::getCustomers()
{
    // Returns the task of getParties() itself. The callback captures nothing, so it holds no
    // pointer to this object during the request.
    return getParties("nv-get-customers", "customers", "customers", [](const QByteArray& body) {
        takeCustomers(models::readList<CustomerListModel>(body));
    });
}

QCoro::Task<> MainScreenSync::getVendors()
{
    // Vendors take the same path as customers but get no extra entries added after the read.
    return getParties("nv-get-vendors", "vendors", "vendors", [](const QByteArray& body) {
        appData().globalVendors = models::readList<VendorListModel>(body);
    });
}

// Shared request for customers and vendors: `route` is asked, `take` parses the body and puts it
// into the record, and `storeKey` is where the raw body is kept for the next start. `what` is used
// in the log alone.
QCoro::Task<> MainScreenSync::getParties(
    const char* route, const char* storeKey, const char* what, std::function<void(const QByteArray&)> take)
{
    // Without a successful count nothing is asked and the lists in memory stay as they are.
    if (!m_inventoryCountOk)
        co_return;
    QPointer<MainScreenSync> self = this;
    json::Json params = ownBody("user_id");
    params["name"] = "";
    params["contact_number"] = "";
    // The body holds "auth": only the route is logged.
    qDebug("Posted Params %s", route);
    try {
        QCoro::Task<QByteArray> request = postFor(params, QLatin1String(route), appData().globalApiTimeout);
        const QByteArray body = co_await std::move(request);
        if (!self || !self->frameShown())
            co_return;
        // `take` throws on a body that does not read, so the store is written only with text that
        // has just been parsed.
        take(body);
        localStorage().setUtf8(QLatin1String(storeKey), body);
    } catch (const std::exception& e) {
        qDebug("Get %s exception: %s", what, e.what());
    }
}

// Signs in again with the stored name and password to renew rights and session. The try block only
// sets `next`, and the dialogs follow after it, so every outcome passes the same check on the
// frame before anything is shown.
QCoro::Task<> MainScreenSync::userLogin()
{
    QPointer<MainScreenSync> self = this;
    AppData& data = appData();
    const std::optional<QString> mobile = storedText(localStorage(), QStringLiteral("username"));
    const std::optional<QString> password = storedText(localStorage(), QStringLiteral("password"));
    json::Json body;
    body["auth"] = data.globalAuth.toStdString();
    // A name or password missing from the store is sent as JSON null and not left out, so the body
    // keeps the same keys.
    body["mobile"] = mobile ? json::Json(mobile->toStdString()) : json::Json(nullptr);
    body["password"] = password ? json::Json(password->toStdString()) : json::Json(nullptr);

    // Starts as Lost; each path that gets further overwrites it.
    enum class Next { Lost, Unreadable, OtherStatus, SignedIn, Blocked, Refused } next = Next::Lost;
    // Error and status are copied out of the handlers, because the exception objects end with
    // their catch blocks and the dialogs come later.
    std::optional<json::ReadError> unreadable;
    StatusAnswer status;
    try {
        QCoro::Task<QByteArray> request = postFor(body, QStringLiteral("nv-client-login"), data.globalApiTimeout);
        const QByteArray reply = co_await std::move(request);
        if (!self || !self->frameShown())
            co_return;
        const simdjson::dom::object answer = answerObject(reply);
        const QString response = textOf(answer, "response").toLower();
        if (response == QLatin1String("success")) {
            // Read whole before anything is applied: a right that does not read changes nothing.
            const SignedInUser user = SignedInUser::fromLoginAnswer(answer, mobile.value_or(QString()));
            AppData& d = appData();
            UserRights::setIn(d, user.rights);
            d.globalSessionToken = user.sessionToken;  // before the reloads that use it
            // From here on `answer` is not read again: these reloads may parse with the same
            // parser, and `user` already holds its own copy of every value used below.
            getInventory();
            getProductCategories();
            d.globalUserRole = user.role;
            d.globalDisplayName = user.displayName;
            d.globalClientId = user.clientId;
            d.globalUserEmail = user.email;
            d.globalReferralCode = user.referralCode;
            // The entries are gathered and written in one call. The rights add their own entries,
            // so a new right is stored without a change here.
            QList<std::pair<QString, PreferenceValue>> entries{
                {QStringLiteral("email"), user.email},
                {QStringLiteral("user_role"), user.role},
                {QStringLiteral("referral_code"), user.referralCode},
            };
            entries.append(UserRights::storeEntries(user.rights));
            entries.append({QStringLiteral("session_token"), user.sessionToken});
            localStorage().setAll(entries);
            next = Next::SignedIn;
        } else {
            // "blocked" in any letter case is told apart because it leads to the login page at
            // once. Anything else, including a missing "response", which reads as empty text,
            // counts as refused.
            next = response == QLatin1String("blocked") ? Next::Blocked : Next::Refused;
        }
    } catch (const json::ReadError& e) {
        // The handlers for particular errors must stand before the one for std::exception, since
        // the first that matches is taken.
        qDebug("User login exception: %s", e.what());
        next = Next::Unreadable;
        unreadable = e;
    } catch (const AnswerFormatException& e) {
        qDebug("User login exception: %s", e.what());
        next = Next::Unreadable;
        // Wrapped as a ReadError so that both kinds of unreadable answer reach the dialog in one
        // type; `unreadable` is therefore set whenever `next` is Unreadable.
        unreadable = json::ReadError(e.what());
    } catch (const StatusAnswerException& e) {
        qDebug("User login exception: %s", e.what());
        next = Next::OtherStatus;
        status = e.answer();
    } catch (const std::exception& e) {
        qDebug("User login exception: %s", e.what());
        next = Next::Lost;
    }
    // Needed a second time, because an exception from the wait skips the check inside the try
    // block.
    if (!self || !self->frameShown())
        co_return;
    switch (next) {
    case Next::Lost:
        // Covers a timeout and a missing connection, along with errors that no earlier handler
        // took.
        noConnectivity();
        break;
    case Next::OtherStatus:
        // The retry starts from the count and not from the login, so the upload and the other
        // lists get another chance as well.
        statusAnswerDialog(m_frame, status, [self] {
            if (self && self->frameShown())
                self->getInventoryCount();
        });
        break;
    case Next::Unreadable:
        unreadableAnswer(m_frame, SignedInUser::answerName(), *unreadable, [self] {
            if (self && self->frameShown())
                self->getInventoryCount();
        });
        break;
    case Next::Blocked:
    case Next::Refused:
        signInRefused(next == Next::Blocked);
        break;
    case Next::SignedIn:
        break;
    }
}

void MainScreenSync::noConnectivity()
{
    QPointer<MainScreenSync> self = this;
    globalNoConnectivity(m_frame, [self] {
        if (self && self->frameShown())
            self->getInventoryCount();
    });
}

// Handles a sign-in the service turned down: uploads what it can, clears the store, ends the
// session and leads to the login page. This order matters, because the upload still needs the
// session that is ended afterwards.
QCoro::Task<> MainScreenSync::signInRefused(bool blocked)
{
    // One refusal at a time: a second connection while this one uploads adds nothing.
    if (m_refusedSignIn)
        co_return;
    m_refusedSignIn = true;
    QPointer<MainScreenSync> self = this;
    // The queues go up first (after a run that is going); the store is emptied but for what
    // could not go up.
    QCoro::Task<OfflineSync::Result> run = OfflineSync::clearStoreAfterRefusedSignIn();
    co_await std::move(run);
    // The sign-in is gone, and its session with it.
    CallApi::endSession();
    // The session has been ended before this check, so it ends even if the frame went away during
    // the wait. What follows needs the frame.
    if (!self || !self->frameShown())
        co_return;
    m_refusedSignIn = false;
    // Asked after the clearing, so what is still queued is exactly what could not go up, and the
    // login page mentions it.
    const bool waits = OfflineSync::hasQueued();
    QPointer<QWidget> frame = m_frame;
    // May run after a delay, so it captures a guarded frame pointer and a plain value but not
    // `this`.
    auto showSignIn = [frame, waits] {
        if (Navigator* nav = Navigator::of(frame))
            nav->push(EnterExitRoute(new LoginScreen(signInAgainMessage(waits))));
    };
    // A blocked user goes to the login page at once; for a refused one the page waits
    // kSignInAgainDelay and is dropped if the frame is no longer mounted.
    if (blocked)
        showSignIn();
    else
        afterWhileMounted(m_frame, kSignInAgainDelay, showSignIn);
}

QString MainScreenSync::signInAgainMessage(bool dataWaits)
{
    QString message = QStringLiteral("Authentication failed: You are required to LOGIN again with valid credentials.");
    if (dataWaits)
        message += QLatin1Char('\n')
            + L10n::pick(
                       QStringLiteral("Offline data that could not be uploaded stays on this device and is "
                                      "uploaded after the next login to this account and business."),
                       QStringLiteral("البيانات غير المتصلة التي تعذر رفعها تبقى على هذا الجهاز وتُرفع بعد "
                                      "تسجيل الدخول التالي إلى هذا الحساب وهذا النشاط التجاري."));
    return message;
}

QCoro::Task<> MainScreenSync::getInventory()
{
    // Without a successful count the service is not asked; the items added on this device are
    // still brought into the stock list.
    if (!m_inventoryCountOk) {
        OfflineSync::updateLocalAddedInventoryToStockList();
        co_return;
    }
    QPointer<MainScreenSync> self = this;
    json::Json body = ownBody("user_id");
    body["current_count"] = 0;
    body["end_count"] = 100000;
    body["item_name"] = "";
    body["barcode"] = "";
    qDebug("Posted Params get-inventory");
    // A list that does not read leaves the cache and the lists as they were.
    QCoro::Task<inventory_loader::Fetched> request = inventory_loader::fetchList(std::move(body));
    const inventory_loader::Fetched fetched = co_await std::move(request);
    if (!self || !self->frameShown())
        co_return;
    // The loading mark goes off for every outcome, failures included, and statusChanged lets the
    // frame redraw without it.
    appData().globalIsLoading = false;
    Q_EMIT statusChanged();
    // Success reaches the counter through the signal. An unreadable list is told if firstToTell()
    // agrees, which is asked in that case alone. Other failures stay silent here.
    if (fetched)
        Q_EMIT productsReloaded();
    else if (fetched.outcome == inventory_loader::Fetched::Outcome::Unreadable && fetched.firstToTell())
        tellUnreadable(m_frame, true, fetched.error.value_or(json::ReadError("no list")));
}

// Unlike the item and party requests, this one does not depend on m_inventoryCountOk. It uses
// postData directly and not postFor(), because readListAnswer() judges the whole answer, its
// status included.
QCoro::Task<> MainScreenSync::getProductCategories()
{
    QPointer<MainScreenSync> self = this;
    const QString route = QStringLiteral("nv-get-product-category");
    // Stays empty when the request throws, and readListAnswer() is then given the empty answer, so
    // failures are sorted in one place.
    std::optional<ApiResponse> answer;
    try {
        QCoro::Task<std::optional<ApiResponse>> request =
            withTimeout(CallApi().postData(ownBody("client_id"), route), appData().globalApiTimeout);
        answer = co_await std::move(request);
    } catch (const std::exception& e) {
        qDebug("exception: %s", e.what());
    }
    // A category that does not read is left out of the pick list; only a whole answer is kept.
    ListAnswer<ProductCategoryModel> read = readListAnswer<ProductCategoryModel>(answer, partlyReadRuleFor(route));
    if (!self || !self->frameShown())
        co_return;
    if (read) {
        if (!read.partly())
            localStorage().setUtf8(QStringLiteral("product_categories"), answer->body);
        AppData& data = appData();
        // Copied first and moved second; swapped, the first list would receive an emptied one.
        data.globalCategoryList = read.records;
        data.globalProductCategories = std::move(read.records);
        if (read.partly())
            tellListStatus(
                m_frame, read, L10n::pick(QStringLiteral("category list"), QStringLiteral("قائمة الفئات")), {});
    } else if (read.outcome == ListStatus::Outcome::Unreadable || read.outcome == ListStatus::Outcome::Refused) {
        tellUnreadable(m_frame, false, read.error.value_or(json::ReadError("no list")));
    }
}

// --- Start-up caches --------------------------------------------------------------------------

QString MainScreenSync::savedListsNotice(int unreadable)
{
    // `unreadable` is a set of SavedList bits. Products and Categories together give two sentences
    // joined by a space, in this fixed order, and 0 gives an empty text.
    QStringList said;
    if (unreadable & SavedList::Products)
        said << L10n::pick(
            QStringLiteral("The saved product list could not be read; it will be fetched again when the "
                           "connection returns."),
            QStringLiteral("تعذرت قراءة قائمة المنتجات المحفوظة؛ سيتم جلبها مرة أخرى عند عودة الاتصال."));
    if (unreadable & SavedList::Customers)
        said << L10n::pick(
            QStringLiteral("The saved customer list could not be read; it will be fetched again when the "
                           "connection returns."),
            QStringLiteral("تعذرت قراءة قائمة العملاء المحفوظة؛ سيتم جلبها مرة أخرى عند عودة الاتصال."));
    if (unreadable & SavedList::Categories)
        said << L10n::pick(
            QStringLiteral("The saved product categories could not be read; they will be fetched again "
                           "when the connection returns."),
            QStringLiteral("تعذرت قراءة فئات المنتجات المحفوظة؛ سيتم جلبها مرة أخرى عند عودة الاتصال."));
    return said.join(QLatin1Char(' '));
}

// Called at the end of each counted read. Customers, categories and items each add one, so the
// count starts at 3; the customers' end leaves 2, and only the last of the three brings it to 0
// and lets the single dialog appear.
void MainScreenSync::savedReadEnded()
{
    // Kept from going below zero, so an extra call can't upset the count of a later round.
    if (m_savedReads > 0)
        --m_savedReads;
    if (m_savedReads > 0 || !m_unreadableSaved || !frameShown())
        return;
    // Once, for every saved list that did not read.
    const int unreadable = std::exchange(m_unreadableSaved, 0);
    // The pending bits were emptied by the exchange, so the same failure is not shown twice; those
    // already told are collected here.
    m_toldSaved |= unreadable;
    globalAlertDialog(
        m_frame,
        L10n::pick(QStringLiteral("SAVED LISTS"), QStringLiteral("القوائم المحفوظة")),
        savedListsNotice(unreadable));
}

void MainScreenSync::fetchLocalCustomers()
{
    QPointer<MainScreenSync> self = this;
    // Raised now and not when the timer fires; otherwise the first read could finish, see 0 and
    // show its message before the others had begun.
    ++m_savedReads;
    QTimer::singleShot(scaledMs(250), this, [self] {
        if (!self || !self->frameShown())
            return;
        // The walk-in parties are added after the list is read, since they belong at its head.
        // When the read fails they are not added here, and the bit is set for the common message.
        if (OfflineSync::parseLocalCustomerJson()) {
            customer_choice::addCashCustomers(appData());
        } else {
            qDebug("Local customers exception: the stored list does not read");
            self->m_unreadableSaved |= SavedList::Customers;
        }
        self->savedReadEnded();
    });
}

// Passes no `ended` callback and is not counted, so a vendor list that does not read is logged but
// not part of the message about saved lists.
void MainScreenSync::fetchLocalVendors()
{
    readCachedLater<VendorListModel>(
        this,
        [this] { return frameShown(); },
        1000,
        QStringLiteral("vendors"),
        [](QList<VendorListModel> list) { appData().globalVendors = std::move(list); });
}

// A counted read: the count goes up here and down in the last callback, which runs for a missing
// or unreadable text too.
void MainScreenSync::fetchLocalProductCategories()
{
    QPointer<MainScreenSync> self = this;
    ++m_savedReads;
    readCachedLater<ProductCategoryModel>(
        this,
        [this] { return frameShown(); },
        500,
        QStringLiteral("product_categories"),
        [](QList<ProductCategoryModel> list) { appData().globalProductCategories = std::move(list); },
        [self](bool unreadable) {
            if (!self)
                return;
            // The bit must be set before savedReadEnded(), which may show the message in that very
            // call.
            if (unreadable)
                self->m_unreadableSaved |= SavedList::Categories;
            self->savedReadEnded();
        });
}

// The timer does little more than start the coroutine; the count raised here is taken down at the
// end of readSavedInventory().
void MainScreenSync::fetchLocalInventory()
{
    QPointer<MainScreenSync> self = this;
    ++m_savedReads;
    QTimer::singleShot(scaledMs(500), this, [self] {
        if (self && self->frameShown())
            self->readSavedInventory();
    });
}

QCoro::Task<> MainScreenSync::readSavedInventory()
{
    QPointer<MainScreenSync> self = this;
    QCoro::Task<inventory_loader::Saved> read = inventory_loader::loadSavedOnce();
    const inventory_loader::Saved saved = co_await std::move(read);
    if (!self || !self->frameShown())
        co_return;
    // Signalled only when this call did the loading, so the counter is not refreshed for a list
    // that was already there.
    if (saved == inventory_loader::Saved::Loaded)
        Q_EMIT productsReloaded();
    // The counter may have read it first at this start: what it found counts.
    if (appData().globalProductsState.savedUnreadable)
        m_unreadableSaved |= SavedList::Products;
    // Comes after the wait and after the bit is set, so an unreadable product list is part of the
    // message even when it is the last read to finish.
    savedReadEnded();
}

// Like the vendors, uncounted. It goes through takeCess(), so the rate is worked out again from
// the stored list, just as after an answer from the service.
void MainScreenSync::fetchLocalCess()
{
    readCachedLater<CessListModel>(
        this,
        [this] { return frameShown(); },
        500,
        QStringLiteral("cesses"),
        [](QList<CessListModel> list) {
            takeCess(std::move(list));
            qDebug("Local cess total: %.2f", appData().globalCessRate);
        });
}

// Takes the loyalty settings from the store when they are there and asks the service otherwise. It
// is independent of the refresh chain and of the count.
QCoro::Task<> MainScreenSync::getLoyaltySettings()
{
    AppData& data = appData();
    const std::optional<double> reduction = storedDecimal(localStorage(), QStringLiteral("loyalty_points_reduction"));
    // The reduction rate decides for the whole group: a stored 0.5 means the other values are
    // taken from the store and no request is sent, while an absent value or 0.0 leads to the
    // request below.
    if (reduction && *reduction != 0.0) {
        data.globalLoyaltyExpiryDate =
            storedText(localStorage(), QStringLiteral("loyalty_expiry_date")).value_or(QString());
        // A value absent from the store becomes 0.0, so nothing from an earlier user of the record
        // remains.
        data.globalLoyaltyMaximumPoints = storedDecimal(localStorage(), QStringLiteral("maximum_points")).value_or(0.0);
        data.globalLoyaltyPointsReduction = *reduction;
        data.globalLoyaltyPointsThreshold =
            storedDecimal(localStorage(), QStringLiteral("loyalty_points_threshold")).value_or(0.0);
        data.globalLoyaltyMaximumAmount =
            storedDecimal(localStorage(), QStringLiteral("loyalty_maximum_amount")).value_or(0.0);
        qDebug("Fetched loyalty setting parameters locally");
        co_return;
    }
    qDebug("Loyalty points reduction rate is %f", reduction.value_or(0.0));

    QPointer<MainScreenSync> self = this;
    try {
        QCoro::Task<QByteArray> request =
            postFor(ownBody("client_id"), QStringLiteral("nv-get-loyalty-settings"), data.globalApiTimeout);
        const QByteArray body = co_await std::move(request);
        if (!self || !self->frameShown())
            co_return;
        const simdjson::dom::object object = answerObject(body);
        // Any other response leaves both the record and the store unchanged.
        if (textOf(object, "response").toLower() != QLatin1String("success"))
            co_return;
        AppData& d = appData();
        d.globalLoyaltyProgrammeName = textOf(object, "loyalty_programme_name");
        d.globalLoyaltyStartDate = textOf(object, "loyalty_start_date");
        d.globalLoyaltyExpiryDate = textOf(object, "loyalty_expiry_date");
        d.globalLoyaltyPointsThreshold = decimalOf(object, "loyalty_points_threshold");
        d.globalLoyaltyPointsReduction = decimalOf(object, "loyalty_points_reduction");
        d.globalLoyaltyMaximumPoints = decimalOf(object, "maximum_points");
        d.globalLoyaltyMaximumAmount = decimalOf(object, "loyalty_maximum_amount");
        // Writing starts after the last value has been read from the answer, so an exception while
        // reading leaves the stored settings as they were. A non-zero reduction rate stored here
        // makes the next start use the local path above.
        SharedPreferences& store = localStorage();
        store.setString(QStringLiteral("loyalty_programme_name"), d.globalLoyaltyProgrammeName);
        store.setString(QStringLiteral("loyalty_start_date"), d.globalLoyaltyStartDate);
        store.setString(QStringLiteral("loyalty_expiry_date"), d.globalLoyaltyExpiryDate);
        store.setDouble(QStringLiteral("loyalty_points_threshold"), d.globalLoyaltyPointsThreshold);
        store.setDouble(QStringLiteral("loyalty_points_reduction"), d.globalLoyaltyPointsReduction);
        store.setDouble(QStringLiteral("maximum_points"), d.globalLoyaltyMaximumPoints);
        store.setDouble(QStringLiteral("loyalty_maximum_amount"), d.globalLoyaltyMaximumAmount);
    } catch (const std::exception&) {
        // A failure is logged without a dialog.
        qDebug("Get error during fetch loyalty settings");
    }
}

}  // namespace nv

#include "moc_main_screen_sync.cpp"
