#pragma once

#include "shell/utils/navigator.h"

#include <QShortcut>
#include <QVBoxLayout>

namespace nv::test {

// A window like the program's: a page stack filling it, and Escape as the back key.
struct StackWindow {
    QWidget root;
    Navigator* nav;

    explicit StackWindow(QSize size = QSize(1024, 740))
    {
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(&root);
        layout->addWidget(nav);
        auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), &root);
        back->setContext(Qt::WindowShortcut);
        QObject::connect(back, &QShortcut::activated, nav, &Navigator::maybePop);
        root.resize(size);
        root.show();
        root.activateWindow();
    }
};

}  // namespace nv::test
