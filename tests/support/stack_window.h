#pragma once

#include "shell/utils/focus_look.h"
#include "shell/utils/navigator.h"

#include <QVBoxLayout>

namespace nv::test {

// A window like the program's: a page stack filling it, and its back key.
struct StackWindow {
    QWidget root;
    Navigator* nav;

    explicit StackWindow(QSize size = QSize(1024, 740))
    {
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(&root);
        layout->addWidget(nav);
        nav->installBackKey(&root);
        installFocusLook();
        root.resize(size);
        root.show();
        root.activateWindow();
    }
};

}  // namespace nv::test
