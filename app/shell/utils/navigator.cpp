/*
 * Keeps a stack of page widgets, children of the navigator, with the last one on top. A push or
 * pop first ends a running slide, so that the slide's closing step meets the stack it was made
 * for, then changes the stack, shows the new top page, settles the focus and emits pageChanged. A
 * page taken off is marked as discarded and deleted later from the event loop; isMounted reads
 * that mark. The back key passes popups, dialogs and the page itself before it reaches pop.
 */
#include "shell/utils/navigator.h"

#include "shell/utils/dialog_keys.h"
#include "shell/utils/modal_overlay.h"
#include "platform/timing/time_scale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QShortcut>
#include <QVariantAnimation>

#include <utility>

namespace nv {
namespace {
// The first navigator made. The pointer turns null when that one is destroyed, and the next one
// constructed then takes its place.
QPointer<Navigator> g_root;
// Names of dynamic properties: the state sits on the widget itself and goes when the widget goes.
const char* kRouteName = "nvRouteName";
const char* kSlides = "nvEnterExitRoute";
const char* kDiscarded = "nvDiscarded";

bool isBackKey(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back) && key->modifiers() == Qt::NoModifier;
}

// An open drop-down list or menu takes the back key before the window does: it closes itself
// on the press. A combo box's list closes while the key is still offered as a shortcut
// override, so that the window's back key sees no list open; it is told here that the press
// was the list's.
class PopupsFirst : public QObject {
public:
    // The application owns the filter and passes it the key events of all its widgets. Before an
    // application exists this gives null, and a later call tries again.
    static PopupsFirst* instance()
    {
        static PopupsFirst* filter = nullptr;
        if (!filter && qApp) {
            filter = new PopupsFirst(qApp);
            qApp->installEventFilter(filter);
        }
        return filter;
    }

    // True once for a press of the back key that met an open list.
    bool takeListPress() { return std::exchange(m_listPress, false); }

protected:
    using QObject::QObject;

    // Only watches: it returns false on every path, so no key is held back here.
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        if (!isBackKey(static_cast<QKeyEvent*>(event)))
            return false;
        // The override travels on to the list's window once the list has closed; the key
        // itself reaches a widget only when no shortcut took it.
        if (type != QEvent::ShortcutOverride)
            m_listPress = false;
        else if (QApplication::activePopupWidget())
            m_listPress = true;
        return false;
    }

private:
    // Set by an override that meets an open popup, and left set by a second override that arrives
    // after the popup has closed. A plain press or release of the back key clears it, as does
    // takeListPress().
    bool m_listPress = false;
};
}  // namespace

Navigator::Navigator(QWidget* parent)
    : QWidget(parent)
{
    if (!g_root)
        g_root = this;
}

Navigator::~Navigator() = default;

// Enter arrives here when the focused widget has let it pass. Auto-repeat is left out so that a
// held key clicks once, and checkable buttons are left out so that Enter does not toggle them.
void Navigator::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
        auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (button && isAncestorOf(button) && button->isEnabled() && !button->isCheckable()) {
            button->click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void Navigator::setRoutes(RouteTable routes)
{
    m_routes = std::move(routes);
}

// The first entry with the name wins, and its builder runs anew on each call. An unknown name
// gives null, which the push methods ignore.
QWidget* Navigator::buildRoute(const QString& name) const
{
    for (const auto& [route, builder] : m_routes)
        if (route == name)
            return builder();
    return nullptr;
}

// The search starts at the widget itself, so the innermost navigator wins; a null widget goes
// straight to the main one.
Navigator* Navigator::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* nav = qobject_cast<Navigator*>(const_cast<QWidget*>(w)))
            return nav;
    return g_root;
}

Navigator* Navigator::root()
{
    return g_root;
}

void Navigator::show(QWidget* page)
{
    for (auto& p : m_pages)
        if (p && p != page)
            p->hide();
    // Covered pages do not follow a resize of the navigator, so the size is set anew whenever one
    // is shown.
    page->setGeometry(rect());
    page->show();
    page->raise();
    Q_EMIT pageChanged(page);
}

// Has to run before the new page joins the stack, while currentPage() is still the page to be
// covered. In pushReplacement the replaced page is already off, so the focus lies outside the page
// below and that page keeps the record made when it was first covered.
void Navigator::rememberFocus()
{
    QWidget* below = currentPage();
    QWidget* focus = QApplication::focusWidget();
    if (below && focus && below->isAncestorOf(focus))
        m_focusReturns.insert(below, {focus, focus->objectName()});
}

