/*
 * A page with a fixed look whose caption can be changed while it shows; back presses get false.
 */
#pragma once

#include "shell/utils/navigator.h"

class QLabel;

namespace nv {

class SplashScreen : public Page {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    bool onBackPressed() override { return false; }
    void setCaption(const QString& caption);

private:
    QLabel* m_caption = nullptr;
    int m_year = 0;
};

}  // namespace nv
