#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace nv {

// The waiting animations shown in place of a list or a form while it loads: a fading
// circle of dots (50 logical pixels, 1.2 s per turn) or three bouncing dots. They run only
// while shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    enum class Kind { FadingCircle, ThreeBounce };
    explicit Spinner(Kind kind = Kind::FadingCircle, int size = 50, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setColor(const QColor& color);
    // Milliseconds per turn, before the program's time scale.
    static constexpr int periodMs = 1200;
    bool isRunning() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Kind m_kind;
    int m_size;
    QColor m_color;
    QVariantAnimation* m_animation = nullptr;
};

// The thin strip under an app bar: a running indeterminate bar while busy, empty otherwise.
class ProgressStrip : public QWidget {
    Q_OBJECT
public:
    explicit ProgressStrip(QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Heights while busy (4) and idle (4; some screens keep 1 when idle).
    void setHeights(int busy, int idle);
    void setColor(const QColor& color);
    bool isRunning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sync();
    bool m_busy = false;
    int m_busyHeight = 4;
    int m_idleHeight = 4;
    QColor m_color;
    QVariantAnimation* m_animation = nullptr;
};

}  // namespace nv
