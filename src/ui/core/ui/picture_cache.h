#pragma once

#include "ui/core/ui/pending_callbacks.h"

#include <QCache>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

// The decoded pictures of the process, shared by every picture view. A source
// (a resource file, or downloaded bytes under their address) is decoded off the
// user-interface thread, once per size bucket, scaled down so it just covers the
// box asked for and cut to the box's proportions, and kept in a byte-limited
// cache (least recently used first out). A source that cannot be decoded is
// remembered as failed. Larger boxes decode first.
//
// The widgets that ask for a picture are its users. A while after a user is
// hidden (its page left the screen), the decodes none of whose users is still
// shown leave the cache: a view keeps its own rendering, so a page shown again
// at the same size paints at once; a decode without any widget user (a
// prefetch) stays until the budget pushes it out.
class PictureCache : public QObject
{
    Q_OBJECT
public:
    // The cache all picture views share.
    static PictureCache &shared();

    // Drops the decodes not yet started, waits for the running ones and
    // releases the shared cache. Called before the application object goes:
    // a decode scales with the toolkit's own worker threads, which do not
    // outlive the application's destructor.
    static void shutDown();

    explicit PictureCache(QObject *parent = nullptr);
    ~PictureCache() override;

    // The picture of the resource `path` covering `box` (device pixels). Null
    // while it is decoded — `onReady` then runs once on this thread, while
    // `context` lives, when decoding ends either way — and when it failed.
    QImage picture(const QString &path, QSize box, QObject *context, std::function<void()> onReady);

    // The same, decoded on the calling thread when it is not in the cache (or
    // waited for when it is decoding): for a picture a page that shows again
    // had before and must show in its first frame. Null when it cannot be
    // decoded.
    QImage pictureNow(const QString &path, QSize box, QObject *context);

    // The same for downloaded bytes, named by `sourceId` (their address). The
    // bytes come from outside: pictures whose header announces more than the
    // image allocation limit are refused before decoding.
    QImage pictureFromBytes(const QString &sourceId, const QByteArray &bytes, QSize box, QObject *context,
                            std::function<void()> onReady);

    // Runs `work` on the decoding threads (say, a composition made from a
    // picture of decodeNow()) and hands what it made to `done` on this thread
    // while `context` lives. Counts as a running decode (isBusy(), idle()).
    void produce(std::function<QImage()> work, QObject *context, std::function<void(const QImage &)> done);

    // The resource `path` covering `box`, decoded now on the calling thread
    // and not kept (for the work of produce()). Null when it cannot be read.
    static QImage decodeNow(const QString &path, QSize box);

    // Starts decoding the resource `path` for `box` if it is not decoded yet
    // (for a picture about to be shown).
    void prefetch(const QString &path, QSize box);

    // Starts decoding the card-sized copies of the bundle's pictures at
    // `paths` before anyone knows the box they will fill (the first cards of
    // a screen, while the screen is still being built). A request that comes
    // for one of them scales the copy decoded ahead instead of decoding
    // again; the copies nobody took go with the next trim. Any thread.
    static void decodeAhead(const QStringList &paths);
    // How many of those are decoded or decoding and not taken yet.
    static int decodedAheadCount();

    // Drops the decodes of `sourceId` (of every size): for a picture whose
    // user keeps its own composition of it.
    void forget(const QString &sourceId);

    bool hasFailed(const QString &sourceId) const { return _failed.contains(sourceId); }

    // A decode is running.
    bool isBusy() const { return !_pending.isEmpty() || _producing > 0; }

    struct Statistics
    {
        int requests = 0; // picture() and pictureFromBytes() calls
        int decodes = 0;  // decodes started
    };
    const Statistics &statistics() const { return _statistics; }
    void resetStatistics() { _statistics = {}; }

    // Forgets every decoded and failed picture (tests, benchmarks).
    void clear();

    // The size bucket a box falls in: sides rounded up to 32 device pixels.
    static QSize bucketOf(QSize box);

    // Whether the decode of `sourceId` for `box` is in the cache now.
    bool holds(const QString &sourceId, QSize box) const;

    // How long after a user is hidden the decodes no shown widget uses leave.
    static constexpr int hiddenUsersSweepMs = 2000;

Q_SIGNALS:
    // The last running decode ended.
    void idle();

private:
    // The whole picture decoded ahead for the source, running or ended
    // (taken: asked once), else nullopt.
    using AheadOf = std::function<std::optional<QFuture<QImage>>(QSize bucket)>;
    QImage request(const QString &sourceId, QSize box, QObject *context, std::function<void()> onReady,
                   const std::function<QImage(QSize bucket)> &decode, const AheadOf &aheadOf = {});
    static QString keyOf(const QString &sourceId, QSize bucket);
    // Counts a request and notes its user: the cache key, or nullopt for
    // nothing to show (no source, no box, or a source that failed).
    std::optional<QString> askedKey(const QString &sourceId, QSize box, QObject *context);
    void keep(const QString &key, const QImage &image); // in the cache, counted in kilobytes
    // A decode of `_pending` ended: its picture is kept (or its source
    // remembered as failed) and its users are told.
    void finish(const QString &key, const QString &sourceId, const QImage &image);
    // The same for one that follows a decode ahead, cut from the whole picture
    // on this thread once that has ended.
    void takeFollowed(const QString &key);
    void settle(const QString &key, const QString &sourceId, const QImage &image);
    void settled();
    void noteUser(const QString &key, QObject *context);
    void dropPicturesOfHiddenUsers();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QCache<QString, QImage> _images;
    QHash<QString, QList<QPointer<QWidget>>> _users; // the widgets that asked for each decode
    QTimer _sweep;
    QSet<QString> _failed;
    QHash<QString, PendingCallbacks> _pending;
    QHash<QString, QFuture<QImage>> _running; // the decodes of `_pending`
    struct Followed
    {
        QFuture<QImage> whole; // decoding ahead
        QString sourceId;
        QSize bucket;
    };
    QHash<QString, Followed> _followed; // the others of `_pending`, each following a decode ahead
    int _producing = 0;
    std::unique_ptr<QThreadPool> _pool;
    QTimer _trim;
    Statistics _statistics;
};

// A small picture of the bundle (an icon or a pictogram) at exactly
// `deviceSize`, scaled to cover. Decoded on the calling thread once per size
// (unless decoded ahead) and kept in QPixmapCache: for pictures of a few
// kilobytes only.
QPixmap smallPicture(const QString &path, QSize deviceSize);

// One of the app's few always-shown small pictures (the navigation's), at
// its own size: decoded on first use, or ahead by decodeSmallPictures(), and
// kept until releaseKeptSmallPictures(). Any thread, once the application
// object exists.
QImage keptSmallPicture(const QString &path);

// Lets the kept pictures go once the start has settled: what was painted from
// them stays in QPixmapCache at its size, and a size not painted yet decodes
// its source again (a few kilobytes). Later decodes are not kept.
void releaseKeptSmallPictures();

// Decodes and keeps the pictures at `paths` now, on the calling thread: for
// the first frame's pictures, decoded beside the start-up.
void decodeSmallPictures(const QStringList &paths);
