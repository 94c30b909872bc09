/*
 * Loads the manifest, then the catalog it describes, and hands both on as one package once they
 * agree. The checks run from cheap to costly: byte length, digest, JSON decoding, then a
 * comparison of the fields that both files carry. The coroutine at the end drives this, while the
 * parsing and verifying steps are static and work only on their arguments. The stored loader is
 * the service's one piece of state, so the source of the bytes can be swapped without touching the
 * checks.
 */
#include "data/services/bundled_content/bundled_content_service.h"

#include "core/keyed_hash.h"
#include "core/resource_bytes.h"
#include "data/services/bundled_content/bundled_content_digest.h"
#include "data/services/bundled_content/bundled_content_readers.h"

#include <QFile>
#include <QResource>

using namespace bundled_content;

const QString BundledContentService::manifestAssetName =
    QStringLiteral("assets/content/legacy_recipes.hu.manifest.json");
const QString BundledContentService::catalogAssetName = QStringLiteral("assets/content/legacy_recipes.hu.json");

namespace {

// Both values share the type T, so a text cannot be compared with a number by mistake. The
// manifest's side is reported as expected, the catalog's as found.
template<typename T>
void requireAgreement(const char *label, const T &manifestValue, const T &catalogValue)
{
    if (manifestValue == catalogValue) {
        return;
    }
    auto text = [](const T &value) {
        // Resolved at compile time, because QString::number has no overload for a QString and the
        // other branch must not be instantiated for it.
        if constexpr (std::is_same_v<T, QString>) {
            return value;
        } else {
            return QString::number(value);
        }
    };
    // The three texts go in through one arg call, so a value that itself contains something like
    // %2 is not substituted again.
    fail(QStringLiteral("Manifest/catalog %1 mismatch: expected %2, found %3.")
             .arg(QLatin1String(label), text(manifestValue), text(catalogValue)));
}

void validateManifestMatchesCatalog(const BundledContentManifest &manifest, Json catalog)
{
    const JsonPath catalogPath("catalog");
    const JsonPath countsPath = catalogPath.member("counts");
    // All catalog fields are read before the first comparison, so a missing or mistyped one is
    // reported ahead of any mismatch. The counts are the ones the catalog declares; its chapters
    // and recipes are not counted here.
    const Json counts = readMap(catalog, "counts", catalogPath);
    const QString catalogId = readString(catalog, "catalogId", catalogPath);
    const qint64 schemaVersion = readInt(catalog, "schemaVersion", catalogPath);
    const QString sourceLocale = readString(catalog, "sourceLocale", catalogPath);
    const QString reviewStatus = readString(catalog, "reviewStatus", catalogPath);
    const qint64 chapters = readInt(counts, "chapters", countsPath);
    const qint64 recipes = readInt(counts, "recipes", countsPath);

    requireAgreement("catalogId", manifest.catalogId, catalogId);
    requireAgreement("contentSchemaVersion", manifest.contentSchemaVersion, schemaVersion);
    requireAgreement("sourceLocale", manifest.sourceLocale, sourceLocale);
    requireAgreement("reviewStatus", manifest.reviewStatus, reviewStatus);
    requireAgreement("counts.chapters", manifest.chapterCount, chapters);
    requireAgreement("counts.recipes", manifest.recipeCount, recipes);
}

QCoro::Task<QByteArray> readResource(QString assetName)
{
    // A resource stored as it is (the catalog) is read in place, without a copy.
    if (std::optional<QByteArray> bytes = resourceBytesInPlace(QResource(QStringLiteral(":/") + assetName))) {
        co_return *bytes;
    }
    // Reached when the resource cannot be used in place. QFile delivers a compressed resource
    // already unpacked.
    QFile file(QStringLiteral(":/") + assetName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AssetLoadError(file.errorString());
    }
    co_return file.readAll();
}

} // namespace

BundledContentService::BundledContentService(AssetLoader loader)
    : _loader(std::move(loader))
{
}

AssetLoader BundledContentService::resourceAssetLoader()
{
    return readResource;
}

