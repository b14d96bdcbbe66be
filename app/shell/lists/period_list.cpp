/*
 * Lays out a list screen for a period (title, dates, search, table and foot) from a
 * PeriodListShape and keeps its busy marks right while several jobs overlap. A date pick or a
 * submitted search calls loadPeriod. Loads are bracketed by beginLoad and endLoad, other jobs by
 * beginWork and endWork, reports by setReportBusy; each ending comes to settle, which clears the
 * load flags once no load or work is left. The table model keeps no records: it passes the view's
 * questions to the list, and showRecords makes the view ask again. The owner calls open once the
 * screen is built.
 */
#include "shell/lists/period_list.h"

#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/lists/date_range_filter.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

PeriodTableModel::PeriodTableModel(PeriodList* list)
    : QAbstractTableModel(list),
      m_list(list)
{}

// There is no copy to refresh, so the reset has nothing between its two calls; it makes the view
// drop what it knows and ask again for counts and cells.
void PeriodTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

// A valid parent means a cell, and cells have no children in a flat table. A detached model counts
// as empty.
int PeriodTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_list ? 0 : m_list->recordCount();
}

int PeriodTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_list ? 0 : m_list->columnCount();
}

QVariant PeriodTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_list || !index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    return m_list->cellData(index.row(), index.column(), role);
}

QVariant PeriodTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_list)
        return {};
    if (orientation == Qt::Vertical) {
        // Rows are numbered downwards: of 5 rows the first shows 5 and the last shows 1.
        if (role == Qt::DisplayRole)
            return QString::number(rowCount() - section);
        if (role == Qt::DecorationRole)
            return m_list->rowHeaderIcon();
        return {};
    }
    if (role == Qt::DisplayRole && section < columnCount())
        return m_list->columnHeader(section);
    return {};
}

