#include "data/services/cook_log_photos/managed_cook_log_photo_service.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/keyed_hash.h"
#include "core/owner_only_folders.h"
#include "core/pool_task.h"
#include "domain/models/text_trim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

namespace {

const QString storeFolder = QStringLiteral("cook_log_photos");
const QString jpegSuffix = QStringLiteral(".jpg");
const QString partSuffix = QStringLiteral(".part");

bool isKeySegment(const QString &segment)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9_-]+")));
    return pattern.match(segment).hasMatch();
}

[[noreturn]] void fail(CookLogPhotoFailureReason reason, std::exception_ptr cause = nullptr)
{
    throw CookLogPhotoException(reason, std::move(cause));
}

bool hasSupportedSignature(const QByteArray &bytes)
{
    if (bytes.size() < 12) {
        return false;
    }
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const bool jpeg = b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
    const bool png = bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
    const bool webp = bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
    return jpeg || png || webp;
}

// Reads the file once: its size first (refusing before reading anything),
// then at most one byte past the limit, so a file that grew meanwhile is
// refused as well.
QByteArray readBounded(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw StateError(QStringLiteral("The image file could not be read: ") + file.errorString());
    }
    const qint64 size = file.size();
    if (size < 1) {
        fail(CookLogPhotoFailureReason::Unsupported);
    }
    if (size > limit) {
        fail(CookLogPhotoFailureReason::TooLarge);
    }
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        fail(CookLogPhotoFailureReason::TooLarge);
    }
    if (bytes.isEmpty()) {
        fail(CookLogPhotoFailureReason::Unsupported);
    }
    return bytes;
}

constexpr auto ownerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Writes `bytes` under `path` + ".part", syncs it and moves it to `path`. The
// photos are the user's own: the store folder (narrowed on every write, so a
// store an earlier run made is narrowed too), each entry's new folder and each
// photo are readable by their owner only.
void writeThenMove(const QString &storePath, const QString &path, const QByteArray &bytes)
{
    const QString part = path + partSuffix;
    const QString entryPath = QFileInfo(path).absolutePath();
    try {
        if (!makeOwnerOnlyFolders(storePath) || !QFile::setPermissions(storePath, ownerOnlyFolder)
            || !makeOwnerOnlyFolders(entryPath)) {
            throw StateError(QStringLiteral("The entry folder could not be created."));
        }
        QFile file(part);
        // A part an earlier run left behind is narrowed before anything goes in.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnlyFile)
            || !file.setPermissions(ownerOnlyFile)) {
            throw StateError(file.errorString());
        }
        if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
            throw StateError(QStringLiteral("The photo could not be written."));
        }
        file.close();
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
            throw StateError(QStringLiteral("The photo could not be moved to its name."));
        }
    } catch (...) {
        QFile::remove(part);
        fail(CookLogPhotoFailureReason::Storage, std::current_exception());
    }
}

// Removes from the store folder the partial files and the photos no key of
// `referenced` names, but none of `kept`, and the entry folders that leaves
// empty. Only real folders and files of the store's own kinds: a link is
// never followed, and a file of another kind is left where it is.
void removeStrayFiles(const QString &storePath, const QSet<QString> &referenced, const QSet<QString> &kept)
{
    const QDir store(storePath);
    const QStringList entries = store.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QString &entry : entries) {
        const QDir folder(store.filePath(entry));
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString path = folder.filePath(name);
            if (kept.contains(path)) {
                continue; // stored by this run
            }
            const QString key = storeFolder + QLatin1Char('/') + entry + QLatin1Char('/') + name;
            const bool partial = name.endsWith(partSuffix) && isManagedCookLogPhotoKey(key.chopped(partSuffix.size()));
            const bool unreferenced = isManagedCookLogPhotoKey(key) && !referenced.contains(key);
            if (partial || unreferenced) {
                QFile::remove(path);
            }
        }
        if (folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            QDir().rmdir(folder.absolutePath());
        }
    }
}

QCoro::Task<bool> removeStraysOnPool(QString storePath, QSet<QString> referenced, QSet<QString> kept)
{
    return onPool([storePath = std::move(storePath), referenced = std::move(referenced), kept = std::move(kept)] {
        removeStrayFiles(storePath, referenced, kept);
        return true;
    });
}

} // namespace

QString cookLogPhotoStorageKey(const QString &logId, const QString &photoId)
{
    const QString digest = sha256Hex(trimEcmaScriptWhitespace(logId));
    return storeFolder + QLatin1Char('/') + digest.left(24) + QLatin1Char('/') + photoId +
           jpegSuffix;
}

bool isManagedCookLogPhotoKey(const QString &key)
{
    const QStringList segments = key.split(QLatin1Char('/'));
    if (segments.size() != 3 || segments[0] != storeFolder || !isKeySegment(segments[1]) ||
        !segments[2].endsWith(jpegSuffix)) {
        return false;
    }
    return isKeySegment(segments[2].chopped(jpegSuffix.size()));
}

ManagedCookLogPhotoService::ManagedCookLogPhotoService(QString rootFolder, std::shared_ptr<CookLogImagePicker> picker,
                                                       std::shared_ptr<Clock> clock, std::shared_ptr<UuidSource> uuids,
                                                       QString photosModule, CookLogPhotoNormalizerLimits limits)
    : _root(std::move(rootFolder))
    , _picker(std::move(picker))
    , _clock(std::move(clock))
    , _uuids(std::move(uuids))
    , _photosModule(std::move(photosModule))
    , _limits(limits)
{
}

