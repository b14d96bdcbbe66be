#pragma once

#include "platform/escpos/escpos_decoder.h"

#include <QByteArray>
#include <QImage>

namespace nv::service {

// The paper a receipt printer would give for the bytes: 384 dots wide (58 mm) or 576 (80 mm),
// whichever the widest line needs; text in a monospace face in its sizes, QR codes, pictures
// and raster lines drawn dot for dot. Text bytes above 0x7F as `codePage` prints them.
QImage paperPicture(const QByteArray& bytes, escpos::CodePage codePage = escpos::CodePage::Latin1);

}  // namespace nv::service
