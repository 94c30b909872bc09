/*
 * Loads the cached media manifest, accepts it only if it belongs to the bundled catalog, and
 * answers image URL look-ups from it. initialize() shares one run between its callers: the run
 * awaits the catalog digest, reads the cached row, parses it and emits changed(). Until a manifest
 * has passed its checks urlFor() returns none, and one that fails a check is dropped whole. The
 * run resumes after waits during which the controller may have gone, so it tests for that before
 * touching a member.
 */
#include "data/services/media/recipe_media_controller.h"

#include "core/keyed_hash.h"
#include "core/settle.h"
#include "data/repositories/recipe_media_manifest_repository.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t maxImages = 1000;

[[noreturn]] void reject(const QString &message)
{
    throw RecipeMediaException(message);
}

// Unlike a JSON null, a null pointer means the member is missing. Any other result points into
// `object` and must not outlive it.
const Json *member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// reject() never returns, so the value is known to be a non-empty string at the end. Some callers
// want only this check and ignore the result.
QString nonEmptyString(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || !value->is_string() || value->get_ref<const std::string &>().empty()) {
        reject(QString::fromLatin1(key) + QStringLiteral(" must be a non-empty string."));
    }
    return QString::fromStdString(value->get_ref<const std::string &>());
}

QString sha256Member(const Json &object, const char *key)
{
    const QString value = nonEmptyString(object, key);
    if (!isSha256Hex(value)) {
        reject(QString::fromLatin1(key) + QStringLiteral(" must be SHA-256."));
    }
    return value;
}

void requirePositiveInteger(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    // Signed and unsigned numbers are read apart because an unsigned value above the signed 64-bit
    // range could come out negative if read as signed. A number written 1.0 is a float and is
    // refused here.
    const bool positive = value
                          && ((value->is_number_unsigned() && value->get<std::uint64_t>() >= 1)
                              || (value->is_number_integer() && !value->is_number_unsigned()
                                  && value->get<std::int64_t>() >= 1));
    if (!positive) {
        reject(QString::fromLatin1(key) + QStringLiteral(" must be positive."));
    }
}

bool isLoopbackHost(const QString &host)
{
    return host == u"localhost" || host == u"127.0.0.1" || host == u"::1";
}

QUrl variantUrl(const Json &variant)
{
    const Json *value = member(variant, "url");
    if (!value || !value->is_string() || value->get_ref<const std::string &>().empty()) {
        reject(QStringLiteral("url must be a non-empty string."));
    }
    // Strict mode makes a malformed URL invalid where the tolerant mode would try to repair it.
    const QUrl url(QString::fromStdString(value->get_ref<const std::string &>()), QUrl::StrictMode);
    if (!url.isValid()) {
        throw FormatError(url.errorString());
    }
    // Plain http passes only for a host on this machine. The host is tested separately below
    // because an https URL can lack one, as in "https:/a.png".
    const bool secure = url.scheme() == u"https" || (url.scheme() == u"http" && isLoopbackHost(url.host()));
    if (url.isRelative() || url.host().isEmpty() || !secure) {
        reject(QStringLiteral("Media URL must use HTTPS."));
    }
    return url;
}

bool isSchemaVersionOne(const Json *value)
{
    if (!value || !value->is_number()) {
        return false;
    }
    // 1 and 1.0 both count as version one. The float is compared as a double because reading 1.5
    // as an integer would cut it to 1.
    return value->is_number_float() ? value->get<double>() == 1.0 : value->get<std::int64_t>() == 1;
}

} // namespace

RecipeMediaController::RecipeMediaController(std::shared_ptr<RecipeMediaManifestRepository> repository,
                                             CatalogDigestLoader loadCatalogDigest, QObject *parent)
    : QObject(parent)
    , _repository(std::move(repository))
    , _loadCatalogDigest(std::move(loadCatalogDigest))
{
}

RecipeMediaController::~RecipeMediaController() = default;

QCoro::Task<> RecipeMediaController::initialize()
{
    // The task is stored, so a call made while the first run is under way joins it and does not
    // start another.
    if (!_initialization.isValid()) {
        _initialization = SharedTask<>(runInitialize());
    }
    return _initialization.get();
}

// None means no accepted manifest, an unknown key or a variant the image lacks. There is no
// fallback from one kind to another.
std::optional<QUrl> RecipeMediaController::urlFor(const QString &imageKey, RecipeMediaVariantKind kind) const
{
    if (!_manifest) {
        return std::nullopt;
    }
    const auto image = _manifest->images.constFind(imageKey);
    if (image == _manifest->images.cend()) {
        return std::nullopt;
    }
    const auto variant = image->variants.find(kind);
    if (variant == image->variants.end()) {
        return std::nullopt;
    }
    return variant->second.url;
}

