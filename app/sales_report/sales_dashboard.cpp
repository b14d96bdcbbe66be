/*
 * Builds the dashboard page and keeps it in step with the sales fetched for the chosen term. The
 * constructor lays out the widgets, shows the initial state and starts a fetch; selectTerm()
 * repeats the last two steps for another term. _salesList() waits for the records, derives the
 * tile figures and chart lines from them, then calls rebuildChart() and rebuild() to show them.
 * Fetches may overlap: m_latest decides whose answer is used, m_running when the busy state ends.
 * Request, tiles and time axis all read one shared clock.
 */
#include "sales_report/sales_dashboard.h"

#include "sales_report/core/list_request.h"
#include "sales_report/core/screen_clock.h"
#include "sales_report/sales_list.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/mounted.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplineSeries>
#include <QStackedWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace nv {

namespace {

// Made on first use and shared by every dashboard, so a clock set through setClock() outlasts the
// page that was open at the time.
ScreenClock& screenClock()
{
    static ScreenClock clock;
    return clock;
}

QDateTime now()
{
    return screenClock().now();
}

// A raised card with its caption above its value; a tap runs `onTap` when there is one.
class Tile : public QFrame {
public:
    // Hands the value label back through `value`; the label is the tile's child and is deleted
    // with it, so the caller keeps only a plain pointer.
    Tile(const QString& caption, std::function<void()> onTap, QLabel** value, QWidget* parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("dashboardTile"));
        setStyleSheet(QStringLiteral("#dashboardTile { background: white; border-radius: 12px; }"));
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(14);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, 60));
        setGraphicsEffect(shadow);
        setMinimumHeight(90);
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        auto* title = new QLabel(caption, this);
        title->setStyleSheet(QStringLiteral("color: #607D8B;"));
        title->setAlignment(Qt::AlignCenter);
        *value = new QLabel(this);
        QFont big = (*value)->font();
        big.setPixelSize(22);
        big.setBold(true);
        (*value)->setFont(big);
        (*value)->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        column->addWidget(*value);
    }

protected:
    // Releases over the caption or the value arrive here as well, because a plain QLabel leaves
    // mouse events to its parent.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QFrame::mouseReleaseEvent(event);
        if (m_onTap)
            m_onTap();
    }

private:
    // Empty for a tile that only shows a figure; it is tested before the call because calling an
    // empty std::function throws.
    std::function<void()> m_onTap;
};

}  // namespace

void Dashboard::setClock(std::function<QDateTime()> clock)
{
    screenClock().fixed = std::move(clock);
}

