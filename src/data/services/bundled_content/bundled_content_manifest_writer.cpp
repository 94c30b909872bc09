#include "data/services/bundled_content/bundled_content_manifest_writer.h"

#include "data/services/bundled_content/bundled_content_readers.h"
#include "data/services/bundled_content/bundled_content_service.h"

#include <QCryptographicHash>

using namespace bundled_content;

QByteArray writeBundledContentManifest(const QByteArray &catalogBytes)
{
    const Json catalog = decodeJsonObject(catalogBytes, BundledContentService::catalogAssetName);
    const JsonPath path("catalog");
    const Json &counts = readMap(catalog, "counts", path);
    const JsonPath countsPath = path.member("counts");

    Json manifest = Json::object();
    manifest["manifestSchemaVersion"] = 1;
    manifest["catalogId"] = readString(catalog, "catalogId", path).toStdString();
    manifest["contentSchemaVersion"] = readInt(catalog, "schemaVersion", path);
    manifest["sourceLocale"] = readString(catalog, "sourceLocale", path).toStdString();
    manifest["reviewStatus"] = readString(catalog, "reviewStatus", path).toStdString();
    manifest["counts"] = Json::object();
    manifest["counts"]["chapters"] = readInt(counts, "chapters", countsPath);
    manifest["counts"]["recipes"] = readInt(counts, "recipes", countsPath);
    manifest["integrity"] = Json::object();
    manifest["integrity"]["algorithm"] = "sha256";
    manifest["integrity"]["value"] =
        QCryptographicHash::hash(catalogBytes, QCryptographicHash::Sha256).toHex().toStdString();
    manifest["integrity"]["byteLength"] = qint64(catalogBytes.size());

    const std::string text = manifest.dump(2, ' ', false) + "\n";
    return QByteArray(text.data(), qsizetype(text.size()));
}
