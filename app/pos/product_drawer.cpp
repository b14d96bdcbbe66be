/*
 * Draws the product list of AppData as tiles and reports what the user does with them as signals,
 * leaving the basket and the filtering to whoever listens. DrawerModel supplies the row count,
 * while TileDelegate reads each product straight from the same list, so neither keeps a copy.
 * Opening rebuilds the category buttons, fits the panel, shows it, resets the model and moves the
 * focus to the search. After the list changes, reload() renews the tiles, and refresh() renews the
 * count and repaints the badges.
 */
#include "pos/product_drawer.h"

#include "models/basket_list_model.h"
#include "models/inventory_list_model.h"
#include "models/product_catalog.h"
#include "models/product_category_model.h"
#include "pos/pos_look.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/utils/home_icons.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

using namespace pos_look;

// The drawer's tiles: the drawer view of the one product list.
class DrawerModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: a valid parent is a tile, and tiles have no children.
        return parent.isValid() ? 0 : int(appData().globalProducts.drawerProducts().size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.row() < rowCount())
            return appData().globalProducts.drawerProducts().at(index.row()).item;
        return {};
    }
    void reload()
    {
        // Nothing stands between the two calls because the list in AppData has already changed;
        // the reset makes the view ask for the row count again.
        beginResetModel();
        endResetModel();
    }
};

namespace {

class TileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The view's grid size, set in ProductDrawer::place(), makes a tile fill its cell; the
        // fixed size serves any other widget.
        if (auto* view = qobject_cast<const QListView*>(option.widget))
            return view->gridSize();
        return {140, 147};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ProductView& view = appData().globalProducts.drawerProducts();
        // The list can shrink before the model is reset, and a repaint in between would ask for a
        // row that is gone.
        if (index.row() >= view.size())
            return;
        const InventoryListModel& product = view.at(index.row());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option.rect).adjusted(5, 5, -5, -5);
        QPainterPath card;
        card.addRoundedRect(r, 10, 10);
        p->fillPath(card, Qt::white);
        p->setPen(QPen(QColor(0xFFD5DCE1u), 1));
        p->drawPath(card);

        // The top 26 px are left for the price and the lowest 30% for the name. A 140 x 147 cell
        // gives a 130 x 137 card and a picture area of 82 x 69.9, so the initials are int(69.9 *
        // 0.38) = 26 px high.
        const QRectF pic = r.adjusted(24, 26, -24, -r.height() * 0.3);
        QColor tint = colorOf(product.productImage);
        // The image field serves here only as a colour; when it is empty, holds a web address or
        // names no valid colour, the tile is light blue.
        if (product.productImage.isEmpty() || product.productImage.contains(QStringLiteral("http")) || !tint.isValid())
            tint = QColor(0xFF90CAF9u);
        QPainterPath picPath;
        picPath.addRoundedRect(pic, 10, 10);
        p->fillPath(picPath, tint);
        QFont big = option.font;
        big.setBold(true);
        big.setPixelSize(int(qMin(pic.height(), pic.width()) * 0.38));
        p->setFont(big);
        p->setPen(Qt::white);
        p->drawText(pic, Qt::AlignCenter, initials(product.item));

        QFont small = option.font;
        small.setPixelSize(11);
        p->setFont(small);
        p->setPen(kPrimary);
        p->drawText(
            r.adjusted(8, 4, -8, 0),
            Qt::AlignTop | Qt::AlignHCenter,
            t("Price", "سعر") + QStringLiteral(": ") + money(product.unitPrice));

        QFont name = option.font;
        name.setPixelSize(12);
        name.setBold(true);
        QFontMetrics fm(name);
        // The name shrinks a pixel at a time from 12 down to 8 to fit, and only what is still too
        // wide at 8 is cut with an ellipsis. A 130 px card leaves it 118 px.
        while (name.pixelSize() > 8 && fm.horizontalAdvance(product.item) > r.width() - 12) {
            name.setPixelSize(name.pixelSize() - 1);
            fm = QFontMetrics(name);
        }
        p->setFont(name);
        p->setPen(QColor(0xFF263238u));
        p->drawText(
            r.adjusted(6, 0, -6, -6),
            Qt::AlignBottom | Qt::AlignHCenter,
            fm.elidedText(product.item, Qt::ElideRight, int(r.width() - 12)));

        // The stock, turned a quarter turn, along the start edge.
        p->save();
        p->setFont(small);
        p->setPen(product.itemQty > 0 ? QColor(0xFF607D8Bu) : kRed);
        // After the turn the text runs upwards, so its rectangle is as long as the picture is
        // high. Its -12 to 4 across becomes 4 to 20 px from the card's left edge, clear of the
        // picture, which starts at 24.
        p->translate(r.left() + 16, pic.center().y());
        p->rotate(-90);
        p->drawText(QRectF(-pic.height() / 2, -12, pic.height(), 16), Qt::AlignCenter, qty(product.itemQty));
        p->restore();

        // An empty basket hides the badge even if a product still carries a picked quantity.
        if (!appData().globalBasket.isEmpty() && product.pickedQty > 0) {
            QFont bf = small;
            bf.setBold(true);
            p->setFont(bf);
            const QString text = qty(product.pickedQty);
            const int w = QFontMetrics(bf).horizontalAdvance(text) + 12;
            // The badge is anchored at its right end, 2 px inside the card, so longer quantities
            // grow to the left.
            const QRectF badge(r.right() - w - 2, pic.top() - 8, w, 20);
            QPainterPath bp;
            bp.addRoundedRect(badge, 10, 10);
            p->fillPath(bp, QColor(0xFFFFD600u));
            p->setPen(QColor(0xFF263238u));
            p->drawText(badge, Qt::AlignCenter, text);
        }
        p->restore();
    }
};

}  // namespace

