/*
 * Builds the tiles of the More tab from one table whose rows hold a visibility flag, an id, a
 * label in two languages, an icon and a function that makes the screen. The user's rights are read
 * from the shared application data while the table is built, so a tile shows the rights of the
 * last build. No screen exists until its tile is pressed; it is then made and pushed on the
 * navigator found from this widget.
 */
#include "home/more_screen.h"

#include "customers_screen/customer_list.h"
#include "customers_screen/customer_receipts.h"
#include "purchases/purchase_list.h"
#include "purchases/purchase_returned_list.h"
#include "purchases/vendor_screen/vendor_list.h"
#include "purchases/vendor_screen/vendor_payments.h"
#include "sales_report/sales_dashboard.h"
#include "estimate_report/estimate_list.h"
#include "sales_report/sales_list.h"
#include "returned_sales/sales_returned_list.h"
#include "shell/global/app_data.h"
#include "home/bottom_bar.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/mounted.h"

#include <QPointer>

#include <functional>

namespace nv {
namespace {

// Gives a party with its five keys present and their values empty, for screens opened from a tile,
// where nobody has been picked yet. Only the id key varies: "customer_id" for receipts,
// "vendor_id" for payments.
QMap<QString, QString> emptyParty(const char* idKey)
{
    QMap<QString, QString> party;
    for (const char* key : {idKey, "name", "address", "contact_no", "email"})
        party.insert(QString::fromLatin1(key), QString());
    return party;
}

}  // namespace

MoreScreen::MoreScreen(QWidget* parent)
    : HomeBoardScreen(L10n::pick(QStringLiteral("More"), QStringLiteral("المزيد")), boardTop, parent)
{
    setObjectName(QStringLiteral("MoreScreen"));
    // Called here because a virtual call made during the base constructor could not reach this
    // class's buildTiles.
    rebuild();
}

// Static, so EstimateList can take it as a plain function that depends on no MoreScreen object.
void MoreScreen::openEstimate()
{
    BottomBar::tapGlobal(2);
}

void MoreScreen::buildTiles(TileBoard* board)
{
    const AppData& data = appData();
    // Each tile makes its screen when pressed and pushes it with the slide.
    auto opens = [self = this](std::function<QWidget*()> make) {
        // The press handler outlives this call and the local table, so it owns its copy of `make`.
        // `mounted` is tested before `self` is used, as the pointer may be stale by then.
        return [mounted = Mounted(self), self, make = std::move(make)] {
            if (!mounted)
                return;
            // The screen is made only once a navigator is found; otherwise it would be left with
            // no owner.
            if (Navigator* nav = Navigator::of(self))
                nav->push(EnterExitRoute(make()));
        };
    };
    struct Entry {
        bool shown;
        const char* id;
        TextPair label;
        const char* icon;
        std::function<QWidget*()> make;
    };
    // Tiles appear in row order. A user who is not "Admin" and has none of the rights tested here
    // gets three: Estimates, Customers and Receipts.
    const Entry entries[] = {
        {data.globalUserRole == QLatin1String("Admin"), "Dashboard", {"Dashboard", "لوحة المعلومات"}, "dashboard",
         [] { return new Dashboard; }},
        {data.globalUserReportSalesInvoices, "Invoices", {"Invoices", "الفواتير"}, "receipt",
         [] { return new SalesList(QString(), QString()); }},
        {true, "Estimates", {"Estimates", "عروض الأسعار"}, "calculator",
         [] { return new EstimateList(QString(), QString(), &MoreScreen::openEstimate); }},
        {true, "Customers", {"Customers", "العملاء"}, "group", [] { return new CustomerList; }},
        {data.globalUserReportReturnSalesInvoices, "Returns", {"Returns", "المرتجعات"}, "replay",
         [] { return new SalesReturnedList(QString(), QString()); }},
        {true, "Receipts", {"Receipts", "المقبوضات"}, "money",
         [] { return new CustomerReceipts(emptyParty("customer_id")); }},
        {data.globalUserReportPurchaseInvoices, "Purchases", {"Purchases", "المشتريات"}, "cart_plus",
         [] { return new PurchaseList(QString(), QString()); }},
        {data.globalUserReportReturnPurchaseInvoices, "Purchase Returns", {"Purchase Returns", "مرتجعات الشراء"}, "restore",
         [] { return new PurchaseReturnedList(QString(), QString()); }},
        {data.globalUserAddSupplier || data.globalUserEditSupplier, "Suppliers", {"Suppliers", "الموردين"}, "group_outline",
         [] { return new VendorList; }},
        {data.globalUserRecordSupplierPayments, "Payments", {"Payments", "المدفوعات"}, "money_outline",
         [] { return new VendorPayments(emptyParty("vendor_id")); }},
    };
    for (const Entry& entry : entries)
        if (entry.shown)
            board->addTile(QString::fromLatin1(entry.id), entry.label, QString::fromLatin1(entry.icon), opens(entry.make));
}

}  // namespace nv

#include "moc_more_screen.cpp"
