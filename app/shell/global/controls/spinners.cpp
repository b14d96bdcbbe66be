/*
 * Paints the waiting animations from one repeating value that runs from 0 to 1. loop builds that
 * animation, and each of its steps only asks the owner to repaint; paintEvent works out the shapes
 * from the current value, so no other frame state is kept. Show and hide events start and stop the
 * animation. The strip must also be busy to run, which sync decides for every change of its state.
 */
#include "shell/global/controls/spinners.h"

#include "platform/timing/time_scale.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace nv {
namespace {

QVariantAnimation* loop(QWidget* owner, int periodMs)
{
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(scaledMs(periodMs));
    // A loop count of -1 repeats until stop is called. The owner is both parent and receiver, so
    // the animation cannot outlive or call a destroyed widget.
    animation->setLoopCount(-1);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, [owner] { owner->update(); });
    return animation;
}

}  // namespace

Spinner::Spinner(Kind kind, int size, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_size(size)
    , m_color(0x3F, 0xC6, 0xF3)
    , m_animation(loop(this, periodMs))
{
    setObjectName(QStringLiteral("Spinner"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Three dots need more width than height. At size 50 the dots have radius 10 and centres 26
    // apart, so they span 72 of the 100 pixels.
    setMinimumSize(kind == Kind::ThreeBounce ? QSize(size * 2, size) : QSize(size, size));
}

void Spinner::setColor(const QColor& color)
{
    m_color = color;
    update();
}

bool Spinner::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QSize Spinner::sizeHint() const
{
    return minimumSize();
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal t = m_animation->currentValue().toReal();
    const QPointF centre = rect().center();
    if (m_kind == Kind::FadingCircle) {
        // Twelve dots round a circle, each fading out after its turn.
        const qreal radius = m_size / 2.0;
        const qreal dot = m_size / 12.0;
        for (int i = 0; i < 12; ++i) {
            // The phase is the part of a turn since this dot was brightest; adding 1.0 keeps the
            // fmod argument from going negative. At t = 0.25 dot 3 has phase 0 and is opaque, dot
            // 2 has 0.083 and alpha 0.917, and dot 4 has 0.917 and is held at the lowest alpha,
            // 0.15.
            const qreal phase = std::fmod(t - i / 12.0 + 1.0, 1.0);
            QColor c = m_color;
            c.setAlphaF(float(std::max(0.15, 1.0 - phase)));
            p.setBrush(c);
            // Taking off a quarter turn puts dot 0 at the top. As y grows downwards, the dots then
            // follow clockwise.
            const qreal angle = 2 * M_PI * i / 12.0 - M_PI / 2;
            const QPointF at(centre.x() + (radius - dot) * std::cos(angle), centre.y() + (radius - dot) * std::sin(angle));
            p.drawEllipse(at, dot, dot);
        }
        return;
    }
    // Three dots that grow and shrink one after the other.
    const qreal dot = m_size / 5.0;
    for (int i = 0; i < 3; ++i) {
        // Each dot runs 0.16 of a turn behind the one to its left. It grows and shrinks within the
        // first 0.4 of its phase, with the full radius at 0.2, and rests for the remainder at a
        // fifth of that radius.
        const qreal phase = std::fmod(t + 1.0 - i * 0.16, 1.0);
        const qreal scale = phase < 0.4 ? std::sin(phase / 0.4 * M_PI) : 0.0;
        p.setBrush(m_color);
        const QPointF at(centre.x() + (i - 1) * dot * 2.6, centre.y());
        p.drawEllipse(at, dot * (0.2 + 0.8 * scale), dot * (0.2 + 0.8 * scale));
    }
}

ProgressStrip::ProgressStrip(QWidget* parent)
    : QWidget(parent)
    , m_color(0x3F, 0xC6, 0xF3)
    , m_animation(loop(this, 1800))
{
    setObjectName(QStringLiteral("ProgressStrip"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sync();
}

void ProgressStrip::setBusy(bool busy)
{
    m_busy = busy;
    sync();
}

void ProgressStrip::setHeights(int busy, int idle)
{
    m_busyHeight = busy;
    m_idleHeight = idle;
    sync();
}

void ProgressStrip::setColor(const QColor& color)
{
    m_color = color;
    update();
}

bool ProgressStrip::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void ProgressStrip::sync()
{
    setFixedHeight(m_busy ? m_busyHeight : m_idleHeight);
    // A busy strip that is not on screen stays stopped until showEvent calls this again. Starting
    // an animation that already runs does nothing, so repeated calls do not throw the bar back to
    // the beginning.
    if (m_busy && isVisible())
        m_animation->start();
    else
        m_animation->stop();
    update();
}

void ProgressStrip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    sync();
}

void ProgressStrip::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

void ProgressStrip::paintEvent(QPaintEvent*)
{
    if (!m_busy)
        return;
    QPainter p(this);
    QColor track = m_color;
    track.setAlpha(60);
    p.fillRect(rect(), track);
    // A bar a third of the width sweeping across.
    const qreal t = m_animation->currentValue().toReal();
    const qreal w = width() / 3.0;
    // The bar starts and ends just outside the strip, so the restart of the loop is not seen. At
    // width 300 the bar is 100 wide and x goes from -100 through 100 at half time to 300.
    qreal x = -w + t * (width() + w);
    // Mirrored for right-to-left layouts: in the same example x = -100 becomes 300, so the bar
    // enters from the right.
    if (layoutDirection() == Qt::RightToLeft)
        x = width() - x - w;
    p.fillRect(QRectF(x, 0, w, height()), m_color);
}

}  // namespace nv

#include "moc_spinners.cpp"
