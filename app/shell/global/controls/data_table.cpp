/*
 * Draws a table whose cells and headers go through one painting routine, and sizes its columns
 * from the model's texts. A change of the model's cells, rows or columns drops the measured
 * content widths and runs applyColumnWidths(), which measures a sample of rows when those widths
 * are missing, then shares the viewport's room among the columns. A resize or a new width setting
 * repeats only the sharing. Mouse clicks and, once enabled, keys end in the same tap signals.
 * Measuring must use the fonts, icon size and padding that painting uses, or texts get cut in
 * columns that were taken to be wide enough.
 */
#include "shell/global/controls/data_table.h"

#include "shell/global/controls/fit_text.h"

#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace nv {
namespace {

const QColor kHeaderBackground(0xEC, 0xEF, 0xF1);
const QColor kGrid(0xCF, 0xD8, 0xDC);
constexpr int kCellIconSize = 18;
// Kept free at the left and right of a cell. Painting, headerTextWidth() and measureContent() all
// count on it, so a width measured with it leaves the text uncut.
constexpr int kCellPadding = 4;
// The rows whose texts size the columns: the first ones, enough for a screenful and more, and
// as many spread over the rest; few enough for a list of 100 000.
constexpr int kMeasuredRows = 200;

// `amount` (no more than the weights' sum) shared out in proportion to `weights`, exactly,
// none getting more than its weight.
QList<int> sharedOut(qint64 amount, const QList<int>& weights)
{
    // For weights {5, 3, 2} and an amount of 7 the rounded-down shares are 3, 2 and 1, and the
    // missing 1 goes to the first, giving {4, 2, 1}.
    QList<int> shares(weights.size(), 0);
    qint64 sum = 0;
    for (int w : weights)
        sum += w;
    // applyColumnWidths() passes a negative amount when there is nothing to take. That and
    // all-zero weights give zeros, and the division below never meets a zero sum.
    if (sum <= 0 || amount <= 0)
        return shares;
    amount = std::min(amount, sum);
    qint64 given = 0;
    for (qsizetype i = 0; i < weights.size(); ++i) {
        // The product is formed in 64 bits because two large widths multiplied could overflow an
        // int.
        shares[i] = int(qint64(weights[i]) * amount / sum);
        given += shares[i];
    }
    // One pass is enough: rounding down loses less than 1 per column with a weight, and while
    // anything is missing each such share is still below its weight.
    for (qsizetype i = 0; i < weights.size() && given < amount; ++i)
        if (shares[i] < weights[i]) {
            ++shares[i];
            ++given;
        }
    return shares;
}

// Icon (when there is one) above the text, both placed by the alignment.
void paintStacked(
    QPainter* p, const QRect& rect, const QVariant& decoration, const QString& text, const QFont& font,
    const QColor& colour, Qt::Alignment alignment, Qt::LayoutDirection direction)
{
    // A pixmap is taken as it is, while an icon is rendered at the device's pixel ratio so that it
    // stays sharp on dense screens. Other decorations leave the pixmap null and take no room.
    QPixmap icon;
    if (decoration.typeId() == QMetaType::QPixmap)
        icon = decoration.value<QPixmap>();
    else if (decoration.canConvert<QIcon>() && !decoration.value<QIcon>().isNull())
        icon = decoration.value<QIcon>().pixmap(
            QSize(kCellIconSize, kCellIconSize), p->device() ? p->device()->devicePixelRatioF() : 1.0);
    const QRect box = rect.adjusted(kCellPadding, 2, -kCellPadding, -2);
    const QFontMetrics fm(font);
    const int textHeight = text.isEmpty() ? 0 : fm.height();
    const int iconHeight = icon.isNull() ? 0 : kCellIconSize;
    // The one-pixel gap counts only when there is both an icon and a text. In a 40-pixel row the
    // box is 36 high, so an 18-pixel icon over a 15-pixel text makes 34 and starts 1 below the
    // box's top.
    const int total = textHeight + iconHeight + (textHeight && iconHeight ? 1 : 0);
    int top = box.top() + (box.height() - total) / 2;
    if (alignment & Qt::AlignTop)
        top = box.top();
    else if (alignment & Qt::AlignBottom)
        top = box.bottom() - total;
    // Turns the model's logical alignment into a physical one: left and right swap in a
    // right-to-left table unless the alignment is absolute. From here on left means the left of
    // the screen.
    const Qt::Alignment horizontal = QStyle::visualAlignment(direction, alignment & Qt::AlignHorizontal_Mask);
    auto xFor = [&](int w) {
        if (horizontal & Qt::AlignLeft)
            return box.left();
        // QRect::right() is the last pixel inside the box, hence the 1: with the right edge at 95,
        // a width of 20 starts at 76.
        if (horizontal & Qt::AlignRight)
            return box.right() - w + 1;
        return box.left() + (box.width() - w) / 2;
    };
    if (!icon.isNull()) {
        // A wide picture (two icons side by side) keeps its proportions.
        const int iconWidth = std::max(kCellIconSize, kCellIconSize * icon.width() / std::max(1, icon.height()));
        p->drawPixmap(QRect(xFor(iconWidth), top, iconWidth, kCellIconSize), icon);
        top += kCellIconSize + 1;
    }
    if (!text.isEmpty()) {
        p->setFont(font);
        p->setPen(colour);
        // The text is cut first and measured afterwards, so that the alignment places what is
        // really shown. AlignAbsolute below keeps the painter's layout direction from mirroring a
        // position that is already final.
        const QString shown = fm.elidedText(text, Qt::ElideRight, box.width());
        const int w = fm.horizontalAdvance(shown);
        // A number, date or invoice number keeps its own order in a right-to-left table.
        p->setLayoutDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        p->drawText(
            QRect(xFor(w), top, w + 1, textHeight), Qt::AlignVCenter | Qt::AlignAbsolute | Qt::AlignLeft, shown);
    }
}

// An alignment the model leaves out becomes centred both ways; one it gives is used whole, without
// adding a default for a missing direction.
Qt::Alignment alignmentOf(const QVariant& v)
{
    return v.isValid() ? Qt::Alignment(v.toInt()) : Qt::Alignment(Qt::AlignCenter);
}

// Draws each header section from the model's header roles instead of the platform style, for the
// horizontal and the vertical header alike. The grid lines are drawn here, along the right and
// bottom edges of the section.
class TableHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid() || !model())
            return;
        // The painter is shared with the sections drawn after this one, and pen, font and layout
        // direction all change below, so they are put back at the end.
        p->save();
        const QVariant bg = model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole);
        p->fillRect(rect, bg.isValid() ? bg.value<QBrush>() : QBrush(kHeaderBackground));
        p->setPen(kGrid);
        p->drawLine(rect.topRight(), rect.bottomRight());
        p->drawLine(rect.bottomLeft(), rect.bottomRight());
        QFont f = font();
        const QVariant fontValue = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
        // Without a font from the model the header's own font is used in bold. headerTextWidth()
        // makes the same choice and must follow a change here, since the bold text is wider.
        if (fontValue.isValid())
            f = fontValue.value<QFont>();
        else
            f.setBold(true);
        const QVariant fg = model()->headerData(logicalIndex, orientation(), Qt::ForegroundRole);
        paintStacked(
            p,
            rect,
            model()->headerData(logicalIndex, orientation(), Qt::DecorationRole),
            model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString(),
            f,
            fg.isValid() ? fg.value<QBrush>().color() : QColor(0x26, 0x32, 0x38),
            alignmentOf(model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole)),
            layoutDirection());
        p->restore();
    }
};