void Navigator::focusNewPage(QWidget* page)
{
    // A page that chose its own control as it was shown keeps it.
    if (QWidget* focus = QApplication::focusWidget(); focus && page->isAncestorOf(focus))
        return;
    if (!focusFirstControl(page))
        page->setFocus(Qt::OtherFocusReason);
}

void Navigator::focusAgain(QWidget* page)
{
    // take() also removes the record, so it serves for one return only.
    const FocusReturn back = m_focusReturns.take(page);
    const auto takes = [page](QWidget* w) {
        return w && page->isAncestorOf(w) && w->isVisibleTo(page) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
    };
    QWidget* target = back.control;
    // A control made anew while the page was covered (a board's tiles) is found by its name.
    if (!takes(target) && !back.name.isEmpty()) {
        target = nullptr;
        // Several children may share the name; the first that can take the focus is used.
        for (QWidget* w : page->findChildren<QWidget*>(back.name))
            if (takes(w)) {
                target = w;
                break;
            }
    }
    if (takes(target))
        target->setFocus(Qt::OtherFocusReason);
    else
        focusNewPage(page);
}

// The focus record is keyed by the bare address, which a later page could be given again, so it
// goes together with the page. deleteLater() lets a handler of the page that led here finish
// before the page is destroyed.
void Navigator::discard(QWidget* page)
{
    if (!page)
        return;
    m_focusReturns.remove(page);
    page->setProperty(kDiscarded, true);
    page->hide();
    page->deleteLater();
}

void Navigator::push(QWidget* page, const QString& routeName)
{
    if (!page)
        return;
    finishTransition();
    if (!routeName.isEmpty())
        page->setProperty(kRouteName, routeName);
    rememberFocus();
    // Reparenting gives the navigator ownership but also hides the page, so it has to come before
    // the page is shown.
    page->setParent(this);
    m_pages.emplace_back(page);
    show(page);
    focusNewPage(page);
}

void Navigator::push(EnterExitRoute route, const QString& routeName)
{
    QWidget* page = route.page;
    if (!page)
        return;
    finishTransition();
    if (!routeName.isEmpty())
        page->setProperty(kRouteName, routeName);
    page->setProperty(kSlides, true);
    rememberFocus();
    page->setParent(this);
    m_pages.emplace_back(page);
    // The page starts just past the right edge: in a navigator 800 wide it moves from x = 800 to
    // 0. The page below stays visible meanwhile, which is why show() is not used here.
    page->setGeometry(rect().translated(width(), 0));
    page->show();
    page->raise();
    focusNewPage(page);
    Q_EMIT pageChanged(page);
    QPointer<QWidget> top = page;
    // Covered pages are hidden only when the slide is over. If finishTransition() cuts the slide
    // short, this step also puts the page in its final place.
    slide(page, width(), 0, [this, top] {
        for (auto& p : m_pages)
            if (p && p != top)
                p->hide();
        if (top)
            top->setGeometry(rect());
    });
}

void Navigator::slide(QWidget* page, int fromX, int toX, std::function<void()> done)
{
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(fromX);
    animation->setEndValue(toX);
    animation->setDuration(scaledMs(EnterExitRoute::durationMs));
    animation->setEasingCurve(QEasingCurve::Linear);
    QPointer<QWidget> target = page;
    // With the page as the connection's context, the moves end when the page is destroyed.
    connect(animation, &QVariantAnimation::valueChanged, page, [target](const QVariant& x) {
        if (target)
            target->move(x.toInt(), 0);
    });
    // Both members are stored before start(), so that an animation that finishes within start()
    // still finds its closing step.
    m_transition = animation;
    m_transitionDone = std::move(done);
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        // An animation that has since been replaced must not end its successor.
        if (m_transition == animation)
            finishTransition();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QVariantAnimation* Navigator::transition() const
{
    return m_transition;
}

// Both members are emptied before the animation is stopped or the step is run, so a nested call
// finds nothing to do and the step runs at most once, whether the slide ran out or was cut short.
void Navigator::finishTransition()
{
    QPointer<QVariantAnimation> animation = m_transition;
    m_transition = nullptr;
    auto done = std::move(m_transitionDone);
    m_transitionDone = nullptr;
    if (animation) {
        // Cut off first, so that stopping cannot call back into this method.
        animation->disconnect(this);
        animation->stop();
    }
    if (done)
        done();
}

// The mark sits on the page while the widget may lie deep inside it, so the parents are asked too.
// A widget that was never pushed counts as mounted as long as nothing above it is marked.
bool Navigator::isMounted(const QWidget* widget)
{
    if (!widget)
        return false;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(kDiscarded).toBool())
            return false;
    return true;
}

