#pragma once

#include "documents/pdf_report_export.h"
#include "sales_report/core/list_request.h"
#include "sales_report/core/ranking_rules.h"
#include "sales_report/core/sales_list_rules.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QAbstractTableModel>
#include <QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace nv {

class DataTable;
class DateRangeFilter;
class Spinner;

// Prints the lines of one sale on the connected receipt printer, in the layout of its tax
// system and the paper the printer settings name; nothing without lines or a known paper.
QCoro::Task<> reprintSaleLines(QList<SalesInvoiceListModel> lines);

// The sales table: one row per sale of AppData::globalSalesList, in list order.
class SalesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SalesTableModel(QObject* parent = nullptr);
    void reload();
    const QList<SalesColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<SalesColumn> m_columns;
};

// The sales invoices of a period, of every customer or of one: filtered by biller here and
// by invoice on the service, summed, reprinted on the receipt printer; a tap on an invoice
// opens its details.
class SalesList : public Page {
    Q_OBJECT
public:
    SalesList(const QString& customerId, const QString& customerName, QWidget* parent = nullptr);
    ~SalesList() override;

    QString customerId() const { return m_customerId; }
    QString customerName() const { return m_customerName; }

    // Reloads the users and the sales, side by side.
    void refresh();
    QCoro::Task<> _salesList();
    QCoro::Task<> _userList();
    // The biller drop-down's choice; none is "ALL USERS".
    void selectUser(std::optional<UserListModel> user);
    void submitSearch();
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

    bool isInitialLoad() const { return m_isInitialLoad; }
    bool isLoading() const { return m_isLoading; }
    // A report or slip is being made (the progress bar shows, not the spinner).
    bool isReportLoading() const { return m_isReportLoading; }
    // Set while a thermal slip run lasts: a second print does nothing meanwhile.
    bool slipPrintGuard() const { return _slipPrintGuard; }
    // The sales of the period as this list last fetched them, in the service's order.
    const QList<SalesListModel>& periodSales() const { return m_periodSales; }
    const SalesListTotals& totals() const { return m_totals; }
    QList<SummaryCell> summaryCells() const;
    const std::optional<UserListModel>& selectedUser() const { return _selectedUser; }
    QString selectedSalesId() const { return _selectedSalesId; }

    DateRangeFilter* dateFilter() const { return m_dates; }
    QLineEdit* searchField() const { return m_search; }
    QComboBox* billerBox() const { return m_biller; }
    DataTable* table() const { return m_table; }
    SalesTableModel* model() const { return m_model; }
    QPushButton* reportsButton() const { return m_reports; }
    QLabel* summaryText() const { return m_summary; }

private:
    QCoro::Task<bool> _salesListById(QString salesId);
    void _calculateFilteredSales();
    void _setLoadingFalse();
    void rebuild();
    void fillBillers();

    // The report-busy flag: on while any report or slip run works.
    void setReportBusy(bool busy);
    // Clears the shared busy flag once neither the list nor a report is busy.
    void settleBusy();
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

    QString m_customerId;
    QString m_customerName;
    bool m_isInitialLoad = true;
    bool m_isLoading = false;
    bool m_isReportLoading = false;
    int m_reportRuns = 0;
    bool _slipPrintGuard = false;
    QList<SalesListModel> m_periodSales;
    QString m_periodKey;  // what m_periodSales was fetched for
    SalesListTotals m_totals;
    std::optional<UserListModel> _selectedUser;
    QString _selectedSalesId;
    LoadSequence m_loads;
    int m_fetches = 0;  // reprint fetches under way
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    QComboBox* m_biller = nullptr;
    DateRangeFilter* m_dates = nullptr;
    QLineEdit* m_search = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    SalesTableModel* m_model = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_reports = nullptr;
};

}  // namespace nv