// Builds the fixed parts once and leaves the drawer hidden; the category buttons and the geometry
// wait for open().
ProductDrawer::ProductDrawer(QWidget* counter)
    : QWidget(counter)
{
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("drawer"));
    auto* l = new QVBoxLayout(m_panel);
    l->setContentsMargins(0, 0, 0, 6);
    l->setSpacing(6);
    auto* header = new QFrame(m_panel);
    header->setObjectName(QStringLiteral("drawerHeader"));
    header->setFixedHeight(50);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(10, 0, 10, 0);
    auto* icon = new QLabel(header);
    icon->setPixmap(homeIcon(QStringLiteral("grid"), 22, Qt::white));
    hl->addWidget(icon);
    m_count = new QLabel(header);
    hl->addWidget(m_count);
    hl->addStretch(1);
    auto* title = new QLabel(t("Products", "منتجات"), header);
    title->setStyleSheet(QStringLiteral("font-size: 16px;"));
    hl->addWidget(title);
    hl->addStretch(1);
    auto* add = iconButton(QStringLiteral("cart_plus"), t("Add Product", "إضافة منتج"), Qt::white, 22, header);
    add->setObjectName(QStringLiteral("drawerAddProduct"));
    // The right is read only here, so a later change of it does not show or hide the button on
    // this drawer.
    add->setVisible(appData().globalUserAddProduct);
    connect(add, &QToolButton::clicked, this, &ProductDrawer::addProductClicked);
    hl->addWidget(add);
    l->addWidget(header);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(10, 0, 10, 0);
    m_search = new TextField(m_panel);
    m_search->setObjectName(QStringLiteral("posField"));
    m_search->setPlaceholderText(t("Search Product", "البحث عن المنتج"));
    m_search->setInputLimit(45);
    // textEdited fires for typing but not for clear(), so emptying the field from code sends no
    // search of its own.
    connect(m_search, &QLineEdit::textEdited, this, &ProductDrawer::searchEdited);
    searchRow->addWidget(m_search, 1);
    auto* cancel = iconButton(QStringLiteral("clear"), QString(), kPrimary, 20, m_panel);
    connect(cancel, &QToolButton::clicked, this, [this] {
        // The button has two uses: with an empty field it closes the drawer, otherwise it clears
        // the search and leaves the drawer open.
        if (m_search->text().isEmpty()) {
            hide();
            return;
        }
        // Runs on the next pass of the event loop, and is dropped if the drawer is destroyed
        // first. The list is sorted and complete before the signal goes out, so its receivers see
        // the final order.
        QTimer::singleShot(0, this, [this] {
            m_search->clear();
            appData().globalProducts.sortByItem();
            appData().globalProducts.showAllInDrawer();
            Q_EMIT searchCleared();
        });
    });
    searchRow->addWidget(cancel);
    l->addLayout(searchRow);

    auto* catScroll = new QScrollArea(m_panel);
    catScroll->setFixedHeight(44);
    catScroll->setFrameShape(QFrame::NoFrame);
    catScroll->setWidgetResizable(true);
    catScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    catScroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_categoryBar = new QWidget;
    m_categoryLayout = new QHBoxLayout(m_categoryBar);
    m_categoryLayout->setContentsMargins(10, 2, 10, 2);
    m_categoryLayout->setSpacing(6);
    catScroll->setWidget(m_categoryBar);
    l->addWidget(catScroll);

    m_model = new DrawerModel(this);
    m_grid = new QListView(m_panel);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setUniformItemSizes(true);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    // Focus comes by Tab only, so clicking a tile does not take the cursor out of the search
    // field.
    m_grid->setFocusPolicy(Qt::TabFocus);
    m_grid->installEventFilter(this);
    m_grid->setModel(m_model);
    // The view does not take ownership of a delegate; the parent passed here is what deletes it.
    m_grid->setItemDelegate(new TileDelegate(m_grid));
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex& i) { Q_EMIT tileTapped(i.row()); });
    l->addWidget(m_grid, 1);
    hide();
}

