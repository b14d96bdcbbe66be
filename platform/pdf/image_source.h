#pragma once

#include "platform/pdf/pdf_file.h"

#include <QByteArray>

#include <optional>

namespace nv::pdf {

// An image file's bytes as the PDF file takes them: a JPEG of grey or RGB samples as it is,
// anything else Qt reads as 8-bit samples (with a separate alpha when it has one), no larger
// than four pixels to the point of a `boxWidth` by `boxHeight` box. Nothing when the bytes are
// no image.
std::optional<ImageData> readImage(const QByteArray& bytes, double boxWidth, double boxHeight);

}  // namespace nv::pdf
