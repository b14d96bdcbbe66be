#pragma once

#include "customers_screen/core/receipt_rules.h"
#include "sales_report/core/list_request.h"
#include "sales_report/core/sales_list_rules.h"
#include "sales_report/date_range_filter.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>
#include <QMap>

class QLabel;
class QProgressBar;
class QPushButton;

namespace nv {

class DataTable;
class Spinner;
struct VendorPaymentsModel;
template <class Payment>
class PaymentsTableModel;

// The payments made to suppliers in a date range, of one supplier (its map from the supplier
// list) or of every supplier (a map of empty texts, from the More screen), with their count,
// totals and the statements. Of loads that overlap, the newest one's answer is shown.
class VendorPayments : public Page {
    Q_OBJECT
public:
    explicit VendorPayments(QMap<QString, QString> supplier, QWidget* parent = nullptr);
    ~VendorPayments() override;

    bool onBackPressed() override;

    const QMap<QString, QString>& supplier() const { return m_supplier; }
    const DateRange& range() const { return m_dates->range(); }
    // The range of the payments on show: that of the newest load that answered.
    const DateRange& shownRange() const { return m_shownRange; }
    receipt_rules::Totals totals() const { return m_totals; }
    bool isFirstLoad() const { return m_firstLoad; }
    bool isBusy() const { return m_busy; }

    void setDate();
    QCoro::Task<> _paymentList();
    void _exportPdfVendorReceiptsForAll();
    void _exportPdfVendorReceipts();
    void _setLoadingFalse();

    DateRangeFilter* dateRow() const { return m_dates; }
    DataTable* table() const { return m_table; }
    QPushButton* exportButton() const { return m_export; }
    QLabel* summary() const { return m_summary; }
    // NOS, PAID and RTND with their values, as the summary shows them (in reading order).
    QList<SummaryCell> summaryCells() const;
    QLabel* supplierLine() const { return m_supplierLine; }

private:
    void rebuild();
    void exportStatement(bool oneSupplier);
    bool oneSupplier() const;

    QMap<QString, QString> m_supplier;
    DateRange m_shownRange;
    receipt_rules::Totals m_totals;
    bool m_firstLoad = true;
    bool m_busy = false;
    LoadSequence m_loads;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    QLabel* m_supplierLine = nullptr;
    DateRangeFilter* m_dates = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    PaymentsTableModel<VendorPaymentsModel>* m_model = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_summary = nullptr;
};

}  // namespace nv
