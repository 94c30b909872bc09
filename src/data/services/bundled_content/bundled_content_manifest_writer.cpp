/*
 * Builds a manifest from the catalog's own bytes: the root is decoded, selected members are copied
 * through the checking readers, and the digest and length come from the same undecoded bytes.
 * Members appear in the text in the order they are assigned, so moving an assignment changes the
 * output.
 */
#include "data/services/bundled_content/bundled_content_manifest_writer.h"

#include "data/services/bundled_content/bundled_content_readers.h"
#include "data/services/bundled_content/bundled_content_service.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

using namespace bundled_content;

QByteArray writeBundledContentManifest(const QByteArray &catalogBytes)
{
    // The values below are views into this document, so it must stay alive until the last read.
    const JsonDocument document = decodeJsonObject(catalogBytes, BundledContentService::catalogAssetName);
    const Json catalog = document.root();
    const JsonPath path("catalog");
    const Json counts = readMap(catalog, "counts", path);
    const JsonPath countsPath = path.member("counts");

    nlohmann::ordered_json manifest = nlohmann::ordered_json::object();
    manifest["manifestSchemaVersion"] = 1;
    manifest["catalogId"] = readString(catalog, "catalogId", path).toStdString();
    manifest["contentSchemaVersion"] = readInt(catalog, "schemaVersion", path);
    manifest["sourceLocale"] = readString(catalog, "sourceLocale", path).toStdString();
    manifest["reviewStatus"] = readString(catalog, "reviewStatus", path).toStdString();
    manifest["counts"] = nlohmann::ordered_json::object();
    manifest["counts"]["chapters"] = readInt(counts, "chapters", countsPath);
    manifest["counts"]["recipes"] = readInt(counts, "recipes", countsPath);
    manifest["integrity"] = nlohmann::ordered_json::object();
    manifest["integrity"]["algorithm"] = "sha256";
    // Hashes the bytes as given, not a re-serialised form: a change of whitespace alone changes
    // the value.
    manifest["integrity"]["value"] =
        QCryptographicHash::hash(catalogBytes, QCryptographicHash::Sha256).toHex().toStdString();
    manifest["integrity"]["byteLength"] = qint64(catalogBytes.size());

    const std::string text = manifest.dump(2, ' ', false) + "\n";
    return QByteArray(text.data(), qsizetype(text.size()));
}