Dashboard::Dashboard(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("Dashboard"));
    QVBoxLayout* layout = pageColumn(this);
    layout->addWidget(pageAppBar(this, appData().globalAppName));
    // busyBar() gives two widgets: the strip takes the place in the layout, while m_progress is
    // what rebuild() shows and hides.
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);
    auto* heading = new QLabel(L10n::pick("Dashboard", "لوحة التحكم"), this);
    QFont font = heading->font();
    font.setPixelSize(18);
    font.setBold(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    heading->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(16, 8, 16, 16);
    grid->setSpacing(14);

    auto* chartBlock = new QWidget(body);
    auto* chartColumn = new QVBoxLayout(chartBlock);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    auto* termRow = new QHBoxLayout;
    const QString termNames[3] = {
        L10n::pick("Weekly", "أسبوعياً"), L10n::pick("Monthly", "شهرياً"), L10n::pick("Yearly", "سنوياً")};
    for (int i = 0; i < 3; ++i) {
        m_terms[i] = new QPushButton(termNames[i], chartBlock);
        m_terms[i]->setObjectName(QStringLiteral("term%1").arg(i));
        // The button's index doubles as the enum value, so the names above must stand in the order
        // of DashboardTerm; rebuild() and termButton() cast the other way.
        const auto term = DashboardTerm(i);
        connect(m_terms[i], &QPushButton::clicked, this, [this, term] { selectTerm(term); });
        termRow->addWidget(m_terms[i]);
    }
    chartColumn->addLayout(termRow);
    m_chartArea = new QStackedWidget(chartBlock);
    m_chartArea->setFixedHeight(275);
    m_waiting = new Spinner(Spinner::Kind::ThreeBounce, 40, m_chartArea);
    auto* waitingBox = new QWidget(m_chartArea);
    auto* waitingLayout = new QVBoxLayout(waitingBox);
    waitingLayout->addWidget(m_waiting, 0, Qt::AlignCenter);
    m_chartView = new QChartView(m_chartArea);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    // The order of these two calls matters: rebuild() picks the page by number, 0 for the spinner
    // and 1 for the chart.
    m_chartArea->addWidget(waitingBox);
    m_chartArea->addWidget(m_chartView);
    chartColumn->addWidget(m_chartArea);
    grid->addWidget(chartBlock, 0, 0, 1, 2);

    // The order is tied to rebuild(), which writes each figure by its index in m_tileValues.
    const QString captions[6] = {
        L10n::pick("Sales Today", "مبيعات اليوم"),
        L10n::pick("Profit Today", "ربح اليوم"),
        L10n::pick("Invoices Today", "فواتير اليوم"),
        L10n::pick("Invoices Month", "فواتير الشهر"),
        L10n::pick("Current Month Sales", "مبيعات الشهر الحالي"),
        L10n::pick("Current Month Profit", "ربح الشهر الحالي")};
    for (int i = 0; i < 6; ++i) {
        // Stays empty for the last two tiles, which therefore get neither the hand cursor nor a
        // tap.
        std::function<void()> onTap;
        if (i < 4)
            onTap = [this] { openSalesList(); };
        auto* tile = new Tile(captions[i], onTap, &m_tileValues[i], body);
        m_tileValues[i]->setObjectName(QStringLiteral("tileValue%1").arg(i));
        // The first four tiles fill rows 1 and 2 in pairs: tile 3 goes to row 1 + 3 / 2 = 2,
        // column 1. Tiles 4 and 5 take rows 3 and 4 across both columns.
        if (i < 4)
            grid->addWidget(tile, 1 + i / 2, i % 2);
        else
            grid->addWidget(tile, 3 + (i - 4), 0, 1, 2);
    }
    // The empty row 5 takes the spare height, so the tiles are not stretched on a tall window.
    grid->setRowStretch(5, 1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    // Needs the term buttons, tile labels, progress bar and chart area, so it comes after all of
    // them are made.
    rebuild();
    // A QCoro task starts running when called, so the fetch goes on although its result is
    // dropped.
    _salesList();
}

Dashboard::~Dashboard()
{
    appData().globalPeriodSales.clear();
}

bool Dashboard::chartShown() const
{
    return m_chartArea->currentWidget() == m_chartView;
}

// Marks the new button at once, while figures and lines stay those of the previous answer until
// the new one arrives. A fetch already under way is not stopped; its answer is passed over by its
// ticket.
void Dashboard::selectTerm(DashboardTerm term)
{
    m_term = term;
    rebuild();
    _salesList();
}

void Dashboard::openSalesList()
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new SalesList(QString(), QString())));
}

// Ends the busy state only when no fetch is left. With Weekly and then Monthly under way m_running
// is 2; the first answer brings it to 1 and the bar stays, the second to 0 and it goes.
void Dashboard::_setLoadingFalse()
{
    if (m_running > 0)
        return;
    m_loading.setLoadingFalse({&m_isLoading});
}

QCoro::Task<> Dashboard::_salesList()
{
    // The page may be deleted during the wait below, so no member may be touched after it until
    // this has been tested.
    const Mounted mounted(this);
    const int ticket = ++m_latest;
    ++m_running;
    // Kept for the whole run, so the request and the series worked out from its answer use the
    // same term.
    const DashboardTerm term = m_term;
    m_loading.setLoading({&m_isLoading});
    ListAnswer<SalesListModel> sales = co_await fetchRecords<SalesListModel>(
        DashboardRules::salesBody(term, now()), QStringLiteral("nv-get-sales"), ListWait::Report);
    if (!mounted)
        co_return;
    // Counted down before the ticket is compared; otherwise an outdated answer would leave
    // m_running above zero and the busy state would never end.
    --m_running;
    _setLoadingFalse();
    if (ticket != m_latest)
        co_return;  // a later term's answer counts
    if (!sales) {
        // The retry can be pressed long after this coroutine has ended, when `mounted` is gone, so
        // it needs its own guard. It fetches the term selected at that moment, not the one that
        // failed.
        QPointer<Dashboard> self = this;
        const auto retry = [self] {
            if (self)
                self->_salesList();
        };
        if (sales.outcome == ListStatus::Outcome::OtherStatus)
            statusAnswerDialog(this, sales.statusAnswer, retry);
        else
            noConnectivity(this, retry);
        co_return;
    }
    m_sales = std::move(sales.records);
    appData().globalPeriodSales = m_sales;
    m_tiles = DashboardTiles::of(m_sales, now().date());
    m_series = DashboardSeries::of(m_sales, term, appData().globalTaxSystem);
    // rebuildChart() reads m_term, not `term`. The two agree here because selectTerm() changes
    // m_term and takes a new ticket in one go, and only the newest ticket gets this far.
    rebuildChart();
    rebuild();
}

