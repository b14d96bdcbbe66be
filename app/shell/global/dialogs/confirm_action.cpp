/*
 * Asks a yes or no question in a DialogPanel and turns the way it closed into an optional answer.
 * Each button closes the panel with its enum value in a QVariant, which the suspended coroutine
 * unpacks.
 */
#include "shell/global/dialogs/confirm_action.h"

#include "shell/global/dialogs/dialog_panel.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"

#include <QPushButton>

// Lets the enum travel in a QVariant; it must stand outside the namespace and before the first
// fromValue.
Q_DECLARE_METATYPE(nv::ConfirmAction)

namespace nv {

QCoro::Task<std::optional<ConfirmAction>> confirmDialog(QWidget* context, ConfirmDialogOptions options)
{
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("ConfirmDialog"));
    panel->setTitle(options.title);
    panel->setMessage(options.message);
    QPushButton* no = panel->addButton(options.noText.isEmpty() ? L10n::pick(QStringLiteral("NO"), QStringLiteral("لا"))
                                                                : options.noText,
                                       DialogPanel::ButtonStyle::Outlined);
    QPushButton* yes = panel->addButton(options.yesText.isEmpty() ? L10n::pick(QStringLiteral("YES"), QStringLiteral("نعم"))
                                                                  : options.yesText,
                                        DialogPanel::ButtonStyle::Filled);
    QObject::connect(no, &QPushButton::clicked, panel, [panel] { panel->done(QVariant::fromValue(ConfirmAction::NO)); });
    // The handler holds its own copies of what it needs from options. When mounted is false, onYes
    // is skipped but the dialog can still close with YES.
    QObject::connect(yes, &QPushButton::clicked, panel, [panel, mounted = Mounted::orNoScreen(context), onYes = options.onYes, closes = options.yesCloses] {
        if (onYes && mounted)
            onYes();
        if (closes)
            panel->done(QVariant::fromValue(ConfirmAction::YES));
    });
    const DialogResult result = co_await showDialog(context, panel, {false, options.backDismissible});
    // A dismissal without an answer ends here as nullopt, which differs from NO.
    if (!result || !result->canConvert<ConfirmAction>())
        co_return std::nullopt;
    co_return result->value<ConfirmAction>();
}

}  // namespace nv
