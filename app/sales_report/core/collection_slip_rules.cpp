/*
 * Works out the figures of a collection slip from a list of sales and turns them into the text map
 * for the receipt service. CollectionSlipTotals::of() sums by payment mode and SlipPeriod::of()
 * finds the dates; for a user-based run, userSlips() first splits the sales by biller. slipMap()
 * only formats what it is given.
 */
#include "sales_report/core/collection_slip_rules.h"

#include "platform/decimal/number_format.h"
#include "sales_report/core/dashboard_figures.h"
#include "shell/l10n/app_localizations.h"

namespace nv {

CollectionSlipTotals CollectionSlipTotals::of(const QList<SalesListModel>& sales)
{
    CollectionSlipTotals t;
    for (const SalesListModel& sale : sales) {
        const QString method = sale.paymentMethod.toLower();
        const double bill = sale.billAmt;
        // The tests are independent, not a chain: a bill of 500 paid by "Cash/UPI" adds 500 to
        // cash and 500 to UPI but only 500 to the total. The modes can therefore add up to more
        // than the total.
        const auto names = [&method](const char* name) { return method.contains(QLatin1String(name)); };
        if (names("cash"))
            t.cash += bill;
        if (names("upi"))
            t.upi += bill;
        if (names("card"))
            t.card += bill;
        if (names("netbank"))
            t.netbank += bill;
        if (names("cheque"))
            t.cheque += bill;
        if (names("dd"))
            t.dd += bill;
        t.total += bill;
    }
    // Cash is left out: 300 in cash and 200 by UPI give 200 to the bank and 500 in total.
    t.toBank = t.upi + t.card + t.netbank + t.cheque + t.dd;
    return t;
}

SlipPeriod SlipPeriod::of(const QList<SalesListModel>& sales)
{
    if (sales.isEmpty())
        return {};
    const SalesListModel* earliest = nullptr;
    const SalesListModel* latest = nullptr;
    QDateTime low;
    QDateTime high;
    for (const SalesListModel& sale : sales) {
        const std::optional<QDateTime> at = DashboardRules::readSalesDate(sale.salesDate);
        // One unreadable date ends the comparison for the whole list, even if earlier sales were
        // read.
        if (!at)
            return SlipPeriod{sales.last().salesDate, sales.first().salesDate};
        // The null pointer marks the first sale, when low holds no date yet. The strict comparison
        // keeps the earlier list entry when two dates are equal.
        if (!earliest || *at < low) {
            earliest = &sale;
            low = *at;
        }
        if (!latest || *at > high) {
            latest = &sale;
            high = *at;
        }
    }
    return SlipPeriod{earliest->salesDate, latest->salesDate};
}

QList<SalesListModel> CollectionSlipRules::salesOf(const QList<SalesListModel>& sales, const UserListModel& user)
{
    QList<SalesListModel> out;
    // Without this, a user with no mobile would match every sale whose biller id is empty.
    if (user.mobile.isEmpty())
        return out;
    for (const SalesListModel& sale : sales)
        if (sale.billerId.compare(user.mobile, Qt::CaseInsensitive) == 0)
            out << sale;
    return out;
}

// Goes through all sales once per user. Users without a sale get no slip, so the result can be
// empty even when there are sales.
QList<UserSlip> CollectionSlipRules::userSlips(const QList<SalesListModel>& sales, const QList<UserListModel>& users)
{
    QList<UserSlip> out;
    for (const UserListModel& user : users) {
        const QList<SalesListModel> own = salesOf(sales, user);
        if (!own.isEmpty())
            out << UserSlip{user.displayName, user.mobile, CollectionSlipTotals::of(own)};
    }
    return out;
}

// The amounts come from t even when a user is given; user->totals is not read, so the caller has
// to pass that user's totals as t.
QHash<QString, QString> CollectionSlipRules::slipMap(
    const CollectionSlipTotals& t, const SlipPeriod& period, const std::optional<UserSlip>& user)
{
    QHash<QString, QString> map;
    map.insert(QStringLiteral("title"), QString::fromLatin1(kTitle));
    // The summary slip has no user keys at all, rather than empty ones.
    if (user) {
        map.insert(QStringLiteral("user"), user->displayName.toUpper());
        map.insert(QStringLiteral("user_id"), user->mobile);
    }
    map.insert(QStringLiteral("date_from"), period.from);
    map.insert(QStringLiteral("date_to"), period.to);
    const auto money = [](double v) { return NumberFormat::money(v); };
    map.insert(QStringLiteral("cash"), money(t.cash));
    map.insert(QStringLiteral("upi"), money(t.upi));
    map.insert(QStringLiteral("card"), money(t.card));
    map.insert(QStringLiteral("netbank"), money(t.netbank));
    map.insert(QStringLiteral("cheque"), money(t.cheque));
    map.insert(QStringLiteral("dd"), money(t.dd));
    map.insert(QStringLiteral("to_bank"), money(t.toBank));
    map.insert(QStringLiteral("total"), money(t.total));
    return map;
}

QString CollectionSlipRules::noUserSalesText()
{
    return L10n::pick(
        QStringLiteral("No user has sales in this period."),
        QString::fromUtf8("لا توجد مبيعات لأي مستخدم في هذه الفترة."));
}

}  // namespace nv