// Paints a cell straight from the model's roles, without the style's item drawing. Selection and
// hover therefore have no look of their own; only the focus is shown.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        const QVariant bg = index.data(Qt::BackgroundRole);
        // A cell without a background of its own is not filled, so the table's background shows
        // through.
        if (bg.isValid())
            p->fillRect(option.rect, bg.value<QBrush>());
        QFont f = option.font;
        const QVariant fontValue = index.data(Qt::FontRole);
        if (fontValue.isValid())
            f = fontValue.value<QFont>();
        const QVariant fg = index.data(Qt::ForegroundRole);
        paintStacked(
            p,
            option.rect,
            index.data(Qt::DecorationRole),
            index.data(Qt::DisplayRole).toString(),
            f,
            fg.isValid() ? fg.value<QBrush>().color() : option.palette.color(QPalette::Text),
            alignmentOf(index.data(Qt::TextAlignmentRole)),
            option.direction);
        // The rectangle is drawn in by one pixel because a pen 2 wide spreads to both sides of its
        // line; this way the frame stays inside the cell and off its neighbours.
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
            p->setBrush(Qt::NoBrush);
            p->drawRect(option.rect.adjusted(1, 1, -1, -1));
        }
        p->restore();
    }
};

}  // namespace

// Sets up the headers, the delegate and the corner. Base class calls made here can reach
// updateGeometries() before the corner exists, which is why that method tests m_corner.
DataTable::DataTable(QWidget* parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("DataTable"));
    // The headers are replaced first, because the settings further down apply to whichever header
    // objects are installed at that moment.
    setHorizontalHeader(new TableHeader(Qt::Horizontal, this));
    setVerticalHeader(new TableHeader(Qt::Vertical, this));
    setItemDelegate(new CellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setGridStyle(Qt::SolidLine);
    setStyleSheet(QStringLiteral("QTableView#DataTable { gridline-color: #CFD8DC; background: white; }"));

    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionsClickable(true);
        header->setHighlightSections(false);
        // Users cannot drag the sections; widths come from applyColumnWidths() alone, which would
        // overwrite a dragged width at the next resize.
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setMinimumSectionSize(8);
    }
    horizontalHeader()->setStretchLastSection(false);
    setDefaultColumnWidth(100);
    setRowHeight(40);
    setHeaderHeight(40);
    setRowHeaderWidth(80);

    // The corner text shrinks to fit the row headers' width (the Arabic "SL#" is long).
    m_corner = new FitText(QString(), this);
    m_corner->setObjectName(QStringLiteral("corner"));
    m_corner->setAlignment(Qt::AlignCenter);
    m_corner->setBold(true);
    m_corner->setSizeRange(QFontInfo(font()).pixelSize(), 9);
    m_corner->setMaxLines(2);
    m_corner->setColor(QColor(0x26, 0x32, 0x38));
    m_corner->setAutoFillBackground(true);
    QPalette cornerPalette = m_corner->palette();
    cornerPalette.setColor(QPalette::Window, kHeaderBackground);
    m_corner->setPalette(cornerPalette);

    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT cellTapped(index.row(), index.column());
    });
    // This signal comes only from clickable sections, which is what setSectionsClickable() above
    // turns on.
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, &DataTable::rowHeaderTapped);
}

