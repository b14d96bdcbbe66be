/*
 * Builds the home pages: an app bar with two counted buttons, a title band and a scrolling board
 * of round tiles. HomeBoardScreen sets up the frame once; rebuild then refreshes the bar from
 * AppData, empties the board and has buildTiles fill it again. The board has no layout object: it
 * computes tile positions itself when a tile is added or its size changes, and reports its height
 * for a given width to the scroll area. The bar's buttons switch tabs through
 * BottomBar::tapGlobal.
 */
#include "home/home_board.h"

#include "shell/global/app_data.h"
#include "shell/global/controls/fit_text.h"
#include "home/bottom_bar.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/focus_look.h"
#include "shell/utils/home_icons.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_images.h"
#include "platform/decimal/number_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {
namespace {

constexpr int kButtonSize = 60;
constexpr int kIconSize = 32;
constexpr int kLabelSize = 17;

QToolButton* barButton(const QString& iconName, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(homeIcon(iconName, 28, Qt::white)));
    button->setIconSize(QSize(28, 28));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFixedSize(48, 48);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 24px; }"
                                         "QToolButton:hover { background: rgba(255,255,255,40); }"));
    setRoundFocusRing(button);
    return button;
}

}  // namespace

CountBadge::CountBadge(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("badge"));
    setStyleSheet(
        QStringLiteral("QFrame#badge { background: %1; border-radius: 7px; }").arg(home_colors::badge.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 0, 3, 0);
    m_text = new FitText(QString(), this);
    m_text->setSizes({14, 12, 11});
    m_text->setMaxLines(1);
    m_text->setColor(Qt::white);
    m_text->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_text);
    setMinimumSize(14, 14);
    setMaximumWidth(50);
    // Clicks on the badge go through to the button beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CountBadge::setQuantity(double quantity)
{
    m_text->setText(NumberFormat::quantity(quantity));
    QFont f = font();
    f.setPixelSize(14);
    // The 8 px are the layout's margins of 3 on each side and 2 to spare. A text 20 px wide gives
    // a badge of 28; one of 60 px is held at 50.
    const int wanted = QFontMetrics(f).horizontalAdvance(m_text->text()) + 8;
    resize(qBound(14, wanted, 50), 18);
    // Zero hides the badge; a negative quantity still shows.
    setVisible(quantity != 0.0);
}

QString CountBadge::text() const
{
    return m_text->text();
}

HomeAppBar::HomeAppBar(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("appBar"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, home_colors::primary);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setFixedHeight(64);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 12, 4);
    // brandColumn sets m_name through the pointer, so the label can be used only after this call.
    row->addLayout(brandColumn(this, QString(), &m_name));
    m_name->setObjectName(QStringLiteral("appName"));
    row->addStretch();

    m_basket = barButton(
        QStringLiteral("basket"),
        L10n::pick(QStringLiteral("Total quantity in the basket"), QStringLiteral("إجمالي الكمية في السلة")),
        this);
    m_basket->setObjectName(QStringLiteral("basketButton"));
    // 2 here and 3 below are positions in the bottom bar, so they must follow the order of the
    // items given to BottomBar::setItems. With no bar on screen the click does nothing.
    connect(m_basket, &QToolButton::clicked, this, [] { BottomBar::tapGlobal(2); });
    m_cart = barButton(
        QStringLiteral("cart_plus"),
        L10n::pick(
            QStringLiteral("Total quantity in the purchase cart"), QStringLiteral("إجمالي الكمية في سلة المشتريات")),
        this);
    m_cart->setObjectName(QStringLiteral("cartButton"));
    connect(m_cart, &QToolButton::clicked, this, [] { BottomBar::tapGlobal(3); });
    row->addWidget(m_basket);
    row->addWidget(m_cart);
    // Each badge is a child of its button, so hiding the cart button hides its count too.
    m_basketBadge = new CountBadge(m_basket);
    m_cartBadge = new CountBadge(m_cart);
    // Comes last because refresh uses the name label, the cart button and both badges.
    refresh();
}

void HomeAppBar::refresh()
{
    const AppData& data = appData();
    m_name->setText(data.globalAppName.toUpper());
    m_cart->setVisible(data.globalUserRole == QLatin1String("Admin"));
    // setQuantity changes a badge's width, so the badges are moved only after it: in a 48 px
    // button a 28 px badge goes to x = 20.
    m_basketBadge->setQuantity(data.globalBasketQuantity.toDouble());
    m_cartBadge->setQuantity(data.globalPurchaseQuantity.toDouble());
    // At the top right of each button.
    for (CountBadge* badge : {m_basketBadge, m_cartBadge})
        badge->move(badge->parentWidget()->width() - badge->width(), 0);
}

