#include "shell/global/dialogs/show_toast.h"

#include "platform/timing/time_scale.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace nv {
namespace {

struct Look {
    QColor accent;
    QColor background;
    QChar glyph;
};

Look lookOf(ShowToast::Kind kind)
{
    switch (kind) {
    case ShowToast::Kind::Info:
        return {QColor(0x21, 0x96, 0xF3), QColor(0xE3, 0xF2, 0xFD), QLatin1Char('i')};
    case ShowToast::Kind::Warning:
        return {QColor(0xFF, 0x98, 0x00), QColor(0xFF, 0xF3, 0xE0), QLatin1Char('!')};
    case ShowToast::Kind::Error:
        break;
    }
    return {QColor(0xF4, 0x43, 0x36), QColor(0xFF, 0xEB, 0xEE), QChar(0x00D7)};
}

QPixmap kindIcon(const Look& look)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.accent);
    p.drawEllipse(QRectF(2, 2, 44, 44));
    QFont f;
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, QString(look.glyph));
    p.end();
    pm.setDevicePixelRatio(2);
    return pm;
}

const char* kHostName = "ToastHost";

}  // namespace

ToastHost::ToastHost(QWidget* window)
    : QWidget(window)
{
    setObjectName(QLatin1String(kHostName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProperty("nvAboveDialogs", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    layout->addStretch(1);
    setGeometry(window->rect());
    window->installEventFilter(this);
    hide();
}

ToastHost* ToastHost::of(QWidget* window, bool create)
{
    if (!window)
        return nullptr;
    window = window->window();
    for (QObject* child : window->children())
        if (auto* host = qobject_cast<ToastHost*>(child))
            return host;
    return create ? new ToastHost(window) : nullptr;
}

QList<QWidget*> ToastHost::notices() const
{
    QList<QWidget*> list;
    auto* box = static_cast<QVBoxLayout*>(layout());
    for (int i = 0; i < box->count(); ++i)
        if (QWidget* w = box->itemAt(i)->widget())
            list << w;
    return list;
}

void ToastHost::add(ShowToast::Kind kind, const QString& text)
{
    const Look look = lookOf(kind);
    auto* notice = new QFrame(this);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setProperty("kind", static_cast<int>(kind));
    notice->setFixedWidth(ShowToast::width);
    notice->setStyleSheet(QStringLiteral("QFrame#notice { background: %1; border: 1px solid %2; border-radius: 8px; }")
                              .arg(look.background.name(), look.accent.name()));
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    auto* icon = new QLabel(notice);
    icon->setPixmap(kindIcon(look));
    icon->setFixedSize(24, 24);
    auto* title = new QLabel(text, notice);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    QFont f = title->font();
    f.setPixelSize(15);
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: #263238; background: transparent; border: none;"));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(title, 1);
    // Centred in the host, the notice would take the height of one line: a text that wraps
    // gets the height of all its lines.
    notice->ensurePolished();
    notice->setMinimumHeight(notice->heightForWidth(ShowToast::width));

    auto* box = static_cast<QVBoxLayout*>(layout());
    box->insertWidget(box->count() - 1, notice, 0, Qt::AlignHCenter);
    setGeometry(parentWidget()->rect());
    show();
    notice->show();
    box->activate();
    raise();
    // The notice owns its timer, so the timer goes with it.
    auto* lifetime = new QTimer(notice);
    lifetime->setObjectName(QStringLiteral("lifetime"));
    lifetime->setSingleShot(true);
    connect(lifetime, &QTimer::timeout, this, [this, notice] { removeNotice(notice); });
    lifetime->start(scaledMs(ShowToast::lifetimeMs));
}

QTimer* ToastHost::lifetimeOf(const QWidget* notice)
{
    return notice ? notice->findChild<QTimer*>(QStringLiteral("lifetime"), Qt::FindDirectChildrenOnly) : nullptr;
}

void ToastHost::removeNotice(QWidget* notice)
{
    layout()->removeWidget(notice);
    // Later: this runs from the notice's own timer.
    notice->hide();
    notice->deleteLater();
    if (notices().isEmpty())
        hide();
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ShowToast::show(QWidget* context, Kind kind, const QString& text)
{
    QWidget* window = context ? context->window() : QApplication::activeWindow();
    if (ToastHost* host = ToastHost::of(window, true))
        host->add(kind, text);
}

}  // namespace nv

#include "moc_show_toast.cpp"
