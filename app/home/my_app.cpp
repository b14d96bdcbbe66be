/*
 * Sets up the root widget of the application, whose only content is a navigator that knows the
 * named routes and starts on the splash screen. Before that first screen is pushed, the
 * constructor recovers work cut off by a program end and registers the session renewal. The theme
 * and the toolkit's translations are static steps that act on the application and need no MyApp
 * object.
 */
#include "home/my_app.h"

#include "inventory_screen/core/item_saver.h"

#include "business_screen/add_first_shop.h"
#include "business_screen/shop_list.h"
#include "pos/pos_screen.h"
#include "pos/core/sale_saver.h"
#include "shell/api/call_api.h"
#include "home/main_screen.h"
#include "home/splash_screen.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/focus_look.h"
#include "user_screens/password_reset_form.h"
#include "user_screens/core/signed_in_user.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <QVBoxLayout>

#include <memory>

namespace nv {

RouteTable MyApp::routes()
{
    // Each entry is a function, so a page is made only when its route is opened. "/" is not in the
    // table, because the constructor pushes that page itself.
    return {
        {QStringLiteral("/splash"), [] { return new SplashScreen; }},
        {QStringLiteral("/home"), [] { return new MainScreen; }},
        {QStringLiteral("/shops"), [] { return new ShopList; }},
        {QStringLiteral("/pos"), [] { return new PosScreen; }},
        {QStringLiteral("/add_shops"), [] { return new AddFirstShop; }},
        {QStringLiteral("/password_reset"), [] { return new PasswordResetForm; }},
    };
}

QString MyApp::title()
{
    return AppLocalizations::of().isEnglish() ? QStringLiteral("Norvado") : QStringLiteral("نورفادو");
}

void MyApp::applyTheme(QApplication& app)
{
    QFont font(QStringLiteral("Roboto"));
    // Lets Qt choose another sans serif font where Roboto is not installed.
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);

    // Starts from the current palette, so the roles not set below keep their colours.
    QPalette pal = app.palette();
    pal.setColor(QPalette::Window, QColor(0xFFF3F5F7));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Button, QColor(0xFFF3F5F7));
    pal.setColor(QPalette::Highlight, QColor(0xFF465866));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Link, QColor(0xFF3FC6F3));
    pal.setColor(QPalette::PlaceholderText, QColor(0xFF3FC6F3));
    app.setPalette(pal);
}

bool MyApp::loadToolkitTexts()
{
    // Kept between calls so that a change of language replaces the earlier translator instead of
    // stacking a second one. It is removed before the new language is looked at, so English or a
    // failed load leaves the toolkit with its built-in texts.
    static QTranslator* translator = nullptr;
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    const QString language = AppLocalizations::of().localeName();
    // The toolkit's source texts are already English, so having no translator counts as success.
    if (language == QLatin1String("en"))
        return true;
    // The unique_ptr frees the translator when the load fails. After release() the static pointer
    // owns it until the next call. A locale name of "ar" loads "qtbase_ar".
    auto loaded = std::make_unique<QTranslator>();
    if (!loaded->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator = loaded.release();
    QCoreApplication::installTranslator(translator);
    return true;
}

MyApp::MyApp(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MyApp"));
    setWindowTitle(title());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(this);
    m_navigator->setObjectName(QStringLiteral("navigator"));
    m_navigator->setRoutes(routes());
    layout->addWidget(m_navigator);

    // A sale whose save a program end cut off waits in the offline queue before the counter
    // opens; a session the service no longer takes is renewed by a quiet sign-in.
    QString problem;
    // A failed recovery is only logged, and the start goes on. The item recovery runs whether or
    // not the sale recovery succeeded.
    if (!SaleSaver::recoverInterruptedSale(&problem))
        qDebug("interrupted sale not recovered: %s", qPrintable(problem));
    if (!ItemSaver::recoverInterruptedItem(&problem))
        qDebug("interrupted item not recovered: %s", qPrintable(problem));
    // Registered before the first push, so requests made by any screen already find it.
    CallApi::setSessionRenewal(&SignedInUser::renewSession);

    // Home page at "/": the splash screen.
    m_navigator->push(new SplashScreen, QStringLiteral("/"));

    m_navigator->installBackKey(this);
    installFocusLook();
}

// Qt sends LanguageChange when a translator is installed or removed, so the window title follows a
// switch of language without the window being made again.
void MyApp::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange)
        setWindowTitle(title());
    QWidget::changeEvent(event);
}

}  // namespace nv

#include "moc_my_app.cpp"
