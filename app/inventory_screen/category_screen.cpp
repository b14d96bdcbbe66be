/*
 * Shows the categories in a searchable table and opens the forms that add or edit them. The table
 * model keeps no rows of its own: it reads AppData's globalCategoryList on each call, so whoever
 * changes that list must call refresh for the table to follow. globalProductCategories holds the
 * full set, and search derives the shown list from it. The first load starts once the event loop
 * runs, and its answer fills both lists even if the screen has been closed by then.
 */
#include "inventory_screen/category_screen.h"

#include "inventory_screen/add_category.h"
#include "inventory_screen/core/category_rules.h"
#include "inventory_screen/edit_category.h"
#include "models/product_category_model.h"
#include "shell/api/api_conventions.h"
#include "shell/api/call_api.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/color_pickers.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace nv {

namespace {

// The circle is 20 wide in a 22 pixel pixmap, which leaves one pixel on each side for its smoothed
// edge.
QPixmap dot(const QColor& colour)
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(1, 1, 20, 20));
    return pixmap;
}

// A colour text that is no number: a grey ring.
QPixmap ring()
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xFF9E9E9Eu), 1.5));
    // The 1.5 wide pen is centred on the path, so the ring reaches from 0.75 to 21.25 and stays
    // inside the 22 pixels.
    p.drawEllipse(QRectF(1.5, 1.5, 19, 19));
    return pixmap;
}

// The row number's edit mark: a pencil.
QPixmap pencil()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(home_colors::primary), 3, Qt::SolidLine, Qt::RoundCap));
    // A thick slanted stroke makes the shaft, and a thinner one at its lower left end makes the
    // point.
    p.drawLine(QPointF(8, 24), QPointF(23, 9));
    p.setPen(QPen(QColor(home_colors::primary), 1.5));
    p.drawLine(QPointF(6, 26), QPointF(10, 25));
    return pixmap;
}

QPixmap magnifier()
{
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(home_colors::primary), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(7, 7, 16, 16));
    // The circle has its centre at 15, 15 and a radius of 8, so its rim crosses the diagonal near
    // 20.7; the handle starts at 21 and joins it.
    p.drawLine(QPointF(21, 21), QPointF(29, 29));
    return pixmap;
}

}  // namespace

// A flat table: a valid parent is a cell, and cells have no children, so the count is 0 there.
int CategoryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(appData().globalCategoryList.size());
}

int CategoryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant CategoryTableModel::data(const QModelIndex& index, int role) const
{
    const QList<ProductCategoryModel>& list = appData().globalCategoryList;
    // The list is shared and may have become shorter since the view last asked for the row count,
    // so an old index gets an empty value and does not read past the end.
    if (!index.isValid() || index.row() >= list.size())
        return {};
    const ProductCategoryModel& c = list[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return QString::number(c.categoryCode);
        if (index.column() == 1)
            return c.categoryName;
        return {};
    case Qt::DecorationRole:
        if (index.column() == 2) {
            const std::optional<QColor> colour = colorFromArgbText(c.categoryColor);
            return colour ? dot(*colour) : ring();
        }
        return {};
    case Qt::TextAlignmentRole:
        // Names use the leading side, which Qt mirrors in right-to-left layouts; the code and the
        // colour are centred. The flags are turned into int so that QVariant can hold them.
        return index.column() == 1 ? int(Qt::AlignLeading | Qt::AlignVCenter) : int(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant CategoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Counts places in the shown list from 1, so section 0 reads "1"; it is not the category
        // code and changes with the search.
        if (role == Qt::DisplayRole)
            return QString::number(section + 1);
        if (role == Qt::DecorationRole)
            return QIcon(pencil());
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    static const TextPair heads[] = {{"CODE", "الكود"}, {"CATEGORY", "الفئة"}, {"COLOR", "اللون"}};
    // The range is tested before the array is indexed, so an unknown section gets an empty
    // heading.
    return section >= 0 && section < 3 ? heads[section].text() : QString();
}

void CategoryTableModel::reload()
{
    // Nothing stands between the two calls because the rows live in AppData and have already
    // changed. The reset makes attached views ask for the count and the cells again.
    beginResetModel();
    endResetModel();
}

CategoryScreen::CategoryScreen(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("CategoryScreen"));
    QVBoxLayout* column = pageColumn(this);
    column->addWidget(pageAppBar(this, appData().globalAppName));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    column->addWidget(strip);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 8, 16, 4);
    auto* title = new QLabel(L10n::pick("Categories", "الفئات"), this);
    QFont tf = title->font();
    tf.setPixelSize(18);
    tf.setBold(true);
    title->setFont(tf);
    titleRow->addWidget(title);
    titleRow->addStretch();
    // The flag is read once, while the screen is built; without it the button is not created at
    // all.
    if (appData().globalUserExportStock) {
        m_add =
            new QPushButton(L10n::pick("  Add new category  ", "  إضافة فئة جديدة  "), this);  // room inside its frame
        m_add->setObjectName(QStringLiteral("addCategory"));
        // The form may finish its save after this screen has closed, so its callback holds a
        // guarded pointer.
        connect(m_add, &QPushButton::clicked, this, [this] {
            if (Navigator* nav = Navigator::of(this))
                nav->push(EnterExitRoute(new AddCategory([self = QPointer<CategoryScreen>(this)] {
                    if (self)
                        self->refresh();
                })));
        });
        titleRow->addWidget(m_add);
    }
    column->addLayout(titleRow);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 8);
    m_search = new TextField(this);
    m_search->setObjectName(QStringLiteral("categorySearch"));
    m_search->setPlaceholderText(L10n::pick("Search Category", "البحث عن الفئة"));
    m_search->setInputLimit(45);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(QIcon(magnifier()), QLineEdit::LeadingPosition);
    // The clear button changes the text as well, so it runs search with an empty text.
    connect(m_search, &QLineEdit::textChanged, this, &CategoryScreen::search);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    m_model = new CategoryTableModel(this);
    m_table = new DataTable(this);
    m_table->setObjectName(QStringLiteral("categoryTable"));
    m_table->setCornerText(L10n::pick("SL#", "رقم"));
    m_table->setRowHeight(40);
    m_table->setHeaderHeight(40);
    m_table->setRowHeaderWidth(80);
    m_table->setModel(m_model);
    m_table->setColumnWidths({80, 150, 90});
    connect(m_table, &DataTable::rowHeaderTapped, this, &CategoryScreen::openRow);
    column->addWidget(m_table, 1);

    // The zero delay lets the constructor finish before the load begins, and with this as context
    // the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { _getCategories(); });
}

