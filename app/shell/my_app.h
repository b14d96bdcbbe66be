#pragma once

#include "shell/utils/navigator.h"

#include <QWidget>

class QApplication;

namespace nv {

// The root view: theme, message set, the named routes and the page stack, opening on the
// splash screen at "/".
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);

    Navigator* navigator() const { return m_navigator; }

    // The six named routes, in their order.
    static RouteTable routes();
    // "Norvado" under the English message set, the Arabic name otherwise.
    static QString title();
    // Colours, font and layout direction of the whole program.
    static void applyTheme(QApplication& app);

protected:
    void changeEvent(QEvent* event) override;

private:
    Navigator* m_navigator = nullptr;
};

}  // namespace nv