void ProductDrawer::open()
{
    // Category buttons are made afresh each time: the categories may have been reloaded.
    while (QLayoutItem* item = m_categoryLayout->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted. The stretch at the end has
        // no widget, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
    const QList<ProductCategoryModel>& cats = appData().globalProductCategories;
    auto addCat = [this](const QString& label, const QString& filter, const QString& color) {
        auto* b = new QPushButton(label, m_categoryBar);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::TabFocus);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 14px;"
                                        " padding: 5px 14px; font-weight: bold; }")
                             .arg(color));
        // The filter is captured by value because the button outlives this call.
        connect(b, &QPushButton::clicked, this, [this, filter] { Q_EMIT categoryChosen(filter); });
        m_categoryLayout->addWidget(b);
    };
    if (!cats.isEmpty()) {
        addCat(t("All", "كل"), QString(), QStringLiteral("#465866"));
        // The filter stays the English word whatever language the label is in; the "All" button
        // above sends an empty filter.
        addCat(t("General", "عام"), QStringLiteral("General"), QStringLiteral("#607D8B"));
        for (const ProductCategoryModel& c : cats) {
            const QColor col = colorOf(c.categoryColor);
            addCat(c.categoryName, c.categoryName, col.isValid() ? col.name() : QStringLiteral("#78909C"));
        }
    }
    m_categoryLayout->addStretch(1);
    // The bar's parent is the viewport and the next one up is the scroll area, so the whole row
    // goes when there are no categories.
    m_categoryBar->parentWidget()->parentWidget()->setVisible(!cats.isEmpty());
    place();
    show();
    raise();
    reload();
    // What is typed next searches the drawer, not a field behind its shade.
    m_search->setFocus(Qt::OtherFocusReason);
}

void ProductDrawer::place()
{
    QWidget* counter = parentWidget();
    setGeometry(counter->rect());
    const int w = qMin(750, width());
    const int x = layoutDirection() == Qt::RightToLeft ? width() - w : 0;
    m_panel->setGeometry(x, 0, w, height());
    // Five tiles a row, a little taller than wide.
    const int cell = (w - 20 - m_grid->verticalScrollBar()->sizeHint().width()) / 5;
    // The scroll bar's width is set aside beforehand so that its appearance does not push out the
    // fifth column. With w = 750 and a 15 px bar, a cell is (750 - 20 - 15) / 5 = 143 wide and
    // int(143 / 0.95) = 150 high.
    m_grid->setGridSize(QSize(cell, int(cell / 0.95)));
}

// The reset also clears the current tile, so Enter taps nothing until the arrow keys pick one
// again.
void ProductDrawer::reload()
{
    m_model->reload();
}

void ProductDrawer::refresh()
{
    // Only this call sets the count. The repaint below renews what the tiles show but does not
    // tell the view of added or removed rows; that takes reload().
    m_count->setText(QString::number(appData().globalProducts.drawerProducts().size()));
    if (isOpen())
        m_grid->viewport()->update();
}

void ProductDrawer::paintEvent(QPaintEvent*)
{
    // Covers the whole counter; the panel is a child widget and so is painted on top of the shade.
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 80));
}

bool ProductDrawer::eventFilter(QObject* watched, QEvent* event)
{
    // Enter or Space on the tile the arrow keys went to taps it.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            // Selection is switched off, so the current index is what marks the keyboard's tile.
            const QModelIndex current = m_grid->currentIndex();
            if (current.isValid())
                Q_EMIT tileTapped(current.row());
            // The key is swallowed even without a current tile, so the view never handles it
            // itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ProductDrawer::mousePressEvent(QMouseEvent* event)
{
    // Presses on the panel that none of its parts took come here too: only the shade closes.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        hide();
    // Accepting keeps the press from travelling on to the counter underneath.
    event->accept();
}

}  // namespace nv

#include "moc_product_drawer.cpp"
