/*
 * Hands the catalog and manifest to the content service, from disk or from memory, and turns the
 * totals text into numbers.
 */
#include "content_files.h"

#include <QFile>

AssetLoader fileAssetLoader(const QString &catalogPath, const QString &manifestPath)
{
    // The captures live in the lambda object, not in the coroutine frame, so the loader must
    // outlive the task while it runs. Any name other than the catalog's gets the manifest.
    return [catalogPath, manifestPath](QString assetName) -> QCoro::Task<QByteArray> {
        const QString path = assetName == BundledContentService::catalogAssetName ? catalogPath : manifestPath;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw AssetLoadError(path + QStringLiteral(": ") + file.errorString());
        }
        co_return file.readAll();
    };
}

AssetLoader memoryAssetLoader(QByteArray catalog, QByteArray manifest)
{
    return [catalog, manifest](QString assetName) -> QCoro::Task<QByteArray> {
        co_return assetName == BundledContentService::catalogAssetName ? catalog : manifest;
    };
}

std::optional<CatalogTotals> parseTotals(const QString &text)
{
    const QStringList parts = text.split(u'/');
    bool chaptersOk = false;
    bool recipesOk = false;
    if (parts.size() != 2) {
        return std::nullopt;
    }
    const int chapters = parts.at(0).toInt(&chaptersOk);
    const int recipes = parts.at(1).toInt(&recipesOk);
    // Fewer recipes than chapters would leave a chapter empty, so "10/9" is refused and "10/10"
    // passes.
    if (!chaptersOk || !recipesOk || chapters < 1 || recipes < chapters) {
        return std::nullopt;
    }
    return CatalogTotals{chapters, recipes};
}
