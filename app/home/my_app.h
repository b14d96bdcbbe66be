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
    // Qt's own texts (standard buttons, context menus) in the current message set's language:
    // the toolkit's "qtbase_<lang>" translation, replacing any loaded before. English needs
    // none. False when the translation is missing; Qt then speaks English.
    static bool loadToolkitTexts();

protected:
    void changeEvent(QEvent* event) override;

private:
    Navigator* m_navigator = nullptr;
};

}  // namespace nv