void DataTable::setCornerText(const QString& text)
{
    m_corner->setText(text);
}

QString DataTable::cornerText() const
{
    return m_corner->text();
}

// The new width moves the body and the corner too, so the geometry is laid out again at once.
void DataTable::setRowHeaderWidth(int width)
{
    verticalHeader()->setFixedWidth(width);
    updateGeometries();
}

void DataTable::setRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
}

void DataTable::setHeaderHeight(int height)
{
    horizontalHeader()->setFixedHeight(height);
    updateGeometries();
}

// Counts only for columns past the end of the list given to setColumnWidths(), and like those
// widths it is a starting point that sharing may change.
void DataTable::setDefaultColumnWidth(int width)
{
    horizontalHeader()->setDefaultSectionSize(width);
    applyColumnWidths();
}

void DataTable::setColumnWidths(const QList<int>& widths)
{
    m_columnWidths = widths;
    applyColumnWidths();
}

// The width at which a column shows its header text uncut: a text 50 pixels wide needs 60, with 4
// of padding on each side and 2 to spare. A header without text asks for nothing. Needs a model;
// applyColumnWidths() has checked for one.
int DataTable::headerTextWidth(int column) const
{
    const QString text = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    if (text.isEmpty())
        return 0;
    QFont f = horizontalHeader()->font();
    const QVariant fontValue = model()->headerData(column, Qt::Horizontal, Qt::FontRole);
    if (fontValue.isValid())
        f = fontValue.value<QFont>();
    else
        f.setBold(true);
    return QFontMetrics(f).horizontalAdvance(text) + 2 * kCellPadding + 2;
}

void DataTable::setWholeTextColumns(const QList<int>& columns)
{
    m_wholeTextColumns = columns;
    applyColumnWidths();
}

