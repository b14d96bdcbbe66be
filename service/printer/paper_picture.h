#pragma once

#include <QByteArray>
#include <QImage>

namespace nv::service {

// The paper a receipt printer would give for the bytes: 384 dots wide (58 mm) or 576 (80 mm),
// whichever the widest line needs; text in a monospace face in its sizes, QR codes, pictures
// and raster lines drawn dot for dot.
QImage paperPicture(const QByteArray& bytes);

}  // namespace nv::service