PeriodList::PeriodList(PeriodListShape shape, QWidget* parent)
    : Page(parent),
      m_shape(std::move(shape))
{
    setObjectName(m_shape.objectName);
    QVBoxLayout* layout = pageColumn(this);
    layout->addWidget(pageAppBar(this, appData().globalAppName));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);

    m_titleColumn = new QVBoxLayout;
    const Qt::Alignment titleAlignment = m_shape.centredTitle ? Qt::AlignCenter : Qt::Alignment();
    auto* title = new QLabel(m_shape.title, this);
    QFont heading = title->font();
    heading.setPixelSize(18);
    heading.setBold(true);
    title->setFont(heading);
    title->setAlignment(titleAlignment);
    m_titleColumn->addWidget(title);
    // Without a party name no line is made and m_partyLine is not set here.
    if (!m_shape.partyName.isEmpty()) {
        m_partyLine = new QLabel(m_shape.partyCaption + m_shape.partyName, this);
        m_partyLine->setObjectName(m_shape.partyLineName);
        if (m_shape.centredTitle)
            m_partyLine->setAlignment(titleAlignment);
        m_titleColumn->addWidget(m_partyLine);
    }
    if (m_shape.centredTitle) {
        m_titleColumn->setContentsMargins(0, 0, 0, 0);
        m_titleColumn->setSpacing(0);
        layout->addLayout(m_titleColumn);
    } else {
        m_titleRow = new QHBoxLayout;
        m_titleRow->setContentsMargins(16, 8, 16, 4);
        m_titleRow->addLayout(m_titleColumn);
        m_titleRow->addStretch();
        layout->addLayout(m_titleRow);
    }

    // Made before the date row, which takes it in its host, but laid out below it.
    auto* search = new TextField(this);
    search->setInputLimit(75);
    m_search = search;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(L10n::pick(
        QStringLiteral("Search Bill ID / Scan Barcode"), QStringLiteral("البحث عن رقم الفاتورة / مسح الباركود")));
    m_search->addAction(
        QIcon(homeIcon(QStringLiteral("receipt"), 18, home_colors::primary)), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::returnPressed, this, &PeriodList::submitSearch);

    // The guarded pointer lets the stored callback do nothing once the list is gone.
    QPointer<PeriodList> self = this;
    m_dates = new DateRangeFilter(
        {m_shape.firstDate,
         [self] {
             if (self)
                 self->loadPeriod();
         },
         m_search},
        this);
    layout->addWidget(m_dates);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 4, 16, 4);
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);

    // The spinner and the table have the same stretch, and rebuild shows one or the other, so they
    // take turns in the same space.
    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_model = new PeriodTableModel(this);
    m_table = new DataTable(this);
    m_table->setObjectName(m_shape.tableName);
    m_table->setCornerText(L10n::pick(QStringLiteral("SL#"), QStringLiteral("رقم متسلسل")));
    m_table->setDefaultColumnWidth(m_shape.defaultColumnWidth);
    if (m_shape.rowHeaderWidth > 0)
        m_table->setRowHeaderWidth(m_shape.rowHeaderWidth);
    m_table->setRowHeight(m_shape.rowHeight);
    m_table->setKeyboardTaps(true);
    layout->addWidget(m_table, 1);
    connect(m_table, &DataTable::rowHeaderTapped, this, [this](int row) { rowHeaderTap(row); });
    // The column is checked first, so opensRecord is asked about existing columns alone; a tap on
    // a column it declines does nothing.
    connect(m_table, &DataTable::cellTapped, this, [this](int row, int column) {
        if (column >= 0 && column < columnCount() && opensRecord(column))
            openRecord(row);
    });

    const bool summary = m_shape.foot == PeriodListShape::Foot::Summary;
    const QString footName = summary ? QStringLiteral("summaryRow") : QStringLiteral("totalsRow");
    auto* foot = new QFrame(this);
    foot->setObjectName(footName);
    foot->setStyleSheet(QStringLiteral("#%1 { background: white; border-top: 1px solid #D5DBDF; }").arg(footName));
    m_footRow = new QHBoxLayout(foot);
    m_footRow->setContentsMargins(16, 8, 16, 8);
    // A totals text is pushed to the far end by this stretch; a summary text takes the spare width
    // itself. Buttons added later stand after the text either way.
    if (!summary)
        m_footRow->addStretch();
    m_footLabel = new QLabel(foot);
    m_footLabel->setObjectName(summary ? QStringLiteral("summaryText") : QStringLiteral("totalsText"));
    m_footLabel->setTextFormat(Qt::RichText);
    m_footRow->addWidget(m_footLabel, summary ? 1 : 0);
    layout->addWidget(foot);
}

// The model and the table are children, deleted in the base destructors when this class's own
// members are already destroyed. Detaching first makes the model answer with no rows and no
// columns in that time.
PeriodList::~PeriodList()
{
    // The screen's part has gone: the table asks it nothing more.
    m_model->detach();
}

// The period is set before the model is attached and the screen drawn, so a load started
// afterwards finds its dates ready.
void PeriodList::open()
{
    m_dates->setDate();
    m_table->setModel(m_model);
    m_table->setColumnWidths(m_shape.columnWidths);
    m_model->reload();
    rebuild();
}

// Answers false in one case: the shape asks for holding back and the global loading flag is set.
bool PeriodList::onBackPressed()
{
    return !(m_shape.holdsBackWhileBusy && appData().globalIsLoading);
}

void PeriodList::addUnderTitle(QWidget* widget)
{
    m_titleColumn->addWidget(widget);
}

// Needs a shape with centredTitle false, as the constructor makes m_titleRow in that branch alone.
// For the Tab order the widget is put right after whatever came before the start date field.
void PeriodList::addBesideTitle(QWidget* widget)
{
    m_titleRow->addWidget(widget);
    // Tab reaches it before the dates, as it stands above them.
    QWidget::setTabOrder(m_dates->startField()->previousInFocusChain(), widget);
}

