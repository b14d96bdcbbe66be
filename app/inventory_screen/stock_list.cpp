/*
 * Shows the shared product list as a table with search, sorting and row editing, sums for an
 * admin, and the upload of products queued offline. The rows are not held here: the table model
 * and the page both read the stock view of the catalog in the application data. A search, a tapped
 * cell or a load therefore changes that view first, then recomputes the sums, then resets the
 * model. Construction shows the cached list and then starts a coroutine that either loads the list
 * or uploads the queue first. Loads and uploads can outlive the page, so they check that it is
 * still there before touching it after a wait.
 */
#include "inventory_screen/stock_list.h"

#include "documents/pdf_report_export.h"
#include "inventory_screen/add_inventory.h"
#include "inventory_screen/category_screen.h"
#include "inventory_screen/edit_inventory.h"
#include "inventory_screen/core/stock_report.h"
#include "models/inventory_list_model.h"
#include "models/offline_new_inventory_list.h"
#include "models/record_table.h"
#include "platform/decimal/number_format.h"
#include "pos/core/inventory_loader.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"
#include "sync/core/offline_sync.h"

#include <QAction>
#include <QBrush>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {

namespace {

using Column = stock_rules::Column;

const QColor kAccent(0x15, 0x65, 0xC0);

// Returns a reference to the one shared catalog, so a change made through it is a change for
// everything else that reads the application data.
ProductCatalog& catalog()
{
    return appData().globalProducts;
}

// Head and value are escaped because the label reads rich text, where a "<" or "&" would be taken
// as markup. The two-argument arg() fills both places in one pass, so a "%2" inside the head is
// not replaced by the value.
QString totalsCell(const QString& head, const QString& value)
{
    return QStringLiteral("<td style='padding: 0 14px; text-align: center;'><b>%1</b><br>%2</td>")
        .arg(head.toHtmlEscaped(), value.toHtmlEscaped());
}

}  // namespace

// --- StockTableModel -------------------------------------------------------------------------

StockTableModel::StockTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{}

// Nothing here listens to the catalog, so this has to run after a change of the stock view for the
// table to follow. Role, tax system and edit right are read again in the same reset, since the
// column set depends on the first two.
void StockTableModel::reload()
{
    beginResetModel();
    const AppData& d = appData();
    m_taxSystem = d.globalTaxSystem;
    m_columns = stock_rules::columns(d.globalUserRole == QLatin1String("Admin"), m_taxSystem);
    m_canEdit = d.globalUserEditProduct;
    endResetModel();
}

int StockTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children, hence 0.
    return parent.isValid() ? 0 : int(catalog().stockList().size());
}

int StockTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant StockTableModel::data(const QModelIndex& index, int role) const
{
    const ProductView& shown = catalog().stockList();
    // The row count is read live and the catalog can shrink before the model is reset. A view
    // still asking for an old row gets an empty value instead of a read past the end.
    if (!index.isValid() || index.row() >= shown.size() || index.column() >= m_columns.size())
        return {};
    const Column column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return stock_rules::cell(shown.at(index.row()), column, m_taxSystem);
    case Qt::TextAlignmentRole:
        // Leading and trailing follow the layout direction: in Arabic the start is the right edge.
        // headerData() uses the same rule, so a heading lines up with its cells.
        return int(Qt::AlignVCenter | (stock_rules::alignedAtStart(column) ? Qt::AlignLeading : Qt::AlignTrailing));
    case Qt::ForegroundRole:
        // The accent colour marks the columns that filterByCell() reacts to. Both ask
        // stock_rules::tappable(), which keeps the look and the behaviour in step.
        if (stock_rules::tappable(column))
            return QBrush(kAccent);
        return {};
    default:
        return {};
    }
}

QVariant StockTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return stock_rules::rowNumber(section, catalog().stockList().size());
        // The pen follows the edit right as it was at the last reload(); the tap on the row header
        // asks for the right again.
        if (role == Qt::DecorationRole && m_canEdit)
            return QIcon(homeIcon(QStringLiteral("edit"), 18, kAccent));
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    const Column column = m_columns[section];
    if (role == Qt::DisplayRole)
        return stock_rules::header(column, m_taxSystem);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignVCenter | (stock_rules::alignedAtStart(column) ? Qt::AlignLeading : Qt::AlignTrailing));
    return {};
}

