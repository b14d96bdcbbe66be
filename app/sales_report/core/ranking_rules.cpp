/*
 * Supplies what each sales ranking needs: its service route, PDF file name and heading, the
 * request body, and the order of the fetched rows. The texts come from one switch in textsOf(), so
 * a new ranking gets its entry there. Seller rows can be rewritten from the period's sales by
 * alignSellers(); that changes the profit they are ordered by, so sorting belongs after it. No
 * state is kept here, and body() reads the signed-in account from appData() at each call.
 */
#include "sales_report/core/ranking_rules.h"

#include "platform/decimal/tax_halves.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"

#include <algorithm>

namespace nv {

namespace {

struct RankingTexts {
    const char* route;
    const char* fileName;
    const char* title;
};

RankingTexts textsOf(Ranking ranking)
{
    switch (ranking) {
    case Ranking::TopSellingProducts:
        return {"nv-get-sales-item-trends", "Top Selling Products.pdf", "TOP-SELLING PRODUCTS"};
    case Ranking::HighProfitingProducts:
        return {"nv-get-sales-high-profiting-products", "High Profiting Products.pdf", "HIGH-PROFITING PRODUCTS"};
    case Ranking::TopPerformingSellers:
        return {"nv-get-sales-top-profiting-seller", "Top Performing Sellers.pdf", "TOP-PERFORMING SELLERS"};
    }
    // Reached for a value outside the enum; the callers then return empty strings.
    return {"", "", ""};
}

}  // namespace

QString RankingRules::route(Ranking ranking)
{
    return QString::fromLatin1(textsOf(ranking).route);
}

QString RankingRules::fileName(Ranking ranking)
{
    return QString::fromLatin1(textsOf(ranking).fileName);
}

QString RankingRules::title(Ranking ranking)
{
    return QString::fromLatin1(textsOf(ranking).title);
}

json::Json RankingRules::body(const QString& startDate, const QString& endDate, const QString& customerId)
{
    const AppData& d = appData();
    json::Json body = json::Json::object();
    body["auth"] = d.globalAuth.toStdString();
    body["user_id"] = d.globalClientId.toStdString();
    body["business_id"] = d.globalBusinessId.toStdString();
    body["start_date"] = startDate.toStdString();
    body["end_date"] = endDate.toStdString();
    body["customer_id"] = customerId.toStdString();
    return body;
}

void RankingRules::sort(QList<TopSellingProductList>& rows, Ranking ranking)
{
    const bool byQuantity = ranking == Ranking::TopSellingProducts;
    // Stable with a strict "greater than", so ties keep the order they came in: profits 5, 9, 5
    // become 9 and then the two 5s as they stood.
    std::stable_sort(
        rows.begin(), rows.end(), [byQuantity](const TopSellingProductList& a, const TopSellingProductList& b) {
            return byQuantity ? a.qtySold > b.qtySold : a.profit > b.profit;
        });
}

void RankingRules::sort(QList<TopSalesPerformerModel>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const TopSalesPerformerModel& a, const TopSalesPerformerModel& b) {
        return a.profit > b.profit;
    });
}

void RankingRules::alignSellers(QList<TopSalesPerformerModel>& rows, const QList<SalesListModel>& periodSales)
{
    struct Sums {
        qint64 price = 0, discount = 0, cost = 0, profit = 0;
    };
    // Summed as whole paise, so adding many sales brings no binary drift: 10.10 and 20.20 are 1010
    // + 2020 = 3030.
    QHash<QString, Sums> bySeller;
    for (const SalesListModel& s : periodSales) {
        Sums& sum = bySeller[s.billerId];
        sum.price += paiseOf(s.totalPrice);
        sum.discount += paiseOf(s.totalDiscount);
        sum.cost += paiseOf(s.totalCost);
        sum.profit += paiseOf(s.totalProfit);
    }
    for (TopSalesPerformerModel& row : rows) {
        // constFind() inserts nothing, so a seller without sales is told apart from one whose sums
        // are zero.
        const auto at = bySeller.constFind(row.id);
        if (at == bySeller.cend())
            continue;
        row.price = fromPaise(at->price);
        row.discount = fromPaise(at->discount);
        // Subtracted in paise before converting: 100000 - 5000 gives 950.00, in step with the
        // price and discount beside it.
        row.totalPrice = fromPaise(at->price - at->discount);
        row.cost = fromPaise(at->cost);
        row.profit = fromPaise(at->profit);
    }
}

QString RankingRules::fetchFailedText()
{
    return L10n::pick(QStringLiteral("The report could not be fetched."), QString::fromUtf8("تعذّر جلب التقرير."));
}

}  // namespace nv
