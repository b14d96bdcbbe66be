/*
 * Paints the tab blocks of the bottom bar and passes taps on as a signal. setItems builds or
 * reuses the blocks and tells each whether it is selected; a block then moves its blend value
 * towards the other colour set, and paintEvent draws from that value. A tap, from a click or
 * through tapGlobal, only emits tapped: the selection changes when setItems is next called with
 * another index.
 */
#include "home/bottom_bar.h"

#include "home/main_screen.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/navigator.h"
#include "platform/timing/time_scale.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace nv {
namespace {

QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

}  // namespace

TabBlock::TabBlock(const QString& iconName, const QString& label, const QKeySequence& shortcut, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    if (!shortcut.isEmpty())
        setToolTip(label + QStringLiteral(" (") + leftToRight(shortcut.toString(QKeySequence::PortableText))
                   + QLatin1Char(')'));
    setFixedHeight(blockHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
}

QSize TabBlock::sizeHint() const
{
    return QSize(120, blockHeight);
}

void TabBlock::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The earlier run must stop first, or two animations would both write m_mix. The new one
    // starts from the current m_mix, so a change halfway turns back without a jump.
    if (m_animation)
        m_animation->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_mix);
    animation->setEndValue(selected ? 1.0 : 0.0);
    animation->setDuration(scaledMs(animationMs));
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_mix = v.toDouble();
        update();
    });
    m_animation = animation;
    // A block that is not on screen takes its end colour at once instead of fading unseen.
    if (!isVisible()) {
        m_mix = selected ? 1.0 : 0.0;
        delete animation;
        update();
        return;
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TabBlock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), mix(home_colors::lightTab, home_colors::selected, m_mix));
    const QColor ink = mix(home_colors::primary, Qt::white, m_mix);
    const QPixmap icon = homeIcon(m_iconName, 28, ink, devicePixelRatioF());
    // In the 56 px block the icon spans 5 to 33 and the label the 20 px from 33 to 53, which
    // leaves 3 below.
    const int top = 5;
    p.drawPixmap(QPoint((width() - 28) / 2, top), icon);
    QFont f = font();
    f.setPixelSize(14);
    f.setBold(m_selected);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRect(0, top + 28, width(), height() - top - 28 - 3), Qt::AlignCenter, text());
    if (underMouse() && !m_selected)
        p.fillRect(rect(), QColor(255, 255, 255, 40));
    if (hasFocus()) {
        p.setPen(QPen(home_colors::hint, 3));
        // The pen is centred on its path, so with 3 px of width and a 2.5 px inset the ring lies 1
        // to 4 px inside the edge and is not clipped.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
    }
}

BottomBar::BottomBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(MainScreen::kBottomBarKeyName));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, home_colors::lightTab);
    setPalette(pal);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
}

void BottomBar::setItems(const QList<Item>& items, int current)
{
    // Equal labels in the same order keep the existing blocks, so a mere change of `current` can
    // fade. Otherwise the blocks are built anew, each with its index bound into its click.
    bool same = items.size() == m_blocks.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = m_blocks[i]->label() == items[i].label;
    if (!same) {
        qDeleteAll(m_blocks);
        m_blocks.clear();
        for (int i = 0; i < items.size(); ++i) {
            auto* block = new TabBlock(items[i].iconName, items[i].label, items[i].shortcut, this);
            block->setObjectName(QStringLiteral("tab%1").arg(i));
            connect(block, &QAbstractButton::clicked, this, [this, i] { onTap(i); });
            m_layout->addWidget(block);
            m_blocks << block;
        }
    }
    m_current = current;
    // An index outside the list, such as -1, leaves no block selected.
    for (int i = 0; i < m_blocks.size(); ++i)
        m_blocks[i]->setSelected(i == current);
}

TabBlock* BottomBar::block(int index) const
{
    return index >= 0 && index < m_blocks.size() ? m_blocks[index] : nullptr;
}

void BottomBar::onTap(int index)
{
    if (index < 0 || index >= m_blocks.size())
        return;
    Q_EMIT tapped(index);
}

bool BottomBar::tapGlobal(int index)
{
    BottomBar* bar = MainScreen::globalBottomBarKey;
    if (!bar || !Navigator::isMounted(bar) || index < 0 || index >= bar->count())
        return false;
    bar->onTap(index);
    return true;
}

}  // namespace nv

#include "moc_bottom_bar.cpp"
