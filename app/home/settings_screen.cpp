/*
 * Builds the Settings board for the current user role and opens the screen behind a tapped tile.
 * buildTiles fills m_screens with one factory per screen and gives each tile, except the e-way
 * bill one, a callback holding a position in that list. A tap goes through routeTo, which makes
 * the widget and pushes it on the navigator. List and tiles must be built together, as positions
 * depend on the role. The e-way bill tile hands an address to the system instead.
 */
#include "home/settings_screen.h"

#include "business_screen/cess_screen/cess_list.h"
#include "business_screen/tax_screen/sales_tax_screen.h"
#include "business_screen/shop_list.h"
#include "customers_screen/loyalty_points/loyalty_points.h"
#include "printing/invoice_settings/invoice_settings.h"
#include "printing/printer_settings/printer_list.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"
#include "shell/utils/url_launcher.h"
#include "shell/l10n/app_localizations.h"
#include "user_screens/user_list.h"

#include <QPointer>

namespace nv {

SettingsScreen::SettingsScreen(std::shared_ptr<PrinterListKey> printerListKey, QWidget* parent)
    : HomeBoardScreen(L10n::pick(QStringLiteral("Settings"), QStringLiteral("الإعدادات")), boardTop, parent)
    , m_printerListKey(std::move(printerListKey))
{
    setObjectName(QStringLiteral("SettingsScreen"));
    // Comes after the key is set, since buildTiles reads m_printerListKey.
    rebuild();
}

void SettingsScreen::routeTo(int position)
{
    // A position outside the current role's list is ignored: without the admin role the list has
    // three screens, so 3 and above do nothing.
    if (position < 0 || position >= screenCount() || !Navigator::isMounted(this))
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(m_screens[static_cast<size_t>(position)]()));
}

std::optional<QString> SettingsScreen::openEwayBillPortal()
{
    const QString address = ProgramSettings::instance().ewayBillPortal();
    const QUrl url(address);
    UrlLauncher& launcher = UrlLauncher::current();
    // The launch is tried only on an address that canLaunch accepts; an empty optional means
    // success.
    if (launcher.canLaunch(url) && launcher.launch(url))
        return std::nullopt;
    qDebug("Could not launch %s", qPrintable(address));
    return QStringLiteral("Could not launch ") + address;
}

void SettingsScreen::buildTiles(TileBoard* board)
{
    const bool admin = appData().globalUserRole == QLatin1String("Admin");
    std::shared_ptr<PrinterListKey> key = m_printerListKey;
    // Each build starts from an empty list; entries left from an earlier one would shift the
    // positions the tiles hold.
    m_screens.clear();
    m_screens.push_back([] { return new UserList; });
    m_screens.push_back([] { return new ShopList; });
    if (admin)
        m_screens.push_back([] { return new SalesTaxScreen; });
    // Taken before the push, so it is the printer screen's own index: 3 for an admin, after the
    // tax screen, and 2 for other roles.
    const int printer = screenCount();
    m_screens.push_back([key] { return new PrinterList(key, [] {}); });
    if (admin) {
        m_screens.push_back([] { return new CessList; });
        m_screens.push_back([] { return new InvoiceSettings; });
        m_screens.push_back([] { return new LoyaltyPoints; });
    }

    // The tile callbacks hold a guarded pointer, so one that outlives the screen does nothing.
    QPointer<SettingsScreen> self = this;
    auto route = [self](int position) {
        return [self, position] {
            if (self)
                self->routeTo(position);
        };
    };
    board->addTile(QStringLiteral("Users"), L10n::pick(QStringLiteral("Users"), QStringLiteral("المستخدمون")),
                   QStringLiteral("people"), route(0));
    board->addTile(QStringLiteral("Business"), L10n::pick(QStringLiteral("Business"), QStringLiteral("النشاط التجاري")),
                   QStringLiteral("building"), route(1));
    if (admin) {
        board->addTile(QStringLiteral("Tax"), L10n::pick(QStringLiteral("Tax"), QStringLiteral("الضريبة")),
                       QStringLiteral("pie"), route(2));
        // 4 and not 3: the list has the printer screen between tax and cess. A screen inserted
        // above must be matched in these fixed positions.
        board->addTile(QStringLiteral("Cess"), L10n::pick(QStringLiteral("Cess"), QStringLiteral("الضريبة الإضافية")),
                       QStringLiteral("hands"), route(4));
    }
    board->addTile(QStringLiteral("E-Way Bill"),
                   L10n::pick(QStringLiteral("E-Way Bill"), QStringLiteral("بوليصة الشحن الإلكترونية")),
                   QStringLiteral("truck"), [] { openEwayBillPortal(); });
    board->addTile(QStringLiteral("Printer"), L10n::pick(QStringLiteral("Printer"), QStringLiteral("الطابعة")),
                   QStringLiteral("printer"), route(printer));
    if (admin) {
        board->addTile(QStringLiteral("Set Invoice"), L10n::pick(QStringLiteral("Set Invoice"), QStringLiteral("تعيين الفاتورة")),
                       QStringLiteral("receipt"), route(5));
        board->addTile(QStringLiteral("Loyalty"), L10n::pick(QStringLiteral("Loyalty"), QStringLiteral("الولاء")),
                       QStringLiteral("loyalty"), route(6));
    }
}

}  // namespace nv

#include "moc_settings_screen.cpp"