// --- StockList -------------------------------------------------------------------------------

StockList::StockList(QWidget* parent)
    : Page(parent),
      m_loading(this, [this] { rebuild(); })
{
    setObjectName(QStringLiteral("StockList"));
    // Has to come first: the sums and the reloads below end in rebuild(), which uses the widgets
    // made here.
    build();
    // The cached list shows at once, with its totals; the load or upload follows.
    catalog().showAllInStockList();
    _getInventorySum();
    reloadTable();
    // The task is not awaited: it runs at once up to its first real wait and carries on after the
    // constructor has returned.
    _updateInventory();
}

// Role and rights are read once here. The export button and the totals are made for an admin only,
// which is why rebuild() tests both pointers before using them.
void StockList::build()
{
    const AppData& d = appData();
    const bool admin = d.globalUserRole == QLatin1String("Admin");
    QVBoxLayout* layout = pageColumn(this);
    QHBoxLayout* barRow = nullptr;
    QFrame* bar = pageAppBar(this, d.globalAppName, &barRow);
    // A tab: no way back.
    if (auto* back = bar->findChild<QToolButton*>(QStringLiteral("backButton")))
        back->hide();

    // Button and count overlap, so they are placed by hand in a fixed box rather than by a layout.
    // The count is created second and so lies on top; rebuild() hides the box to hide both.
    auto* badgeBox = new QWidget(bar);
    badgeBox->setFixedSize(48, 48);
    m_badge = new QToolButton(badgeBox);
    m_badge->setObjectName(QStringLiteral("offlineBadge"));
    m_badge->setAutoRaise(true);
    styleBarButton(m_badge);
    m_badge->setIcon(QIcon(homeIcon(QStringLiteral("upload"), 26, Qt::white)));
    m_badge->setIconSize(QSize(26, 26));
    m_badge->setToolTip(L10n::pick("New offline inventory to upload", "مخزون جديد غير متصل للرفع"));
    m_badge->setGeometry(4, 6, 40, 40);
    connect(m_badge, &QToolButton::clicked, this, &StockList::badgeTapped);
    m_badgeCount = new QLabel(badgeBox);
    m_badgeCount->setObjectName(QStringLiteral("offlineCount"));
    m_badgeCount->setStyleSheet(QStringLiteral("background: #E53935; color: white; border-radius: 8px; padding: 0 4px;"
                                               " font-size: 10px; font-weight: bold;"));
    m_badgeCount->move(24, 2);
    barRow->addWidget(badgeBox);

    m_menuButton = barMenuButton(bar, QStringLiteral("stockMenu"), &m_menu);
    struct Entry {
        const char* value;
        TextPair text;
        bool shown;
    };
    // The first text of an entry is the key that menuChosen() compares, so the two must be changed
    // together. Entries not shown get no action at all.
    const Entry entries[] = {
        {"add_new", {"Add Product", "إضافة منتج"}, d.globalUserAddProduct},
        {"categories", {"Product categories", "فئات المنتجات"}, d.globalUserAddProduct},
        {"sort_a-z", {"Sort A - Z", "ترتيب أ - ي"}, true},
        {"sort_z-a", {"Sort Z - A", "ترتيب ي - أ"}, true},
        {"sort_expiry", {"Sort expiry", "ترتيب حسب الانتهاء"}, true},
        {"sort_category", {"Sort category", "ترتيب حسب الفئة"}, true},
    };
    for (const Entry& e : entries) {
        if (!e.shown)
            continue;
        QAction* action = m_menu->addAction(e.text.text());
        const QString value = QString::fromLatin1(e.value);
        action->setData(value);
        connect(action, &QAction::triggered, this, [this, value] { menuChosen(value); });
    }
    barRow->addWidget(m_menuButton);
    layout->addWidget(bar);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 8, 16, 4);
    auto* title = new QLabel(L10n::pick("Products", "المنتجات"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    titleRow->addWidget(title);
    titleRow->addStretch();
    m_reload = new QPushButton(L10n::pick("  Reload  ", "  إعادة التحميل  "), this);
    m_reload->setObjectName(QStringLiteral("reload"));
    // The remembered search is dropped before the load starts, so the answer is shown unfiltered.
    // The field itself is emptied on the next turn of the event loop. The handler may name
    // m_search, created further down, because it runs only on a click.
    connect(m_reload, &QPushButton::clicked, this, [this] {
        m_search->clearFocus();
        searchText.clear();
        endCount = 1000000;
        _getInventory(true);
        QTimer::singleShot(0, this, [this] { m_search->clear(); });
    });
    titleRow->addWidget(m_reload);
    if (admin) {
        m_export = new QPushButton(L10n::pick("  Export  ", "  تصدير  "), this);
        m_export->setObjectName(QStringLiteral("export"));
        connect(m_export, &QPushButton::clicked, this, &StockList::_generateProductsReport);
        titleRow->addWidget(m_export);
    }
    layout->addLayout(titleRow);

    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 6, 12, 6);
    m_search = new TextField(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(L10n::pick("Search Product / Barcode", "البحث عن منتج / باركود"));
    m_search->setInputLimit(45);
    m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    // textEdited fires for the user's typing only. The setText() in filterByCell() and the clear()
    // calls therefore do not start a search, which would replace the view those paths have just
    // set.
    connect(m_search, &QLineEdit::textEdited, this, &StockList::search);
    searchRow->addWidget(m_search, 1);
    auto* clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("clearSearch"));
    clear->setIcon(QIcon(homeIcon(QStringLiteral("clear"), 20, home_colors::primary)));
    clear->setAutoRaise(true);
    connect(clear, &QToolButton::clicked, this, &StockList::clearSearch);
    searchRow->addWidget(clear);
    layout->addLayout(searchRow);

    // Spinner and table take the same stretch in the column; rebuild() shows exactly one of them.
    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_model = new StockTableModel(this);
    m_table = new DataTable(this);
    m_table->setObjectName(QStringLiteral("stockTable"));
    m_table->setCornerText(L10n::pick("SL#", "رقم"));
    m_table->setRowHeaderWidth(80);
    m_table->setRowHeight(40);
    m_table->setHeaderHeight(40);
    m_table->setDefaultColumnWidth(100);
    // The model has no columns until its first reload, and the widths below are taken from those
    // columns, one for each in the same order.
    m_model->reload();
    m_table->setModel(m_model);
    QList<int> widths;
    for (Column c : m_model->columns())
        widths.append(stock_rules::width(c));
    m_table->setColumnWidths(widths);
    connect(m_table, &DataTable::cellTapped, this, &StockList::filterByCell);
    connect(m_table, &DataTable::rowHeaderTapped, this, [this](int row) {
        if (!appData().globalUserEditProduct)
            return;
        const ProductView& shown = catalog().stockList();
        // The row is checked against the list as it is now, and the editor gets the product id
        // rather than the row, since a sort or a load can move the product.
        if (row >= 0 && row < shown.size())
            openEditor(shown.at(row).productId);
    });
    layout->addWidget(m_table, 1);

    if (admin) {
        m_totals = new QLabel(this);
        m_totals->setObjectName(QStringLiteral("totals"));
        m_totals->setTextFormat(Qt::RichText);
        m_totals->setAlignment(Qt::AlignCenter);
        m_totals->setStyleSheet(QStringLiteral("background: white; border-top: 1px solid #D5DBDF; padding: 8px;"));
        layout->addWidget(m_totals);
    }
}

