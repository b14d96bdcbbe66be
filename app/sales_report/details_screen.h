#pragma once

#include "sales_report/core/item_return_entry.h"
#include "sales_report/core/sales_list_rules.h"
#include "shell/api/list_answer.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/mounted.h"
#include "shell/utils/navigator.h"

#include <QAbstractTableModel>
#include <QCoroTask>

#include <functional>
#include <optional>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nv {

class DataTable;
class Spinner;

// The line table of a details screen, a row per line of the document. An item name is cut at
// 16 characters until names are shown whole; while lines can be picked, a tick box stands
// before each position and the picked rows are tinted.
class DetailsLinesModel : public QAbstractTableModel {
public:
    // How the cells look besides their text.
    struct Look {
        bool itemInk = true;          // item names in the accent blue
        bool itemTip = true;          // an item's whole name as its tip
        bool figuresInOrder = false;  // figures kept left to right (a minus before them) in Arabic
        bool figuresRight = false;    // figures aligned to the right
    };

    DetailsLinesModel(const ItemReturnEntry& entry, Look look, QObject* parent);

    // Chooses the columns again for the lines as they are now.
    virtual void reload() = 0;
    virtual bool isItemColumn(int column) const = 0;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool showFullItemNames = false;
    bool tickBoxes = false;

protected:
    virtual int lineCount() const = 0;
    virtual int columnTotal() const = 0;
    virtual QString cellText(int row, int column) const = 0;
    virtual QString itemName(int row) const = 0;
    virtual QString headerText(int column) const = 0;

private:
    const ItemReturnEntry& m_entry;
    Look m_look;
};

// A line table whose rows are one list of AppData and whose columns, cells and headers come
// from the document's rules.
template <class Line, class Column>
class RuledLinesModel : public DetailsLinesModel {
public:
    using Lines = QList<Line> AppData::*;
    struct Rules {
        std::function<QList<Column>()> columns;  // asked at each reload
        std::function<QString(const Line&, int row, Column)> cell;
        std::function<QString(Column)> header;
    };

    RuledLinesModel(const ItemReturnEntry& entry, Lines lines, Column item, Look look, Rules rules, QObject* parent)
        : DetailsLinesModel(entry, look, parent),
          m_lines(lines),
          m_item(item),
          m_rules(std::move(rules))
    {}

    void reload() override
    {
        beginResetModel();
        m_columns = m_rules.columns();
        endResetModel();
    }
    bool isItemColumn(int column) const override
    {
        return column >= 0 && column < m_columns.size() && m_columns.at(column) == m_item;
    }
    const QList<Column>& columns() const { return m_columns; }
    const QList<Line>& lines() const { return appData().*m_lines; }

protected:
    void setRules(Rules rules) { m_rules = std::move(rules); }
    int lineCount() const override { return int(lines().size()); }
    int columnTotal() const override { return int(m_columns.size()); }
    QString cellText(int row, int column) const override
    {
        return m_rules.cell(lines().at(row), row, m_columns.at(column));
    }
    QString itemName(int row) const override { return lines().at(row).item; }
    QString headerText(int column) const override { return m_rules.header(m_columns.at(column)); }

private:
    Lines m_lines;
    Column m_item;
    Rules m_rules;
    QList<Column> m_columns;
};

// One document line by line with its totals, as the details screens of sales, estimates,
// purchases and their returns show it: the app bar (with a menu by the user's rights), the busy
// strip, a title block, the line table, the block of the lines picked for return (or for
// striking) and the totals row. Each screen gives its title, cells, totals, menu and questions;
// the loads and what an answer that did not come or does not read shows, the busy state, the
// picking of lines and the posting are this class's.
class DetailsScreen : public Page {
    Q_OBJECT
public:
    // The back key waits for the loads and posts of the screen.
    bool onBackPressed() override;

    bool isTableLoading() const { return m_isTableLoading; }
    bool isLoading() const { return m_isLoading; }
    // What earlier returns took is known: returns are bounded by it.
    bool returnedLoaded() const { return m_returnedLoaded; }
    ItemReturnEntry& returnEntry() { return m_entry; }
    virtual QList<SummaryCell> totalsCells() const = 0;

    // A tap on a line while lines can be picked: picks it whole, or asks how much of it when
    // more than one is left.
    QCoro::Task<> tapRow(int row);
    // The corner's tick box: every line, or none again.
    void tapSelectAll();
    void clearPicks();
    // Return mode on or off, once the lines and what went back before are known.
    void toggleReturnMode();