// The button belongs to the foot frame, reached through the label's parent; the caller gets the
// pointer to connect its click.
QPushButton* PeriodList::addFootButton(const QString& icon, const QString& text, const QString& name)
{
    QWidget* foot = m_footLabel->parentWidget();
    auto* button = new QPushButton(QIcon(homeIcon(icon, 18, Qt::white)), text, foot);
    button->setObjectName(name);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #465866; color: white; padding: 6px 14px;"
                                         " border-radius: 4px; } QPushButton:disabled { background: #B0BEC5; }"));
    m_footRow->addWidget(button);
    return button;
}

void PeriodList::submitSearch()
{
    if (periodSearchSubmits(m_search->text()))
        loadPeriod();
}

// Brings the widgets in line with the flags and the foot text. The bar shows for any kind of work,
// while the spinner replaces the table only under m_isInitialLoad. The rebuilt call comes last, so
// it finds these parts up to date.
void PeriodList::rebuild()
{
    m_progress->setVisible(m_isInitialLoad || m_isLoading || m_isReportLoading);
    m_spinner->setVisible(m_isInitialLoad);
    m_table->setVisible(!m_isInitialLoad);
    m_footLabel->setText(footText());
    rebuilt();
}

// For use after the records have changed; rebuild alone would leave the table with its old rows.
void PeriodList::showRecords()
{
    m_model->reload();
    rebuild();
}

// The caller keeps the ticket and gives it back to endLoad when its load is over, failed loads
// included.
int PeriodList::beginLoad()
{
    const int ticket = m_loads.begin();
    m_loading.setLoading({&m_isLoading});
    return ticket;
}

// An overtaken load still settles the flags; the result tells the caller whether its answer is the
// newest and may be shown.
bool PeriodList::endLoad(int ticket)
{
    const bool newest = m_loads.end(ticket);
    settle();
    return newest;
}

// Jobs are counted because they may overlap. With spinner true the table gives way to the spinner;
// otherwise the table stays and the bar alone shows.
void PeriodList::beginWork(bool spinner)
{
    ++m_work;
    m_loading.setLoading({spinner ? &m_isInitialLoad : &m_isLoading});
}

void PeriodList::endWork()
{
    // An ending without a beginning leaves the count at 0. At -1 the next beginWork would bring it
    // to 0, and settle would take that job for finished.
    if (m_work > 0)
        --m_work;
    settle();
}

// Reports have a count and a flag of their own, so the end of a load does not hide a running
// report. With two runs the first end brings the count from 2 to 1 and the flag stays; the second
// brings it to 0 and clears it.
void PeriodList::setReportBusy(bool busy)
{
    if (busy) {
        ++m_reportRuns;
        m_loading.setLoading({&m_isReportLoading});
        return;
    }
    if (m_reportRuns > 0)
        --m_reportRuns;
    if (m_reportRuns == 0) {
        m_isReportLoading = false;
        settle();
    }
}

// Wraps the begin and end calls for code that may finish after the screen has closed. Each true
// must be followed by one false, as both kinds are counted.
std::function<void(bool)> PeriodList::busyMark(bool asReport)
{
    QPointer<PeriodList> self = this;
    return [self, asReport](bool busy) {
        if (!self)
            return;
        if (asReport)
            self->setReportBusy(busy);
        else if (busy)
            self->beginWork();
        else
            self->endWork();
    };
}

// The flags stay while anything is left: if a load ends while m_work is 1, the bar, and the
// spinner if shown, remain until endWork brings it to 0. A report still running then keeps the bar
// through its own flag, so the screen is redrawn without the general setLoadingFalse.
void PeriodList::settle()
{
    if (m_loads.running() || m_work > 0) {
        rebuild();
        return;
    }
    m_isInitialLoad = false;
    m_isLoading = false;
    if (m_isReportLoading)
        rebuild();
    else
        m_loading.setLoadingFalse({});
}

// The retry given to the message loads the period again, if the list still exists by then.
void PeriodList::tellFailed(const ListStatus& status)
{
    QPointer<PeriodList> self = this;
    tellListStatus(this, status, m_shape.listName, [self] {
        if (self)
            self->loadPeriod();
    });
}

}  // namespace nv

#include "moc_period_list.cpp"
