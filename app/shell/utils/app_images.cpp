/*
 * Loads the shipped pictures as labels of a fixed height, sharp on scaled screens, and plays the
 * barcode beep. The beep goes through a replaceable platform object held in one static pointer;
 * while that is null, a built-in instance answers.
 */
#include "shell/utils/app_images.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>

namespace nv {
namespace {

QLabel* assetImage(const QString& path, int height, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The file name, such as icon.png, becomes the object name.
    label->setObjectName(path.section(QLatin1Char('/'), -1));
    label->setContentsMargins(0, 0, 0, 0);
    label->setMargin(0);
    const QPixmap source(path);
    if (source.isNull()) {
        // A picture that fails to load takes no width but keeps the height, so the row around it
        // stays as high.
        label->setFixedSize(0, height);
        return label;
    }
    // Scaled in device pixels, then marked with the ratio: height 28 at 1.5 gives 42 real pixels
    // shown as 28. Without the mark the picture would be drawn too large for its label.
    const qreal ratio = parent ? parent->devicePixelRatioF() : qApp->devicePixelRatio();
    QPixmap scaled = source.scaledToHeight(qRound(height * ratio), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    label->setPixmap(scaled);
    label->setFixedSize(qRound(scaled.width() / ratio), height);
    return label;
}

BeepPlatform*& fakePlatform()
{
    // Returned by reference so that setCurrent can assign it. The object is not owned and must
    // outlive its use here.
    static BeepPlatform* platform = nullptr;
    return platform;
}

}  // namespace

QLabel* globalIcon(QWidget* parent)
{
    return assetImage(QStringLiteral(":/assets/images/icon.png"), 28, parent);
}

QLabel* barCode(QWidget* parent)
{
    return assetImage(QStringLiteral(":/assets/images/barcode.png"), 20, parent);
}

QLabel* whatsApp(QWidget* parent)
{
    return assetImage(QStringLiteral(":/assets/images/whatsapp.png"), 28, parent);
}

void BeepPlatform::playSystemSound(int)
{
    QApplication::beep();
}

BeepPlatform& BeepPlatform::current()
{
    static BeepPlatform machine;
    return fakePlatform() ? *fakePlatform() : machine;
}

void BeepPlatform::setCurrent(BeepPlatform* platform)
{
    fakePlatform() = platform;
}

void playBarcodeBeep()
{
    BeepPlatform& platform = BeepPlatform::current();
    platform.playSystemSound(1257);
    if (platform.hasVibrator())
        platform.vibrate(std::chrono::milliseconds(100));
}

}  // namespace nv