// Brings the widgets in line with isLoading and the shared list. It fetches nothing, so it is
// cheap enough to run on each change of the search text.
void CategoryScreen::refresh()
{
    m_progress->setVisible(isLoading);
    m_model->reload();
}

void CategoryScreen::search(const QString& text)
{
    searchText = text;
    AppData& d = appData();
    // Filters from the full list each time and not from the rows shown, so shortening "tea" to "t"
    // can bring rows back.
    d.globalCategoryList = category_rules::matches(d.globalProductCategories, searchText);
    refresh();
}

// row is a place in the shown list and not in the full one: when a search leaves two categories,
// row 1 is the second of those two. The bounds are checked because the list may have changed since
// the tap's row was drawn.
void CategoryScreen::openRow(int row)
{
    const QList<ProductCategoryModel>& list = appData().globalCategoryList;
    if (row < 0 || row >= list.size())
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(
            new EditCategory(EditCategory::categoryMap(list[row], row), [self = QPointer<CategoryScreen>(this)] {
                if (self)
                    self->refresh();
            })));
}

// Lowers the flags before refresh, which reads isLoading to decide whether the busy bar shows.
void CategoryScreen::_setLoadingFalse()
{
    isLoading = false;
    appData().globalIsLoading = false;
    refresh();
}

// Loads the category list from the service; it also serves as its own retry. The body is built
// before the wait, and afterwards Mounted tells whether the screen may still be touched.
QCoro::Task<> CategoryScreen::_getCategories()
{
    Mounted mounted(this);
    isLoading = true;
    refresh();
    AppData& d = appData();
    const json::Json body = requestBody(d.globalAuth, "client_id", d.globalClientId, d.globalBusinessId);
    ListAnswer<ProductCategoryModel> read =
        co_await fetchRecords<ProductCategoryModel>(body, QStringLiteral("nv-get-product-category"));
    // An unsuccessful read skips this, so the categories already held stay on display.
    if (read) {
        // A late answer still fills the lists.
        d.globalProductCategories = read.records;
        d.globalCategoryList = read.records;
    }
    // With the screen gone there are no widgets to update, so only the application-wide flag is
    // lowered.
    if (!mounted) {
        d.globalIsLoading = false;
        co_return;
    }
    _setLoadingFalse();
    // A partly read list is shown and reported too, so the user learns that rows may be lacking.
    if (!read.loaded() || read.partly())
        tellListStatus(
            this,
            read,
            L10n::pick(QStringLiteral("category list"), QStringLiteral("قائمة الفئات")),
            [self = QPointer<CategoryScreen>(this)] {
                // The status notice may outlive the screen, so Retry does nothing once it is gone.
                if (self)
                    self->_getCategories();
            });
}

}  // namespace nv

#include "moc_category_screen.cpp"
