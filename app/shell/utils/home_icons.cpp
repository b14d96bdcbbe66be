/*
 * Renders an SVG icon, recolours it pixel by pixel and keeps the pixmap in a static cache keyed by
 * all four arguments, so a repeated call skips the rendering. Entries are not evicted, and a name
 * that gives no valid SVG is cached as a transparent pixmap.
 */
#include "shell/utils/home_icons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace nv {

QPixmap homeIcon(const QString& name, int size, const QColor& color, qreal devicePixelRatio)
{
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(name).arg(size).arg(color.rgba()).arg(devicePixelRatio);
    static QHash<QString, QPixmap> cache;
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    const int px = qRound(size * devicePixelRatio);
    QPixmap pixmap(px, px);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/assets/images/icons/%1.svg").arg(name));
    if (renderer.isValid()) {
        // The icons are drawn black with white details: the black takes the colour, the
        // white becomes see-through.
        QImage shape(px, px, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter p(&shape);
            p.setRenderHint(QPainter::Antialiasing);
            renderer.render(&p, QRectF(0, 0, px, px));
        }
        QImage tinted(px, px, QImage::Format_ARGB32);
        for (int y = 0; y < px; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
            QRgb* out = reinterpret_cast<QRgb*>(tinted.scanLine(y));
            for (int x = 0; x < px; ++x) {
                // Premultiplied white at alpha 128 is stored as 128, 128, 128 and would count as
                // half dark; unpremultiplied it is 255 again and becomes see-through.
                const QColor c = QColor::fromRgba(qUnpremultiply(in[x]));
                const int darkness = 255 - (c.red() + c.green() + c.blue()) / 3;
                // Opaque grey 128 has darkness 127; with a colour of alpha 128 the result is 127 *
                // 128 / 255 = 63.
                const int alpha = qAlpha(in[x]) * darkness / 255 * color.alpha() / 255;
                out[x] = qRgba(color.red(), color.green(), color.blue(), alpha);
            }
        }
        pixmap = QPixmap::fromImage(tinted);
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

}  // namespace nv