// Copies the state of the page and the application data into the widgets and changes no state
// itself, so it can run as often as needed. It does not reset the table rows; reloadTable() does
// both.
void StockList::rebuild()
{
    const AppData& d = appData();
    m_progress->setVisible(isLoading);
    m_spinner->setVisible(isLoading);
    m_table->setVisible(!isLoading);
    m_badge->parentWidget()->setVisible(d.globalHasNewOfflineInventory);
    const qsizetype waiting = d.globalNewOfflineInventory.size();
    // The badge follows the flag and the number follows the list that was read. A queue that could
    // not be read can thus show the badge without a number.
    m_badgeCount->setVisible(waiting > 0);
    m_badgeCount->setText(QString::number(waiting));
    // The label is in no layout, so it has to resize itself when the number grows, say from 9 to
    // 10.
    m_badgeCount->adjustSize();
    if (m_export)
        m_export->setEnabled(!isLoading && !catalog().isEmpty());
    if (m_totals) {
        QStringList cells{
            totalsCell(L10n::pick("ITEMS", "العناصر"), QString::number(catalog().stockList().size())),
            totalsCell(L10n::pick("COST", "التكلفة"), NumberFormat::money(costTotal)),
            totalsCell(L10n::pick("PRICE", "السعر"), NumberFormat::money(priceTotal)),
            totalsCell(L10n::pick("PROFIT", "الربح"), NumberFormat::money(profitTotal))};
        // Rich text lays a table out left to right: mirrored by hand, from the right edge.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The order ITEMS, COST, PRICE, PROFIT becomes PROFIT, PRICE, COST, ITEMS, so that ITEMS
        // is the first cell read from the right.
        if (rtl)
            std::reverse(cells.begin(), cells.end());
        m_totals->setText(
            (rtl ? QStringLiteral("<table align=\"right\"><tr>") : QStringLiteral("<table><tr>"))
            + cells.join(QString()) + QStringLiteral("</tr></table>"));
    }
}