// Fills m_contentWidths with one entry per column, 0 where no measured cell has text or icon.
// Needs a model. Rows outside the sample are not looked at, so a longer text there can still be
// cut.
void DataTable::measureContent()
{
    const int columns = model()->columnCount();
    const int rows = model()->rowCount();
    m_contentWidths = QList<int>(columns, 0);
    // The same texts come back list after list (a search shows the same products again): their
    // widths in the table's font are kept.
    if (m_textWidthsFont != font() || m_textWidths.size() > 100000) {
        m_textWidths.clear();
        m_textWidthsFont = font();
    }
    const QFontMetrics tableFont(font());
    // Only texts in the table's own font go through the cache, since its key is the text alone; a
    // cell with its own font is measured each time.
    const auto widthOf = [&](const QString& text, const QVariant& fontValue) {
        if (fontValue.isValid())
            return QFontMetrics(fontValue.value<QFont>()).horizontalAdvance(text);
        auto known = m_textWidths.constFind(text);
        if (known == m_textWidths.cend())
            known = m_textWidths.insert(text, tableFont.horizontalAdvance(text));
        return *known;
    };
    const auto measureRow = [&](int r) {
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model()->index(r, c);
            int widest = 0;
            const QString text = index.data(Qt::DisplayRole).toString();
            if (!text.isEmpty()) {
                const QVariant fontValue = index.data(Qt::FontRole);
                // Each line of a multi-line text is measured by itself, and the widest one counts.
                if (text.contains(QLatin1Char('\n'))) {
                    for (const QString& line : text.split(QLatin1Char('\n')))
                        widest = std::max(widest, widthOf(line, fontValue));
                } else {
                    widest = widthOf(text, fontValue);
                }
            }
            const QVariant decoration = index.data(Qt::DecorationRole);
            // The same width rule as in paintStacked(): a pixmap twice as wide as high takes 36
            // pixels.
            if (decoration.typeId() == QMetaType::QPixmap) {
                const QPixmap icon = decoration.value<QPixmap>();
                widest = std::max(
                    widest, std::max(kCellIconSize, kCellIconSize * icon.width() / std::max(1, icon.height())));
            } else if (decoration.canConvert<QIcon>() && !decoration.value<QIcon>().isNull()) {
                widest = std::max(widest, kCellIconSize);
            }
            if (widest > 0)
                m_contentWidths[c] = std::max(m_contentWidths[c], widest + 2 * kCellPadding + 2);
        }
    };
    // With 1000 rows this measures rows 0 to 199 and then every fourth from 200 to 996; with 250
    // rows it measures them all. The 64-bit product keeps the row number right in very long lists.
    const int first = std::min(rows, kMeasuredRows);
    for (int r = 0; r < first; ++r)
        measureRow(r);
    const int rest = rows - first;
    const int spread = std::min(rest, kMeasuredRows);
    for (int i = 0; i < spread; ++i)
        measureRow(first + int(qint64(i) * rest / spread));
}

// An emptied list no longer matches the column count, which makes applyColumnWidths() measure
// again.
void DataTable::contentChanged()
{
    m_contentWidths.clear();
    applyColumnWidths();
}

// Works out every column's width from the settings, the headers and the measured contents, then
// applies them. It starts from the settings each time, not from the present widths, so repeated
// calls do not drift.
void DataTable::applyColumnWidths()
{
    if (!model())
        return;
    const int columns = model()->columnCount();
    if (m_contentWidths.size() != columns)
        measureContent();
    // A column is never narrower than its header's text (Arabic headers run longer); a column
    // of whole texts is as wide as its widest.
    QList<int> widths(columns);
    QList<int> lacking(columns, 0);
    QList<int> spare(columns, 0);
    int total = 0;
    qint64 wanted = 0;
    for (int c = 0; c < columns; ++c) {
        const int header = headerTextWidth(c);
        widths[c] =
            std::max(c < m_columnWidths.size() ? m_columnWidths[c] : horizontalHeader()->defaultSectionSize(), header);
        if (m_wholeTextColumns.contains(c))
            widths[c] = std::max(widths[c], m_contentWidths[c]);
        // A column either lacks room or has some to spare, never both. What it can spare stops at
        // its header or its content, whichever is wider, so giving does not cut its own texts.
        lacking[c] = std::max(0, m_contentWidths[c] - widths[c]);
        spare[c] = lacking[c] > 0 ? 0 : std::max(0, widths[c] - std::max(header, m_contentWidths[c]));
        total += widths[c];
        wanted += lacking[c];
    }
    // The columns whose texts are cut get the room the columns leave in the view. Where that is
    // not enough, what the columns wider than their texts can spare goes to the ones it makes
    // whole, the least lacking first; the others share what room is left. A text is cut only
    // where its column cannot widen that far.
    if (wanted > 0) {
        // Example: widths 100, 100 and 80 in a view of 300 leave 20. If the first can spare 40 and
        // the others lack 30 and 70, then 60 is to be had: the second gets its 30, the third
        // nothing, and the first gives the missing 10, ending at 90, 130 and 80.
        const int room = std::max(0, viewport()->width() - total);
        QList<int> added = lacking;
        qint64 made = wanted;
        if (wanted > room) {
            qint64 spareTotal = 0;
            for (int w : spare)
                spareTotal += w;
            QList<int> order;
            for (int c = 0; c < columns; ++c)
                if (lacking[c] > 0)
                    order << c;
            // Taking the smallest lack first makes the most columns whole. Equal lacks keep the
            // column order, so the result is the same on each call.
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lacking[a] < lacking[b]; });
            QList<int> rest(columns, 0);
            made = 0;
            for (int c : order) {
                if (made + lacking[c] <= room + spareTotal) {
                    made += lacking[c];
                } else {
                    rest[c] = lacking[c];
                    added[c] = 0;
                }
            }
            // Columns that cannot be made whole share only free room; no other column is narrowed
            // for them.
            const QList<int> shared = sharedOut(std::max<qint64>(0, room - made), rest);
            for (int c = 0; c < columns; ++c)
                added[c] += shared[c];
        }
        // Only what the free room did not cover is taken. The loop above kept that within the sum
        // of the spares, and with room left over the amount is zero or negative and nothing is
        // taken.
        const QList<int> taken = sharedOut(made - room, spare);
        for (int c = 0; c < columns; ++c)
            widths[c] += added[c] - taken[c];
    }
    for (int c = 0; c < columns; ++c)
        if (columnWidth(c) != widths[c])
            setColumnWidth(c, widths[c]);
}

