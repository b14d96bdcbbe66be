#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace nv {

// The answer a confirmation dialog closes with; a dialog dismissed otherwise gives none,
// and callers go on only on YES.
enum class ConfirmAction { YES, NO };

struct ConfirmDialogOptions {
    QString title{};
    QString message{};
    QString yesText{};  // empty: "YES" in the language in force
    QString noText{};   // empty: "NO" in the language in force
    // Runs on YES before the dialog closes (while the screen that opened it is shown).
    std::function<void()> onYes{};
    // False keeps the dialog open after YES: what YES started closes it (or its screen goes).
    bool yesCloses = true;
    bool backDismissible = true;
};

// A confirmation dialog that a click outside does not dismiss.
QCoro::Task<std::optional<ConfirmAction>> confirmDialog(QWidget* context, ConfirmDialogOptions options);

}  // namespace nv