std::shared_ptr<ManagedCookLogPhotoService> ManagedCookLogPhotoService::create(std::shared_ptr<CookLogImagePicker> picker,
                                                                               std::shared_ptr<Clock> clock,
                                                                               std::shared_ptr<UuidSource> uuids)
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (root.isEmpty()) {
        fail(CookLogPhotoFailureReason::Storage);
    }
    return std::make_shared<ManagedCookLogPhotoService>(root, std::move(picker), std::move(clock), std::move(uuids));
}

QCoro::Task<std::optional<CookLogPhoto>> ManagedCookLogPhotoService::pickAndStore(QString logId,
                                                                                  CookLogPhotoSource source)
{
    const QString id = trimEcmaScriptWhitespace(logId);
    if (id.isEmpty()) {
        fail(CookLogPhotoFailureReason::Storage);
    }
    if (source == CookLogPhotoSource::Camera) {
        fail(CookLogPhotoFailureReason::Unsupported);
    }
    const std::optional<QString> path = co_await _picker->pickImage();
    if (!path) {
        co_return std::nullopt;
    }
    co_return co_await storePicked(id, *path);
}

QCoro::Task<CookLogPhoto> ManagedCookLogPhotoService::storePicked(QString logId, QString path)
{
    const QString id = trimEcmaScriptWhitespace(logId);
    if (id.isEmpty()) {
        fail(CookLogPhotoFailureReason::Storage);
    }
    co_await removeStrays();
    const QByteArray bytes = readBounded(path, maximumInputBytes);
    if (!hasSupportedSignature(bytes)) {
        fail(CookLogPhotoFailureReason::Unsupported);
    }
    std::optional<NormalizedCookLogPhoto> normalized;
    try {
        auto normalizing = onPool(
            [bytes, limits = _limits, module = _photosModule] { return normalizeCookLogPhoto(bytes, limits, module); });
        normalized = co_await std::move(normalizing);
    } catch (...) {
        fail(CookLogPhotoFailureReason::DecodeFailed, std::current_exception());
    }

    const QString photoId = _uuids->next();
    if (!isKeySegment(photoId)) {
        fail(CookLogPhotoFailureReason::Storage);
    }
    const QString key = cookLogPhotoStorageKey(id, photoId);
    const std::optional<QString> finalPath = resolvePath(key);
    if (!finalPath) {
        fail(CookLogPhotoFailureReason::Storage);
    }
    // After a sweep that runs now; one that starts later keeps these files.
    co_await awaitQuietly(_strays);
    _storedThisRun.insert(*finalPath);
    _storedThisRun.insert(*finalPath + partSuffix);
    writeThenMove(QDir(_root).filePath(storeFolder), *finalPath, normalized->jpeg);
    const qint64 length = QFileInfo(*finalPath).size();
    co_return CookLogPhoto(photoId, id, key, length, normalized->size.width(), normalized->size.height(),
                           _clock->nowUtc());
}

QCoro::Task<std::optional<CookLogPhoto>> ManagedCookLogPhotoService::recoverPendingCameraPhoto()
{
    co_return std::nullopt; // no camera capture is ever started here
}

std::optional<QString> ManagedCookLogPhotoService::resolvePath(const QString &storageKey) const
{
    if (!isManagedCookLogPhotoKey(storageKey)) {
        return std::nullopt;
    }
    const QStringList segments = storageKey.split(QLatin1Char('/'));
    return QDir(_root).filePath(segments.join(QDir::separator()));
}

QCoro::Task<> ManagedCookLogPhotoService::remove(QString storageKey)
{
    co_await removeStrays();
    const std::optional<QString> path = resolvePath(storageKey);
    if (!path) {
        co_return;
    }
    QFile file(*path);
    if (file.exists() && !file.remove()) {
        throw StateError(QStringLiteral("The photo file could not be deleted: ") + file.errorString());
    }
    const QDir folder = QFileInfo(*path).absoluteDir();
    if (folder.exists() && folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        QDir().rmdir(folder.absolutePath());
    }
}

QCoro::Task<> ManagedCookLogPhotoService::removeStrays()
{
    if (!_referencedKeys || std::exchange(_straysLookedFor, true)) {
        co_await awaitQuietly(_strays); // nothing while the files are being looked through
        co_return;
    }
    QSet<QString> referenced;
    try {
        referenced = co_await _referencedKeys();
    } catch (...) {
        co_return; // without the rows, nothing is known to be a stray
    }
    // The listing and the removing run on a pooled thread. This run's photos
    // are written on this thread before it starts, and so are among the files
    // it keeps, or after it has ended: every use of the files waits for it.
    const QString storePath = QDir(_root).filePath(storeFolder);
    _strays = SharedTask<bool>(removeStraysOnPool(storePath, std::move(referenced), _storedThisRun));
    co_await awaitQuietly(_strays);
}

QCoro::Task<> ManagedCookLogPhotoService::eraseManagedPhotoStore()
{
    co_await awaitQuietly(_strays);
    // Exactly the store folder under the root. A link in its place is removed
    // as a link; links inside it are removed, never followed (removeRecursively
    // descends only into real folders).
    const QString path = QDir(_root).filePath(storeFolder);
    const QFileInfo info(path);
    bool erased = true;
    if (info.isSymLink()) {
        erased = QFile::remove(path);
    } else if (info.exists()) {
        erased = QDir(path).removeRecursively();
    }
    if (!erased) {
        throw StateError(QStringLiteral("The photo store could not be erased."));
    }
    co_return;
}
