#pragma once

#include <QString>
#include <QWidget>

class QTimer;

namespace nv {

// Short notices, 400 wide and centred across the window, as near its middle as they can stand
// without covering a field's text (nor, where there is room, a label's or an open dialog).
// Each closes by itself once it has been up long enough to read: at least 4 s, an error at
// least 6 s, longer for a long text. Notices shown while others are visible are listed
// together. They take no clicks.
struct ShowToast {
    enum class Kind { Info, Warning, Error };

    static void info(QWidget* context, const QString& text) { show(context, Kind::Info, text); }
    static void warning(QWidget* context, const QString& text) { show(context, Kind::Warning, text); }
    static void error(QWidget* context, const QString& text) { show(context, Kind::Error, text); }
    static void show(QWidget* context, Kind kind, const QString& text);

    // How long a notice of this kind and text stays (before the time scale).
    static int lifetimeMs(Kind kind, const QString& text);
    static constexpr int minimumMs = 4000;
    static constexpr int minimumErrorMs = 6000;
    static constexpr int width = 400;
};

// The notices of one window, stacked in its middle above pages and dialogs.
class ToastHost : public QWidget {
    Q_OBJECT
public:
    static ToastHost* of(QWidget* window, bool create = false);
    QList<QWidget*> notices() const;
    // The single-shot timer that closes a notice.
    static QTimer* lifetimeOf(const QWidget* notice);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ToastHost(QWidget* window);
    void add(ShowToast::Kind kind, const QString& text);
    void removeNotice(QWidget* notice);
    // Puts the group where it covers the least (see ShowToast).
    void place();
    void placeLater();
    // Places the group again when something came under it since (a hint shown, a dialog's field).
    void keepClear();
    bool m_placePending = false;
    QTimer* m_watch = nullptr;
    friend struct ShowToast;
};

}  // namespace nv
