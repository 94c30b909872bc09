#pragma once

#include "core/async.h"
#include "domain/models/recipe_media_manifest.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class RecipeMediaManifestRepository;

// Holds the remote media manifest, if a valid one is cached: it reads the
// cached manifest, checks that it was issued for exactly the installed catalog
// (by the catalog file's SHA-256) and validates every entry. Any problem leaves
// it without a manifest, and every picture then comes from the bundle.
// Emits changed() when a manifest arrives and when the catalog digest cannot
// be obtained; picture views re-resolve their source then.
class RecipeMediaController : public QObject
{
    Q_OBJECT
public:
    // Yields the built-in catalog's SHA-256 as 64 lower-case hexadecimal digits.
    using CatalogDigestLoader = std::function<QCoro::Task<QString>()>;

    RecipeMediaController(std::shared_ptr<RecipeMediaManifestRepository> repository,
                          CatalogDigestLoader loadCatalogDigest, QObject *parent = nullptr);
    ~RecipeMediaController() override;

    // Loads and verifies the cached manifest once; every call shares the first
    // call's work and result. Fails only when the cached row cannot be read.
    QCoro::Task<> initialize();

    // The remote address of `imageKey` in `kind`, or none (no manifest, no
    // entry, or no such variant).
    std::optional<QUrl> urlFor(const QString &imageKey, RecipeMediaVariantKind kind) const;

    bool hasManifest() const { return _manifest.has_value(); }

    // Stops notifying; the answers stay as they are. Later calls change nothing.
    void dispose();
    bool isDisposed() const { return _disposed; }

    // Validates `manifestJson` against the catalog digest `expectedDigest`.
    // Throws RecipeMediaException for a rule that is broken, FormatError for
    // text that is not JSON or an address that does not parse.
    static RecipeMediaManifest parseManifest(const QString &manifestJson, const QString &expectedDigest);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runInitialize();
    QCoro::Task<QString> catalogDigest();
    void notify();

    std::shared_ptr<RecipeMediaManifestRepository> _repository;
    CatalogDigestLoader _loadCatalogDigest;
    std::optional<RecipeMediaManifest> _manifest;
    SharedTask<> _initialization;
    SharedTask<QString> _digest;
    bool _disposed = false;
};
