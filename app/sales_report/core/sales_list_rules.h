#pragma once

#include "models/sales_invoice_list_model.h"
#include "models/sales_list_model.h"
#include "models/user_list_model.h"
#include "platform/escpos/escpos_generator.h"
#include "platform/json/json_writer.h"
#include "shell/api/period_request.h"

#include <QList>
#include <QString>

#include <optional>

namespace nv {

// The sums of the sales shown.
struct SummaryCell;

struct SalesListTotals {
    double totalBill = 0.0;
    double totalPrice = 0.0;
    double totalDiscount = 0.0;
    double totalCost = 0.0;
    double totalGst = 0.0;
    double totaliGst = 0.0;
    double totalVat = 0.0;
    double totalCess = 0.0;
    double totalAddlCess = 0.0;
    double totalRoundingOff = 0.0;
    double totalLoyaltyPoints = 0.0;
    double totalProfit = 0.0;

    static SalesListTotals of(const QList<SalesListModel>& sales);
};

// A one-row table of headers above values, as the lists' totals rows show them.
QString summaryHtml(const QList<SummaryCell>& cells);

enum class SalesColumn { Invoice, Biller, Customer, Date, Bill, Price, Cost, Gst, Igst, Cess, AddlCess, Vat, Profit };

// A header or value of the summary row.
struct SummaryCell {
    QString header;
    QString value;
};

struct SalesListRules {
    static QList<SalesColumn> columns(const QString& role, const QString& taxSystem);
    static QString header(SalesColumn column);
    static QString cell(const SalesListModel& sale, SalesColumn column);

    // "INVS", "PRICE", ..., "BILL", "PROFIT" with their values.
    static QList<SummaryCell> summary(const SalesListTotals& totals, int count, const QString& role,
                                      const QString& taxSystem, double cessRate);

    // The sales whose biller_name contains the user's display_name, any case; all without a user.
    static QList<SalesListModel> byBiller(const QList<SalesListModel>& sales, const std::optional<UserListModel>& user);

    // A search text is sent once it has 4 characters or more.
    static bool searchSubmits(const QString& text) { return periodSearchSubmits(text); }

    static json::Json salesBody(const QString& search, const QString& startDate, const QString& endDate,
                                const QString& customerId);
    static json::Json usersBody();
    static json::Json salesByIdBody(const QString& salesId);

    // "58mm" or "80mm"; nothing for any other text.
    static std::optional<escpos::Paper> paper(const QString& paperSize);
};

}  // namespace nv
