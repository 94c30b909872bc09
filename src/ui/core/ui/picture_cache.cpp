#include "ui/core/ui/picture_cache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFuture>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPixmapCache>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr qsizetype cacheBytes = 160 * 1024 * 1024;
constexpr int bucketStep = 32;

// Decodes from `device`, scaled down (never up) so the picture just covers
// `bucket`. `untrusted` bytes must announce their size, and that size must fit
// the image allocation limit, before any pixel is decoded.
QImage decodeCovering(QIODevice *device, QSize bucket, bool untrusted)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (untrusted) {
        const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
        if (!size.isValid() || size.isEmpty() || (limit > 0 && qint64(size.width()) * size.height() * 4 > limit)) {
            return {};
        }
    }
    if (size.isValid() && !size.isEmpty()) {
        const qreal scale = std::min(1.0, std::max(qreal(bucket.width()) / size.width(),
                                                   qreal(bucket.height()) / size.height()));
        if (scale < 1.0) {
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(size.width() * scale))),
                                       std::max(1, int(std::ceil(size.height() * scale)))));
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

namespace {

QPointer<PictureCache> sharedCache;

} // namespace

PictureCache &PictureCache::shared()
{
    // Owned by the application as a last resort; shutDown() ends it earlier.
    if (!sharedCache) {
        sharedCache = new PictureCache(QCoreApplication::instance());
    }
    return *sharedCache;
}

void PictureCache::shutDown()
{
    if (sharedCache) {
        sharedCache->_pool->clear();
        delete sharedCache.data();
    }
}

PictureCache::PictureCache(QObject *parent)
    : QObject(parent)
    , _images(cacheBytes)
    , _pool(std::make_unique<QThreadPool>())
{
    // A few decoders: enough to fill a screen quickly, leaving cores for the rest.
    _pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
}

PictureCache::~PictureCache()
{
    _pool->waitForDone();
}

QSize PictureCache::bucketOf(QSize box)
{
    auto up = [](int v) { return std::max(bucketStep, (v + bucketStep - 1) / bucketStep * bucketStep); };
    return {up(box.width()), up(box.height())};
}

QImage PictureCache::picture(const QString &path, QSize box, QObject *context, std::function<void()> onReady)
{
    return request(path, box, context, std::move(onReady), [path](QSize bucket) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return QImage();
        }
        return decodeCovering(&file, bucket, false);
    });
}

QImage PictureCache::pictureFromBytes(const QString &sourceId, const QByteArray &bytes, QSize box, QObject *context,
                                      std::function<void()> onReady)
{
    return request(sourceId, box, context, std::move(onReady), [bytes](QSize bucket) {
        QByteArray data = bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        return decodeCovering(&buffer, bucket, true);
    });
}

QImage PictureCache::request(const QString &sourceId, QSize box, QObject *context, std::function<void()> onReady,
                             const std::function<QImage(QSize bucket)> &decode)
{
    ++_statistics.requests;
    if (sourceId.isEmpty() || box.isEmpty() || _failed.contains(sourceId)) {
        return {};
    }
    const QSize bucket = bucketOf(box);
    const QString key = sourceId + u'@' + QString::number(bucket.width()) + u'x' + QString::number(bucket.height());
    if (const QImage *image = _images.object(key)) {
        return *image;
    }
    auto pending = _pending.find(key);
    const bool start = pending == _pending.end();
    if (start) {
        pending = _pending.insert(key, {});
    }
    pending->add(context, std::move(onReady));
    if (start) {
        ++_statistics.decodes;
        QtConcurrent::run(_pool.get(), [decode, bucket] { return decode(bucket); })
            .then(this, [this, key, sourceId](const QImage &image) { finish(key, sourceId, image); });
    }
    return {};
}

void PictureCache::finish(const QString &key, const QString &sourceId, const QImage &image)
{
    if (image.isNull()) {
        _failed.insert(sourceId);
    } else {
        _images.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    }
    _pending.take(key).runAll();
    if (_pending.isEmpty()) {
        Q_EMIT idle();
    }
}

void PictureCache::clear()
{
    _images.clear();
    _failed.clear();
}

namespace {

QImage readSmallPictureNow(const QString &path)
{
    QImageReader reader(path);
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        // Qt's built-in reader, without loading every format plugin to ask it.
        reader.setFormat(QByteArrayLiteral("png"));
        reader.setAutoDetectImageFormat(false);
    }
    return reader.read();
}

// The small pictures kept for the process.
struct KeptPictures
{
    QMutex mutex;
    QHash<QString, QImage> images;
};

KeptPictures &keptPictures()
{
    static KeptPictures pictures;
    return pictures;
}

std::optional<QImage> findKept(const QString &path)
{
    KeptPictures &pictures = keptPictures();
    const QMutexLocker lock(&pictures.mutex);
    const auto found = pictures.images.constFind(path);
    return found != pictures.images.constEnd() ? std::optional<QImage>(*found) : std::nullopt;
}

} // namespace

QImage keptSmallPicture(const QString &path)
{
    if (std::optional<QImage> kept = findKept(path)) {
        return *kept;
    }
    const QImage image = readSmallPictureNow(path);
    KeptPictures &pictures = keptPictures();
    const QMutexLocker lock(&pictures.mutex);
    pictures.images.insert(path, image);
    return image;
}

void decodeSmallPictures(const QStringList &paths)
{
    for (const QString &path : paths) {
        keptSmallPicture(path);
    }
}

QPixmap smallPicture(const QString &path, QSize deviceSize)
{
    if (deviceSize.isEmpty()) {
        return {};
    }
    const QString key = QStringLiteral("small-picture:%1@%2x%3").arg(path).arg(deviceSize.width()).arg(deviceSize.height());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    // The kept decode, else one read on the spot (and not kept).
    std::optional<QImage> kept = findKept(path);
    QImage image = kept ? *kept : readSmallPictureNow(path);
    if (image.isNull()) {
        return {};
    }
    image = image.scaled(deviceSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop(QPoint((image.width() - deviceSize.width()) / 2, (image.height() - deviceSize.height()) / 2),
                     deviceSize);
    pixmap = QPixmap::fromImage(image.copy(crop));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}
