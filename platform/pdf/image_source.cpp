/*
 * Turns the bytes of an image file into the samples of a PDF image object. The bytes are first
 * walked as a JPEG to find the frame header; grey and three-component files are test-decoded and
 * then passed on byte for byte. Other input is decoded by Qt, shrunk to fit the box and packed
 * into rows without padding, with transparency in a plane of its own. Input that cannot be decoded
 * gives nothing.
 */
#include "platform/pdf/image_source.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cmath>

namespace nv::pdf {

namespace {

struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;
};

// The frame header of a JPEG file, when the bytes are one.
std::optional<JpegHeader> jpegHeader(const QByteArray& b)
{
    const auto at = [&](qsizetype i) { return static_cast<quint8>(b[i]); };
    if (b.size() < 4 || at(0) != 0xFF || at(1) != 0xD8)
        return std::nullopt;
    // Each round starts on a marker. Fill bytes advance by one, markers without a length by two,
    // and the rest by two plus their length, which counts its own two bytes.
    qsizetype i = 2;
    while (i + 4 <= b.size()) {
        if (at(i) != 0xFF)
            return std::nullopt;
        const quint8 marker = at(i + 1);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const int length = (at(i + 2) << 8) | at(i + 3);
        if (length < 2 || i + 2 + length > b.size())
            return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Height, width and component count lie at offsets 5, 7 and 9 from the marker, so 8 is
            // the least length that keeps them inside the range checked above.
            if (length < 8)
                return std::nullopt;
            JpegHeader h;
            h.height = (at(i + 5) << 8) | at(i + 6);
            h.width = (at(i + 7) << 8) | at(i + 8);
            h.components = at(i + 9);
            // Lossless and arithmetic-coded frames are left to the decoder.
            if (marker == 0xC3 || marker >= 0xC9)
                h.components = 0;
            return h;
        }
        i += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageData> readImage(const QByteArray& bytes, double boxWidth, double boxHeight)
{
    if (bytes.isEmpty())
        return std::nullopt;
    const std::optional<JpegHeader> jpeg = jpegHeader(bytes);
    if (jpeg && jpeg->width > 0 && jpeg->height > 0 && (jpeg->components == 1 || jpeg->components == 3)) {
        // The decoder must take it too, so a file cut short fails here and not in the viewer.
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer, "jpeg");
        // These pixels are thrown away, so an eighth of the size will do: 4000 by 3000 is read as
        // 500 by 375.
        reader.setScaledSize(QSize(std::max(1, jpeg->width / 8), std::max(1, jpeg->height / 8)));
        if (reader.read().isNull())
            return std::nullopt;
        ImageData out;
        out.width = jpeg->width;
        out.height = jpeg->height;
        out.components = jpeg->components;
        out.jpeg = true;
        out.samples = bytes;
        return out;
    }

    QImage image = QImage::fromData(bytes);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    // A box side of 100.3 points allows ceil(401.2) = 402 pixels; a side below one point counts as
    // one.
    const int maxWidth = std::max(1, static_cast<int>(std::ceil(std::max(1.0, boxWidth) * 4)));
    const int maxHeight = std::max(1, static_cast<int>(std::ceil(std::max(1.0, boxHeight) * 4)));
    if (image.width() > maxWidth || image.height() > maxHeight)
        image = image.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const bool alpha = image.hasAlphaChannel();
    const bool grey = image.isGrayscale() && !alpha;
    ImageData out;
    out.width = image.width();
    out.height = image.height();
    out.components = grey ? 1 : 3;
    const QImage samples = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    // Scan lines of a QImage are padded to four bytes: five RGB pixels use 15 bytes of a 16-byte
    // line, and only those 15 are copied.
    const qsizetype rowBytes = static_cast<qsizetype>(out.width) * out.components;
    out.samples.reserve(rowBytes * out.height);
    for (int y = 0; y < out.height; ++y)
        out.samples.append(reinterpret_cast<const char*>(samples.constScanLine(y)), rowBytes);
    if (alpha) {
        const QImage a = image.convertToFormat(QImage::Format_Alpha8);
        out.alpha.reserve(static_cast<qsizetype>(out.width) * out.height);
        for (int y = 0; y < out.height; ++y)
            out.alpha.append(reinterpret_cast<const char*>(a.constScanLine(y)), out.width);
    }
    return out;
}

}  // namespace nv::pdf
