#include "ui/core/ui/picture_cache.h"

#include "core/allocator.h"
#include "core/resource_bytes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPixmapCache>
#include <QResource>
#include <QStackedWidget>
#include <QThread>
#include <QThreadPool>
#include <QWidget>
#include <QtConcurrent/qtconcurrentrun.h>
#include <QtConcurrent/qtconcurrenttask.h>

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <malloc.h>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// QCache counts in kilobytes here: room for the pictures of a few screens.
constexpr qsizetype cacheKilobytes = 32 * 1024;
constexpr int bucketStep = 32;
// A picture's pixels, and the full-size decode some formats make before
// scaling, are blocks far above this: each is mapped on its own and goes back
// to the system when it is freed, instead of staying in a malloc arena (one
// per decoding thread) for the life of the process.
constexpr int ownMappingBytes = 256 * 1024;
// After the last decode of a burst, the allocator hands the pages its arenas
// keep free back to the system.
constexpr int trimDelayMs = 1000;

void mapLargeBlocksOnTheirOwn()
{
    static const bool done = [] {
        mapBlocksOnTheirOwnFrom(ownMappingBytes);
        return true;
    }();
    Q_UNUSED(done);
}

// Decodes from `device`, scaled down (never up) so the picture just covers
// `bucket`, and keeps the centred part of it with the bucket's proportions:
// no more pixels than the box shows. `untrusted` bytes must announce their
// size, and that size must fit the image allocation limit, before any pixel
// is decoded. Bytes without a `format` are recognised by their content, which
// asks (and so loads) every image format plugin; with one, only its reader
// (Qt's own for PNG) is loaded.
// How a picture of `size` is cut to cover `bucket`: scaled down (never up)
// to `scaled`, of which the centred `clip` with the bucket's proportions is
// kept (empty when all of it is).
struct CoverCut
{
    QSize scaled;
    QRect clip;
};

CoverCut coverCut(QSize size, QSize bucket)
{
    const qreal scale = std::min(1.0, std::max(qreal(bucket.width()) / size.width(),
                                               qreal(bucket.height()) / size.height()));
    CoverCut cut;
    cut.scaled = QSize(std::max(1, int(std::ceil(size.width() * scale))),
                       std::max(1, int(std::ceil(size.height() * scale))));
    const qreal fit = std::min(qreal(cut.scaled.width()) / bucket.width(), qreal(cut.scaled.height()) / bucket.height());
    const QSize part(std::clamp(int(std::ceil(bucket.width() * fit)), 1, cut.scaled.width()),
                     std::clamp(int(std::ceil(bucket.height() * fit)), 1, cut.scaled.height()));
    if (part != cut.scaled) {
        cut.clip = QRect(QPoint((cut.scaled.width() - part.width()) / 2, (cut.scaled.height() - part.height()) / 2),
                         part);
    }
    return cut;
}

