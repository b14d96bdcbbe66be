/*
 * Offers suggestions next to a text field as the user types. Typing, and gaining focus when
 * m_showOnFocus is set, starts the m_quiet timer; at its end showSuggestions asks m_source about
 * the current text, fills the model, sets the row height and places a list view that is a child of
 * the window. Keyboard focus stays in the field, so keyPressEvent steers the list, and a click or
 * Enter on a row ends in choose, which emits suggestionSelected. Losing focus hides the list,
 * which is kept for the next showing.
 */
#include "shell/global/controls/type_ahead_field.h"

#include "platform/timing/time_scale.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>

namespace nv {

// Serves either the suggestions or, when there are none and a no-match text is set, a single row
// with that text. Which of the two applies is worked out from the stored data at each call, so
// there is no separate flag to keep in step.
class SuggestionModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void reset(Suggestions items, QString noMatch)
    {
        beginResetModel();
        m_items = std::move(items);
        m_noMatch = std::move(noMatch);
        // Built rows are keyed by row number, so rows kept across a reset would show the earlier
        // suggestions.
        m_rows.clear();
        endResetModel();
    }
    void setBuilder(TypeAheadField::RowBuilder builder)
    {
        m_builder = std::move(builder);
        m_rows.clear();
    }
    const Suggestions& items() const { return m_items; }
    bool showsNoMatch() const { return m_items.isEmpty() && !m_noMatch.isEmpty(); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        return showsNoMatch() ? 1 : static_cast<int>(m_items.size());
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The no-match row has no flags, so it can be neither selected nor marked by hovering.
        if (!index.isValid() || showsNoMatch())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (showsNoMatch())
            return role == Qt::DisplayRole ? QVariant(m_noMatch) : QVariant();
        // The reference is good only until another row is inserted into the hash, so its parts are
        // copied out at once.
        const SuggestionRow& r = row(index.row());
        if (role == Qt::DisplayRole)
            return r.text;
        if (role == Qt::DecorationRole)
            return r.icon;
        return {};
    }

private:
    // Rows are built when first shown.
    const SuggestionRow& row(int i) const
    {
        auto it = m_rows.find(i);
        if (it == m_rows.end()) {
            // The delegate reads row text as HTML. Without a builder the plain value is therefore
            // escaped, so that "R&D <x>" shows as written; a builder has to escape its own values.
            SuggestionRow r;
            if (m_builder)
                r = m_builder(m_items.at(i));
            else
                r.text = m_items.at(i).toString().toHtmlEscaped();
            it = m_rows.insert(i, r);
        }
        return it.value();
    }

    Suggestions m_items;
    QString m_noMatch;
    TypeAheadField::RowBuilder m_builder;
    mutable QHash<int, SuggestionRow> m_rows;
};

namespace {

constexpr int kSuggestionIconSize = 28;
constexpr int kPadding = 8;

class SuggestionDelegate : public QStyledItemDelegate {
public:
    explicit SuggestionDelegate(QObject* parent)
        : QStyledItemDelegate(parent)
    {}
    // Set by showSuggestions at each showing. All rows share it, because the list is told that its
    // items have uniform sizes.
    int rowHeight = 40;

    static void layoutDocument(QTextDocument& doc, const QString& text, const QFont& font, qreal width)
    {
        doc.setDefaultFont(font);
        doc.setDocumentMargin(0);
        // Rows are rich text, escaped where they hold plain values (a lone "&amp;" has no tag).
        doc.setHtml(text);
        // The width has to be set for the text to wrap; only then does the document's size give
        // the height the row needs.
        doc.setTextWidth(width);
    }

    static int naturalHeight(const QString& text, const QFont& font, bool withIcon, int width)
    {
        QTextDocument doc;
        // The margins and the icon column that paint sets aside come off first: a width of 260
        // with an icon leaves 208 for the text.
        layoutDocument(doc, text, font, width - 2 * kPadding - (withIcon ? kSuggestionIconSize + kPadding : 0));
        // The taller of icon and text counts, so a row with an icon is at least 28 + 16 = 44 high.
        return std::max(withIcon ? kSuggestionIconSize : 0, static_cast<int>(std::ceil(doc.size().height())))
            + 2 * kPadding;
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The translation and clip set further down would shift and cut the following rows if the
        // painter were not restored.
        p->save();
        if (opt.state & QStyle::State_Selected)
            p->fillRect(opt.rect, QColor(0xE3, 0xF2, 0xFD));
        else
            p->fillRect(opt.rect, Qt::white);
        p->setPen(QColor(0xE0, 0xE0, 0xE0));
        p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());

