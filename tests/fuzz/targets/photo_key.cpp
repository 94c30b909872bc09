#include "fuzz_support.h"
#include "fuzz_target.h"

#include "core/errors.h"
#include "data/services/cook_log_photos/managed_cook_log_photo_service.h"

#include <QDir>

// A storage key as a cook log row holds it. A key becomes a path only when
// it has the managed form, and then a path inside the store's folder.
PYRELLO_FUZZ_HARNESS(photo_key)
{
    static const QString root = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/pyrello-fuzz-photos"));
    static const ManagedCookLogPhotoService store(root, nullptr, nullptr, nullptr);
    const FuzzCase fuzzCase = splitCase(input, 2);
    const QString key = fuzzCase.selector == 0
                            ? QString::fromUtf8(fuzzCase.rest)
                            : QString(reinterpret_cast<const QChar *>(fuzzCase.rest.constData()),
                                      fuzzCase.rest.size() / qsizetype(sizeof(QChar)));
    const std::optional<QString> path = store.resolvePath(key);
    if (path.has_value() != isManagedCookLogPhotoKey(key)) {
        fuzzFailure("the store resolves a key the validator refuses, or refuses one it accepts");
    }
    if (path && (QDir::cleanPath(*path) != *path || !path->startsWith(root + QLatin1Char('/'))
                 || QDir(root).relativeFilePath(*path).split(QLatin1Char('/')).size() != 3)) {
        fuzzFailure("an accepted key resolves outside the store's folder");
    }
    // A key the store makes itself from any entry id and a managed photo id
    // has the managed form.
    const QString photoId = QStringLiteral("0d6e2c1a-5b4f-4e3d-8c2b-1a0f9e8d7c6b");
    if (!isManagedCookLogPhotoKey(cookLogPhotoStorageKey(key, photoId))) {
        fuzzFailure("a key made by the store is refused by its validator");
    }
}
