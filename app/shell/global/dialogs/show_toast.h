#pragma once

#include <QString>
#include <QWidget>

class QTimer;

namespace nv {

// Short notices: centred in the window, 400 wide, closing by themselves after 2 s. Notices
// shown while others are visible are listed together. They take no clicks.
struct ShowToast {
    enum class Kind { Info, Warning, Error };

    static void info(QWidget* context, const QString& text) { show(context, Kind::Info, text); }
    static void warning(QWidget* context, const QString& text) { show(context, Kind::Warning, text); }
    static void error(QWidget* context, const QString& text) { show(context, Kind::Error, text); }
    static void show(QWidget* context, Kind kind, const QString& text);

    static constexpr int lifetimeMs = 2000;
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
    friend struct ShowToast;
};

}  // namespace nv