    DataTable* table() const { return m_table; }
    QLabel* totalsText() const { return m_totalsText; }
    QLabel* returnText() const { return m_pickText; }
    QPushButton* clearButton() const { return m_clear; }
    QToolButton* menuButton() const { return m_menu; }
    QAction* returnAction() const { return m_returnAction; }
    QAction* deleteAction() const { return m_deleteAction; }
    QPushButton* returnButton() const { return m_returnButton; }

    // The clock of the return dates and basket lines (tests fix it).
    static void setClock(std::function<QDateTime()> clock);

protected:
    // What the screen marks busy while a load runs.
    enum class Busy {
        None,      // nothing: the load runs beside the others
        Progress,  // the progress bar
        Table,     // the progress bar and the spinner in the table's place
    };
    // One load of the screen. `what` names the records where an answer does not read ("invoice
    // lines"); `lost` sets up the dialog of an answer that did not come.
    struct Load {
        Load(json::Json body, QString route, QString what, ListWait wait = ListWait::Post, Busy busy = Busy::Progress)
            : body(std::move(body)),
              route(std::move(route)),
              what(std::move(what)),
              wait(wait),
              busy(busy)
        {}
        json::Json body;
        QString route;
        QString what;
        ListWait wait = ListWait::Post;
        Busy busy = Busy::Progress;
        NetworkDialogOptions lost;
    };
    // How a post's failures are shown.
    struct PostRules {
        bool refusalShown = false;  // the service's own words for a refusal; else as a lost connection
        bool holdsBack = true;      // AppData.globalIsLoading (the back key) while it runs
    };

    DetailsScreen(const QString& objectName, std::function<void()> refreshCallback, QWidget* parent);
    // Now, by the clock of setClock().
    static QDateTime now();

    // The parts, in the order they are added under the app bar and its busy strip.
    // The menu by the user's rights: what `first` adds, "Return items" and "Delete invoice";
    // none without either right.
    void addRightsMenu(bool mayReturn, bool mayDelete, const std::function<void(QMenu*)>& first = {});
    // 18 pixels high in `weight`.
    QLabel* titleLabel(const QString& text, QFont::Weight weight = QFont::Bold);
    // `title` above `lines`, centred, in a block with the page's margins (or straight in the
    // page's column).
    void addTitleBlock(QLabel* title, std::initializer_list<QLabel*> lines, bool boxed = true);
    // The table with its spinner; item names are 135 wide until one is tapped. With `picking`
    // a tap on a line picks it and the corner selects all.
    void addLinesTable(DetailsLinesModel* model, const QString& objectName, bool picking);
    // The lines picked (pickCells()) beside "Clear" (`clearText`), before or after them.
    void addPickBlock(const QString& objectName, const QString& textName, const QString& clearText, bool clearFirst);
    // The totals row: the screen puts totalsText() and its buttons into it, in their order.
    QHBoxLayout* addFoot();
    QPushButton* footButton(
        const QString& icon, const QString& text, const QString& objectName, const QString& background,
        const QString& moreStyle = {});
    // RETURN, shown while lines are picked.
    QPushButton* addReturnButton(const QString& text);
    QVBoxLayout* column() const { return m_column; }

    // Shows the state on screen: the common parts, then showParts().
    void rebuild();
    virtual void showParts() {}
    void _setLoadingFalse();

    // Runs `load`; a good answer goes to `take`, any other is told (a lost connection, an
    // answer that does not read, a refusal), Retry running `again`. Callers return its task
    // rather than await it with lambdas made in the call: g++ 12 destroys those twice there.
    template <class Record>
    QCoro::Task<> loadRecords(Load load, std::function<void(QList<Record>&&)> take, std::function<void()> again);
    // The customer of the document into AppData.globalCustomerById; `loaded` once it came.
    QCoro::Task<> loadCustomer(QString customerId, Busy busy, QString lostTitle, std::function<void()> loaded);
    // What earlier returns of the document took back, into `into`: the return entry's bounds.
    template <class Returned>
    QCoro::Task<> loadReturned(json::Json body, QString route, QList<Returned> AppData::*into);
    // The lines the return entry picks from, bounded by what went back before when known.
    void setReturnable(QList<ReturnableLine> lines);
    // `run` while the screen is still there, for a Retry.
    std::function<void()> whileShown(std::function<void()> run);
    // The busy state of a document being made and shared from the screen.
    std::function<void(bool)> documentBusy();

