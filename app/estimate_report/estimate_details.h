#pragma once

#include "estimate_report/core/estimate_rules.h"
#include "models/estimate_list_model.h"
#include "sales_report/details_screen.h"
#include "sales_report/document_lines_model.h"

#include <QCoroTask>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace nv {

// The line table of one estimate, from AppData::globalEstimateDetails.
using EstimateLinesModel = DocumentLinesModel<EstimateDetailsListModel>;

// One estimate line by line with its customer and totals: lines are struck from it on the
// service, it is exported, or it becomes the counter's basket.
class EstimateDetails : public DetailsScreen {
    Q_OBJECT
public:
    EstimateDetails(EstimateListModel estimateListModel, std::function<void()> refreshCallback,
                    std::function<void()> backCallback, QWidget* parent = nullptr);
    ~EstimateDetails() override;

    // The back key is never refused here.
    bool onBackPressed() override { return true; }

    const EstimateListModel& estimateListModel() const { return m_header; }
    const InvoiceTotals& totals() const { return m_totals; }
    QList<SummaryCell> totalsCells() const override;

    QCoro::Task<> _getCustomerById();
    QCoro::Task<> _estimateListById(QString estimateId);
    QCoro::Task<> _returnDialog() override;
    QCoro::Task<> _postItemReturn() override;
    // The estimate into the counter's basket (asks first when the basket holds lines).
    QCoro::Task<> addToBasket();

    QLabel* numberLine() const { return m_numberLine; }
    EstimateLinesModel* model() const { return m_lines; }
    QLabel* deleteText() const { return returnText(); }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* deleteButton() const { return m_delete; }
    QToolButton* basketButton() const { return m_basket; }

private:
    void showParts() override;
    QList<SummaryCell> pickCells() const override;
    void syncReturnList() override;
    bool hasReturnLines() const override { return !appData().globalEstimateReturns.isEmpty(); }
    QCoro::Task<std::optional<double>> askQuantity(int row) override;
    QString returnedInFullText() const override { return {}; }
    void exportEstimate();

    EstimateListModel m_header;
    std::function<void()> m_back;
    bool m_converting = false;
    InvoiceTotals m_totals;

    QLabel* m_numberLine = nullptr;
    QToolButton* m_basket = nullptr;
    EstimateLinesModel* m_lines = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_delete = nullptr;
};

}  // namespace nv
