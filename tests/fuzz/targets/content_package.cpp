#include "fuzz_support.h"
#include "fuzz_target.h"

#include "core/keyed_hash.h"
#include "data/services/bundled_content/bundled_content_mapper.h"
#include "data/services/bundled_content/bundled_content_service.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// The manifest a catalog would ship with: its length and digest, and the
// identity fields it states where it states them (so the checks after the
// digest see agreeing values), otherwise empty ones.
BundledContentManifest manifestFor(const QByteArray &catalogBytes)
{
    BundledContentManifest manifest;
    manifest.byteLength = catalogBytes.size();
    manifest.integrityAlgorithm = QStringLiteral("sha256");
    manifest.integrityValue = sha256Hex(catalogBytes);
    const auto json = nlohmann::ordered_json::parse(catalogBytes.begin(), catalogBytes.end(), nullptr, false);
    if (!json.is_object()) {
        return manifest;
    }
    const auto text = [&json](const char *key) {
        const auto found = json.find(key);
        return found != json.end() && found->is_string()
                   ? QString::fromStdString(found->get<std::string>())
                   : QString();
    };
    const auto number = [](const nlohmann::ordered_json &object, const char *key) {
        const auto found = object.find(key);
        return found != object.end() && found->is_number_integer() ? found->get<qint64>() : qint64(0);
    };
    manifest.catalogId = text("catalogId");
    manifest.sourceLocale = text("sourceLocale");
    manifest.reviewStatus = text("reviewStatus");
    manifest.contentSchemaVersion = number(json, "schemaVersion");
    const auto counts = json.find("counts");
    if (counts != json.end() && counts->is_object()) {
        manifest.chapterCount = number(*counts, "chapters");
        manifest.recipeCount = number(*counts, "recipes");
    }
    return manifest;
}

int smallTotal(qint64 count)
{
    return int(std::clamp<qint64>(count, 0, 1000));
}

} // namespace

// A catalog file: verified against its manifest, decoded, then mapped with the
// totals it reports (the shipped totals are only one case of the format).
PYRELLO_FUZZ_HARNESS(content_package)
{
    try {
        BundledContentManifest manifest = manifestFor(input);
        const CatalogTotals totals{smallTotal(manifest.chapterCount), smallTotal(manifest.recipeCount)};
        const BundledContentPackage package = BundledContentService::verifyCatalog(std::move(manifest), input);
        const RecipeCatalog catalog = BundledContentMapper(totals).fromJson(package.catalogJson);
        if (catalog.chapters.size() != totals.chapters || catalog.recipeCount() != totals.recipes) {
            fuzzFailure("a mapped catalog holds other totals than it was mapped with");
        }
    } catch (const PyrelloError &) {
    }
}