void StockList::reloadTable()
{
    m_model->reload();
    rebuild();
}

// For search, filter and sort, where the rows on show are replaced or reordered and the old scroll
// position means nothing.
void StockList::showFromTheTop()
{
    reloadTable();
    m_table->scrollToTop();
}

// Runs as the callback of the add and edit screens. A search still in force keeps its text and its
// view; the sums are taken again because a product may have changed.
void StockList::refresh()
{
    // A deletion drops the search: the field says so too.
    if (!searchText.isEmpty() && catalog().stockList().followsCatalog()) {
        searchText.clear();
        m_search->clear();
    }
    _getInventorySum();
    reloadTable();
}

void StockList::search(const QString& text)
{
    // Remembered so that a load finishing later can apply the same search to the new list.
    searchText = text;
    if (text.isEmpty())
        catalog().showAllInStockList();
    else
        catalog().setStockList(catalog().drawerMatches(text));
    _getInventorySum();
    showFromTheTop();
}

void StockList::clearSearch()
{
    m_search->clearFocus();
    // With an empty field there is nothing to undo, and the table keeps its scroll position.
    if (m_search->text().isEmpty())
        return;
    searchText.clear();
    catalog().showAllInStockList();
    _getInventorySum();
    showFromTheTop();
    QTimer::singleShot(0, this, [this] { m_search->clear(); });
}

// Puts the tapped value into the search field and shows the products that match that cell. Tapping
// a category "Drinks" leaves "Drinks" in the field, as if it had been typed, but the rows come
// from cellMatches() and not from drawerMatches().
void StockList::filterByCell(int row, int column)
{
    const QList<Column>& columns = m_model->columns();
    const ProductView& shown = catalog().stockList();
    if (column < 0 || column >= columns.size() || !stock_rules::tappable(columns[column]) || row < 0
        || row >= shown.size())
        return;
    const InventoryListModel& product = shown.at(row);
    // Any tappable column other than Category is taken as the expiry date, so a new tappable
    // column needs its own case here. The value is a copy because the product belongs to the view
    // that setStockList() replaces below.
    const QString value = columns[column] == Column::Category ? product.categoryName : product.expiryDate;
    m_search->setText(value);
    m_search->setCursorPosition(int(value.size()));
    searchText = value;
    catalog().setStockList(catalog().cellMatches(value));
    _getInventorySum();
    showFromTheTop();
}

// Only the order changes, so the sums are not taken again.
void StockList::sort(ProductCatalog::StockSort how)
{
    catalog().sortStockList(how);
    showFromTheTop();
}