// Opaque pictures stay opaque, so their users can tell and keep them leaner.
QImage inKeptFormat(const QImage &image)
{
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// Decodes from `device`, scaled down (never up) so the picture just covers
// `bucket`, and keeps the centred part of it with the bucket's proportions:
// no more pixels than the box shows. `untrusted` bytes must announce their
// size, and that size must fit the image allocation limit, before any pixel
// is decoded. Bytes without a `format` are recognised by their content, which
// asks (and so loads) every image format plugin; with one, only its reader
// (Qt's own for PNG) is loaded.
QImage decodeCovering(QIODevice *device, QSize bucket, bool untrusted, const QByteArray &format = {})
{
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(format.isEmpty());
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (untrusted) {
        const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
        if (!size.isValid() || size.isEmpty() || (limit > 0 && qint64(size.width()) * size.height() * 4 > limit)) {
            return {};
        }
    }
    if (size.isValid() && !size.isEmpty()) {
        const CoverCut cut = coverCut(size, bucket);
        if (cut.scaled != size) {
            reader.setScaledSize(cut.scaled);
        }
        if (!cut.clip.isEmpty()) {
            reader.setScaledClipRect(cut.clip);
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    return inKeptFormat(image);
}

// The same cut made from a picture decoded whole, the way the reader makes it
// (smooth scaling, then the clip), so both give the same pixels.
QImage coverFromWhole(const QImage &whole, QSize bucket)
{
    const CoverCut cut = coverCut(whole.size(), bucket);
    QImage image = cut.scaled != whole.size()
                       ? whole.scaled(cut.scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       : whole;
    if (!cut.clip.isEmpty()) {
        image = image.copy(cut.clip);
    }
    return inKeptFormat(image);
}

// The bytes of a bundled picture lie in a read-only mapping of the program
// file. Once decoded they are not needed again soon: their pages leave the
// process's resident memory instead of staying beside the decoded picture
// (the kernel reads them back from the file if they are ever touched again).
void releaseFilePages(const uchar *data, qint64 size)
{
    Dl_info object{};
    if (!dladdr(data, &object) || !dladdr(data + size - 1, &object)) {
        return; // not inside a loaded program file: leave it alone
    }
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr begin = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(page - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
    }
}

// The bundle's own pictures are named for their format.
QByteArray bundledFormat(const QString &path)
{
    return QFileInfo(path).suffix().toLower().toLatin1();
}

// The bundle keeps smaller copies of some pictures beside them, in the folders
// "thumb" and "card" of the picture's folder, under the same name. The smallest
// copy at least as large as `box` in both directions, else the picture itself:
// a decode then reads no more pixels than the box needs.
QString bundledVariantCovering(const QString &path, QSize box)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (!path.startsWith(u':') || slash < 0 || box.isEmpty()) {
        return path;
    }
    for (const QLatin1StringView folder : {QLatin1StringView("thumb"), QLatin1StringView("card")}) {
        const QString variant = path.left(slash + 1) + folder + path.mid(slash);
        std::optional<QByteArray> bytes = resourceBytesInPlace(QResource(variant));
        if (!bytes) {
            continue;
        }
        QBuffer buffer(&*bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, bundledFormat(path));
        reader.setAutoDetectImageFormat(false);
        const QSize size = reader.size();
        if (size.width() >= box.width() && size.height() >= box.height()) {
            return variant;
        }
    }
    return path;
}

// Card-sized copies decoded whole ahead of their first request, by resource
// path; each is taken once.
struct DecodedAhead
{
    QMutex mutex;
    QHash<QString, QFuture<QImage>> pictures;
};

DecodedAhead &decodedAhead()
{
    static DecodedAhead ahead;
    return ahead;
}

// The decode ahead of `path`, running or ended, taken: it is given once.
std::optional<QFuture<QImage>> takeDecodedAhead(const QString &path)
{
    DecodedAhead &ahead = decodedAhead();
    const QMutexLocker lock(&ahead.mutex);
    auto found = ahead.pictures.find(path);
    if (found == ahead.pictures.end()) {
        return std::nullopt;
    }
    QFuture<QImage> picture = *found;
    ahead.pictures.erase(found);
    return picture;
}

// The whole picture at `path` of the bundle, as its reader gives it, when it
// needs no turning (one that does is cut the usual way).
QImage decodeWhole(const QString &path)
{
    const QResource resource(path);
    std::optional<QByteArray> bytes = resourceBytesInPlace(resource);
    if (!bytes) {
        return {};
    }
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, bundledFormat(path));
    reader.setAutoDetectImageFormat(false);
    if (reader.transformation() != QImageIOHandler::TransformationNone) {
        return {};
    }
    QImage image = reader.read();
    releaseFilePages(resource.data(), resource.size());
    return image;
}

// Decodes a picture of the bundle straight from its bytes in the program
// file (its smallest copy covering the bucket), or nullopt for a path that is
// not an uncompressed resource.
std::optional<QImage> decodeBundled(const QString &picturePath, QSize bucket)
{
    const QString path = bundledVariantCovering(picturePath, bucket);
    if (const std::optional<QFuture<QImage>> ahead = takeDecodedAhead(path)) {
        // Running or ended: waiting for it costs less than decoding again.
        const QImage whole = ahead->result();
        if (!whole.isNull()) {
            return coverFromWhole(whole, bucket);
        }
    }
    const QResource resource(path);
    std::optional<QByteArray> bytes = resourceBytesInPlace(resource);
    if (!bytes) {
        return std::nullopt;
    }
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImage image = decodeCovering(&buffer, bucket, false, bundledFormat(path));
    releaseFilePages(resource.data(), resource.size());
    return image;
}

// The decode ahead of the copy of the bundle's picture at `picturePath` that
// covers `bucket`, running or ended, taken from those decoded ahead; nullopt
// when there is none.
std::optional<QFuture<QImage>> decodedAheadFor(const QString &picturePath, QSize bucket)
{
    if (PictureCache::decodedAheadCount() == 0) {
        return std::nullopt; // the usual case once the start is over: no variant looked up
    }
    return takeDecodedAhead(bundledVariantCovering(picturePath, bucket));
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
    , _images(cacheKilobytes)
    , _pool(std::make_unique<QThreadPool>())
{
    mapLargeBlocksOnTheirOwn();
    // Enough decoders for a screen's pictures to decode side by side (the
    // first row of cards, the hero, the background), leaving two cores for
    // the interface thread and the rest.
    _pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 2, 1, 6));
    _trim.setSingleShot(true);
    _trim.setInterval(trimDelayMs);
    connect(&_trim, &QTimer::timeout, this, [this] {
        if (!isBusy()) {
            DecodedAhead &ahead = decodedAhead();
            {
                const QMutexLocker lock(&ahead.mutex);
                ahead.pictures.clear(); // what no screen asked for
            }
            returnFreedMemoryToTheSystem();
        }
    });
    _sweep.setSingleShot(true);
    _sweep.setInterval(hiddenUsersSweepMs);
    connect(&_sweep, &QTimer::timeout, this, &PictureCache::dropPicturesOfHiddenUsers);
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

QImage PictureCache::decodeNow(const QString &path, QSize box)
{
    if (const std::optional<QImage> bundled = decodeBundled(path, box)) {
        return *bundled;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QImage();
    }
    const QByteArray format = path.startsWith(QLatin1Char(':')) ? bundledFormat(path) : QByteArray();
    return decodeCovering(&file, box, false, format);
}

QImage PictureCache::picture(const QString &path, QSize box, QObject *context, std::function<void()> onReady)
{
    return request(
        path, box, context, std::move(onReady), [path](QSize bucket) { return decodeNow(path, bucket); },
        [path](QSize bucket) { return decodedAheadFor(path, bucket); });
}

void PictureCache::produce(std::function<QImage()> work, QObject *context, std::function<void(const QImage &)> done)
{
    ++_producing;
    QtConcurrent::task(std::move(work))
        .onThreadPool(*_pool)
        .spawn()
        .then(this, [this, guard = QPointer<QObject>(context), done = std::move(done)](const QImage &image) {
            --_producing;
            if (guard) {
                done(image);
            }
            settled();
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
                             const std::function<QImage(QSize bucket)> &decode, const AheadOf &aheadOf)
{
    const std::optional<QString> asked = askedKey(sourceId, box, context);
    if (!asked) {
        return {};
    }
    const QString &key = *asked;
    const QSize bucket = bucketOf(box);
    if (const QImage *image = _images.object(key)) {
        return *image;
    }
    auto pending = _pending.find(key);
    if (pending != _pending.end()) {
        // A decode that ended while this thread was busy (painting a frame,
        // say) is taken at once rather than on a later turn.
        if (const auto running = _running.constFind(key); running != _running.cend() && running->isFinished()) {
            finish(key, sourceId, running->result());
            const QImage *image = _images.object(key);
            return image ? *image : QImage();
        }
        if (const auto followed = _followed.constFind(key); followed != _followed.cend() && followed->whole.isFinished()) {
            takeFollowed(key);
            const QImage *image = _images.object(key);
            return image ? *image : QImage();
        }
    }
    const bool start = pending == _pending.end();
    std::optional<QFuture<QImage>> whole = start && aheadOf ? aheadOf(bucket) : std::nullopt;
    if (whole && whole->isFinished()) {
        // A picture decoded ahead that has ended is cut here, a matter of a
        // millisecond, and shows in the frame being painted instead of a frame
        // or two later through the decoders.
        if (const QImage ended = whole->result(); !ended.isNull()) {
            const QImage image = coverFromWhole(ended, bucket);
            keep(key, image);
            return image;
        }
        whole.reset(); // it could not be read: decoded the usual way
    }
    if (start) {
        pending = _pending.insert(key, {});
    }
    pending->add(context, std::move(onReady));
    if (whole) {
        // One still decoding ahead is cut here as soon as it ends, not queued
        // behind the decoders' other work (a hero decoding, say), and not
        // holding one of them while it waits.
        _followed.insert(key, {*whole, sourceId, bucket});
        whole->then(this, [this, key](QFuture<QImage>) { takeFollowed(key); });
    } else if (start) {
        ++_statistics.decodes;
        // The larger pictures first: they are what a screen is about (a hero,
        // the cards); the avatars of the filter chips come after them.
        const int priority = int(std::min<qint64>(qint64(bucket.width()) * bucket.height() / 1024, 1 << 20));
        QFuture<QImage> running = QtConcurrent::task([decode, bucket] { return decode(bucket); })
                                      .onThreadPool(*_pool)
                                      .withPriority(priority)
                                      .spawn();
        _running.insert(key, running);
        running.then(this, [this, key, sourceId](const QImage &image) { finish(key, sourceId, image); });
        // A quick decode may have ended already: its continuation then ran here.
        if (const QImage *image = _images.object(key)) {
            return *image;
        }
    }
    return {};
}

void PictureCache::prefetch(const QString &path, QSize box)
{
    picture(path, box, this, [] {});
}

int PictureCache::decodedAheadCount()
{
    DecodedAhead &ahead = decodedAhead();
    const QMutexLocker lock(&ahead.mutex);
    return int(ahead.pictures.size());
}

void PictureCache::decodeAhead(const QStringList &paths)
{
    DecodedAhead &ahead = decodedAhead();
    const QMutexLocker lock(&ahead.mutex);
    for (const QString &path : paths) {
        const qsizetype slash = path.lastIndexOf(u'/');
        if (!path.startsWith(u':') || slash < 0) {
            continue;
        }
        const QString card = path.left(slash + 1) + QStringLiteral("card") + path.mid(slash);
        if (!ahead.pictures.contains(card) && QResource(card).isValid()) {
            ahead.pictures.insert(card, QtConcurrent::run(QThreadPool::globalInstance(), decodeWhole, card));
        }
    }
}

void PictureCache::forget(const QString &sourceId)
{
    const QString prefix = sourceId + u'@';
    const QList<QString> keys = _images.keys();
    for (const QString &key : keys) {
        if (key.startsWith(prefix)) {
            _images.remove(key);
            _users.remove(key);
        }
    }
}

QString PictureCache::keyOf(const QString &sourceId, QSize bucket)
{
    return sourceId + u'@' + QString::number(bucket.width()) + u'x' + QString::number(bucket.height());
}

bool PictureCache::holds(const QString &sourceId, QSize box) const
{
    return _images.contains(keyOf(sourceId, bucketOf(box)));
}

std::optional<QString> PictureCache::askedKey(const QString &sourceId, QSize box, QObject *context)
{
    ++_statistics.requests;
    if (sourceId.isEmpty() || box.isEmpty() || _failed.contains(sourceId)) {
        return std::nullopt;
    }
    const QString key = keyOf(sourceId, bucketOf(box));
    noteUser(key, context);
    return key;
}

QImage PictureCache::pictureNow(const QString &path, QSize box, QObject *context)
{
    const std::optional<QString> asked = askedKey(path, box, context);
    if (!asked) {
        return {};
    }
    const QString &key = *asked;
    const QSize bucket = bucketOf(box);
    if (const QImage *image = _images.object(key)) {
        return *image;
    }
    if (_running.contains(key)) {
        finish(key, path, _running.value(key).result());
    } else if (_followed.contains(key)) {
        takeFollowed(key);
    } else {
        ++_statistics.decodes;
        const QImage image = decodeNow(path, bucket);
        if (image.isNull()) {
            _failed.insert(path);
        } else {
            keep(key, image);
        }
    }
    const QImage *image = _images.object(key);
    return image ? *image : QImage();
}

void PictureCache::noteUser(const QString &key, QObject *context)
{
    auto *widget = qobject_cast<QWidget *>(context);
    if (!widget) {
        return;
    }
    QList<QPointer<QWidget>> &users = _users[key];
    if (!users.contains(widget)) {
        users.append(widget);
        widget->installEventFilter(this); // once: installing again only moves it to the front
    }
}

bool PictureCache::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide) {
        _sweep.start();
    }
    return QObject::eventFilter(watched, event);
}

void PictureCache::dropPicturesOfHiddenUsers()
{
    bool dropped = false;
    for (auto it = _users.begin(); it != _users.end();) {
        it->removeIf([](const QPointer<QWidget> &user) { return user.isNull(); });
        // Only a page that left a shown window gives its pictures back. Cards
        // a filter hides are still on their page and may come back at any
        // moment, and a window not shown yet has not left the screen.
        const bool shown = std::any_of(it->cbegin(), it->cend(), [](const QPointer<QWidget> &user) {
            if (user->isVisible() || !user->window()->isVisible()) {
                return true;
            }
            // The nearest hidden one of the user and its parents: a page some
            // other page of its stack stands in for, or something hidden on a
            // page that still shows.
            const QWidget *hidden = user;
            while (!hidden->isHidden() && hidden->parentWidget()) {
                hidden = hidden->parentWidget();
            }
            return !qobject_cast<const QStackedWidget *>(hidden->parentWidget());
        });
        if (_pending.contains(it.key()) || (shown && _images.contains(it.key()))) {
            ++it;
            continue;
        }
        if (!shown) {
            dropped = _images.remove(it.key()) || dropped;
        }
        it = _users.erase(it); // its users are watched again when they ask again
    }
    if (dropped && !isBusy()) {
        returnFreedMemoryToTheSystem();
    }
}

void PictureCache::keep(const QString &key, const QImage &image)
{
    _images.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

void PictureCache::takeFollowed(const QString &key)
{
    const auto found = _followed.constFind(key);
    if (found == _followed.cend()) {
        return; // taken already, when a request found it ended
    }
    const Followed followed = *found;
    _followed.erase(found);
    const QImage whole = followed.whole.resultCount() > 0 ? followed.whole.result() : QImage();
    settle(key, followed.sourceId, whole.isNull() ? QImage() : coverFromWhole(whole, followed.bucket));
}

void PictureCache::finish(const QString &key, const QString &sourceId, const QImage &image)
{
    if (!_running.remove(key)) {
        return; // taken already, when a request found it ended
    }
    settle(key, sourceId, image);
}

void PictureCache::settle(const QString &key, const QString &sourceId, const QImage &image)
{
    if (image.isNull()) {
        _failed.insert(sourceId);
    } else {
        keep(key, image);
    }
    _pending.take(key).runAll();
    settled();
}

void PictureCache::settled()
{
    if (!isBusy()) {
        _trim.start();
        Q_EMIT idle();
    }
}

void PictureCache::clear()
{
    _images.clear();
    _users.clear();
    _failed.clear();
}

namespace {

// The picture at `path`; with a `deviceSize`, from the smallest bundled copy
// that covers it.
QImage readSmallPictureNow(const QString &path, QSize deviceSize = {})
{
    QImageReader reader(bundledVariantCovering(path, deviceSize));
    if (path.startsWith(u':') || path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        // The reader the name gives (Qt's built-in one for PNG), without
        // loading every format plugin to ask it.
        reader.setFormat(bundledFormat(path));
        reader.setAutoDetectImageFormat(false);
    }
    return reader.read();
}

// The small pictures kept while the start lasts.
struct KeptPictures
{
    QMutex mutex;
    QHash<QString, QImage> images;
    bool released = false;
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
    if (!pictures.released) {
        pictures.images.insert(path, image);
    }
    return image;
}

void releaseKeptSmallPictures()
{
    KeptPictures &pictures = keptPictures();
    const QMutexLocker lock(&pictures.mutex);
    pictures.released = true;
    pictures.images.clear();
}

void decodeSmallPictures(const QStringList &paths)
{
    mapLargeBlocksOnTheirOwn(); // before the start-up's large blocks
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
    QImage image = kept ? *kept : readSmallPictureNow(path, deviceSize);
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
