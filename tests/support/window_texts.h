#pragma once

#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/modal_overlay.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace nv::test {

// The texts of the notices shown in the window of `w`.
inline QStringList notices(QWidget* w)
{
    QStringList out;
    if (ToastHost* host = ToastHost::of(w->window()))
        for (QWidget* n : host->notices())
            for (QLabel* l : n->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    out << l->text();
    return out;
}

// The file the share sheet on top of the window of `w` offers; empty when it is not on top.
inline QString sharedFileName(QWidget* w)
{
    ModalOverlay* top = ModalOverlay::top(w);
    auto* panel = top ? qobject_cast<DialogPanel*>(top->panel()) : nullptr;
    if (!panel || panel->objectName() != QLatin1String("shareDialog"))
        return {};
    auto* name = panel->findChild<QLabel*>(QStringLiteral("shareFileName"));
    return name ? name->text() : QString();
}

}  // namespace nv::test
