#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace nv {

// One of the program's icons (":/assets/images/icons/<name>.svg") in one colour, `size`
// logical pixels square, sharp on screens of any pixel ratio.
QPixmap homeIcon(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 2.0);

namespace home_colors {
inline const QColor primary{0xFF465866u};
inline const QColor selected{0xFF2E3B44u};
inline const QColor lightTab{0xFFE3E8EBu};
inline const QColor page{0xFFF3F5F7u};
inline const QColor hint{0xFF3FC6F3u};
inline const QColor badge{0xFFE53935u};
}  // namespace home_colors

}  // namespace nv