        const bool rtl = opt.direction == Qt::RightToLeft;
        QRect content = opt.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) {
            QRect iconRect(0, 0, kSuggestionIconSize, kSuggestionIconSize);
            iconRect.moveTop(content.top() + (content.height() - kSuggestionIconSize) / 2);
            // The icon takes the leading edge for the layout direction, and the text gets what is
            // left beside it.
            if (rtl) {
                iconRect.moveRight(content.right());
                content.setRight(iconRect.left() - kPadding);
            } else {
                iconRect.moveLeft(content.left());
                content.setLeft(iconRect.right() + kPadding);
            }
            icon.paint(p, iconRect);
        }
        QTextDocument doc;
        layoutDocument(doc, index.data(Qt::DisplayRole).toString(), opt.font, content.width());
        // The document knows nothing of the view it is drawn in, so the view's direction is handed
        // to it.
        QTextOption textOption = doc.defaultTextOption();
        textOption.setTextDirection(opt.direction);
        doc.setDefaultTextOption(textOption);
        // A document draws from its own origin, so the painter is moved to the content's corner.
        // The clip then cuts text that is taller than the shared row height.
        p->translate(content.topLeft());
        p->setClipRect(QRect(QPoint(0, 0), content.size()));
        doc.drawContents(p);
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), rowHeight);
    }
};

}  // namespace

TypeAheadField::TypeAheadField(QWidget* parent)
    : TextField(parent),
      m_model(new SuggestionModel(this))
{
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        if (hasFocus())
            showSuggestions();
    });
    // textEdited is not emitted for setText, so a text written by the program does not open the
    // list. Each edit restarts the timer, so the source is asked once typing pauses.
    connect(this, &QLineEdit::textEdited, this, [this] { m_quiet.start(scaledMs(m_delayMs)); });
}

TypeAheadField::~TypeAheadField()
{
    // The list is a child of the window, so it would otherwise outlive this field and its model.
    delete m_list.data();
}

void TypeAheadField::setRowBuilder(RowBuilder builder)
{
    // The field's copy has to be taken before the builder is moved into the model.
    m_builder = builder;
    m_model->setBuilder(std::move(builder));
}

