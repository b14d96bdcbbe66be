#pragma once

#include "models/sales_list_model.h"
#include "models/top_sales_performer_model.h"
#include "models/top_selling_product_list.h"
#include "platform/json/json_writer.h"

#include <QList>
#include <QString>

namespace nv {

// The three rankings of the sales list's period, fetched from the service.
enum class Ranking { TopSellingProducts, HighProfitingProducts, TopPerformingSellers };

struct RankingRules {
    static QString route(Ranking ranking);
    static QString fileName(Ranking ranking);
    static QString title(Ranking ranking);

    // "auth", "user_id" (the client id), "business_id", "start_date", "end_date", "customer_id".
    static json::Json body(const QString& startDate, const QString& endDate, const QString& customerId);

    // Descending by the ranking's key: the quantity sold, or the profit.
    static void sort(QList<TopSellingProductList>& rows, Ranking ranking);
    static void sort(QList<TopSalesPerformerModel>& rows);

    // Each seller's price, discount, revenue, cost and profit as the sales of the same period
    // print them: the sums of the seller's sales' own figures, so that the sellers add up to
    // the sales and profit reports to the paisa (the service's rows round each seller's exact
    // sum, which may part from the sum of the sales' rounded figures). `periodSales` is every
    // sale the ranking counts; a seller without one there keeps the service's figures.
    static void alignSellers(QList<TopSalesPerformerModel>& rows, const QList<SalesListModel>& periodSales);

    static QString fetchFailedText();
};

}  // namespace nv
