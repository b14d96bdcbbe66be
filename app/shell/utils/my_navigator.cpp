/*
 * Each call finds the navigator around the context, or the main one, builds the named page and
 * makes it the only one on the stack. A name missing from the route table builds null, and the
 * stack then stays as it was.
 */
#include "shell/utils/my_navigator.h"

#include "shell/utils/navigator.h"

namespace nv {

void MyNavigator::goToHomeScreen(QWidget* context)
{
    if (auto* nav = Navigator::of(context))
        nav->pushAndRemoveAll(nav->buildRoute(QStringLiteral("/home")), QStringLiteral("/home"));
}

void MyNavigator::goToShops(QWidget* context)
{
    if (auto* nav = Navigator::of(context))
        nav->pushAndRemoveAll(nav->buildRoute(QStringLiteral("/shops")), QStringLiteral("/shops"));
}

void MyNavigator::goToAddShop(QWidget* context)
{
    if (auto* nav = Navigator::of(context))
        nav->pushAndRemoveAll(nav->buildRoute(QStringLiteral("/add_shops")), QStringLiteral("/add_shops"));
}

}  // namespace nv
