/*
 * Builds a dialog's frame from fixed slots stacked in one column: title row, rule, message, then
 * actions. The constructor makes the labels hidden, and the setters fill and show them, so an
 * unused slot takes no room. Closing is handed to the overlay around the panel, which is looked up
 * on each call.
 */
#include "shell/global/dialogs/dialog_panel.h"

#include "shell/utils/dialog_keys.h"
#include "shell/utils/modal_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {
namespace {

const char* kAccent = "#3FC6F3";

// Draws the cross on 40 by 40 pixels and then marks the pixmap as double density, so it shows at
// 20 by 20 with sharp edges. The ratio is set after painting because the coordinates are in raw
// pixels.
QIcon closeGlyph()
{
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x61, 0x61, 0x61), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(29, 29));
    p.drawLine(QPointF(29, 11), QPointF(11, 29));
    p.end();
    pm.setDevicePixelRatio(2);
    return QIcon(pm);
}

}  // namespace

DialogPanel::DialogPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("DialogPanel"));
    // A style sheet writes the namespace's "::" as "--". The type selector keeps the white rounded
    // background off the labels and buttons inside.
    setStyleSheet(QStringLiteral("nv--DialogPanel { background: white; border-radius: 12px; }"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(24, 20, 24, 16);
    m_layout->setSpacing(12);

    m_titleRow = new QHBoxLayout;
    m_titleRow->setSpacing(8);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setWordWrap(true);
    QFont f = m_title->font();
    f.setPixelSize(17);
    f.setBold(true);
    m_title->setFont(f);
    m_title->setMinimumHeight(QFontMetrics(f).height());  // an empty title still shows its line
    m_title->hide();
    // The stretch gives the title all the spare width, which pushes a close icon added later to
    // the end of the row.
    m_titleRow->addWidget(m_title, 1);
    m_layout->addLayout(m_titleRow);

    m_rule = new QFrame(this);
    m_rule->setObjectName(QStringLiteral("rule"));
    m_rule->setFrameShape(QFrame::HLine);
    m_rule->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    m_rule->hide();
    m_layout->addWidget(m_rule);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignJustify | Qt::AlignTop);
    QFont mf = m_message->font();
    mf.setPixelSize(15);
    m_message->setFont(mf);
    m_message->setMinimumHeight(QFontMetrics(mf).height());
    m_message->hide();
    m_layout->addWidget(m_message);

    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    // The leading stretch takes the spare width, so buttons gather at the end in the order they
    // are added.
    m_actions->addStretch(1);
    m_layout->addSpacing(4);
    m_layout->addLayout(m_actions);
}

void DialogPanel::setTitle(const QString& title, bool ruleBelow)
{
    m_title->setText(title);
    m_title->show();
    m_rule->setVisible(ruleBelow);
}

QToolButton* DialogPanel::addCloseIcon()
{
    // Made once: later calls return the same button, and each connect a caller makes on it adds
    // another handler.
    if (!m_closeIcon) {
        m_closeIcon = new QToolButton(this);
        m_closeIcon->setObjectName(QStringLiteral("close"));
        m_closeIcon->setIcon(closeGlyph());
        m_closeIcon->setIconSize(QSize(20, 20));
        m_closeIcon->setAutoRaise(true);
        m_closeIcon->setCursor(Qt::PointingHandCursor);
        m_closeIcon->setFocusPolicy(Qt::TabFocus);
        m_titleRow->addWidget(m_closeIcon, 0, Qt::AlignTop);
        // The title label is shown even without text, since a hidden one would give up the stretch
        // that holds the icon at the end.
        m_title->show();
    }
    return m_closeIcon;
}

void DialogPanel::setMessage(const QString& message)
{
    m_message->setText(message);
    m_message->show();
}

void DialogPanel::addBody(QWidget* body)
{
    body->setParent(this);
    // The place is counted from the message, which keeps its slot even while hidden. Each new body
    // goes directly below it, so adding A and then B shows B above A.
    m_layout->insertWidget(m_layout->indexOf(m_message) + 1, body);
}

QPushButton* DialogPanel::addButton(const QString& text, ButtonStyle style, int width)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(text);
    b->setCursor(Qt::PointingHandCursor);
    QString css;
    switch (style) {
    case ButtonStyle::Filled:
        // A border of the same width as the focus border keeps the label's room when focused.
        css = QStringLiteral("QPushButton { background: %1; color: white; border: 2px solid transparent;"
                             " border-radius: 4px; padding: 6px 10px; font-weight: bold; }"
                             "QPushButton:disabled { background: #BDBDBD; }");
        break;
    case ButtonStyle::Outlined:
        // Border and padding add up to the same height as the other styles: 1 + 7 pixels here, 2 +
        // 6 there.
        css = QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; border-radius: 4px;"
                             " padding: 7px 16px; font-weight: bold; }"
                             "QPushButton:disabled { color: #BDBDBD; border-color: #BDBDBD; }");
        break;
    case ButtonStyle::Text:
        css = QStringLiteral("QPushButton { background: transparent; color: %1; border: 2px solid transparent;"
                             " padding: 6px 10px; font-weight: bold; }"
                             "QPushButton:disabled { color: #BDBDBD; }");
        break;
    }
    if (width > 0) {
        // A fixed width keeps its one-line label whole by giving up the side padding.
        css += QStringLiteral("QPushButton { padding-left: 2px; padding-right: 2px; }");
        b->setFixedWidth(width);
    }
    // One arg call replaces each %1, so the outlined style gets the accent for both its text and
    // its border.
    b->setStyleSheet(css.arg(QLatin1String(kAccent)));
    setActionButton(b);
    m_actions->addWidget(b);
    m_buttons << b;
    return b;
}

void DialogPanel::setPanelWidth(int width)
{
    m_width = width;
    // The width feeds sizeHint, so the surrounding layout has to be told to ask for it again.
    updateGeometry();
}

QSize DialogPanel::sizeHint() const
{
    // Wrapped labels grow taller as the panel gets narrower, so the height is worked out for
    // m_width; the layout's plain hint could assume another width and cut text off.
    const int h = m_layout->hasHeightForWidth() ? m_layout->heightForWidth(m_width) : m_layout->sizeHint().height();
    return QSize(m_width, h);
}

ModalOverlay* DialogPanel::overlay() const
{
    return ModalOverlay::of(this);
}

void DialogPanel::done(const QVariant& result)
{
    // Without an overlay there is nothing to close, and the call does nothing.
    if (ModalOverlay* o = overlay())
        o->done(result);
}

void DialogPanel::dismiss()
{
    if (ModalOverlay* o = overlay())
        o->dismiss();
}

}  // namespace nv

#include "moc_dialog_panel.cpp"
