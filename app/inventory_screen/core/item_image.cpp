/*
 * Prepares a product picture in two steps through a file on disk. writeWorkingPng() loads the
 * picked file, cuts and scales its square and writes a PNG; compress() later reads that PNG and
 * writes the WebP. The functions share no state, so the caller carries the paths from one step to
 * the next. Both writers go through QSaveFile, so a failed write leaves an earlier file at the
 * target as it was.
 */
#include "inventory_screen/core/item_image.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

namespace nv {

QString ItemImage::folder(const QString& supportFolder)
{
    return supportFolder + QStringLiteral("/product_images");
}

QString ItemImage::pathFor(const QString& supportFolder, const QString& productId)
{
    return folder(supportFolder) + QLatin1Char('/') + productId + QStringLiteral(".webp");
}

std::optional<QImage> ItemImage::load(const QString& pickedFile)
{
    QImageReader reader(pickedFile);
    // The format comes from the bytes, so a JPEG named .png still loads. This and the rotation
    // below must be set before read().
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Only larger pictures are scaled: 4000 by 3000 becomes 768 by 576, while 400 by 300 stays.
    if (image.width() > kLargest || image.height() > kLargest)
        image = image.scaled(kLargest, kLargest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage ItemImage::square(const QImage& image)
{
    const int side = std::min(image.width(), image.height());
    // A 768 by 576 image gives side 576 and x 96, its middle. A 576 by 768 image gives x 0 and
    // keeps the top 576 rows. Squares smaller than kSide are enlarged.
    const int x = (image.width() - side) / 2;
    return image.copy(x, 0, side, side).scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool ItemImage::writeWorkingPng(const QString& pickedFile, const QString& workingPng)
{
    const std::optional<QImage> image = load(pickedFile);
    if (!image)
        return false;
    // Writing onto the picked file would replace the user's own picture, so equal paths are
    // refused.
    if (QFileInfo(workingPng).absoluteFilePath() == QFileInfo(pickedFile).absoluteFilePath())
        return false;
    QDir().mkpath(QFileInfo(workingPng).absolutePath());
    QSaveFile file(workingPng);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "png");
    // commit() runs only after a successful write; without it QSaveFile discards its temporary
    // file.
    return writer.write(square(*image)) && file.commit();
}

std::optional<QString> ItemImage::compress(const QString& png, const QString& webpPath)
{
    const QImage image(png, "png");
    if (image.isNull())
        return std::nullopt;
    if (!QDir().mkpath(QFileInfo(webpPath).absolutePath()))
        return std::nullopt;
    QSaveFile file(webpPath);
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&file, "webp");
    writer.setQuality(80);
    // The write also fails when Qt has no WebP plugin at run time, and the caller then gets none.
    if (!writer.write(image) || !file.commit())
        return std::nullopt;
    return webpPath;
}

// The name depends only on the product id, so a second pick for the same product replaces the
// first working file.
QString ItemImage::workingPngPath(const QString& productId)
{
    return QDir::temp().filePath(QStringLiteral("norvado-item-%1.png").arg(productId));
}

}  // namespace nv
