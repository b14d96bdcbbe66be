#pragma once

#include "documents/pdf_report_export.h"
#include "sales_report/core/list_request.h"
#include "sales_report/core/ranking_rules.h"
#include "sales_report/core/sales_list_rules.h"
#include "shell/lists/period_list.h"

#include <QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace nv {

// Prints the lines of one sale on the connected receipt printer, in the layout of its tax
// system and the paper the printer settings name; nothing without lines or a known paper.
QCoro::Task<> reprintSaleLines(QList<SalesInvoiceListModel> lines);

// The sales invoices of a period, of every customer or of one: filtered by biller here and
// by invoice on the service, summed, reprinted on the receipt printer; a tap on an invoice
// opens its details.
class SalesList : public PeriodList {
    Q_OBJECT
public:
    SalesList(const QString& customerId, const QString& customerName, QWidget* parent = nullptr);
    ~SalesList() override;

    QString customerId() const { return partyId(); }
    QString customerName() const { return partyName(); }

    // Reloads the users and the sales, side by side.
    void refresh();
    QCoro::Task<> _salesList();
    QCoro::Task<> _userList();
    // The biller drop-down's choice; none is "ALL USERS".
    void selectUser(std::optional<UserListModel> user);
    // The print question for the sale of that row, and the reprint after YES.
    QCoro::Task<> _printReceiptDialog(int row);
    QCoro::Task<> doReceiptPrint();
    void openInvoice(int row);

    // The report options dialog of "REPORTS", and the reports it starts.
    QCoro::Task<> _salesReportOption();
    void _generateSalesReport();
    void _generateProfitReport();
    QCoro::Task<> _getTopSellingProducts();
    QCoro::Task<> _getHigProfitingProducts();
    QCoro::Task<> _getTopPerformingSeller();
    void _collectionSlipSummeryPdf();
    void _collectionSlipSummeryPdfUserBased();
    void _startCollectionSlipSummeryPrint();
    void _startCollectionSlipSummeryPrintUserBased();
    void _goToPrinterSettings();

    // Set while a thermal slip run lasts, in this list or another: one run at a time for the
    // whole program, so a second print does nothing meanwhile.
    bool slipPrintGuard() const;
    // The sales of the period as this list last fetched them, in the service's order.
    const QList<SalesListModel>& periodSales() const { return m_periodSales; }
    const SalesListTotals& totals() const { return m_totals; }
    QList<SummaryCell> summaryCells() const;
    const std::optional<UserListModel>& selectedUser() const { return _selectedUser; }
    QString selectedSalesId() const { return _selectedSalesId; }

    QComboBox* billerBox() const { return m_biller; }
    QPushButton* reportsButton() const { return m_reports; }
    QLabel* summaryText() const { return footLabel(); }

protected:
    int recordCount() const override;
    int columnCount() const override { return int(m_columns.size()); }
    QVariant cellData(int row, int column, int role) const override;
    QString columnHeader(int column) const override;
    QVariant rowHeaderIcon() const override;
    void loadPeriod() override { _salesList(); }
    bool opensRecord(int column) const override { return m_columns.at(column) == SalesColumn::Invoice; }
    void openRecord(int row) override { openInvoice(row); }
    void rowHeaderTap(int row) override { _printReceiptDialog(row); }
    QString footText() const override;
    void rebuilt() override;

private:
    QCoro::Task<bool> _salesListById(QString salesId);
    void _calculateFilteredSales();
    // The table and totals of the sales shown now.
    void showSales();
    void fillBillers();

    ReportHost reportHost();
    // The list on "ALL USERS" with every sale of the period; gives those sales.
    QList<SalesListModel> allSalesOfPeriod();
    QCoro::Task<> fetchRanking(Ranking ranking);
    // What a fetch of the period's sales asked for: its dates, customer and search.
    static QString periodKey(const QString& startDate, const QString& endDate, const QString& customerId,
                             const QString& search);
    QCoro::Task<> _collectionSlipSummeryPrint();
    QCoro::Task<> _collectionSlipSummeryPrintUserBased();
    void noPrinterForSlip();

    QList<SalesColumn> m_columns;
    QList<SalesListModel> m_periodSales;
    QString m_periodKey;  // what m_periodSales was fetched for
    SalesListTotals m_totals;
    std::optional<UserListModel> _selectedUser;
    QString _selectedSalesId;

    QComboBox* m_biller = nullptr;
    QPushButton* m_reports = nullptr;
};

}  // namespace nv
