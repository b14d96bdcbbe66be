#pragma once

#include "estimate_report/core/estimate_rules.h"
#include "models/estimate_list_model.h"
#include "sales_report/core/item_return_entry.h"
#include "sales_report/document_lines_model.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QAbstractTableModel>
#include <QCoroTask>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace nv {

class DataTable;
class Spinner;

// The line table of one estimate, from AppData::globalEstimateDetails.
using EstimateLinesModel = DocumentLinesModel<EstimateDetailsListModel>;

// One estimate line by line with its customer and totals: lines are struck from it on the
// service, it is exported, or it becomes the counter's basket.
class EstimateDetails : public Page {
    Q_OBJECT
public:
    EstimateDetails(EstimateListModel estimateListModel, std::function<void()> refreshCallback,
                    std::function<void()> backCallback, QWidget* parent = nullptr);
    ~EstimateDetails() override;

    const EstimateListModel& estimateListModel() const { return m_header; }
    const InvoiceTotals& totals() const { return m_totals; }
    QList<SummaryCell> totalsCells() const;
    ItemReturnEntry& returnEntry() { return m_entry; }

    QCoro::Task<> _getCustomerById();
    QCoro::Task<> _estimateListById(QString estimateId);
    QCoro::Task<> tapRow(int row);
    void tapSelectAll();
    void clearPicks();
    QCoro::Task<> _returnDialog();
    QCoro::Task<> _postItemReturn();
    // The estimate into the counter's basket (asks first when the basket holds lines).
    QCoro::Task<> addToBasket();

    bool isTableLoading() const { return m_isTableLoading; }
    bool isLoading() const { return m_isLoading; }

    QLabel* numberLine() const { return m_numberLine; }
    DataTable* table() const { return m_table; }
    EstimateLinesModel* model() const { return m_model; }
    QLabel* totalsText() const { return m_totalsText; }
    QLabel* deleteText() const { return m_deleteText; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* clearButton() const { return m_clear; }
    QToolButton* basketButton() const { return m_basket; }

    // The clock of the deletion dates and basket lines (tests fix it).
    static void setClock(std::function<QDateTime()> clock);

private:
    void _setLoadingFalse();
    void rebuild();
    void syncReturnList();
    QCoro::Task<> postEntries(json::Json body);
    void exportEstimate();

    EstimateListModel m_header;
    std::function<void()> m_refresh;
    std::function<void()> m_back;
    bool m_isTableLoading = true;
    bool m_isLoading = false;
    bool m_posting = false;
    bool m_converting = false;
    InvoiceTotals m_totals;
    ItemReturnEntry m_entry;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    QLabel* m_numberLine = nullptr;
    QToolButton* m_basket = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    EstimateLinesModel* m_model = nullptr;
    QWidget* m_deleteBlock = nullptr;
    QLabel* m_deleteText = nullptr;
    QPushButton* m_clear = nullptr;
    QLabel* m_totalsText = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_delete = nullptr;
};

}  // namespace nv
