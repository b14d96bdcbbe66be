// The rules of the collection slips and the rankings: the totals by payment mode worked by
// hand, whose sales a user billed, the dates of the period, the slip map, and the ranking's
// request and order.
#include "sales_report/core/collection_slip_rules.h"
#include "sales_report/core/ranking_rules.h"
#include "shell/global/app_data.h"

#include <QTest>

using namespace nv;

namespace {

SalesListModel sale(const QString& method, double bill, const QString& biller = {}, const QString& date = {})
{
    SalesListModel s;
    s.paymentMethod = method;
    s.billAmt = bill;
    s.billerId = biller;
    s.salesDate = date;
    return s;
}

UserListModel user(const QString& mobile, const QString& name = QStringLiteral("User"))
{
    UserListModel u;
    u.mobile = mobile;
    u.displayName = name;
    return u;
}

QStringList keysOf(const json::Json& body)
{
    QStringList out;
    for (const auto& item : body.items())
        out << QString::fromStdString(item.key());
    return out;
}

}  // namespace

class TestReportRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { appData().reset(); }

    // Cash 100, UPI 50, card 25.5, netbank 10, cheque 5, DD 2, 40 on credit and 30 "cash upi":
    // CASH 130, UPI 80, TO BANK 122.50 and TOTAL 262.50, which is not CASH + TO BANK.
    void totalsByMode()
    {
        const QList<SalesListModel> sales{
            sale("cash", 100),
            sale("UPI", 50),
            sale("Card", 25.5),
            sale("netbank", 10),
            sale("cheque", 5),
            sale("DD", 2),
            sale("credit", 40),
            sale("cash upi", 30)};
        const CollectionSlipTotals t = CollectionSlipTotals::of(sales);
        const SlipPeriod period{QStringLiteral("2024/05/10 09:00:00 AM"), QStringLiteral("2024/05/10 06:00:00 PM")};
        const QHash<QString, QString> map = CollectionSlipRules::slipMap(t, period);
        QCOMPARE(map.value("cash"), QStringLiteral("130.00"));
        QCOMPARE(map.value("upi"), QStringLiteral("80.00"));
        QCOMPARE(map.value("card"), QStringLiteral("25.50"));
        QCOMPARE(map.value("netbank"), QStringLiteral("10.00"));
        QCOMPARE(map.value("cheque"), QStringLiteral("5.00"));
        QCOMPARE(map.value("dd"), QStringLiteral("2.00"));
        QCOMPARE(map.value("to_bank"), QStringLiteral("122.50"));
        QCOMPARE(map.value("total"), QStringLiteral("262.50"));
        QCOMPARE(map.value("title"), QStringLiteral("COLLECTION SLIP (SUMMERY)"));
        QCOMPARE(map.value("date_from"), period.from);
        QCOMPARE(map.value("date_to"), period.to);
        QVERIFY(!map.contains("user") && !map.contains("user_id"));

        const QHash<QString, QString> own = CollectionSlipRules::slipMap(
            t, period, UserSlip{QStringLiteral("Demo Cashier"), QStringLiteral("9000000123"), {}});
        QCOMPARE(own.value("user"), QStringLiteral("DEMO CASHIER"));
        QCOMPARE(own.value("user_id"), QStringLiteral("9000000123"));
    }

    // A user billed the sales whose biller id is their mobile, case aside: not a sale whose id
    // only holds it, and none at all without a mobile.
    void salesOfAUser_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QStringList>("bills");
        QTest::newRow("the exact id") << "9000000001" << QStringList{"10.00"};
        QTest::newRow("another case") << "ab-cashier" << QStringList{"20.00"};
        QTest::newRow("no mobile") << "" << QStringList{};
        QTest::newRow("inside another biller's id") << "0000001" << QStringList{};
    }
    void salesOfAUser()
    {
        QFETCH(QString, mobile);
        QFETCH(QStringList, bills);
        const QList<SalesListModel> sales{
            sale("cash", 10, "9000000001"), sale("cash", 20, "AB-Cashier"), sale("cash", 30, "")};
        QStringList got;
        for (const SalesListModel& s : CollectionSlipRules::salesOf(sales, user(mobile)))
            got << QString::number(s.billAmt, 'f', 2);
        QCOMPARE(got, bills);
    }

    // Only users who billed a sale get a slip, in the users' order, with their own totals.
    void userSlips()
    {
        const QList<SalesListModel> sales{
            sale("cash", 10, "9000000123"), sale("upi", 5, "9000000001"), sale("card", 7, "9000000123")};
        const QList<UserSlip> slips = CollectionSlipRules::userSlips(
            sales, {user("9000000123", "Cashier"), user("9000000555", "Night"), user("9000000001", "Owner")});
        QCOMPARE(slips.size(), 2);
        QCOMPARE(slips[0].displayName, QStringLiteral("Cashier"));
        QCOMPARE(slips[0].totals.total, 17.0);
        QCOMPARE(slips[0].totals.toBank, 7.0);
        QCOMPARE(slips[1].displayName, QStringLiteral("Owner"));
        QCOMPARE(slips[1].totals.upi, 5.0);
        QVERIFY(CollectionSlipRules::userSlips(sales, {user("9000000555")}).isEmpty());
    }

    // FROM the earliest and TO the latest sale date, compared as dates, printed as received,
    // whatever order the service answers in; a date that does not read leaves the service's
    // order to decide (FROM its last sale, TO its first).
    void periodDates_data()
    {
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("oldest first") << QStringList{"2024/05/10 09:00:00 AM", "2024/05/10 06:00:00 PM"}
                                      << "2024/05/10 09:00:00 AM"
                                      << "2024/05/10 06:00:00 PM";
        QTest::newRow("newest first") << QStringList{"2024/05/10 06:00:00 PM", "2024/05/10 09:00:00 AM"}
                                      << "2024/05/10 09:00:00 AM"
                                      << "2024/05/10 06:00:00 PM";
        QTest::newRow("across noon") << QStringList{"2024/05/10 01:05:00 PM", "2024/05/10 11:59:00 AM"}
                                     << "2024/05/10 11:59:00 AM"
                                     << "2024/05/10 01:05:00 PM";
        QTest::newRow("midnight and noon")
            << QStringList{"2024/05/10 12:00:00 PM", "2024/05/10 12:30:00 AM"} << "2024/05/10 12:30:00 AM"
            << "2024/05/10 12:00:00 PM";
        QTest::newRow("one sale") << QStringList{"2024/05/10 09:00:00 AM"} << "2024/05/10 09:00:00 AM"
                                  << "2024/05/10 09:00:00 AM";
        QTest::newRow("unreadable") << QStringList{"2024/05/10 09:00:00 AM", "yesterday", "2024/05/09 09:00:00 AM"}
                                    << "2024/05/09 09:00:00 AM"
                                    << "2024/05/10 09:00:00 AM";
    }
    void periodDates()
    {
        QFETCH(QStringList, dates);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QList<SalesListModel> sales;
        for (const QString& d : dates)
            sales << sale("cash", 1, {}, d);
        const SlipPeriod p = SlipPeriod::of(sales);
        QCOMPARE(p.from, from);
        QCOMPARE(p.to, to);
    }

    // The ranking's request: its keys in order, the dates as sent and the customer.
    void rankingRequest()
    {
        AppData& d = appData();
        d.globalAuth = QStringLiteral("A");
        d.globalClientId = QStringLiteral("C");
        d.globalBusinessId = QStringLiteral("B");
        const json::Json body = RankingRules::body(
            QStringLiteral("2024/05/01 00:00:00"), QStringLiteral("2024/05/31 23:59:59"), QStringLiteral("c-7"));
        QCOMPARE(
            keysOf(body), (QStringList{"auth", "user_id", "business_id", "start_date", "end_date", "customer_id"}));
        QCOMPARE(body["user_id"].get<std::string>(), std::string("C"));
        QCOMPARE(body["end_date"].get<std::string>(), std::string("2024/05/31 23:59:59"));
        QCOMPARE(body["customer_id"].get<std::string>(), std::string("c-7"));
    }

    // Descending by quantity for the top sellers of products, by profit for the others.
    void rankingOrder()
    {
        QList<TopSellingProductList> rows(3);
        rows[0].item = QStringLiteral("a");
        rows[0].qtySold = 2;
        rows[0].profit = 50;
        rows[1].item = QStringLiteral("b");
        rows[1].qtySold = 9;
        rows[1].profit = 5;
        rows[2].item = QStringLiteral("c");
        rows[2].qtySold = 4;
        rows[2].profit = 70;
        const auto items = [](const QList<TopSellingProductList>& r) {
            QString s;
            for (const auto& x : r)
                s += x.item;
            return s;
        };
        QList<TopSellingProductList> byQty = rows;
        RankingRules::sort(byQty, Ranking::TopSellingProducts);
        QCOMPARE(items(byQty), QStringLiteral("bca"));
        QList<TopSellingProductList> byProfit = rows;
        RankingRules::sort(byProfit, Ranking::HighProfitingProducts);
        QCOMPARE(items(byProfit), QStringLiteral("cab"));
        QList<TopSalesPerformerModel> sellers(2);
        sellers[0].sellerName = QStringLiteral("low");
        sellers[0].profit = 1;
        sellers[1].sellerName = QStringLiteral("high");
        sellers[1].profit = 2;
        RankingRules::sort(sellers);
        QCOMPARE(sellers[0].sellerName, QStringLiteral("high"));
    }
};

QTEST_MAIN(TestReportRules)
#include "test_report_rules.moc"
