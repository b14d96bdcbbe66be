/*
 * Runs the start sequence behind the logo page: version check, auth configuration, stored sign-in,
 * then the business, each step starting the next. A newer version stops the sequence at the update
 * dialog. A failed configuration step or business lookup opens a dialog whose Retry goes back to
 * getSecureAuthStep, not to the version check. The steps pass their results through appData and
 * local storage, and the last one hands over to another page. The waits are coroutines, so each
 * step checks that the page is still mounted before it touches a member again.
 */
#include "home/splash_screen.h"

#include "business_screen/core/business_lookup.h"
#include "business_screen/core/select_business.h"
#include "printing/core/global_printers.h"
#include "printing/core/print_colors.h"
#include "printing/core/print_settings.h"
#include "shell/api/app_exception.h"
#include "shell/api/with_timeout.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "home/auth_configuration.h"
#include "shell/utils/url_launcher.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/letter_joins.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"
#include "shell/utils/my_navigator.h"
#include "shell/utils/window_manager.h"
#include "user_screens/login_screen.h"
#include "user_screens/core/signed_in_user.h"

#include "platform/timing/time_scale.h"

#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace nv {

SplashScreen::SplashScreen(QWidget* parent)
    : Page(parent),
      m_year(QDate::currentDate().year())
{
    setObjectName(QStringLiteral("SplashScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF465866));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("splashLogo"));
    logo->setAlignment(Qt::AlignCenter);
    const QPixmap pix(QStringLiteral(":/assets/images/logo.png"));
    if (!pix.isNull()) {
        const qreal ratio = devicePixelRatioF();
        // Scaled in device pixels and then marked with the ratio, which keeps the logo sharp at
        // the same size: at ratio 2 it is 300 pixels high and still takes 150 in the layout.
        QPixmap scaled = pix.scaledToHeight(qRound(150 * ratio), Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        logo->setPixmap(scaled);
    }
    layout->addWidget(logo, 2);

    auto* lower = new QVBoxLayout;
    lower->setSpacing(10);
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("splashVersion"));
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("splashCaption"));
    m_caption->setWordWrap(true);
    m_copyright = new QLabel(this);
    m_copyright->setObjectName(QStringLiteral("splashCopyright"));
    m_version->setStyleSheet(QStringLiteral("color: #B0BEC5; font-size: 14px;"));
    m_copyright->setStyleSheet(QStringLiteral("color: #B0BEC5; font-size: 13px;"));
    for (QLabel* l : {m_version, m_caption}) {
        l->setAlignment(Qt::AlignCenter);
        lower->addWidget(l);
    }
    lower->addStretch();
    m_copyright->setAlignment(Qt::AlignCenter);
    lower->addWidget(m_copyright);
    layout->addLayout(lower, 1);

    build();
    // The start runs once the page stands on its navigator.
    QTimer::singleShot(0, this, [this] { initState(); });
}

const QStringList& SplashScreen::storedBusinessKeys()
{
    static const QStringList keys{
        QStringLiteral("business_id"),
        QStringLiteral("business_country_code"),
        QStringLiteral("tax_system"),
        QStringLiteral("state_gst"),
        QStringLiteral("tax_id"),
        QStringLiteral("gst_rate"),
        QStringLiteral("vat_rate"),
        QStringLiteral("cgst_rate"),
        QStringLiteral("sgst_rate"),
        QStringLiteral("utgst_rate"),
    };
    return keys;
}

// Null when no such dialog was opened, and again once it is deleted, because the member is a
// QPointer.
NetworkDialog* SplashScreen::noConnectionDialog() const
{
    return m_noConnection;
}

DialogPanel* SplashScreen::updateDialog() const
{
    return m_update;
}

void SplashScreen::initState()
{
    if (!Mounted(this))
        return;
    appData().globalDataConnected = false;
    // A QCoro task starts at once and goes on after its handle is dropped, so start() returns at
    // its first suspension and the print settings are read without waiting for the whole sequence.
    start();
    getInvoiceData();
}

// Writes the translated program name and network texts into appData, then fills the labels from
// it. It runs in the constructor and again after each configuration step, so the labels follow the
// version and caption that appData holds by then. It must therefore stay repeatable: it sets texts
// and creates no widgets.
void SplashScreen::build()
{
    auto& data = appData();
    const bool arabic = L10n::isArabic();
    // The flag is only raised here; under another message set it keeps the value it had.
    if (arabic)
        data.globalIsArabic = true;
    data.globalAppName = L10n::pick(QStringLiteral("Norvado"), QStringLiteral("نورفادو"));
    data.globalNoInternetTitle = L10n::pick(QStringLiteral("NO INTERNET"), QStringLiteral("لا يوجد اتصال بالإنترنت"));
    data.globalNetworkIssueTitle = L10n::pick(QStringLiteral("NETWORK ISSUE"), QStringLiteral("مشكلة في الشبكة"));
    const QString networkMessage = L10n::pick(
        QStringLiteral("We faced a network issue. Please check your internet connection or try again later."),
        QStringLiteral("واجهنا مشكلة في الاتصال، يرجى التحقق من اتصال الإنترنت الخاص بك أو المحاولة مرة أخرى لاحقًا"));
    data.globalNoInternetMessage = networkMessage;
    data.globalNetworkIssueMessage = networkMessage;

    m_version->setText(QStringLiteral("v") + data.globalAppVersion);
    m_caption->setText(data.globalCaption);
    // Spacing between letters would break the joins of an Arabic caption.
    m_caption->setStyleSheet(
        QStringLiteral("color: white; font-size: 17px; font-weight: bold;%1")
            .arg(joinsLetters(data.globalCaption) ? QString() : QStringLiteral(" letter-spacing: 1px;")));
    m_copyright->setText(QStringLiteral("\u00A9 %1 %2").arg(m_year).arg(data.globalAppName));
}

void SplashScreen::getInvoiceData()
{
    PrintSettings::readAtStart(localStorage(), {appData(), PrintColors::instance(), globalPrinters()});
}

QCoro::Task<> SplashScreen::start()
{
    Mounted mounted(this);
    const std::optional<QString> newest = co_await versionCheck();
    if (!mounted)
        co_return;
    // With an update on offer the sequence ends here: neither the configuration nor the sign-in is
    // tried in this run.
    if (newest) {
        showUpdateDialog(*newest);
        co_return;
    }
    co_await getSecureAuthStep();
}

// Loads the configuration and hands getSecureAuth a callback that carries on with userLogin. The
// outcomes handled below are those that need a dialog; for another outcome nothing more is done
// here, and going on is left to the callback. This is also the Retry entry of the four failure
// dialogs, so it must bear being run repeatedly on the same page.
QCoro::Task<> SplashScreen::getSecureAuthStep()
{
    Mounted mounted(this);
    // Named, not a temporary of the co_await: g++ 12 destroys those twice.
    std::function<void()> restore = [this, shown = Mounted(this)] {
        if (shown)
            userLogin();
    };
    // Lives in the coroutine's frame, so the pointer passed on stays valid across the wait; it is
    // read only for OtherStatus.
    StatusAnswer status;
    const SecureAuthOutcome outcome = co_await getSecureAuth(std::move(restore), &status);
    // The page may have been destroyed during the wait. The local guard is asked first, as using a
    // member would then touch freed memory.
    if (!mounted)
        co_return;
    build();
    if (outcome == SecureAuthOutcome::NoConnection)
        noConnectivity();
    else if (outcome == SecureAuthOutcome::OtherStatus)
        statusAnswer(status);
    else if (outcome == SecureAuthOutcome::StoreFailed)
        storeFailed();
    else if (outcome == SecureAuthOutcome::Unreadable)
        unreadableAnswer(
            L10n::pick(QStringLiteral("configuration"), QStringLiteral("الإعدادات")),
            json::ReadError("the configuration does not open"));
}

void SplashScreen::goToLogin()
{
    // The sign-in screen takes this page's place on the stack, so going back does not return to
    // the splash.
    if (auto* nav = Navigator::of(this))
        nav->pushReplacement(new LoginScreen(QString()));
}

void SplashScreen::userLogin()
{
    const std::optional<SignedInUser> user = SignedInUser::fromStore(localStorage());
    // Without a stored user there is no business to restore: the page stays for signInDelay, 3000
    // ms, and then gives way to the sign-in screen.
    if (!user) {
        afterWhileMounted(this, signInDelay, [this] { goToLogin(); });
        return;
    }
    user->applyTo(appData());
    getBusinessId();
}

// A business found in the store is only confirmed with the service; without one the service is
// asked which business the user has.
void SplashScreen::getBusinessId()
{
    if (restoreStoredBusiness(storedBusinessKeys()))
        getCurrentShopDetails();
    else
        lookUpBusiness();
}

// Tries to confirm the stored business, but goes to the home screen whatever the answer. A timeout
// or other exception, and a result other than Selected, leave confirmed false, which only
// lengthens the pause from 1000 to 3000 ms. No dialog is shown, so a lost connection does not keep
// a user with a stored business out.
QCoro::Task<> SplashScreen::getCurrentShopDetails()
{
    Mounted mounted(this);
    bool confirmed = false;
    try {
        QCoro::Task<SelectBusinessResult> selection = selectBusiness(appData().globalBusinessId);
        const SelectBusinessResult result = co_await withTimeout(std::move(selection), appData().globalApiTimeout);
        confirmed = result.outcome == SelectBusinessOutcome::Selected;
    } catch (const std::exception&) {
        // The stored business stands.
    }
    if (!mounted)
        co_return;
    afterWhileMounted(
        this, confirmed ? businessDelay : unconfirmedDelay, [this] { MyNavigator::goToHomeScreen(this); });
}

QCoro::Task<> SplashScreen::lookUpBusiness()
{
    Mounted mounted(this);
    // The nv:: is needed: inside the class the plain name finds this member, which takes no
    // timeout, and hides the free function.
    const BusinessLookupResult result = co_await nv::lookUpBusiness(appData().globalApiTimeout);
    if (!mounted)
        co_return;
    // Only Found pauses before leaving; the first-business form and the business list open at
    // once. The remaining outcomes keep the page and open a dialog, whose Retry repeats the
    // configuration and sign-in steps before the lookup.
    switch (result.outcome) {
    case BusinessLookupOutcome::Found:
        afterWhileMounted(this, businessDelay, [this] { MyNavigator::goToHomeScreen(this); });
        co_return;
    case BusinessLookupOutcome::NotExists:
        MyNavigator::goToAddShop(this);
        co_return;
    case BusinessLookupOutcome::ManyShops:
        MyNavigator::goToShops(this);
        co_return;
    case BusinessLookupOutcome::OtherStatus:
        statusAnswer(result.status);
        co_return;
    case BusinessLookupOutcome::Other:
    case BusinessLookupOutcome::Failed:
        // An answer it cannot follow is met as a lost connection: "Retry" starts over.
        noConnectivity();
        co_return;
    case BusinessLookupOutcome::Unreadable:
        // The error is optional, so a stand-by text is given for an outcome that carries none.
        unreadableAnswer(businessLookupAnswerName(), result.error.value_or(json::ReadError("no answer")));
        co_return;
    }
}

void SplashScreen::unreadableAnswer(const QString& what, const json::ReadError& error)
{
    // The four failure dialogs share m_noConnection, so at most one is up and the first stays when
    // a second failure arrives. The pointer clears itself when the dialog is deleted, which lets a
    // later failure open a new one.
    if (m_noConnection)
        return;
    NetworkDialogOptions options;
    // Closing the dialog instead of retrying ends the event loop with exit code 0.
    options.onClose = [] { QCoreApplication::exit(0); };
    m_noConnection = nv::unreadableAnswer(
        this, what, error, [this] { getSecureAuthStep(); }, options);
}

void SplashScreen::storeFailed()
{
    if (m_noConnection)
        return;
    const SharedPreferences& store = localStorage();
    NetworkDialogOptions options;
    options.onClose = [] { QCoreApplication::exit(0); };
    options.title = L10n::pick(QStringLiteral("SETTINGS NOT SAVED"), QStringLiteral("لم تُحفظ الإعدادات"));
    // The reason is read from the store now, while it still holds the failure of the write just
    // tried.
    options.message = SharedPreferencesHelper::failureText(store.failure(), store.errorString());
    m_noConnection = NetworkDialog::open(this, options, [this] { getSecureAuthStep(); });
}

void SplashScreen::statusAnswer(const StatusAnswer& answer)
{
    if (m_noConnection)
        return;
    NetworkDialogOptions options;
    options.onClose = [] { QCoreApplication::exit(0); };
    m_noConnection = statusAnswerDialog(
        this, answer, [this] { getSecureAuthStep(); }, options);
}

void SplashScreen::noConnectivity()
{
    if (m_noConnection)
        return;
    NetworkDialogOptions options;
    options.onClose = [] { QCoreApplication::exit(0); };
    m_noConnection = nv::noConnectivity(
        this, [this] { getSecureAuthStep(); }, options);
}

void SplashScreen::showUpdateDialog(const QString& version)
{
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("UpdateDialog"));
    panel->setTitle(L10n::pick(QStringLiteral("New Update Available"), QStringLiteral("يتوفر تحديث جديد")), true);
    panel->titleLabel()->setStyleSheet(QStringLiteral("color: #FF5722; font-weight: bold;"));
    panel->setMessage(
        L10n::pick(
            QStringLiteral("Norvado update v%1 is available for download. The new update ensures you have the "
                           "latest features, enhancements, and bug-free experience. Please click update to "
                           "continue."),
            QStringLiteral("تحديث نورفادو v%1 متاح للتنزيل. يضمن لك التحديث الجديد أحدث الميزات والتحسينات "
                           "وتجربة خالية من الأخطاء. يرجى النقر على تحديث للمتابعة."))
            .arg(version));
    panel->messageLabel()->setFixedWidth(550);
    // 598 in all: the fixed text width of 550 plus 48 for the rest of the panel.
    panel->setPanelWidth(550 + 48);
    QPushButton* update = panel->addButton(
        L10n::pick(QStringLiteral("  UPDATE  "), QStringLiteral("  تحديث  ")), DialogPanel::ButtonStyle::Filled);
    update->setObjectName(QStringLiteral("UPDATE"));
    // Recolours the button by swapping one colour in its existing style sheet, so its other rules
    // stay. If the button style stops using that colour, nothing is replaced and the button keeps
    // its look.
    update->setStyleSheet(
        update->styleSheet().replace(QLatin1String("#3FC6F3"), QLatin1String("#43A047"), Qt::CaseInsensitive));
    connect(update, &QPushButton::clicked, this, [] {
        // The window closes only after the download page was launched; if that fails, the dialog
        // stays and the button can be pressed again.
        if (UrlLauncher::current().launch(QUrl(ProgramSettings::instance().downloadPage())))
            WindowManager::instance().close();
    });
    m_update = panel;
    ModalOverlay::open(this, panel, {false, false});
}

}  // namespace nv

#include "moc_splash_screen.cpp"
