#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace nv {

// A product's picture as the item forms prepare it: the picked image within 768 by 768, its
// square (a wide image's middle, a tall image's top), 256 by 256, a PNG working file of our
// own, then WebP at product_images/<productId>.webp under the support folder. The picked file
// is only read.
class ItemImage {
public:
    static constexpr int kLargest = 768;
    static constexpr int kSide = 256;

    // `supportFolder` + "/product_images".
    static QString folder(const QString& supportFolder);
    // The file of a product's image in that folder.
    static QString pathFor(const QString& supportFolder, const QString& productId);

    // The picked file's picture within kLargest by kLargest, as the picker gives it; none when
    // it cannot be read.
    static std::optional<QImage> load(const QString& pickedFile);
    // The square kept of an image, reduced to kSide by kSide.
    static QImage square(const QImage& image);
    // Writes the square of the picked file as the PNG working file; false when the picked file
    // cannot be read or the working file cannot be written.
    static bool writeWorkingPng(const QString& pickedFile, const QString& workingPng);
    // The PNG compressed to WebP at `webpPath` (its folder made when missing); the written
    // path, or none.
    static std::optional<QString> compress(const QString& png, const QString& webpPath);

    // A working file name of our own, outside the product folder.
    static QString workingPngPath(const QString& productId);
};

}  // namespace nv
