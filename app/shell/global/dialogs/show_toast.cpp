/*
 * Shows short notices in a see-through layer over a window and keeps them off what the user is
 * reading or filling in. `ShowToast::show` finds or makes the window's `ToastHost`, whose `add`
 * stacks a notice in the layout and starts the timer that ends it. `place` looks for a free height
 * near the middle and moves the whole stack there through the layout's top margin. It runs again
 * when a notice goes, when the window is resized or gains or loses a child, and when a repeating
 * check finds the stack covering something. The host hides itself and stops that check once its
 * last notice has gone.
 */
#include "shell/global/dialogs/show_toast.h"

#include "platform/timing/time_scale.h"
#include "shell/utils/modal_overlay.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {
namespace {

struct Look {
    QColor accent;
    QColor background;
    QChar glyph;
};

// Error leaves the switch for the final return, so a value outside the enum gets the error look as
// well.
Look lookOf(ShowToast::Kind kind)
{
    switch (kind) {
    case ShowToast::Kind::Info:
        return {QColor(0x21, 0x96, 0xF3), QColor(0xE3, 0xF2, 0xFD), QLatin1Char('i')};
    case ShowToast::Kind::Warning:
        return {QColor(0xFF, 0x98, 0x00), QColor(0xFF, 0xF3, 0xE0), QLatin1Char('!')};
    case ShowToast::Kind::Error:
        break;
    }
    return {QColor(0xF4, 0x43, 0x36), QColor(0xFF, 0xEB, 0xEE), QChar(0x00D7)};
}

// Painted at 48 x 48 pixels and shown at 24 x 24, so that it stays sharp on a high-density screen.
QPixmap kindIcon(const Look& look)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.accent);
    p.drawEllipse(QRectF(2, 2, 44, 44));
    QFont f;
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, QString(look.glyph));
    p.end();
    // Set after the painting: with a ratio of 2 in force earlier, the coordinates above would
    // count double.
    pm.setDevicePixelRatio(2);
    return pm;
}

// The host's object name. `ToastHost::of` finds the host by its type, not by this name.
const char* kHostName = "ToastHost";
// Kept between a notice and what it keeps off: a field's frame stays in sight too.
constexpr int kMargin = 6;

bool isField(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QComboBox*>(w);
}

// What a notice should not cover, in `window`'s coordinates: the fields above all, then an
// open dialog, then every label with a text. Only the top layer counts: the page behind a
// dialog is dimmed.
struct Obstacles {
    QList<QRect> fields;
    QList<QRect> dialog;
    QList<QRect> labels;
};

// The part of a list's viewport its rows take, in the viewport's coordinates.
QRect rowsOf(const QAbstractItemView* list)
{
    const int count = list->model()->rowCount(list->rootIndex());
    if (count == 0)
        return {};
    const QRect view = list->viewport()->rect();
    const QRect last = list->visualRect(list->model()->index(count - 1, 0, list->rootIndex()));
    // `bottom()` is the last pixel inside, hence the + 1: rows ending at pixel 119 of a view 400
    // high give a height of 120. Rows running on below the view are cut to it, and a last row
    // without a valid rectangle counts as a full view.
    return last.isValid() ? view & QRect(view.left(), view.top(), view.width(), last.bottom() - view.top() + 1) : view;
}

Obstacles obstaclesIn(QWidget* window, const QWidget* host)
{
    Obstacles out;
    QWidget* layer = window;
    // With a dialog open only its panel is searched, and the panel as a whole becomes an obstacle
    // of its own.
    if (ModalOverlay* dialog = ModalOverlay::top(window); dialog && dialog->panel()) {
        layer = dialog->panel();
        out.dialog << QRect(layer->mapTo(window, QPoint()), layer->size());
    }
    for (QWidget* w : layer->findChildren<QWidget*>()) {
        // The host's own widgets are left out; otherwise the notices would try to avoid their own
        // titles.
        if (!w->isVisible() || host->isAncestorOf(w) || w == host)
            continue;
        // A list's rows count as text; the room below its last row does not.
        if (const auto* list = qobject_cast<const QAbstractItemView*>(w); list && list->model()) {
            if (const QRect rows = rowsOf(list) & list->viewport()->visibleRegion().boundingRect(); !rows.isEmpty())
                out.labels << rows.translated(list->viewport()->mapTo(window, QPoint()));
            // The view itself is done with here, but widgets placed inside it are still met by the
            // loop on their own.
            continue;
        }
        const bool field = isField(w);
        const auto* label = field ? nullptr : qobject_cast<const QLabel*>(w);
        if (!field && !(label && !label->text().isEmpty()))
            continue;
        // Only the part in sight counts, so a field scrolled out of its area yields an empty
        // rectangle and is dropped below.
        QRect r = w->visibleRegion().boundingRect();
        // A label may stand wider than its text (a hint centred in a whole page): its text counts.
        if (label && label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text())) {
            const int wrap = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
            // A label 800 wide with a centred text of 120 counts as those 120 in its middle. Rich
            // text cannot be measured by plain font metrics, so such a label keeps its whole
            // visible rectangle.
            r &=
                label->fontMetrics().boundingRect(label->contentsRect(), int(label->alignment()) | wrap, label->text());
        }
        if (r.isEmpty())
            continue;
        (field ? out.fields : out.labels) << r.translated(w->mapTo(window, QPoint()));
    }
    return out;
}