void TypeAheadField::ensureList()
{
    if (m_list)
        return;
    // As a child of the window the list can extend past the field's own parent. Its geometry is
    // therefore in window coordinates.
    auto* list = new QListView(window());
    list->setObjectName(QStringLiteral("suggestions"));
    // If the list took focus on a click, focusOutEvent would hide it before the click could choose
    // a row.
    list->setFocusPolicy(Qt::NoFocus);
    list->setUniformItemSizes(true);
    // The entered signal needs mouse tracking to arrive while no button is pressed.
    list->setMouseTracking(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(QStringLiteral("QListView#suggestions { background: white; border: 1px solid #BDBDBD; }"));
    list->setModel(m_model);
    list->setItemDelegate(new SuggestionDelegate(list));
    list->hide();
    connect(list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    connect(list, &QListView::entered, list, [list](const QModelIndex& index) {
        if (index.flags() & Qt::ItemIsSelectable)
            list->setCurrentIndex(index);
    });
    // The window's height can change without the field moving or resizing, so eventFilter watches
    // for that.
    window()->installEventFilter(this);
    m_list = list;
}

void TypeAheadField::showSuggestions()
{
    // A direct call makes a waiting timer pointless; left running, it would fill the list a second
    // time.
    m_quiet.stop();
    ensureList();
    m_model->reset(m_source ? m_source(text()) : Suggestions(), m_noMatch);
    auto* delegate = static_cast<SuggestionDelegate*>(m_list->itemDelegate());
    int height = m_rowHeight;
    // A positive m_rowHeight is used as given. Otherwise the tallest of the first 50 rows decides,
    // which bounds the work for long lists; a taller row after those is clipped when painted.
    if (height <= 0) {
        height = 0;
        const int sample = std::min(m_model->rowCount(), 50);
        for (int i = 0; i < sample; ++i) {
            const QModelIndex index = m_model->index(i);
            // Measured in the font the list paints with, which a style sheet may make larger.
            height = std::max(
                height,
                SuggestionDelegate::naturalHeight(
                    index.data().toString(),
                    m_list->font(),
                    !index.data(Qt::DecorationRole).value<QIcon>().isNull(),
                    width()));
        }
    }
    // The height has to be stored before the view is reset and placed, as both steps read it from
    // the delegate.
    delegate->rowHeight = std::max(height, 24);
    if (m_model->rowCount() == 0) {
        hideSuggestions();
        return;
    }
    // The model's own reset came before the new row height was known, so the view is made to lay
    // out its rows again.
    m_list->reset();
    m_list->scrollToTop();
    placeList();
    m_list->show();
    m_list->raise();
}

void TypeAheadField::hideSuggestions()
{
    m_quiet.stop();
    if (m_list)
        m_list->hide();
}

bool TypeAheadField::suggestionsVisible() const
{
    return m_list && m_list->isVisible();
}

const Suggestions& TypeAheadField::suggestions() const
{
    return m_model->items();
}

QRect TypeAheadField::suggestionRect(int row) const
{
    if (!m_list)
        return {};
    return m_list->visualRect(m_model->index(row));
}

void TypeAheadField::choose(int row)
{
    const Suggestions& items = m_model->items();
    // This also turns away the no-match row, which is row 0 while items is empty.
    if (row < 0 || row >= items.size())
        return;
    // The value is copied because a listener may refill the model that items refers to. The list
    // is hidden before the signal, so one that a listener opens stays open.
    const QVariant chosen = items.at(row);
    hideSuggestions();
    Q_EMIT suggestionSelected(chosen);
}

void TypeAheadField::placeList()
{
    if (!m_list)
        return;
    QWidget* win = window();
    const int rowHeight = static_cast<SuggestionDelegate*>(m_list->itemDelegate())->rowHeight;
    // The extra 2 pixels are the top and bottom border: three rows of 40 want 122.
    const int wanted = std::min(m_maxListHeight, m_model->rowCount() * rowHeight + 2);
    const QPoint below = mapTo(win, QPoint(0, height()));
    const int roomBelow = win->height() - below.y();
    const int roomAbove = mapTo(win, QPoint(0, 0)).y();
    const int w = std::max(width(), 260);
    int x = below.x();
    if (layoutDirection() == Qt::RightToLeft)
        x = mapTo(win, QPoint(width(), 0)).x() - w;
    // The inner max keeps the upper bound from falling below 0 in a window narrower than the list,
    // since std::clamp needs ordered bounds.
    x = std::clamp(x, 0, std::max(0, win->width() - w));
    // Below is preferred if the list fits there or has no less room than above. With 200 wanted,
    // 120 below and 300 above, it goes above at y = 100 and ends at the field's top edge.
    if (roomBelow >= wanted || roomBelow >= roomAbove)
        m_list->setGeometry(x, below.y(), w, std::min(wanted, std::max(roomBelow, rowHeight)));
    else
        m_list->setGeometry(x, roomAbove - std::min(wanted, roomAbove), w, std::min(wanted, roomAbove));
}

void TypeAheadField::moveCurrent(int step)
{
    if (!m_list || m_model->showsNoMatch())
        return;
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    // With no current row, Down starts at the first and Up at the last. After that the clamp stops
    // at both ends without wrapping round.
    int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row() + step : (step > 0 ? 0 : count - 1);
    row = std::clamp(row, 0, count - 1);
    m_list->setCurrentIndex(m_model->index(row));
    m_list->scrollTo(m_list->currentIndex());
}

bool TypeAheadField::event(QEvent* event)
{
    // Escape first closes an open list before it counts as the back key.
    if (event->type() == QEvent::ShortcutOverride && suggestionsVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Accepting the override keeps Escape from firing a shortcut; Qt then sends it as a
            // normal key press, and keyPressEvent closes the list.
            event->accept();
            return true;
        }
    }
    // The list is not a child of the field, so hiding the field does not hide it.
    if (m_list && event->type() == QEvent::Hide)
        hideSuggestions();
    return TextField::event(event);
}

void TypeAheadField::keyPressEvent(QKeyEvent* event)
{
    if (suggestionsVisible()) {
        switch (event->key()) {
        case Qt::Key_Down:
            moveCurrent(1);
            return;
        case Qt::Key_Up:
            moveCurrent(-1);
            return;
        case Qt::Key_Escape:
            hideSuggestions();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With no current row Enter goes on to the line edit, so returnPressed still works
            // while the list is open.
            if (m_list->currentIndex().isValid()) {
                choose(m_list->currentIndex().row());
                return;
            }
            break;
        default:
            break;
        }
    }
    TextField::keyPressEvent(event);
}

void TypeAheadField::focusInEvent(QFocusEvent* event)
{
    TextField::focusInEvent(event);
    if (m_showOnFocus)
        m_quiet.start(scaledMs(m_delayMs));
}

void TypeAheadField::focusOutEvent(QFocusEvent* event)
{
    TextField::focusOutEvent(event);
    // This stops the timer too, so a list that was about to open does not appear after the user
    // has left.
    hideSuggestions();
}

void TypeAheadField::resizeEvent(QResizeEvent* event)
{
    TextField::resizeEvent(event);
    if (suggestionsVisible())
        placeList();
}

bool TypeAheadField::eventFilter(QObject* watched, QEvent* event)
{
    // The list is only moved here; the event itself goes on to the base class and to the window.
    if (watched == window() && event->type() == QEvent::Resize && suggestionsVisible())
        placeList();
    return TextField::eventFilter(watched, event);
}

void TypeAheadField::moveEvent(QMoveEvent* event)
{
    TextField::moveEvent(event);
    if (suggestionsVisible())
        placeList();
}

}  // namespace nv

#include "moc_type_ahead_field.cpp"
