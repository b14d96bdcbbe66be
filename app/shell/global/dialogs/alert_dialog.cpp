/*
 * Shows a message with one button and suspends until the dialog has closed. The button goes
 * through the panel's dismiss, so it carries no result, and the task has none to give its caller
 * either.
 */
#include "shell/global/dialogs/alert_dialog.h"

#include "shell/global/dialogs/dialog_panel.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/modal_overlay.h"

#include <QPushButton>

namespace nv {

QCoro::Task<> globalAlertDialog(QWidget* context, QString title, QString message)
{
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("AlertDialog"));
    panel->setTitle(title);
    panel->setMessage(message);
    QPushButton* ok = panel->addButton(L10n::pick(QStringLiteral("OK"), QStringLiteral("موافق")),
                                       DialogPanel::ButtonStyle::Outlined);
    QObject::connect(ok, &QPushButton::clicked, panel, &DialogPanel::dismiss);
    co_await showDialog(context, panel, {true, true});
}

}  // namespace nv