    // The return entry's steps that differ by document.
    virtual bool ticksShown() const { return m_entry.returnMode; }
    virtual QCoro::Task<std::optional<double>> askQuantity(int row);
    // Said on a tap on a line given back in full; empty: nothing is said.
    virtual QString returnedInFullText() const;
    virtual QList<SummaryCell> pickCells() const { return {}; }
    // The posted lines from the picks.
    virtual void syncReturnList() {}
    virtual bool hasReturnLines() const { return false; }
    // The refund of the posted lines, as booked.
    virtual Decimal bookedRefund() const { return {}; }
    virtual bool returnsToCashParty() const { return false; }
    virtual QCoro::Task<> _returnDialog() { co_return; }
    virtual QCoro::Task<> _refundDialog() { co_return; }
    virtual QCoro::Task<> _postItemReturn() { co_return; }
    virtual QCoro::Task<> _deleteDialog() { co_return; }

    // RETURN: the cash party confirms, any other is asked where the refund goes.
    QCoro::Task<> returnPressed();
    // Whether the refund goes on the party's account ("yes" or "no" on every posted line), then
    // the post; CANCEL posts nothing. `question` holds %1 for the refund.
    QCoro::Task<> refundQuestion(QString title, QString question, bool yesBeforeNo);
    // Posts a return or the deletion; success runs the opener's refresh, closes the screen and
    // shows `saved` over the one below; Retry of a failure posts the same body.
    QCoro::Task<> postChange(json::Json body, QString route, PostRules rules, QString saved);
    void finishChange(const QString& saved = {});
    // After each change of the picks: the posted lines, the table and the screen.
    void picksChanged();

    std::function<void()> m_refresh;
    bool m_isTableLoading = true;
    bool m_isLoading = false;
    bool m_posting = false;
    bool m_returnedLoaded = false;
    int m_lineLoads = 0;
    ItemReturnEntry m_entry;
    QString m_refundOnAccount = QStringLiteral("no");
    QString m_pickCorner;
    LoadingState m_loading{this, [this] { rebuild(); }};

private:
    QVBoxLayout* m_column = nullptr;
    QHBoxLayout* m_barRow = nullptr;
    QToolButton* m_menu = nullptr;
    QAction* m_returnAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QPushButton* m_returnButton = nullptr;
    QProgressBar* m_progress = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    DetailsLinesModel* m_model = nullptr;
    QWidget* m_pickBlock = nullptr;
    QLabel* m_pickText = nullptr;
    QPushButton* m_clear = nullptr;
    QLabel* m_totalsText = nullptr;
    QList<EarlierReturnLine> m_returned;
};

template <class Record>
QCoro::Task<>
DetailsScreen::loadRecords(Load load, std::function<void(QList<Record>&&)> take, std::function<void()> again)
{
    const Mounted mounted(this);
    const bool marks = load.busy != Busy::None;
    if (marks) {
        ++m_lineLoads;
        m_loading.setLoading({load.busy == Busy::Table ? &m_isTableLoading : &m_isLoading});
    }
    ListAnswer<Record> answer = co_await fetchRecords<Record>(std::move(load.body), load.route, load.wait);
    if (!mounted)
        co_return;
    if (marks) {
        --m_lineLoads;
        if (m_lineLoads == 0 && !m_posting)
            _setLoadingFalse();
    }
    if (answer) {
        take(std::move(answer.records));
        rebuild();
        co_return;
    }
    rebuild();
    if (marks)
        load.lost.retryEnabled = !m_isLoading;
    tellListStatus(this, answer, load.what, whileShown(std::move(again)), std::move(load.lost));
}

template <class Returned>
QCoro::Task<> DetailsScreen::loadReturned(json::Json body, QString route, QList<Returned> AppData::*into)
{
    m_returnedLoaded = false;
    std::function<void()> again = [this, body, route, into] { loadReturned<Returned>(body, route, into); };
    Load load{std::move(body), route, L10n::pick("earlier returns", "المرتجعات السابقة"), ListWait::Post, Busy::None};
    return loadRecords<Returned>(
        std::move(load),
        [this, into](QList<Returned>&& lines) {
            appData().*into = std::move(lines);
            m_returnedLoaded = true;
            m_returned = ItemReturnEntry::earlierReturns(appData().*into);
            m_entry.setReturned(m_returned);
        },
        std::move(again));
}

}  // namespace nv