bool clear(const QRect& spot, const QList<QRect>& rects)
{
    return std::none_of(rects.cbegin(), rects.cend(), [&spot](const QRect& r) { return r.intersects(spot); });
}

}  // namespace

int ShowToast::lifetimeMs(Kind kind, const QString& text)
{
    // Some 20 characters a second past the first 40, up to 12 s.
    const int least = kind == Kind::Error ? minimumErrorMs : minimumMs;
    // A text of 100 characters adds 60 * 50 = 3000 ms to the least time; one of 40 or fewer adds
    // nothing.
    const int reading = least + std::max<int>(0, int(text.size()) - 40) * 50;
    return std::min(reading, 12000);
}

ToastHost::ToastHost(QWidget* window)
    : QWidget(window)
{
    setObjectName(QLatin1String(kHostName));
    // The host covers the whole window, so clicks have to pass through it to the page below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProperty("nvAboveDialogs", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The stretch stays the last item: it takes the room below the notices, and `add` inserts in
    // front of it.
    layout->addStretch(1);
    setGeometry(window->rect());
    // The host is in no layout of the window, so it learns of resizes and of new or removed
    // children through this filter.
    window->installEventFilter(this);
    m_watch = new QTimer(this);
    // Started by `add` and stopped by `removeNotice` with the last notice, so it does not run over
    // an empty host.
    m_watch->setInterval(250);
    connect(m_watch, &QTimer::timeout, this, &ToastHost::keepClear);
    hide();
}

// Any widget of the window will do, since the search starts from its top-level window. This keeps
// one host to a window; with `create` false the answer may be null.
ToastHost* ToastHost::of(QWidget* window, bool create)
{
    if (!window)
        return nullptr;
    window = window->window();
    for (QObject* child : window->children())
        if (auto* host = qobject_cast<ToastHost*>(child))
            return host;
    return create ? new ToastHost(window) : nullptr;
}

QList<QWidget*> ToastHost::notices() const
{
    QList<QWidget*> list;
    auto* box = static_cast<QVBoxLayout*>(layout());
    // The closing stretch is an item without a widget and is passed over. The list runs from top
    // to bottom, oldest first.
    for (int i = 0; i < box->count(); ++i)
        if (QWidget* w = box->itemAt(i)->widget())
            list << w;
    return list;
}

void ToastHost::add(ShowToast::Kind kind, const QString& text)
{
    const Look look = lookOf(kind);
    auto* notice = new QFrame(this);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setProperty("kind", static_cast<int>(kind));
    notice->setFixedWidth(ShowToast::width);
    // The selector names the frame because a QLabel is a QFrame too: without `#notice` the icon
    // and the title would get the border as well.
    notice->setStyleSheet(QStringLiteral("QFrame#notice { background: %1; border: 1px solid %2; border-radius: 8px; }")
                              .arg(look.background.name(), look.accent.name()));
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    auto* icon = new QLabel(notice);
    icon->setPixmap(kindIcon(look));
    icon->setFixedSize(24, 24);
    auto* title = new QLabel(text, notice);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    QFont f = title->font();
    f.setPixelSize(15);
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: #263238; background: transparent; border: none;"));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(title, 1);
    // Centred in the host, the notice would take the height of one line: a text that wraps
    // gets the height of all its lines.
    notice->ensurePolished();
    // Measured after polishing, so that the style sheet already counts in the wrapped height.
    // `place` relies on this minimum when it adds up the stack.
    notice->setMinimumHeight(notice->heightForWidth(ShowToast::width));

    auto* box = static_cast<QVBoxLayout*>(layout());
    // Goes in just before the stretch, so a newer notice stands below the older ones.
    box->insertWidget(box->count() - 1, notice, 0, Qt::AlignHCenter);
    setGeometry(parentWidget()->rect());
    show();
    notice->show();
    place();
    // Puts the host above siblings added to the window since it was made.
    raise();
    m_watch->start();
    // The notice owns its timer, so the timer goes with it.
    auto* lifetime = new QTimer(notice);
    lifetime->setObjectName(QStringLiteral("lifetime"));
    lifetime->setSingleShot(true);
    connect(lifetime, &QTimer::timeout, this, [this, notice] { removeNotice(notice); });
    lifetime->start(scaledMs(ShowToast::lifetimeMs(kind, text)));
}

// Relies on the object name given in `add`. Null for a null widget or one without such a timer.
QTimer* ToastHost::lifetimeOf(const QWidget* notice)
{
    return notice ? notice->findChild<QTimer*>(QStringLiteral("lifetime"), Qt::FindDirectChildrenOnly) : nullptr;
}

void ToastHost::removeNotice(QWidget* notice)
{
    // Taken out of the layout first, because `notices` reads the layout: the test for emptiness
    // and `place` must no longer count this one.
    layout()->removeWidget(notice);
    // Later: this runs from the notice's own timer.
    notice->hide();
    notice->deleteLater();
    if (notices().isEmpty()) {
        m_watch->stop();
        hide();
    } else {
        place();
    }
}

