#pragma once

#include "data/services/bundled_content/bundled_content_json.h"

#include <QString>

#include <nlohmann/json.hpp>

// The parsed manifest of the catalog file.
struct BundledContentManifest
{
    QString catalogId;
    qint64 contentSchemaVersion = 0;
    qint64 chapterCount = 0;
    qint64 recipeCount = 0;
    QString sourceLocale;
    QString reviewStatus;
    QString integrityAlgorithm; // always "sha256"
    QString integrityValue;     // lower-case hexadecimal SHA-256 of the catalog file
    qint64 byteLength = 0;
};

// The verified catalog, decoded but not yet interpreted, and its manifest.
struct BundledContentPackage
{
    bundled_content::JsonDocument catalogJson; // its root is always an object
    BundledContentManifest manifest;
};
