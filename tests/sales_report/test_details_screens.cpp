// The details screens of a sale, an estimate, a purchase and their returns against the local
// service: an answer that does not read is told as such, not as a lost connection.
#include "business_screen/sample_shop.h"
#include "estimate_report/estimate_details.h"
#include "purchases/purchase_invoice_list.h"
#include "purchases/return_purchase_invoice_details.h"
#include "returned_sales/return_sales_invoice.h"
#include "shell/lists/date_range_filter.h"
#include "sales_report/sales_invoice_details.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/utils/modal_overlay.h"
#include "support/account_lists.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/window_texts.h"

#include "service/lib/routes/routes.h"
#include "service/lib/state_db.h"

#include <QPushButton>
#include <QTest>

using namespace nv;
using nv::service::Fault;

namespace {

const std::string kBusiness = "b-details";
const QDate kToday(2026, 3, 15);
const QString kDate = QStringLiteral("2026/03/15 10:15:00 AM");

enum class Kind { Sale, Estimate, Purchase, ReturnedSale, ReturnedPurchase };

struct KindCase {
    Kind kind;
    const char* name;
    const char* route;  // of the lines
    const char* what;   // the lines, as the dialog names them
};

const KindCase kKinds[] = {
    {Kind::Sale, "sale", "nv-get-sales-id", "invoice lines"},
    {Kind::Estimate, "estimate", "nv-get-estimate-id", "estimate lines"},
    {Kind::Purchase, "purchase", "nv-get-purchase-id", "purchase lines"},
    {Kind::ReturnedSale, "returned sale", "nv-get-return-sales-id", "returned lines"},
    {Kind::ReturnedPurchase, "returned purchase", "nv-get-return-purchase-id", "returned lines"},
};

Page* openDetails(Kind kind)
{
    switch (kind) {
    case Kind::Sale: {
        SalesListModel header;
        header.salesId = QStringLiteral("S1");
        header.customerId = QStringLiteral("1001");
        header.salesDate = kDate;
        return new InvoiceList(header, {});
    }
    case Kind::Estimate: {
        EstimateListModel header;
        header.estimateID = QStringLiteral("E1");
        header.customerId = QStringLiteral("1001");
        header.estimateDate = kDate;
        return new EstimateDetails(header, {}, {});
    }
    case Kind::Purchase:
        return new PurchaseInvoiceList(QStringLiteral("P1"), kDate, {});
    case Kind::ReturnedSale:
        return new ReturnSalesInvoiceDetails(QStringLiteral("S1"), QStringLiteral("00001/INV"), kDate,
                                             QStringLiteral("2026/03/01 00:00:00"),
                                             QStringLiteral("2026/03/15 23:59:59"));
    case Kind::ReturnedPurchase:
        return new ReturnPurchaseInvoiceDetails(QStringLiteral("P1"), kDate, QStringLiteral("2026/03/01 00:00:00"),
                                                QStringLiteral("2026/03/15 23:59:59"));
    }
    return nullptr;
}

}  // namespace

Q_DECLARE_METATYPE(Kind)

class TestDetailsScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    test::FreshStore m_store;

    service::Service& svc() { return m_service->service(); }
    std::string account() { return svc().config().demoMobile; }
    int asked(const std::string& route)
    {
        int n = 0;
        for (const auto& e : svc().log().entries())
            n += e.route == route;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = test::startLocalService();
        service::putBusiness(svc().db(), test::sampleShop(account(), kBusiness, "Details Shop"));
        DateRangeFilter::setToday([] { return kToday; });
    }
    void init()
    {
        QVERIFY(m_store.open());
        test::startOwnerSession(svc().config().accessString, account(), kBusiness);
        AppData& d = appData();
        d.globalTaxSystem = QStringLiteral("GST");
        svc().clearFaults();
        svc().log().clear();
    }
    void cleanup() { QVERIFY(m_service->settle()); }

    // The lines of every kind of details screen answered with garbage, a wrong shape or a long
    // list with one bad record: the dialog says they could not be read and where, not that the
    // connection was lost, and its Retry asks again.
    void unreadableLinesAreNotALostConnection_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("place");
        const QString notRead = QStringLiteral("it is not in the form Norvado reads");
        for (const KindCase& k : kKinds) {
            const auto row = [&k](const char* answer) -> QTestData& {
                return QTest::addRow("%s: %s", k.name, answer) << k.kind;
            };
            const QString route = QString::fromLatin1(k.route);
            const QString what = QString::fromLatin1(k.what);
            row("garbage") << route << what << QStringLiteral("<html>502 Bad Gateway</html>") << notRead;
            row("wrong shape") << route << what << QStringLiteral(R"({"lines":[]})") << notRead;
            row("one bad record of 40") << route << what << QStringLiteral("$LONG")
                                        << QStringLiteral(R"(record 17, key "unit_price")");
        }
    }
    void unreadableLinesAreNotALostConnection()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, route);
        QFETCH(QString, what);
        QFETCH(QString, answer);
        QFETCH(QString, place);
        if (answer == QLatin1String("$LONG")) {
            json::Json list = json::Json::array();
            for (int i = 0; i < 40; ++i)
                list.push_back({{"item", "Item " + std::to_string(i)}, {"unit_price", "10.00"}});
            list[16]["unit_price"] = 12.5;
            answer = QString::fromStdString(json::dump(list));
        }
        svc().faults().set(route.toStdString(), Fault::rawBody(answer.toStdString()));
        test::ScreenFixture<Page> f(openDetails(kind));
        QTRY_VERIFY(ModalOverlay::top(&f.root));
        const QString said = test::topDialogText(&f.root);
        QVERIFY2(said.contains("COULD NOT BE READ") && said.contains(what) && said.contains(place)
                     && !said.contains("NO INTERNET"),
                 qPrintable(said));

        svc().clearFaults();
        const int before = asked(route.toStdString());
        auto* dialog = qobject_cast<NetworkDialog*>(ModalOverlay::top(&f.root)->panel());
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->actionButton()->isEnabled());
        dialog->actionButton()->click();
        QTRY_COMPARE(asked(route.toStdString()), before + 1);
        QTRY_VERIFY(!ModalOverlay::top(&f.root));
    }
};

QTEST_MAIN(TestDetailsScreens)
#include "test_details_screens.moc"
