#pragma once

#include "inventory_screen/core/stock_rules.h"
#include "models/product_catalog.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QAbstractTableModel>
#include <QCoroTask>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class QWidget;

namespace nv {

class DataTable;
class Spinner;
class TextField;

// The table of the stock list: one row per product of the catalogue's stock view, read
// through it (no copy), the columns of the role and tax system.
class StockTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StockTableModel(QObject* parent = nullptr);

    // The shown list, the role or the rights changed.
    void reload();
    const QList<stock_rules::Column>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<stock_rules::Column> m_columns;
    QString m_taxSystem;
    bool m_canEdit = false;
};

// The Products tab: every product of the business in a table that scrolls both ways, with
// the search, the cell-tap filter, the sorts, the Admin totals and the stock report; it
// uploads the products queued offline before it loads the list, and shows a badge while they
// wait. Made anew on each visit of the tab.
class StockList : public Page {
    Q_OBJECT
public:
    explicit StockList(QWidget* parent = nullptr);

    // The tab refuses the back key.
    bool onBackPressed() override { return false; }

    // The state, under the names the screen keeps.
    bool isLoading = false;
    QString searchText;
    double costTotal = 0;
    double priceTotal = 0;
    double profitTotal = 0;
    int currentCount = 0;
    int endCount = 1000000;

    // Rebuilds the tab (the add and edit screens' callback).
    void refresh();
    // The search field's text changed.
    void search(const QString& text);
    // A tap on a category or expiry cell of `row`.
    void filterByCell(int row, int column);
    void sort(ProductCatalog::StockSort sort);

    // The edit screen of one product, found by its id when it opens.
    void openEditor(const QString& productId);

    QCoro::Task<> _updateInventory();
    // The load; a list the service sent less than a minute ago stands unless `evenWhenFresh`
    // ("Reload", or after the offline queue went up).
    QCoro::Task<> _getInventory(bool evenWhenFresh = false);
    QCoro::Task<> _updateNewOfflineInventory();
    void _getInventorySum();
    void _generateProductsReport();

    DataTable* table() const { return m_table; }
    StockTableModel* model() const { return m_model; }
    TextField* searchField() const { return m_search; }
    QToolButton* badge() const { return m_badge; }
    QLabel* badgeCount() const { return m_badgeCount; }
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    QPushButton* reloadButton() const { return m_reload; }
    QPushButton* exportButton() const { return m_export; }
    QLabel* totalsStrip() const { return m_totals; }

private:
    void build();
    void rebuild();
    void reloadTable();
    // A new shown list, from its first row.
    void showFromTheTop();
    void badgeTapped();
    void clearSearch();
    void _setLoadingFalse();
    void menuChosen(const QString& value);

    LoadingState m_loading;
    StockTableModel* m_model = nullptr;
    DataTable* m_table = nullptr;
    Spinner* m_spinner = nullptr;
    QProgressBar* m_progress = nullptr;
    TextField* m_search = nullptr;
    QToolButton* m_badge = nullptr;
    QLabel* m_badgeCount = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QPushButton* m_reload = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_totals = nullptr;
};

}  // namespace nv