void Navigator::markDiscarded(QWidget* widget)
{
    if (widget)
        widget->setProperty(kDiscarded, true);
}

void Navigator::pushNamed(const QString& routeName)
{
    push(buildRoute(routeName), routeName);
}

void Navigator::pushReplacement(QWidget* page, const QString& routeName)
{
    if (!page)
        return;
    finishTransition();
    // The old page leaves the stack before push(), so the depth stays the same, and it is
    // discarded only after the new page is up.
    QPointer<QWidget> old = m_pages.empty() ? nullptr : m_pages.back();
    if (!m_pages.empty())
        m_pages.pop_back();
    push(page, routeName);
    discard(old);
}

void Navigator::pushReplacementNamed(const QString& routeName)
{
    pushReplacement(buildRoute(routeName), routeName);
}

void Navigator::pushAndRemoveAll(QWidget* page, const QString& routeName)
{
    if (!page)
        return;
    finishTransition();
    // With the stack emptied first, listeners to pageChanged see a depth of 1 although the old
    // pages still exist until the loop below.
    auto old = std::move(m_pages);
    m_pages.clear();
    push(page, routeName);
    for (auto& p : old)
        discard(p);
}

bool Navigator::pop()
{
    if (m_pages.size() < 2)
        return false;
    finishTransition();
    QPointer<QWidget> top = m_pages.back();
    m_pages.pop_back();
    // A page destroyed from elsewhere leaves a null entry; those now on top are dropped until a
    // living page is reached.
    while (!m_pages.empty() && !m_pages.back())
        m_pages.pop_back();
    if (top && top->property(kSlides).toBool()) {
        // The page below is shown in place under the page that slides out.
        if (QWidget* below = currentPage()) {
            below->setGeometry(rect());
            below->show();
            focusAgain(below);
            Q_EMIT pageChanged(below);
        }
        // discard() runs only when the slide ends, so the mark is set here already: waits that end
        // during the slide find the page gone.
        top->setProperty(kDiscarded, true);
        top->raise();
        // Another push, a pop or a resize during the slide ends it, and the page is then discarded
        // at once.
        slide(top, top->x(), width(), [this, top] { discard(top); });
        return true;
    }
    if (QWidget* below = currentPage()) {
        show(below);
        focusAgain(below);
    }
    discard(top);
    return true;
}

// False means that no page went, not that the key did nothing: a dialog may have taken it, or the
// page may have refused.
bool Navigator::maybePop()
{
    if (ModalOverlay::handleBack(this))
        return false;
    QWidget* top = currentPage();
    if (!top)
        return false;
    if (auto* page = qobject_cast<Page*>(top); page && !page->onBackPressed())
        return false;
    return pop();
}

void Navigator::installBackKey(QWidget* window)
{
    PopupsFirst* lists = PopupsFirst::instance();
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Back)}) {
        auto* back = new QShortcut(key, window);
        back->setContext(Qt::WindowShortcut);
        connect(back, &QShortcut::activated, this, [this, lists] {
            // A press that belonged to an open list is used up here and takes no page away.
            if (!lists || !lists->takeListPress())
                maybePop();
        });
    }
}

// Null for an empty stack, and also when the top page was destroyed from elsewhere.
QWidget* Navigator::currentPage() const
{
    return m_pages.empty() ? nullptr : m_pages.back().data();
}

QString Navigator::currentRouteName() const
{
    QWidget* top = currentPage();
    return top ? top->property(kRouteName).toString() : QString();
}

void Navigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A running slide was worked out from the old width, so it is ended before the top page gets
    // the new size.
    finishTransition();
    if (QWidget* top = currentPage())
        top->setGeometry(rect());
}

}  // namespace nv

#include "moc_navigator.cpp"
