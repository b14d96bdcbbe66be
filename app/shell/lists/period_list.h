#pragma once

#include "shell/api/list_answer.h"
#include "shell/api/period_request.h"
#include "shell/global/date_range.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/mounted.h"
#include "shell/utils/navigator.h"

#include <QAbstractTableModel>
#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace nv {

class DataTable;
class DateRangeFilter;
class PeriodList;
class Spinner;

// What a period list is: its names, texts and table sizes. The screens of the sales, estimates,
// purchases and their returns each give theirs.
struct PeriodListShape {
    QString objectName;  // the page's ("SalesList")
    QString title;       // "Sales Invoices"
    bool centredTitle = false;
    // The party the list is of (a customer or a supplier), empty for all of them; the line
    // under the title is `partyCaption` followed by the name, named `partyLineName`.
    QString partyId;
    QString partyName;
    QString partyCaption;   // "Customer: "
    QString partyLineName;  // "customerLine"
    DefaultFirstDate firstDate = DefaultFirstDate::Today;
    // The name the failure dialogs give the list ("sales list").
    QString listName;

    QString tableName;  // "salesTable"
    int defaultColumnWidth = 110;
    int rowHeaderWidth = 0;  // 0: the table's own
    int rowHeight = 52;
    QList<int> columnWidths;

    // The foot: a summary with buttons beside it ("summaryRow", "summaryText"), or totals at
    // the far end ("totalsRow", "totalsText").
    enum class Foot { Summary, Totals };
    Foot foot = Foot::Summary;
    // The back key is refused while the program is busy.
    bool holdsBackWhileBusy = false;
};

// The table of a period list: the list's rows and columns, as the list gives them.
class PeriodTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PeriodTableModel(PeriodList* list);
    // The rows and columns again, after the list has changed.
    void reload();
    // The list is going: the table shows nothing from then on.
    void detach() { m_list = nullptr; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The row headers count down: the first row shows the number of rows, the last 1.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    PeriodList* m_list;
};

// A list of the records of a period, of every party or of one: the title, the date row, the
// search on the service (4 characters or more), the table whose key column opens a record,
// the totals at its foot, and the busy state: a spinner until the first load has ended, the
// running bar while a load, the list's own work or a report runs. Of loads that overlap only
// the newest answer is shown; a failed load keeps what the list showed.
//
// A screen gives its shape to the constructor, its table and loads through the virtual
// functions, and calls open() at the end of its own constructor.
class PeriodList : public Page {
    Q_OBJECT
public:
    explicit PeriodList(PeriodListShape shape, QWidget* parent = nullptr);
    ~PeriodList() override;

    bool onBackPressed() override;
    // A search of 4 characters or more reloads; a shorter one does nothing.
    void submitSearch();

    bool isInitialLoad() const { return m_isInitialLoad; }
    bool isLoading() const { return m_isLoading; }
    // A report is being made (the running bar shows, not the spinner).
    bool isReportLoading() const { return m_isReportLoading; }

    DateRangeFilter* dateFilter() const { return m_dates; }
    QLineEdit* searchField() const { return m_search; }
    DataTable* table() const { return m_table; }
    PeriodTableModel* model() const { return m_model; }

protected:
    friend class PeriodTableModel;
    // What the table shows: the list's records, its columns and their cells.
    virtual int recordCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QVariant cellData(int row, int column, int role) const = 0;
    virtual QString columnHeader(int column) const = 0;
    virtual QVariant rowHeaderIcon() const { return {}; }
    // The reload of a date pick, a search and Retry.
    virtual void loadPeriod() = 0;
    // Whether a tap on the column opens the record of the row, and the opening.
    virtual bool opensRecord(int column) const = 0;
    virtual void openRecord(int row) = 0;
    virtual void rowHeaderTap(int /*row*/) {}
    // The foot's text (rich text), and what the screen redraws of its own.
    virtual QString footText() const = 0;
    virtual void rebuilt() {}

    // The default period, the table and the first drawing; the screen then starts its loads.
    void open();
    void rebuild();
    // The table again with the list's records, and the page redrawn.
    void showRecords();

    const QString& partyId() const { return m_shape.partyId; }
    const QString& partyName() const { return m_shape.partyName; }
    QLabel* partyLine() const { return m_partyLine; }
    QLabel* footLabel() const { return m_footLabel; }
    // A widget under the title lines, or at the far end of the title row (of a title that is
    // not centred).
    void addUnderTitle(QWidget* widget);
    void addBesideTitle(QWidget* widget);
    // A button of the foot, beside the summary.
    QPushButton* addFootButton(const QString& icon, const QString& text, const QString& name);

    // One load of the period's records: nothing when the list has gone, a later load has begun
    // meanwhile, or the answer did not load whole (then said, with Retry running loadPeriod).
    template <class Record>
    QCoro::Task<std::optional<QList<Record>>>
    fetchPeriod(json::Json body, QString route, ListWait wait = ListWait::Post)
    {
        const Mounted mounted(this);
        const int ticket = beginLoad();
        ListAnswer<Record> answer = co_await fetchRecords<Record>(std::move(body), std::move(route), wait);
        if (!mounted || !endLoad(ticket))
            co_return std::nullopt;
        if (!answer) {
            tellFailed(answer);
            co_return std::nullopt;
        }
        co_return std::move(answer.records);
    }

    // Work of the list beside its loads (a deletion, a print's fetch): the list is busy until
    // it ends. With `spinner` the table gives way to the spinner meanwhile.
    void beginWork(bool spinner = false);
    void endWork();
    // A report or slip run; runs may overlap.
    void setReportBusy(bool busy);
    // The busy mark a report takes along: a report's, or the list's own work's; it does
    // nothing once the list has gone.
    std::function<void(bool)> busyMark(bool asReport = true);

private:
    int beginLoad();
    bool endLoad(int ticket);
    // Clears the busy state once no load and no work of the list runs.
    void settle();
    void tellFailed(const ListStatus& status);

    PeriodListShape m_shape;
    bool m_isInitialLoad = true;
    bool m_isLoading = false;
    bool m_isReportLoading = false;
    int m_work = 0;
    int m_reportRuns = 0;
    LoadSequence m_loads;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    QVBoxLayout* m_titleColumn = nullptr;
    QHBoxLayout* m_titleRow = nullptr;
    QLabel* m_partyLine = nullptr;
    DateRangeFilter* m_dates = nullptr;
    QLineEdit* m_search = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    PeriodTableModel* m_model = nullptr;
    QHBoxLayout* m_footRow = nullptr;
    QLabel* m_footLabel = nullptr;
};

}  // namespace nv
