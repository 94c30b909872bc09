#pragma once

#include "data/services/bundled_content/bundled_content_mapper.h"
#include "data/services/bundled_content/bundled_content_service.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>

// The small test catalog: 11 categories, 2 chapters, 5 recipes.
namespace test_catalog {

using Json = nlohmann::ordered_json;

inline constexpr CatalogTotals totals{2, 5};

// A test-name-safe form of a case description: "digest of 63 digits" → DigestOf63Digits.
inline std::string caseName(const char *what)
{
    std::string name;
    bool upper = true;
    for (const char *c = what; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

inline QByteArray readFixture(const char *name)
{
    QFile file(QStringLiteral(PYRELLO_TEST_FIXTURES "/catalog/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read fixture " << name;
        return {};
    }
    return file.readAll();
}

inline QByteArray catalogBytes() { return readFixture("legacy_recipes.hu.json"); }
inline QByteArray manifestBytes() { return readFixture("legacy_recipes.hu.manifest.json"); }

inline Json parse(const QByteArray &bytes) { return Json::parse(bytes.constData(), bytes.constData() + bytes.size()); }

inline QByteArray serialize(const Json &json)
{
    const std::string text = json.dump(2, ' ', false);
    return QByteArray(text.data(), qsizetype(text.size()));
}

inline Json catalogJson() { return parse(catalogBytes()); }

// The fixture manifest with the integrity block of `catalog`; `edit` may change
// the manifest further.
inline QByteArray manifestFor(const QByteArray &catalog, const std::function<void(Json &)> &edit = {})
{
    Json manifest = parse(manifestBytes());
    manifest["integrity"]["value"] =
        QCryptographicHash::hash(catalog, QCryptographicHash::Sha256).toHex().toStdString();
    manifest["integrity"]["byteLength"] = qint64(catalog.size());
    if (edit) {
        edit(manifest);
    }
    return serialize(manifest);
}

// Opens once; loads that wait on it resume together.
class AssetGate : public QObject
{
    Q_OBJECT
public:
    bool isOpen() const { return _open; }
    void open()
    {
        _open = true;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();

private:
    bool _open = false;
};

// Assets in memory, with a count of reads per asset. A missing asset fails like
// an unreadable file. With a gate, every read waits until the gate opens.
struct FakeAssets
{
    QHash<QString, QByteArray> files;
    QHash<QString, int> reads;
    std::shared_ptr<AssetGate> gate;

    static std::shared_ptr<FakeAssets> of(const QByteArray &manifest, const QByteArray &catalog)
    {
        auto assets = std::make_shared<FakeAssets>();
        assets->files.insert(BundledContentService::manifestAssetName, manifest);
        assets->files.insert(BundledContentService::catalogAssetName, catalog);
        return assets;
    }

    // A consistent package around `catalog`, with a manifest written for it.
    static std::shared_ptr<FakeAssets> forCatalog(const QByteArray &catalog)
    {
        return of(manifestFor(catalog), catalog);
    }

    int manifestReads() const { return reads.value(BundledContentService::manifestAssetName); }
    int catalogReads() const { return reads.value(BundledContentService::catalogAssetName); }
};

inline AssetLoader loaderFor(std::shared_ptr<FakeAssets> assets)
{
    return [assets](QString name) -> QCoro::Task<QByteArray> {
        assets->reads[name] += 1;
        if (assets->gate && !assets->gate->isOpen()) {
            co_await qCoro(assets->gate.get(), &AssetGate::opened);
        }
        if (!assets->files.contains(name)) {
            throw AssetLoadError(QStringLiteral("No such file or directory"));
        }
        co_return assets->files.value(name);
    };
}

} // namespace test_catalog
