/*
 * Delivers pictures by address through two caches: decoded images in memory, keyed by the exact
 * address string, and responses in Qt's disk cache. load tries the memory first, then turns away
 * what fetchable rejects, then asks the network manager, which may answer from disk. Each path
 * ends in the same finish callback, which runs from the event loop and not inside load.
 */
#include "shell/global/controls/network_image.h"

#include <QCache>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace nv {

namespace {

// Images are inserted at the default cost of 1, so this limits their number and not their bytes;
// image 201 pushes out the one least recently used.
constexpr int kMemoryImages = 200;
constexpr qint64 kDiskBytes = 50LL * 1024 * 1024;
constexpr int kTimeoutMs = 15000;

QCache<QString, QImage>& memory()
{
    static QCache<QString, QImage> cache(kMemoryImages);
    return cache;
}

QNetworkAccessManager& manager()
{
    // Built at first use as a child of the application object, which must exist by then. The
    // manager in turn owns the disk cache.
    static QNetworkAccessManager* shared = [] {
        auto* m = new QNetworkAccessManager(QCoreApplication::instance());
        auto* disk = new QNetworkDiskCache(m);
        disk->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                + QStringLiteral("/product_images"));
        disk->setMaximumCacheSize(kDiskBytes);
        m->setCache(disk);
        // Redirects are followed except from https to http, so the https rule of fetchable also
        // holds after the first address.
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *shared;
}

}  // namespace

bool NetworkImage::fetchable(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty();
}

QImage NetworkImage::cached(const QString& url)
{
    const QImage* image = memory().object(url);
    return image ? *image : QImage();
}

void NetworkImage::load(const QString& url, QObject* receiver, std::function<void(const QImage&)> done)
{
    QPointer<QObject> guard(receiver);
    auto finish = [guard, done](const QImage& image) {
        if (guard && done)
            done(image);
    };
    if (const QImage* held = memory().object(url)) {
        // A copy is taken because the cache may drop its entry before the timer fires, which would
        // leave the pointer dangling. QImage shares its pixels, so the copy is cheap.
        const QImage image = *held;
        QTimer::singleShot(0, receiver, [finish, image] { finish(image); });
        return;
    }
    if (!fetchable(url)) {
        QTimer::singleShot(0, receiver, [finish] { finish(QImage()); });
        return;
    }
    QNetworkRequest request{QUrl(url)};
    // A response on disk is used even if it has expired; the network is asked only when there is
    // none.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = manager().get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, url, finish] {
        // The reply is still emitting its signal here, so it may be deleted only later.
        reply->deleteLater();
        QImage image;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A reply without an error can still carry no picture, such as status 204, so only 200 is
        // decoded. Bytes that cannot be decoded leave the image null.
        if (reply->error() == QNetworkReply::NoError && status == 200) {
            QByteArray bytes = reply->readAll();
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer);
            reader.setDecideFormatFromContent(true);
            image = reader.read();
        }
        // Failures are not kept, so the next load of the address tries again.
        if (!image.isNull())
            memory().insert(url, new QImage(image));
        finish(image);
    });
}

}  // namespace nv