TileBoard::TileBoard(int topMargin, QWidget* parent)
    : QWidget(parent),
      m_top(topMargin)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without a layout on the board, the scroll area looks at this flag of the size policy; with
    // it set, heightForWidth decides how tall the board becomes and when it scrolls.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TileBoard::addTile(const QString& id, const QString& label, const QString& iconName, std::function<void()> onPress)
{
    auto* box = new QWidget(this);
    setFocusFrame(box);
    auto* button = new QToolButton(box);
    // The object name is the only place that keeps the id. ids and button read it back, so the
    // prefix must stay the same in all three.
    button->setObjectName(QStringLiteral("tile:%1").arg(id));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIcon(QIcon(homeIcon(iconName, kIconSize, Qt::white)));
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(label);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }"
                                         "QToolButton:hover { background: %3; }"
                                         "QToolButton:pressed { background: %4; }")
                              .arg(home_colors::primary.name())
                              .arg(kButtonSize / 2)
                              .arg(home_colors::primary.lighter(125).name(), home_colors::selected.name()));
    setRoundFocusRing(button);
    // The action moves into the connection and lives as long as the button. An empty one is
    // allowed and makes the press do nothing.
    connect(button, &QToolButton::clicked, this, [onPress = std::move(onPress)] {
        if (onPress)
            onPress();
    });
    auto* text = new QLabel(label, box);
    text->setAlignment(Qt::AlignCenter);
    QFont f = text->font();
    f.setPixelSize(kLabelSize);
    text->setFont(f);
    text->setStyleSheet(QStringLiteral("color: #263238;"));
    m_tiles.push_back({box, button, text});
    // A child added to a parent already on screen stays hidden until it is shown. The new tile can
    // also add a row, so updateGeometry makes the scroll area ask for the height again.
    box->show();
    place();
    updateGeometry();
}

void TileBoard::clear()
{
    // Deleting a box takes its button and label with it, as they are its children.
    for (const Tile& tile : m_tiles)
        delete tile.box;
    m_tiles.clear();
    updateGeometry();
}

QStringList TileBoard::labels() const
{
    QStringList list;
    for (const Tile& tile : m_tiles)
        list << tile.label->text();
    return list;
}

QStringList TileBoard::ids() const
{
    QStringList list;
    for (const Tile& tile : m_tiles)
        list << tile.button->objectName().mid(int(qstrlen("tile:")));
    return list;
}

QToolButton* TileBoard::button(const QString& id) const
{
    // If an id was added twice, the first tile is the one found.
    for (const Tile& tile : m_tiles)
        if (tile.button->objectName() == QStringLiteral("tile:%1").arg(id))
            return tile.button;
    return nullptr;
}

int TileBoard::heightForWidth(int width) const
{
    // Must work out the same tile size as place, or the board's height would not match its rows. A
    // tile 180 px wide is 180 * 37 / 60 = 111 high.
    const int tileWidth = (width - 2 * sideMargin) / columns;
    // Rounds up: one tile more than `columns` makes two rows, and an empty board has none.
    const int rows = (static_cast<int>(m_tiles.size()) + columns - 1) / columns;
    return m_top + rows * (tileWidth * 37 / 60) + 10;
}

QSize TileBoard::sizeHint() const
{
    return QSize(800, heightForWidth(800));
}

void TileBoard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void TileBoard::place()
{
    // Whole-number division can leave a few pixels over, which stay unused at the end of each row.
    const int tileWidth = (width() - 2 * sideMargin) / columns;
    const int tileHeight = tileWidth * 37 / 60;
    // The tiles share one label size, so the first label's font stands for them all.
    const int labelHeight = QFontMetrics(m_tiles.isEmpty() ? font() : m_tiles.first().label->font()).height() + 4;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int col = i % columns;
        const int row = i / columns;
        int x = sideMargin + col * tileWidth;
        // Mirrors the columns for right-to-left text: column 0 then ends at the right margin.
        if (layoutDirection() == Qt::RightToLeft)
            x = width() - sideMargin - (col + 1) * tileWidth;
        const Tile& tile = m_tiles[i];
        tile.box->setGeometry(x, m_top + row * tileHeight, tileWidth, tileHeight);
        // Centres the button, an 8 px gap and the label as one group. In a 111 px tile with a 24
        // px label, (111 - 60 - 8 - 24) / 2 gives 9, so the label runs from 77 to 101. In a tile
        // too low for the group it starts at 0 rather than above the box.
        const int contentTop = qMax(0, (tileHeight - kButtonSize - 8 - labelHeight) / 2);
        tile.button->move((tileWidth - kButtonSize) / 2, contentTop);
        tile.label->setGeometry(0, contentTop + kButtonSize + 8, tileWidth, labelHeight);
    }
}

HomeBoardScreen::HomeBoardScreen(const QString& title, int boardTop, QWidget* parent)
    : Page(parent)
{
    QVBoxLayout* layout = pageColumn(this);
    m_appBar = new HomeAppBar(this);
    layout->addWidget(m_appBar);

    auto* band = new QLabel(title, this);
    band->setObjectName(QStringLiteral("titleBand"));
    band->setAlignment(Qt::AlignCenter);
    band->setFixedHeight(48);
    QFont f = band->font();
    f.setPixelSize(20);
    f.setBold(true);
    band->setFont(f);
    band->setStyleSheet(
        QStringLiteral("QLabel#titleBand { background: white; color: %1; border-bottom: 1px solid #DDE3E7; }")
            .arg(home_colors::primary.name()));
    layout->addWidget(band);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget hands it to the scroll area, which then owns it.
    m_board = new TileBoard(boardTop);
    m_board->setObjectName(QStringLiteral("tileBoard"));
    scroll->setWidget(m_board);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns this property on for its widget, so it has to be switched off
    // after that call, not before.
    m_board->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
}

void HomeBoardScreen::rebuild()
{
    m_appBar->refresh();
    // addTile appends, so without this each rebuild would add a second set of tiles. The
    // constructor adds none: the board stays empty until the first rebuild.
    m_board->clear();
    buildTiles(m_board);
}

}  // namespace nv

#include "moc_home_board.cpp"