void RecipeMediaController::dispose()
{
    // This only silences changed(): a run in progress goes on and may still set the manifest.
    _disposed = true;
}

void RecipeMediaController::notify()
{
    if (!_disposed) {
        Q_EMIT changed();
    }
}

QCoro::Task<QString> RecipeMediaController::catalogDigest()
{
    if (!_digest.isValid()) {
        // The loader is a parameter and not a capture because a coroutine keeps its parameters in
        // its own frame. Captures would stay in the temporary lambda, which is gone once this
        // statement ends, while the task may still be waiting.
        _digest = SharedTask<QString>([](CatalogDigestLoader load) -> QCoro::Task<QString> {
            const QString digest = co_await load();
            if (!isSha256Hex(digest)) {
                throw RecipeMediaException(QStringLiteral("Bundled catalog digest must be SHA-256."));
            }
            co_return digest;
        }(_loadCatalogDigest));
    }
    return _digest.get();
}

QCoro::Task<> RecipeMediaController::runInitialize()
{
    // The local copy keeps the repository alive through the read even if the controller is
    // destroyed meanwhile.
    const std::shared_ptr<RecipeMediaManifestRepository> repository = _repository;

    auto loaded = co_await settle(this, catalogDigest());
    // This test has to precede every use of a member, notify() included.
    if (loaded.gone()) {
        co_return;
    }
    if (loaded.failed()) {
        // A failed digest still notifies listeners and ends normally, without a manifest; a
        // missing row below ends without a signal.
        notify();
        co_return;
    }
    const QString digest = loaded.take();

    // A failure to read the row is the one error that leaves initialize().
    auto read = co_await settle(this, repository->load());
    if (read.gone()) {
        co_return;
    }
    const std::optional<CachedRecipeMediaManifest> cached = read.take();
    if (!cached) {
        co_return;
    }
    try {
        // parseManifest() builds a separate value, so the assignment happens only after every
        // check has passed and a failure leaves no half-filled manifest.
        _manifest = parseManifest(cached->manifestJson, digest);
    } catch (...) {
        co_return; // an invalid manifest is as good as none; nothing is reported
    }
    notify();
}

RecipeMediaManifest RecipeMediaController::parseManifest(const QString &manifestJson, const QString &expectedDigest)
{
    const QByteArray bytes = manifestJson.toUtf8();
    Json root;
    try {
        root = Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception &error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
    if (!root.is_object() || !isSchemaVersionOne(member(root, "manifestSchemaVersion"))) {
        reject(QStringLiteral("Unsupported media manifest."));
    }
    // The identifier only has to be present; its value is not kept.
    nonEmptyString(root, "releaseId");
    // This refuses a manifest cached for another catalog. The texts are compared exactly, so the
    // digests must also agree in letter case.
    if (sha256Member(root, "catalogSha256") != expectedDigest) {
        reject(QStringLiteral("Media manifest belongs to a different content catalog."));
    }
    const Json *images = member(root, "images");
    // An empty object is accepted, and so are 1000 entries; 1001 are refused.
    if (!images || !images->is_object() || images->size() > maxImages) {
        reject(QStringLiteral("Media manifest images are invalid."));
    }

    RecipeMediaManifest manifest;
    for (const auto &[key, image] : images->items()) {
        const QString imageKey = QString::fromStdString(key);
        // One bad key or entry rejects the whole manifest, not just that image.
        if (imageKey.contains(u'/') || !image.is_object()) {
            reject(QStringLiteral("Media image key is invalid."));
        }
        const Json *variants = member(image, "variants");
        if (!variants || !variants->is_object()) {
            reject(QStringLiteral("Media variants are invalid."));
        }
        RecipeMediaImageEntry entry;
        for (const auto kind : {RecipeMediaVariantKind::Thumb, RecipeMediaVariantKind::Card,
                                RecipeMediaVariantKind::Hero}) {
            const QByteArray name = recipeMediaVariantKindName(kind).toLatin1();
            const Json *variant = member(*variants, name.constData());
            // A variant that is missing or not an object is skipped, but one that is present must
            // be right in full: a "card" with width 0 throws and rejects the manifest.
            if (!variant || !variant->is_object()) {
                continue;
            }
            const QUrl url = variantUrl(*variant);
            // These members are checked and then dropped; only the URL is stored.
            requirePositiveInteger(*variant, "width");
            requirePositiveInteger(*variant, "height");
            requirePositiveInteger(*variant, "bytes");
            sha256Member(*variant, "sha256");
            entry.variants.emplace(kind, RecipeMediaVariant{url});
        }
        // An image without a usable variant is left out, so urlFor() treats its key as unknown.
        if (!entry.variants.empty()) {
            manifest.images.insert(imageKey, std::move(entry));
        }
    }
    return manifest;
}
