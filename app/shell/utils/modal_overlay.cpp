/*
 * Runs dialogs as child widgets that cover their window. open() builds an overlay, which registers
 * itself in a static list, places its panel and moves the focus into it; an application-wide event
 * filter consults that list to keep keys away from the rest of the window. Closing by done(),
 * dismiss() or destruction goes through finish(), which records the result, settles the focus and
 * hands over the waiting coroutines. The result lives in shared state, so an awaiter can read it
 * after the overlay is deleted.
 */
#include "shell/utils/modal_overlay.h"

#include "platform/timing/resume_later.h"
#include "shell/utils/dialog_keys.h"
#include "shell/utils/reading_order.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

#include <algorithm>
#include <utility>

namespace nv {
namespace {

constexpr int kMargin = 16;
const char* kPreferredSize = "nvPreferredSize";

// Kept in opening order, so the last open entry of a window is its top dialog.
std::vector<QPointer<ModalOverlay>>& openOverlays()
{
    static std::vector<QPointer<ModalOverlay>> all;
    return all;
}

void prune()
{
    auto& all = openOverlays();
    all.erase(
        std::remove_if(all.begin(), all.end(), [](const QPointer<ModalOverlay>& o) { return !o || !o->isOpen(); }),
        all.end());
}

bool holds(const QWidget* outer, const QWidget* inner)
{
    return inner && (outer == inner || outer->isAncestorOf(inner));
}

const char* const kInitialFocus = "nvInitialFocus";
const char* const kMainButton = "nvMainButton";
const char* const kActionButton = "nvActionButton";

// The button that Enter presses: the one named main, else the last of the action row.
QAbstractButton* mainButton(QWidget* panel)
{
    QAbstractButton* last = nullptr;
    for (QAbstractButton* b : panel->findChildren<QAbstractButton*>()) {
        if (b->property(kMainButton).toBool())
            return b;
        if (b->property(kActionButton).toBool())
            last = b;
    }
    return last;
}

bool inAppBar(const QWidget* w, const QWidget* root)
{
    for (; w && w != root; w = w->parentWidget())
        if (w->objectName() == QLatin1String("appBar"))
            return true;
    return false;
}

QWidget* firstControl(QWidget* root)
{
    const QList<QWidget*> chain = readingOrder(root);
    for (QWidget* w : chain)
        if (w->property(kInitialFocus).toBool())
            return w;
    for (QWidget* w : chain)
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->isReadOnly())
            return edit;
    // mainButton() looks at all descendants, so a marked button that the reading order leaves out
    // is passed over here.
    if (QAbstractButton* main = mainButton(root); main && chain.contains(main))
        return main;
    for (QWidget* w : chain)
        if (!inAppBar(w, root))
            return w;
    return chain.isEmpty() ? nullptr : chain.first();
}

// A panel without controls takes the focus itself, so that key presses go to it and not to a
// widget behind the dialog.
void focusInto(QWidget* panel)
{
    if (focusFirstControl(panel, Qt::PopupFocusReason))
        return;
    if (panel->focusPolicy() == Qt::NoFocus)
        panel->setFocusPolicy(Qt::StrongFocus);
    panel->setFocus(Qt::PopupFocusReason);
}

QHash<const QWidget*, QPointer<QWidget>>& restingFields()
{
    static QHash<const QWidget*, QPointer<QWidget>> fields;
    return fields;
}

// The field a screen names for the focus to go back to once its dialogs have closed.
QWidget* restingFocusFor(const QWidget* context)
{
    const auto& fields = restingFields();
    // The nearest ancestor with an entry decides, even when its field is null or has been deleted;
    // the search does not go on further up.
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto it = fields.find(w); it != fields.end())
            return it->data();
    return nullptr;
}

// Enter that no control of the panel took (a field passes it on to its parents).
void pressMainButton(QWidget* panel)
{
    QWidget* focus = QApplication::focusWidget();
    // A field with an Enter of its own has had it.
    bool ownEnter = false;
    // The method is found by name, so the field's class need not be known here. It has to be known
    // to the meta-object, take no arguments and return bool.
    if (focus && focus->metaObject()->indexOfMethod("hasSubmitAction()") >= 0)
        QMetaObject::invokeMethod(focus, "hasSubmitAction", Qt::DirectConnection, Q_RETURN_ARG(bool, ownEnter));
    if (ownEnter)
        return;
    if (QAbstractButton* main = mainButton(panel)) {
        // A hidden or disabled main button still uses up Enter; the focused button is not pressed
        // in its stead.
        if (main->isVisible() && main->isEnabled())
            main->click();
        return;
    }
    // A dialog of buttons only: Enter presses the one with the focus.
    if (auto* button = qobject_cast<QAbstractButton*>(focus);
        button && panel->isAncestorOf(button) && !button->isCheckable() && button->isEnabled())
        button->click();
}