// Writes the current state into the widgets and fetches nothing, so it can be called at any time;
// m_loading uses it as its callback.
void Dashboard::rebuild()
{
    m_progress->setVisible(m_isLoading);
    for (int i = 0; i < 3; ++i)
        m_terms[i]->setStyleSheet(int(m_term) == i
                                      ? QStringLiteral("QPushButton { border: 2px solid #FFC107; border-radius: 6px; padding: 6px; }")
                                      : QStringLiteral("QPushButton { border: 1px solid #81D4FA; border-radius: 6px; padding: 6px; }"));
    m_tileValues[0]->setText(DashboardRules::money(m_tiles.salesToday));
    m_tileValues[1]->setText(DashboardRules::money(m_tiles.profitToday));
    m_tileValues[2]->setText(QString::number(m_tiles.invoicesToday));
    m_tileValues[3]->setText(QString::number(m_tiles.invoicesMonth));
    m_tileValues[4]->setText(DashboardRules::money(m_tiles.salesMonth));
    m_tileValues[5]->setText(DashboardRules::money(m_tiles.profitMonth));
    // The chart page needs a finished fetch and at least one record; an empty answer keeps page 0.
    const bool waiting = m_isLoading || m_sales.isEmpty();
    m_chartArea->setCurrentIndex(waiting ? 0 : 1);
}

void Dashboard::rebuildChart()
{
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    const QDateTime end = now();
    const QDateTime start = DashboardRules::chartStart(m_term, end);
    // Labels of our own: Qt's date axis writes the locale's digits, the rest of the screen Latin ones.
    auto* xAxis = new QCategoryAxis;
    xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const double axisStart = double(DashboardRules::stepStart(m_term, start).toMSecsSinceEpoch());
    xAxis->setStartValue(axisStart);
    xAxis->setRange(axisStart, double(end.toMSecsSinceEpoch()));
    // QCategoryAxis ignores a label that repeats an earlier one or whose value is not above the
    // last, so the labels must be distinct and in rising order.
    for (const auto& [at, label] : DashboardRules::axisLabels(m_term, start, end, L10n::displayLocale()))
        xAxis->append(label, double(at.toMSecsSinceEpoch()));
    auto* yAxis = new QValueAxis;
    const double step = DashboardRules::labelStep(m_term);
    // Starting both at zero keeps the zero line inside the range even when all values lie on one
    // side of it.
    double low = 0.0, high = 0.0;
    const auto addLine = [&](const QList<QPointF>& points, const QString& name, const QColor& colour) {
        auto* line = new QSplineSeries;
        line->setName(name);
        line->setColor(colour);
        line->replace(points);
        for (const QPointF& p : points) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
        chart->addSeries(line);
        return line;
    };
    QList<QSplineSeries*> lines{
        addLine(m_series.sales, L10n::pick("Sales", "مبيعات"), QColor(0xF44336)),
        addLine(m_series.cost, L10n::pick("Cost", "كلفة"), QColor(0x03A9F4)),
        addLine(m_series.profit, L10n::pick("Profit", "الربح"), QColor(0x8BC34A))};
    // Under any other label no tax line is drawn, and the tax values do not widen the vertical
    // range either.
    if (m_series.taxLabel == QLatin1String("VAT"))
        lines << addLine(m_series.tax, L10n::pick("VAT", "القيمة المضافة"), QColor(0xFFEB3B));
    else if (m_series.taxLabel == QLatin1String("GST"))
        lines << addLine(m_series.tax, L10n::pick("GST", "الضريبة"), QColor(0xFFEB3B));
    yAxis->setTickType(QValueAxis::TicksDynamic);
    yAxis->setTickAnchor(0.0);
    yAxis->setTickInterval(step);
    yAxis->setLabelFormat(QStringLiteral("%.0f"));
    // Widens the range to whole steps: with a step of 1000, values from -250 to 3200 give -1000 to
    // 4000. If all values are zero the top is still one step, so the range never collapses.
    yAxis->setRange(std::floor(low / step) * step, std::max(step, std::ceil(high / step) * step));
    // Both axes must belong to the chart before a series can be attached to them.
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    for (QSplineSeries* line : lines) {
        line->attachAxis(xAxis);
        line->attachAxis(yAxis);
    }
    // setChart() leaves the previous chart to the caller, so it is deleted here, once the view has
    // let go of it.
    QChart* old = m_chartView->chart();
    m_chartView->setChart(chart);
    delete old;
}

}  // namespace nv

#include "moc_sales_dashboard.cpp"
