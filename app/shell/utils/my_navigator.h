#pragma once

class QWidget;

namespace nv {

// The three route changes that leave the splash and sign-in screens; each replaces the
// current page, so the back key cannot return to it.
struct MyNavigator {
    static void goToHomeScreen(QWidget* context);
    static void goToShops(QWidget* context);
    static void goToAddShop(QWidget* context);
};

}  // namespace nv
