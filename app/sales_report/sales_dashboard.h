#pragma once

#include "sales_report/core/dashboard_figures.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>

#include <functional>

class QChartView;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace nv {

class Spinner;

// The administrator's view of how sales go: today's and this month's figures in six tiles
// and the sales, cost, profit and tax of a term as lines over time. The screen keeps the
// sales it fetched to itself, so the sales list opened from a tile leaves them as they are.
class Dashboard : public Page {
    Q_OBJECT
public:
    explicit Dashboard(QWidget* parent = nullptr);
    ~Dashboard() override;

    DashboardTerm term() const { return m_term; }
    void selectTerm(DashboardTerm term);
    QCoro::Task<> _salesList();

    bool isLoading() const { return m_isLoading; }
    const DashboardTiles& tiles() const { return m_tiles; }
    const DashboardSeries& series() const { return m_series; }
    const QList<SalesListModel>& sales() const { return m_sales; }

    QLabel* tileValue(int index) const { return m_tileValues[index]; }
    QPushButton* termButton(DashboardTerm term) const { return m_terms[int(term)]; }
    QChartView* chartView() const { return m_chartView; }
    bool chartShown() const;
    void openSalesList();

    // The clock of the terms and tiles (tests fix it).
    static void setClock(std::function<QDateTime()> clock);

private:
    void _setLoadingFalse();
    void rebuild();
    void rebuildChart();

    DashboardTerm m_term = DashboardTerm::Weekly;
    bool m_isLoading = true;
    int m_latest = 0;
    int m_running = 0;
    QList<SalesListModel> m_sales;
    DashboardTiles m_tiles;
    DashboardSeries m_series;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    QStackedWidget* m_chartArea = nullptr;
    Spinner* m_waiting = nullptr;
    QChartView* m_chartView = nullptr;
    QPushButton* m_terms[3] = {};
    QLabel* m_tileValues[6] = {};
};

}  // namespace nv
