#include "shell/utils/navigator.h"

#include <QResizeEvent>

namespace nv {
namespace {
QPointer<Navigator> g_root;
const char* kRouteName = "nvRouteName";
}  // namespace

Navigator::Navigator(QWidget* parent)
    : QWidget(parent)
{
    if (!g_root)
        g_root = this;
}

Navigator::~Navigator() = default;

void Navigator::setRoutes(RouteTable routes)
{
    m_routes = std::move(routes);
}

QWidget* Navigator::buildRoute(const QString& name) const
{
    for (const auto& [route, builder] : m_routes)
        if (route == name)
            return builder();
    return nullptr;
}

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
    page->setGeometry(rect());
    page->show();
    page->raise();
    page->setFocus(Qt::OtherFocusReason);
    Q_EMIT pageChanged(page);
}

void Navigator::discard(QWidget* page)
{
    if (!page)
        return;
    page->hide();
    page->deleteLater();
}

void Navigator::push(QWidget* page, const QString& routeName)
{
    if (!page)
        return;
    if (!routeName.isEmpty())
        page->setProperty(kRouteName, routeName);
    page->setParent(this);
    m_pages.emplace_back(page);
    show(page);
}

void Navigator::pushNamed(const QString& routeName)
{
    push(buildRoute(routeName), routeName);
}

void Navigator::pushReplacement(QWidget* page, const QString& routeName)
{
    if (!page)
        return;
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
    QPointer<QWidget> top = m_pages.back();
    m_pages.pop_back();
    while (!m_pages.empty() && !m_pages.back())
        m_pages.pop_back();
    if (QWidget* below = currentPage())
        show(below);
    discard(top);
    return true;
}

bool Navigator::maybePop()
{
    QWidget* top = currentPage();
    if (!top)
        return false;
    if (auto* page = qobject_cast<Page*>(top); page && !page->onBackPressed())
        return false;
    return pop();
}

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
    if (QWidget* top = currentPage())
        top->setGeometry(rect());
}

}  // namespace nv
