#pragma once

#include <QString>

// The digest of the installed catalog file, as its manifest declares it and the
// loader verified it.
struct ContentPackageDigest
{
    QString algorithm; // always "sha256"
    QString value;     // 64 lower-case hexadecimal digits

    bool operator==(const ContentPackageDigest &other) const = default;
};

// What the settings card and the media controller know of the loaded package.
struct ContentPackageInfo
{
    QString catalogId;
    int schemaVersion = 3;
    int chapterCount = 0;
    int recipeCount = 0;
    QString sourceLocale;
    QString reviewStatus;
    ContentPackageDigest digest;

    bool operator==(const ContentPackageInfo &other) const = default;
};
