#pragma once

#include "customers_screen/core/customer_rules.h"
#include "shell/api/list_answer.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/mounted.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>

class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace nv {

class AccountPaymentEntry;
struct AccountPaymentProfile;
class Spinner;
class TextField;
class TileList;

// The frame of the account lists (customers, suppliers): the add button of the app bar, the
// progress strip, the title, the search row, the tiles over a spinner and the payment entry of
// the side's profile; the first-load and busy flags with AppData.globalIsLoading, which refuses
// the back key; and the load of the side's list with the search as it stands, whose failure
// keeps what the list held and offers Retry. Each side gives its texts, names, tiles and list.
class AccountListPage : public Page {
    Q_OBJECT
public:
    bool onBackPressed() override;

    void refresh();
    void _setLoadingFalse();

    const customer_rules::Search& search() const { return m_search; }
    bool isBusy() const { return m_busy; }

    TextField* searchField() const { return m_searchField; }
    QToolButton* clearSearchButton() const { return m_clearSearch; }
    QToolButton* refreshButton() const { return m_refreshButton; }
    QToolButton* addButton() const { return m_add; }
    TileList* tiles() const { return m_tiles; }
    AccountPaymentEntry* paymentEntry() const { return m_payment; }

protected:
    struct Setup {
        const char* objectName = nullptr;
        QString title;
        QString addTip;  // empty: no add button
        const char* addName = nullptr;
        int tileHeight = 0;
        const AccountPaymentProfile* payments = nullptr;
        QString listName;  // "customer list", as the failure dialogs name it
    };
    AccountListPage(const Setup& setup, QWidget* parent);

    // The side's load of its list (its named routine), run by the search row, the payment
    // entry, refresh and Retry.
    virtual QCoro::Task<> load() = 0;
    virtual QWidget* makeTile(int index, QWidget* parent) = 0;
    // How many records the side's list holds now.
    virtual qsizetype listSize() const = 0;
    // What the side shows besides the tiles, at every rebuild.
    virtual void rebuildMore() {}

    // Loads the route's records with the search into `list`; false when the screen went or
    // the load failed (told on screen). The caller rebuilds after its own totals.
    template <class Record>
    QCoro::Task<bool> fetchInto(QList<Record>& list, QString route);

    QVBoxLayout* column() const { return m_column; }
    void rebuild();
    void setBusy(bool busy);
    // Pushes a page over the list (deleted when there is no navigator).
    void push(QWidget* page);

    customer_rules::Search m_search;
    bool m_firstLoad = true;
    bool m_busy = false;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QVBoxLayout* m_column = nullptr;
    QProgressBar* m_progress = nullptr;
    TextField* m_searchField = nullptr;
    QToolButton* m_clearSearch = nullptr;
    QToolButton* m_refreshButton = nullptr;
    QToolButton* m_add = nullptr;
    Spinner* m_spinner = nullptr;
    TileList* m_tiles = nullptr;
    AccountPaymentEntry* m_payment = nullptr;

private:
    json::Json startLoad();
    // Ends a load: false, with the failure told, when it brought no list.
    bool took(const ListStatus& status);
    void showCount(qsizetype count);

    QString m_listName;
};

template <class Record>
QCoro::Task<bool> AccountListPage::fetchInto(QList<Record>& list, QString route)
{
    const Mounted mounted(this);
    const json::Json body = startLoad();
    QCoro::Task<ListAnswer<Record>> fetching = fetchRecords<Record>(body, std::move(route));
    ListAnswer<Record> answer = co_await std::move(fetching);
    if (!mounted || !took(answer))
        co_return false;
    list = std::move(answer.records);
    showCount(list.size());
    co_return true;
}

}  // namespace nv
