#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace nv {

// What a dialog closed with; nothing when it was dismissed (a click outside, the back key,
// its screen going away) or closed without an answer.
using DialogResult = std::optional<QVariant>;

struct DialogOptions {
    // A click on the dimmed barrier outside the panel closes the dialog without a result.
    bool barrierDismissible = true;
    // The back key closes the dialog without a result; when false the key is refused.
    bool backDismissible = true;
};

namespace detail {
struct DialogState {
    bool finished = false;
    DialogResult result;
    std::vector<std::coroutine_handle<>> waiters;
};
}  // namespace detail

// co_await of a dialog's result. Waiters resume from the event loop, after the dialog has
// gone from the screen.
class DialogAwaiter {
public:
    explicit DialogAwaiter(std::shared_ptr<detail::DialogState> state)
        : m_state(std::move(state))
    {
    }
    bool await_ready() const noexcept { return m_state->finished; }
    void await_suspend(std::coroutine_handle<> waiter) { m_state->waiters.push_back(waiter); }
    DialogResult await_resume() const { return m_state->result; }

private:
    std::shared_ptr<detail::DialogState> m_state;
};

// A modal dialog inside the window: a slightly dimmed barrier over the whole window with
// the dialog's panel centred on it. While it is open, keys and shortcuts reach only the top
// dialog of the window, and the back key (Escape, Back) goes to it before any page.
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    // Opens `panel` over the window that holds `context`; the overlay takes ownership of the
    // panel. The dialog closes by itself, without a result, when `context` is destroyed.
    static ModalOverlay* open(QWidget* context, QWidget* panel, DialogOptions options = {});
    ~ModalOverlay() override;

    QWidget* panel() const { return m_panel; }
    QWidget* context() const { return m_context; }
    const DialogOptions& options() const { return m_options; }
    bool isOpen() const { return !m_state->finished; }

    // Closes the dialog with a result.
    void done(const QVariant& result);
    // Closes the dialog without a result.
    void dismiss();

    DialogAwaiter result() const { return DialogAwaiter(m_state); }

    // The top open dialog of the window that holds `widget`, or null.
    static ModalOverlay* top(const QWidget* widget);
    // The dialog whose panel holds `widget`, or null.
    static ModalOverlay* of(const QWidget* widget);
    // The open dialogs of the window that holds `widget`, bottom first.
    static QList<ModalOverlay*> openDialogs(const QWidget* widget);
    // The back key for the window of `widget`: the top dialog closes when it allows that and
    // refuses the key otherwise. True when a dialog was open to take it.
    static bool handleBack(const QWidget* widget);

Q_SIGNALS:
    void finished(const QVariant& result, bool hasResult);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ModalOverlay(QWidget* window, QWidget* context, QWidget* panel, DialogOptions options);
    void finish(DialogResult result, bool destroying = false);
    void place();

    QPointer<QWidget> m_context;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_previousFocus;
    DialogOptions m_options;
    std::shared_ptr<detail::DialogState> m_state;
    bool m_pressOutside = false;
    // The screen it was opened over is being destroyed: focus is not handed back into it.
    bool m_contextGone = false;
};

// Opens the panel as a modal dialog and completes with its result. The dialog is shown at
// the call, so the task may also be dropped by callers that need no result.
QCoro::Task<DialogResult> showDialog(QWidget* context, QWidget* panel, DialogOptions options = {});

}  // namespace nv
