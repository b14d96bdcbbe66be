/*
 * Hands a single ring widget from control to control as the focus moves. The application's
 * focusChanged signal drives it: the ring becomes a child of the newly focused control and tracks
 * its size through an event filter, or hides when that widget wears none; then the scroll areas
 * around the widget are scrolled. Frames and round controls are marked by dynamic properties, read
 * when the focus arrives or the ring paints, so a mark can be set before or after installation.
 */
#include "shell/utils/focus_look.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollArea>
#include <QTextEdit>
#include <QWidget>

namespace nv {
namespace {

const char* const kFocusFrame = "nvFocusFrame";
const char* const kRound = "nvRoundFocusRing";
constexpr int kViewMargin = 8;
constexpr qreal kLine = 2.0;
const QColor kDark(0x10, 0x20, 0x27);

// Each scroll area around `widget`, the innermost first, shows it (or its frame) whole where it
// can: an inner area is itself kept in view by the areas around it.
void bringIntoView(QWidget* widget)
{
    QWidget* shown = widget;
    bool framed = false;
    for (QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        // The nearest frame takes the widget's place as what is shown. Passing a scroll area sets
        // framed too, so a frame further out cannot replace that area.
        if (!framed && w->property(kFocusFrame).toBool()) {
            shown = w;
            framed = true;
        }
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            // A scroll area's own scroll bars are its children but lie outside its content widget,
            // while ensureWidgetVisible works on descendants of the content.
            if (area->widget() && area->widget()->isAncestorOf(shown))
                area->ensureWidgetVisible(shown, kViewMargin, kViewMargin);
            shown = area;
            framed = true;
        }
    }
}

bool takesText(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// Drawn over the control that has the focus, inside its edges, so that no neighbour, scroll area
// or bar edge cuts it.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* control)
        : QWidget(control)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        follow(control);
    }

    QWidget* control() const { return m_control; }

    // setParent hides a widget, hence the show() at the end. The old control's filter goes first,
    // so that its resizes no longer steer the ring.
    void follow(QWidget* control)
    {
        if (m_control)
            m_control->removeEventFilter(this);
        m_control = control;
        if (parentWidget() != control)
            setParent(control);
        control->installEventFilter(this);
        setGeometry(control->rect());
        raise();
        show();
    }

    // The hidden ring stays a child of its last control and is deleted with it; the QPointer in
    // ring() then turns null and moveRing makes a new one.
    void leave()
    {
        if (m_control)
            m_control->removeEventFilter(this);
        m_control = nullptr;
        hide();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A child added to the control later would lie above the ring, so the ring is raised
        // again.
        if (watched == m_control) {
            if (event->type() == QEvent::Resize)
                setGeometry(m_control->rect());
            else if (event->type() == QEvent::ChildAdded)
                raise();
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        const bool round = m_control && m_control->property(kRound).toBool();
        const auto line = [&](qreal inset, const QColor& colour) {
            const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
            p.setPen(QPen(colour, kLine));
            if (round)
                p.drawEllipse(r);
            else
                p.drawRoundedRect(r, 4, 4);
        };
        // The pen is centred on its path: inset 1 covers 0 to 2 pixels from the edge, inset 3
        // covers 2 to 4. On a 100 by 40 control the paths measure 98 by 38 and 94 by 34.
        line(kLine / 2, kDark);
        line(kLine * 3 / 2, Qt::white);
    }

private:
    QPointer<QWidget> m_control;
};

// The platform's dotted focus frame gives way to the ring.
class RingStyle : public QProxyStyle {
public:
    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        if (element == PE_FrameFocusRect)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

QPointer<FocusRing>& ring()
{
    static QPointer<FocusRing> shown;
    return shown;
}

bool wearsRing(const QWidget* w)
{
    return w && !w->isWindow() && w->window()->windowType() != Qt::Popup && !takesText(w);
}

void moveRing(QWidget* now)
{
    QPointer<FocusRing>& r = ring();
    if (!wearsRing(now)) {
        if (r)
            r->leave();
        return;
    }
    if (r)
        r->follow(now);
    else
        r = new FocusRing(now);
}

}  // namespace

void installFocusLook()
{
    static bool installed = false;
    // Without an application nothing is marked as installed, so a later call can still do it.
    if (installed || !qApp)
        return;
    installed = true;
    QApplication::setStyle(new RingStyle);
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        moveRing(now);
        if (now)
            bringIntoView(now);
    });
}

void setFocusFrame(QWidget* frame)
{
    frame->setProperty(kFocusFrame, true);
}

void setRoundFocusRing(QWidget* control)
{
    control->setProperty(kRound, true);
}

QWidget* focusRingOf(const QWidget* control)
{
    FocusRing* r = ring();
    return r && control && r->control() == control && r->isVisible() ? r : nullptr;
}

}  // namespace nv
