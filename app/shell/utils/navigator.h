#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QVariantAnimation;

namespace nv {

// The page route of every pushed screen: the page slides in from the right over 300 ms
// (linear) while the page below stays in place, and slides back out to the right when
// popped. Push it with Navigator::push(EnterExitRoute(page)).
struct EnterExitRoute {
    explicit EnterExitRoute(QWidget* screen)
        : page(screen)
    {}
    QWidget* page;
    static constexpr int durationMs = 300;
};

// A screen of the program. The navigator asks it before the back key takes it away.
class Page : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // False refuses the back key.
    virtual bool onBackPressed() { return true; }
};

using RouteBuilder = std::function<QWidget*()>;
using RouteTable = std::vector<std::pair<QString, RouteBuilder>>;

// The page stack of the window: named routes, push, replace and pop. Pages below the top
// keep their state and are hidden. A page shown starts with its first field or main control
// focused (focusFirstControl) unless it has taken the focus itself; when the page above it goes,
// the focus returns to the control that had it when the page above came.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    void setRoutes(RouteTable routes);
    const RouteTable& routes() const { return m_routes; }
    QWidget* buildRoute(const QString& name) const;

    // The navigator that holds the given widget, or the program's main one.
    static Navigator* of(const QWidget* widget);
    static Navigator* root();

    void push(QWidget* page, const QString& routeName = {});
    void push(EnterExitRoute route, const QString& routeName = {});
    void pushNamed(const QString& routeName);
    // The new page takes the place of the current one, which is discarded.
    void pushReplacement(QWidget* page, const QString& routeName = {});
    void pushReplacementNamed(const QString& routeName);
    // The new page becomes the only one.
    void pushAndRemoveAll(QWidget* page, const QString& routeName = {});

    bool canPop() const { return m_pages.size() > 1; }
    // Discards the top page when another lies below it.
    bool pop();
    // The back key: an open dialog of the window takes it first; otherwise asks the top
    // page, then pops. True when a page was taken away.
    bool maybePop();
    // Escape (and Back, where a keyboard has it) in `window` is the back key: it closes the
    // innermost open thing, an open drop-down list or menu first, then the top dialog, then
    // the top page.
    void installBackKey(QWidget* window);

    QWidget* currentPage() const;
    QString currentRouteName() const;
    int depth() const { return static_cast<int>(m_pages.size()); }

    // The slide that runs, or null.
    QVariantAnimation* transition() const;
    // Ends a running slide at once.
    void finishTransition();

    // False once the page holding `widget` has been taken off the stack (or destroyed):
    // what a finished wait brings is then no longer applied.
    static bool isMounted(const QWidget* widget);
    // Marks a widget as taken away without the navigator, e.g. a tab screen switched out:
    // waits that end after this apply nothing to it.
    static void markDiscarded(QWidget* widget);

Q_SIGNALS:
    void pageChanged(QWidget* page);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Enter on a page's button presses it, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void show(QWidget* page);
    void discard(QWidget* page);
    // Before a page goes over the top one: where the focus is in that one.
    void rememberFocus();
    void focusNewPage(QWidget* page);
    void focusAgain(QWidget* page);
    void slide(QWidget* page, int fromX, int toX, std::function<void()> done);

    RouteTable m_routes;
    std::vector<QPointer<QWidget>> m_pages;
    struct FocusReturn {
        QPointer<QWidget> control;
        QString name;
    };
    QHash<const QWidget*, FocusReturn> m_focusReturns;
    QPointer<QVariantAnimation> m_transition;
    std::function<void()> m_transitionDone;
};

}  // namespace nv
