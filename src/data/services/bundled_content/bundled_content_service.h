#pragma once

#include "core/errors.h"
#include "data/services/bundled_content/bundled_content_package.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// The bytes of a named asset ("assets/content/…"). Fails with any exception whose
// message says why the asset could not be read.
using AssetLoader = std::function<QCoro::Task<QByteArray>(QString assetName)>;

// Raised by the production asset loader when an asset cannot be read.
class AssetLoadError : public PyrelloError
{
public:
    using PyrelloError::PyrelloError;
    FailureKind failureKind() const override { return FailureKind::Content; }
};

// Reads the built-in catalog and its manifest, proves the catalog is byte for byte
// the file the manifest describes (length and SHA-256), decodes it and checks the
// manifest's identity fields against it. Every failure is a
// BundledContentException; nothing is repaired, defaulted or skipped.
class BundledContentService
{
public:
    static const QString manifestAssetName; // "assets/content/legacy_recipes.hu.manifest.json"
    static const QString catalogAssetName;  // "assets/content/legacy_recipes.hu.json"

    explicit BundledContentService(AssetLoader loader);

    // Reads assets from the application's resource bundle (":/" + name).
    static AssetLoader resourceAssetLoader();

    QCoro::Task<BundledContentPackage> loadLegacyContentPackage() const;

    // The synchronous steps, for tools that hold both files in memory.
    static BundledContentManifest parseManifest(const QByteArray &manifestBytes);
    static BundledContentPackage verifyCatalog(BundledContentManifest manifest, const QByteArray &catalogBytes);

private:
    AssetLoader _loader;
};
