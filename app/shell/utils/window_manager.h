#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

namespace nv {

struct WindowOptions {
    QSize size{1024, 740};
    QSize minimumSize{1024, 740};
    bool center = true;
    QString title;
};

// The main window's manager: size and placement, maximise, show and focus, and the
// interception of the close button, which then raises closeRequested instead of closing.
class WindowManager : public QObject {
    Q_OBJECT
public:
    static WindowManager& instance();

    void attach(QWidget* window);
    QWidget* window() const { return m_window; }

    void setOptions(const WindowOptions& options);
    // Runs the callback once the event loop is running and the window can be shown.
    void waitUntilReadyToShow(std::function<void()> callback);

    void maximize();
    void show();
    void focus();
    bool isMinimized() const;
    void restore();
    // A later start asked for the window: a minimised one is restored (to maximised when it
    // was maximised), then it is shown, raised and activated, without moving or resizing.
    void bringToFront();
    // Closes the window for real (the interception does not apply).
    void close();

    void setPreventClose(bool prevent) { m_preventClose = prevent; }
    bool isPreventClose() const { return m_preventClose; }
    // A close asked for from outside (the close button): true when the interception takes it
    // and raises closeRequested, false when the window may close.
    bool interceptClose();

Q_SIGNALS:
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    bool m_preventClose = false;
    bool m_closing = false;
};

}  // namespace nv