// While a dialog is open its window's keys and shortcuts reach only that dialog.
class KeyGate : public QObject {
public:
    static void ensureInstalled()
    {
        static KeyGate* gate = nullptr;
        if (!gate && qApp) {
            gate = new KeyGate(qApp);
            qApp->installEventFilter(gate);
        }
    }

protected:
    explicit KeyGate(QObject* parent)
        : QObject(parent)
    {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // A shortcut is judged by its parent widget: it is blocked when that widget's window has
        // an open dialog and the widget lies outside the top one.
        if (type == QEvent::Shortcut) {
            auto* shortcut = qobject_cast<QShortcut*>(watched);
            auto* owner = shortcut ? qobject_cast<QWidget*>(shortcut->parent()) : nullptr;
            ModalOverlay* top = owner ? ModalOverlay::top(owner) : nullptr;
            return top && !holds(top, owner);
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || openOverlays().empty())
            return false;
        ModalOverlay* top = ModalOverlay::top(widget);
        if (!top)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool back = key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back;
        const bool inside = holds(top, widget);
        if (type == QEvent::ShortcutOverride) {
            if (!back && inside)
                return false;
            // Taken here, so no shortcut of the window acts on it and it arrives as a key press.
            event->accept();
            return true;
        }
        if (back) {
            // Auto-repeat is ignored, so holding Escape closes one dialog and not the whole stack.
            // Repeats and releases are still swallowed while a dialog is open.
            if (type == QEvent::KeyPress && !key->isAutoRepeat())
                ModalOverlay::handleBack(widget);
            return true;
        }
        if (!inside)
            return true;
        if (type == QEvent::KeyPress && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Shift+Tab may arrive as Backtab or as Tab with Shift; both go backward.
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            if (top->panel())
                focusInReadingOrder(top->panel(), forward);
            return true;
        }
        return false;
    }
};

QWidget* fallbackWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (w->isVisible() && !w->isHidden())
            return w;
    return nullptr;
}

}  // namespace

// Null means there was no panel or no window. In the second case the panel has been deleted, so
// the caller must not touch it afterwards.
ModalOverlay* ModalOverlay::open(QWidget* context, QWidget* panel, DialogOptions options)
{
    if (!panel)
        return nullptr;
    QWidget* window = context ? context->window() : fallbackWindow();
    if (!window) {
        delete panel;
        return nullptr;
    }
    KeyGate::ensureInstalled();
    return new ModalOverlay(window, context, panel, options);
}

ModalOverlay::ModalOverlay(QWidget* window, QWidget* context, QWidget* panel, DialogOptions options)
    : QWidget(window),
      m_context(context),
      m_panel(panel),
      m_previousFocus(window->focusWidget()),
      m_options(options),
      m_state(std::make_shared<detail::DialogState>())
{
    setObjectName(QStringLiteral("ModalOverlay"));
    panel->setParent(this);
    // Keeps clicks that the panel does not handle from reaching the overlay's own mouse handlers.
    panel->setAttribute(Qt::WA_NoMousePropagation);
    // Saved once, because place() resizes the panel: one shrunk by a small window could otherwise
    // not grow back. A size set explicitly before opening wins over the size hint.
    if (!panel->property(kPreferredSize).isValid()) {
        const QSize preferred = panel->testAttribute(Qt::WA_Resized) ? panel->size() : panel->sizeHint();
        panel->setProperty(kPreferredSize, preferred);
    }
    window->installEventFilter(this);
    // Enter that the panel's controls pass on reaches the panel.
    panel->installEventFilter(this);
    if (context)
        connect(context, &QObject::destroyed, this, [this] {
            // Set before dismiss(), because finish() reads it to decide where the focus may go.
            m_contextGone = true;
            dismiss();
        });
    openOverlays().emplace_back(this);

    place();
    show();
    raise();
    // Notices stay visible above dialogs.
    for (QObject* sibling : window->children())
        if (auto* w = qobject_cast<QWidget*>(sibling); w && w->property("nvAboveDialogs").toBool() && w->isVisible())
            w->raise();
    panel->show();
    focusInto(panel);
}

ModalOverlay::~ModalOverlay()
{
    // Covers an overlay deleted while still open, for instance along with its window: its waiters
    // complete with nothing. After done() or dismiss() this call returns at once.
    finish(std::nullopt, true);
}

void ModalOverlay::done(const QVariant& result)
{
    // Deletion is deferred, because the call may come from a click handler of a button inside the
    // panel, which must still exist when the handler returns.
    finish(result);
    deleteLater();
}

void ModalOverlay::dismiss()
{
    finish(std::nullopt);
    deleteLater();
}