BundledContentManifest BundledContentService::parseManifest(const QByteArray &manifestBytes)
{
    const JsonDocument document = decodeJsonObject(manifestBytes, manifestAssetName);
    const Json json = document.root();
    const JsonPath path("manifest");
    const JsonPath integrityPath = path.member("integrity");
    const JsonPath countsPath = path.member("counts");

    // The version is judged before any other member, so a manifest of another version fails for
    // that reason and not for a member it lacks.
    const qint64 manifestSchemaVersion = readInt(json, "manifestSchemaVersion", path);
    if (manifestSchemaVersion != 1) {
        fail(QStringLiteral("manifest.manifestSchemaVersion must be 1, found %1.").arg(manifestSchemaVersion));
    }
    const Json counts = readMap(json, "counts", path);
    const Json integrity = readMap(json, "integrity", path);

    BundledContentManifest manifest;
    manifest.integrityAlgorithm = readString(integrity, "algorithm", integrityPath);
    if (manifest.integrityAlgorithm != QLatin1String("sha256")) {
        fail(QStringLiteral("manifest.integrity.algorithm must be sha256, found %1.").arg(manifest.integrityAlgorithm));
    }
    manifest.integrityValue = readString(integrity, "value", integrityPath);
    // verifyCatalog compares digests as text, so the spelling has to be settled here: the same
    // digest in capitals would not compare equal.
    if (!isSha256Hex(manifest.integrityValue)) {
        fail(QStringLiteral("manifest.integrity.value must be a lowercase SHA-256 hex digest."));
    }
    // Zero is refused, so a manifest cannot describe an empty catalog.
    manifest.byteLength = readPositiveInt(integrity, "byteLength", integrityPath);
    manifest.catalogId = readString(json, "catalogId", path);
    manifest.contentSchemaVersion = readInt(json, "contentSchemaVersion", path);
    manifest.chapterCount = readInt(counts, "chapters", countsPath);
    manifest.recipeCount = readInt(counts, "recipes", countsPath);
    manifest.sourceLocale = readString(json, "sourceLocale", path);
    manifest.reviewStatus = readString(json, "reviewStatus", path);
    return manifest;
}

BundledContentPackage BundledContentService::verifyCatalog(BundledContentManifest manifest,
                                                           const QByteArray &catalogBytes)
{
    // Comparing sizes costs nothing next to hashing, and a truncated file gets a message that
    // gives both lengths.
    if (catalogBytes.size() != manifest.byteLength) {
        fail(catalogAssetName
             + QStringLiteral(" byte length mismatch: expected %1, found %2.").arg(manifest.byteLength).arg(catalogBytes.size()));
    }
    // Nothing is parsed before the digest has matched.
    const QString digest = bundled_content::sha256Hex(catalogBytes);
    if (digest != manifest.integrityValue) {
        fail(catalogAssetName
             + QStringLiteral(" SHA-256 mismatch: expected %1, found %2.").arg(manifest.integrityValue, digest));
    }
    JsonDocument catalog = decodeJsonObject(catalogBytes, catalogAssetName);
    validateManifestMatchesCatalog(manifest, catalog.root());
    // Both moves come after the last check, which still reads the manifest and the catalog's root.
    return BundledContentPackage{std::move(catalog), std::move(manifest)};
}

namespace {

// Both parameters are references held across a suspension, so the caller must keep them alive
// until the task ends. loadLegacyContentPackage does so with a local copy of the loader and the
// static names.
QCoro::Task<QByteArray> loadAsset(const AssetLoader &loader, const QString &assetName)
{
    QString reason;
    try {
        co_return co_await loader(assetName);
    } catch (const PyrelloError &error) {
        reason = error.message();
    } catch (const std::exception &error) {
        reason = QString::fromUtf8(error.what());
    }
    // Reached only after one of the handlers has stored a reason, since a successful load returns
    // from inside the try block.
    throw BundledContentException(QStringLiteral("Cannot load ") + assetName + QStringLiteral(": ") + reason);
}

} // namespace

QCoro::Task<BundledContentPackage> BundledContentService::loadLegacyContentPackage() const
{
    // The copy lives in the coroutine's own frame. No member is used after this line, so the load
    // does not depend on the service outliving its suspensions.
    const AssetLoader loader = _loader;
    const QByteArray manifestBytes = co_await loadAsset(loader, manifestAssetName);
    // Parsed before the catalog is requested, so a bad manifest fails without the larger read.
    BundledContentManifest manifest = parseManifest(manifestBytes);
    const QByteArray catalogBytes = co_await loadAsset(loader, catalogAssetName);
    co_return verifyCatalog(std::move(manifest), catalogBytes);
}