void ToastHost::place()
{
    // Cleared before the early return; left set, it would make `placeLater` ignore each later
    // request.
    m_placePending = false;
    const QList<QWidget*> shown = notices();
    QWidget* window = parentWidget();
    if (shown.isEmpty() || !window)
        return;
    auto* box = static_cast<QVBoxLayout*>(layout());
    int height = 0;
    for (QWidget* n : shown)
        height += std::max(n->minimumHeight(), n->sizeHint().height());
    // Spacing lies only between notices: two of 60 and 80 with a spacing of 8 take 148.
    height += box->spacing() * int(shown.size() - 1);
    const QRect area = rect();
    const int left = (area.width() - ShowToast::width) / 2;
    const int middle = (area.height() - height) / 2;
    int top = middle;
    const int margin = kMargin;
    // Never less than `margin`, so that a stack taller than the window still has one height to
    // try.
    const int lowest = std::max(margin, area.height() - height - margin);
    const Obstacles obstacles = obstaclesIn(window, this);
    auto spotAt = [&](int y) { return QRect(left - margin, y - margin, ShowToast::width + 2 * margin, height + 2 * margin); };
    // How much is avoided: everything, then all but the labels, then only the fields.
    auto fits = [&](int y, int avoided) {
        // `avoided` 3 checks fields, dialog and labels, 2 drops the labels, and 1 leaves only the
        // fields.
        const QRect spot = spotAt(y);
        return clear(spot, obstacles.fields) && (avoided < 2 || clear(spot, obstacles.dialog))
            && (avoided < 3 || clear(spot, obstacles.labels));
    };
    bool found = false;
    for (const int avoided : {3, 2, 1}) {
        // Works outwards from the middle in steps of 4, trying below before above, and goes on
        // while either side is in range. In a window 600 high a stack of 100 has its middle at 250
        // and its lowest place at 494, and the tries are 250, 254, 246, 258, 242 and so on.
        for (int step = 0; !found && (middle - step >= margin || middle + step <= lowest); step += 4) {
            for (const int y : {middle + step, middle - step}) {
                if (y < margin || y > lowest || !fits(y, avoided))
                    continue;
                top = y;
                found = true;
                break;
            }
        }
        if (found)
            break;
    }
    // No room clear of every field: where the least of them is covered.
    if (!found) {
        qint64 least = -1;
        for (int y = margin; y <= lowest; y += 4) {
            qint64 covered = 0;
            for (const QRect& r : obstacles.fields) {
                const QRect both = r.intersected(spotAt(y));
                covered += qint64(both.width()) * both.height();
            }
            // -1 means nothing measured yet, so the first height is always taken. Among equally
            // covered heights the one nearest the middle wins.
            if (least < 0 || covered < least || (covered == least && qAbs(y - middle) < qAbs(top - middle))) {
                least = covered;
                top = y;
            }
        }
    }
    box->setContentsMargins(0, std::max(0, top), 0, 0);
    // Applies the new margin at once, so the notices' positions are up to date for the next
    // `keepClear`.
    box->activate();
}

// Catches changes that send the window no event, such as a page scrolled under the notices. While
// nothing is covered the stack stays put, even if a place nearer the middle has come free. Where
// no clear place exists, `place` runs at each tick and settles on the same height as long as the
// surroundings are unchanged.
void ToastHost::keepClear()
{
    QWidget* window = parentWidget();
    QRect group;
    for (QWidget* n : notices())
        group |= QRect(n->mapTo(window, QPoint()), n->size());
    if (group.isEmpty())
        return;
    const Obstacles obstacles = obstaclesIn(window, this);
    const QRect spot = group.adjusted(-kMargin, -kMargin, kMargin, kMargin);
    if (!clear(spot, obstacles.fields) || !clear(spot, obstacles.dialog) || !clear(spot, obstacles.labels))
        place();
}

void ToastHost::placeLater()
{
    if (m_placePending || notices().isEmpty())
        return;
    m_placePending = true;
    // Waits for the event loop, because a child may still be under construction when its
    // `ChildAdded` arrives. A burst of events leads to one placement, and the call is dropped if
    // the host is destroyed first.
    QTimer::singleShot(0, this, [this] { place(); });
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(parentWidget()->rect());
            placeLater();
            break;
        // A dialog opened or closed under the notices.
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            placeLater();
            break;
        default:
            break;
        }
    }
    // Events are only observed: the base filter returns false, so the window still handles them.
    return QWidget::eventFilter(watched, event);
}

// Without a context the active window is used; if there is none either, `of` returns null and the
// text is dropped. Repeated texts are not merged: each call adds a notice.
void ShowToast::show(QWidget* context, Kind kind, const QString& text)
{
    QWidget* window = context ? context->window() : QApplication::activeWindow();
    if (ToastHost* host = ToastHost::of(window, true))
        host->add(kind, text);
}

}  // namespace nv

#include "moc_show_toast.cpp"