void StockList::menuChosen(const QString& value)
{
    using S = ProductCatalog::StockSort;
    if (value == QLatin1String("add_new")) {
        if (Navigator* nav = Navigator::of(this)) {
            // The add screen calls back later, when this page may be gone; the guarded pointer
            // then reads null and nothing is refreshed.
            QPointer<StockList> self = this;
            nav->push(EnterExitRoute(new AddInventory(QString(), [self] {
                if (self)
                    self->refresh();
            })));
        }
    } else if (value == QLatin1String("categories")) {
        if (Navigator* nav = Navigator::of(this))
            nav->push(EnterExitRoute(new CategoryScreen));
    } else if (value == QLatin1String("sort_a-z")) {
        sort(S::ItemAscending);
    } else if (value == QLatin1String("sort_z-a")) {
        sort(S::ItemDescending);
    } else if (value == QLatin1String("sort_expiry")) {
        sort(S::ExpiryDescending);
    } else if (value == QLatin1String("sort_category")) {
        sort(S::CategoryDescending);
    }
}

void StockList::openEditor(const QString& productId)
{
    Navigator* nav = Navigator::of(this);
    // An id the catalog no longer knows opens nothing.
    if (!nav || !catalog().byProductId(productId))
        return;
    QPointer<StockList> self = this;
    nav->push(EnterExitRoute(new EditInventory(productId, [self] {
        if (self)
            self->refresh();
    })));
}

// Adds up the rows on show, not the whole catalog, so the totals follow a search. It has to run
// after the view was set, or the sums belong to the previous rows.
void StockList::_getInventorySum()
{
    const stock_rules::Totals totals = stock_rules::totals(catalog().stockList());
    costTotal = totals.cost;
    priceTotal = totals.price;
    profitTotal = totals.profit;
    if (Mounted(this))
        rebuild();
}

void StockList::_setLoadingFalse()
{
    // The flag goes down first, so that a rebuild run through m_loading already sees the finished
    // state.
    isLoading = false;
    m_loading.setLoadingFalse({});
}

// Shows the whole list, then fetches a new one unless the last is still fresh; evenWhenFresh skips
// that test. While it waits the spinner stands in for the table, and the search field stays
// usable.
QCoro::Task<> StockList::_getInventory(bool evenWhenFresh)
{
    Mounted mounted(this);
    catalog().showAllInStockList();
    catalog().showAllInDrawer();
    // The list the service sent a moment ago is the one on show: no second one is read for it.
    if (!evenWhenFresh && inventory_loader::isFresh()) {
        _getInventorySum();
        reloadTable();
        co_return;
    }
    isLoading = true;
    _getInventorySum();
    reloadTable();
    QCoro::Task<inventory_loader::Fetched> load =
        inventory_loader::fetchList(stock_rules::loadBody(appData()), inventory_loader::ListOrder::AsAnswered);
    const inventory_loader::Fetched loaded = co_await std::move(load);
    // This flag belongs to the whole application, so it is cleared before the check below: a page
    // closed during the load must not leave it set.
    appData().globalIsLoading = false;
    if (!mounted)
        co_return;
    isLoading = false;
    // Text typed during the load was matched against the old list, so it is matched again against
    // the new one. After a failed load the view stays as it is. Field and remembered text must
    // agree, because Reload drops the remembered text before it empties the field.
    if (loaded && !searchText.isEmpty() && m_search->text() == searchText)
        catalog().setStockList(catalog().drawerMatches(searchText));
    _setLoadingFalse();
    _getInventorySum();
    reloadTable();
    // A lost connection stays silent (the list on show stands); an answer that does not read is
    // said, once for all the loads that shared it.
    if (loaded.outcome == inventory_loader::Fetched::Outcome::Unreadable && loaded.firstToTell()) {
        // The retry can be chosen after the page has closed, hence the guarded pointer. It passes
        // true, so a fresh list does not cut the retry short.
        QPointer<StockList> self = this;
        unreadableAnswer(
            this,
            L10n::pick("product list", "قائمة المنتجات"),
            loaded.error.value_or(json::ReadError("no list")),
            [self] {
                if (self)
                    self->_getInventory(true);
            });
    }
}

