#pragma once

#include "core/async.h"
#include "data/services/bundled_content/bundled_content_mapper.h"
#include "data/services/bundled_content/bundled_content_package.h"
#include "data/services/bundled_content/bundled_content_service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

// A loader that serves the catalog and manifest asset names from two files.
AssetLoader fileAssetLoader(const QString &catalogPath, const QString &manifestPath);

// An asset loader over two byte arrays held in memory.
AssetLoader memoryAssetLoader(QByteArray catalog, QByteArray manifest);

// "10/117" → totals; none for anything else.
std::optional<CatalogTotals> parseTotals(const QString &text);