// The room to share depends on the viewport's width. The measured contents stay valid, so no cell
// is read again for a resize.
void DataTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    applyColumnWidths();
}

// A null model is accepted: the old connections go, the measured widths are cleared and no widths
// are applied.
void DataTable::setModel(QAbstractItemModel* model)
{
    if (model == this->model())
        return;
    // Connections to a lambda can only be undone through their handles, so these are kept. Without
    // this a former model would go on triggering measurements.
    for (const auto& c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    QTableView::setModel(model);
    if (model) {
        const auto remeasure = [this] { contentChanged(); };
        // A changed header leaves the cells' widths valid and only shares the room again; the
        // other signals measure the contents anew.
        m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, remeasure)
                           << connect(model, &QAbstractItemModel::layoutChanged, this, remeasure)
                           << connect(model, &QAbstractItemModel::columnsInserted, this, remeasure)
                           << connect(model, &QAbstractItemModel::columnsRemoved, this, remeasure)
                           << connect(model, &QAbstractItemModel::rowsInserted, this, remeasure)
                           << connect(model, &QAbstractItemModel::rowsRemoved, this, remeasure)
                           << connect(model, &QAbstractItemModel::dataChanged, this, remeasure)
                           << connect(
                                  model, &QAbstractItemModel::headerDataChanged, this, &DataTable::applyColumnWidths);
    }
    contentChanged();
}

// With the keyboard on, Tab moves on to the next widget instead of from cell to cell, so the focus
// is not held in a long table.
void DataTable::setKeyboardTaps(bool on)
{
    m_keyboardTaps = on;
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    setTabKeyNavigation(!on);
}

void DataTable::keyPressEvent(QKeyEvent* event)
{
    if (!m_keyboardTaps || !model()) {
        QTableView::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    // Tested before any cell is looked at, so it works in an empty table too, and before the base
    // class could take the key as select all.
    if (key == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        Q_EMIT cornerKeyed();
        event->accept();
        return;
    }
    QModelIndex current = currentIndex();
    // With no current cell yet, the first Enter or Space goes to the top left cell and taps it, or
    // its row, in the same key press.
    if (!current.isValid() && model()->rowCount() > 0 && model()->columnCount() > 0
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        current = model()->index(0, 0);
        setCurrentIndex(current);
    }
    if (current.isValid() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        Q_EMIT cellTapped(current.row(), current.column());
        event->accept();
        return;
    }
    if (current.isValid() && key == Qt::Key_Space) {
        Q_EMIT rowHeaderTapped(current.row());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Keeps the corner over the place where the two headers meet. The base class runs first because it
// positions the headers; reading their geometry also puts the corner on the correct side in a
// right-to-left layout.
void DataTable::updateGeometries()
{
    QTableView::updateGeometries();
    if (!m_corner)
        return;
    const QRect vh = verticalHeader()->geometry();
    const QRect hh = horizontalHeader()->geometry();
    m_corner->setGeometry(vh.x(), hh.y(), vh.width(), hh.height());
    m_corner->setVisible(verticalHeader()->isVisible() && horizontalHeader()->isVisible());
    m_corner->raise();
}

}  // namespace nv

#include "moc_data_table.cpp"