// Picks one of three ways by the stored queue: with no queue it loads the list, with a queue but
// no connection it keeps the badge and loads, and otherwise it uploads, which ends in a load of
// its own.
QCoro::Task<> StockList::_updateInventory()
{
    AppData& d = appData();
    QString queued;
    try {
        queued = localStorage().getString(QStringLiteral("new_offline_inventory")).value_or(QString());
    } catch (const PreferenceTypeError&) {
        // A stored value of another type must not pass for an empty queue. The "?" is neither
        // blank nor "[]", so the badge shows and the upload way stays open.
        queued = QStringLiteral("?");
    }
    if (queued.trimmed().isEmpty() || queued.trimmed() == QLatin1String("[]")) {
        d.globalHasNewOfflineInventory = false;
        rebuild();
        co_await _getInventory();
        co_return;
    }
    d.globalHasNewOfflineInventory = true;
    QList<OfflineNewInventoryList> parsed;
    // Read into a local list first, so a queue that does not read leaves the list already held
    // untouched.
    if (models::tryReadList(queued, parsed))
        d.globalNewOfflineInventory = std::move(parsed);
    rebuild();
    if (!d.globalDataConnected) {
        co_await _getInventory();
        co_return;
    }
    // One upload at a time. The cached list stays on show, and no load is started from here.
    if (d.globalOfflineSalesIsUploading || d.globalOfflineInventoryIsUploading || OfflineSync::isRunning())
        co_return;
    co_await _updateNewOfflineInventory();
}

QCoro::Task<> StockList::_updateNewOfflineInventory()
{
    Mounted mounted(this);
    QCoro::Task<OfflineSync::Result> upload = OfflineSync::run(OfflineSync::Options::stockList());
    const OfflineSync::Result result = co_await std::move(upload);
    if (!mounted)
        co_return;
    // Redraws the badge from the application data before the early return below, so it is up to
    // date on every way out.
    rebuild();
    // Another run was going, or the connection failed: the queue and the badge wait.
    const bool lostConnection = !result.done && result.action.failed() && result.problem.isEmpty();
    if (result.refused || lostConnection)
        co_return;
    if (result.tellProductsRefused && result.productsRefused)
        globalAlertDialog(this, result.productsRefused->response, result.productsRefused->message);
    // The queue went to the service, so a list it sent before is no longer its list.
    co_await _getInventory(true);
}

// Starts the upload by hand. A missing connection is told to the user, while a tap during a
// running upload is ignored without a word.
void StockList::badgeTapped()
{
    const AppData& d = appData();
    if (!d.globalDataConnected) {
        ShowToast::info(this, L10n::pick("NO INTERNET CONNECTION TO UPLOAD", "لا يوجد اتصال بالإنترنت للرفع"));
        return;
    }
    if (d.globalOfflineSalesIsUploading || d.globalOfflineInventoryIsUploading || OfflineSync::isRunning())
        return;
    _updateNewOfflineInventory();
}

void StockList::_generateProductsReport()
{
    // A report sets isLoading through the callback below, so this also stops a second report while
    // one is being made.
    if (isLoading || catalog().isEmpty())
        return;
    _getInventorySum();
    const QPointer<StockList> self = this;
    const Mounted mounted(this);
    // The export can call back after the page has gone, so both guards are asked first. Busy uses
    // the same flag as a load: the table gives way to the spinner and the export button is
    // disabled until the report is done.
    ReportHost host{this, [self, mounted](bool busy) {
                        if (!mounted || !self)
                            return;
                        self->isLoading = busy;
                        if (busy)
                            self->m_loading.setLoading({});
                        else
                            self->m_loading.setLoadingFalse({});
                    }};
    const AppData& d = appData();
    const stock_report::Heading heading{
        d.globalBusinessName, d.globalBusinessDescription, d.globalAppName, QDateTime()};
    // The heading is captured by value because the function may run after this one has returned.
    // Time and rows are read only when it runs, so the report shows the view of that moment with
    // its search and order. The totals come from the same view and agree with its rows.
    PdfReportExport::start(host, [heading] {
        stock_report::Heading now = heading;
        now.when = QDateTime::currentDateTime();
        const ProductView& shown = appData().globalProducts.stockList();
        return stock_report::report(shown, stock_rules::totals(shown), now);
    });
}

}  // namespace nv

#include "moc_stock_list.cpp"