void ModalOverlay::finish(DialogResult result, bool destroying)
{
    if (m_state->finished)
        return;
    // Set before prune() and top(), which both go by isOpen(): this way top(window) below finds
    // the next dialog down and not this one. It also makes the first close win; a later result is
    // dropped.
    m_state->finished = true;
    m_state->result = std::move(result);
    prune();
    if (QWidget* window = parentWidget(); window && !destroying) {
        window->removeEventFilter(this);
        hide();
        // A widget of a screen being destroyed is still there while its screen goes: focus
        // given to it would leave the window pointing at a deleted widget.
        QWidget* resting = m_contextGone ? nullptr : restingFocusFor(m_context);
        // A dialog underneath comes before any resting field, since the key gate still blocks the
        // widgets behind it.
        if (ModalOverlay* below = top(window); below && below->panel())
            focusInto(below->panel());
        else if (resting && resting->isVisible() && resting->isEnabled())
            resting->setFocus(Qt::PopupFocusReason);
        else if (m_previousFocus && !m_contextGone)
            m_previousFocus->setFocus(Qt::PopupFocusReason);
    }
    Q_EMIT finished(m_state->result.value_or(QVariant()), m_state->result.has_value());

    // The exchange empties the list, so no coroutine handle can be resumed twice.
    resumeLater(std::exchange(m_state->waiters, {}));
}

void ModalOverlay::place()
{
    QWidget* window = parentWidget();
    if (!window || !m_panel)
        return;
    setGeometry(window->rect());
    const QSize preferred = m_panel->property(kPreferredSize).toSize();
    // In a 300 by 400 window the room is 268 by 368, so a panel preferring 325 by 370 becomes 268
    // by 368. With a minimum width of 280 it gets 280, cutting into the margin but not past the
    // window. A window narrower than the margins leaves a room of 1, not a negative size.
    const QSize room = (size() - QSize(2 * kMargin, 2 * kMargin)).expandedTo(QSize(1, 1));
    const QSize panelSize = preferred.boundedTo(room).expandedTo(m_panel->minimumSize().boundedTo(size()));
    QRect r(QPoint(0, 0), panelSize);
    r.moveCenter(rect().center());
    m_panel->setGeometry(r);
}

ModalOverlay* ModalOverlay::top(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    const QWidget* window = widget->window();
    auto& all = openOverlays();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (*it && (*it)->isOpen() && (*it)->parentWidget() == window)
            return *it;
    return nullptr;
}

// This does not ask isOpen(), so a closed dialog is still returned until its deferred deletion.
ModalOverlay* ModalOverlay::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* overlay = qobject_cast<ModalOverlay*>(const_cast<QWidget*>(w)))
            return overlay;
    return nullptr;
}

QList<ModalOverlay*> ModalOverlay::openDialogs(const QWidget* widget)
{
    QList<ModalOverlay*> list;
    if (!widget)
        return list;
    const QWidget* window = widget->window();
    for (auto& o : openOverlays())
        if (o && o->isOpen() && o->parentWidget() == window)
            list << o.data();
    return list;
}

bool ModalOverlay::handleBack(const QWidget* widget)
{
    ModalOverlay* dialog = top(widget);
    if (!dialog)
        return false;
    // A dialog that refuses the back key still returns true, so the caller knows the key has been
    // dealt with.
    if (dialog->m_options.backDismissible)
        dialog->dismiss();
    return true;
}

void setRestingFocus(QWidget* screen, QWidget* field)
{
    if (!screen)
        return;
    auto& fields = restingFields();
    // Connected once per screen, as later calls replace the entry and leave it in place. The entry
    // must go with the screen, because a new widget could get the same address.
    if (!fields.contains(screen))
        QObject::connect(screen, &QObject::destroyed, [screen] { restingFields().remove(screen); });
    fields.insert(screen, field);
}

bool focusFirstControl(QWidget* root, Qt::FocusReason reason)
{
    QWidget* target = firstControl(root);
    if (!target)
        return false;
    target->setFocus(reason);
    // Typing replaces what the field holds, as after Tab.
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->selectAll();
    return true;
}

void setInitialFocus(QWidget* widget)
{
    widget->setProperty(kInitialFocus, true);
}

void setMainButton(QAbstractButton* button)
{
    button->setProperty(kMainButton, true);
}

void setActionButton(QAbstractButton* button)
{
    button->setProperty(kActionButton, true);
}

void ModalOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
}

void ModalOverlay::mousePressEvent(QMouseEvent* event)
{
    // The panel is a child, so its geometry is in the overlay's coordinates. Press and release
    // must both fall outside it: a drag that ends on the panel leaves the dialog open.
    m_pressOutside = !(m_panel && m_panel->geometry().contains(event->position().toPoint()));
    event->accept();
}

void ModalOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool outside = !(m_panel && m_panel->geometry().contains(event->position().toPoint()));
    if (m_pressOutside && outside && m_options.barrierDismissible && isOpen())
        dismiss();
    m_pressOutside = false;
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // Enter gets here when the focused control ignores it and Qt passes it up to the panel. It is
    // swallowed even when no button was pressed.
    if (watched == m_panel && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pressMainButton(m_panel);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<DialogResult> showDialog(QWidget* context, QWidget* panel, DialogOptions options)
{
    ModalOverlay* overlay = ModalOverlay::open(context, panel, options);
    // Without an overlay there is nothing to wait for, so the task completes at once, as if
    // dismissed.
    if (!overlay)
        co_return std::nullopt;
    co_return co_await overlay->result();
}

}  // namespace nv

#include "moc_modal_overlay.cpp"
