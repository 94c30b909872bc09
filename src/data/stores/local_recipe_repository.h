#pragma once

#include "core/async.h"
#include "data/repositories/content_package_repository.h"
#include "data/repositories/recipe_repository.h"
#include "data/services/bundled_content/bundled_content_mapper.h"
#include "data/services/bundled_content/bundled_content_package.h"
#include "data/services/bundled_content/bundled_content_service.h"

#include <QFuture>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

// The recipe library over the built-in content package. The package is loaded,
// verified and mapped once, on the first request; requests that arrive while it
// loads share that load. A failed load is forgotten, so the next request starts
// again from the files. Nothing is ever written.
class LocalRecipeRepository final : public RecipeRepository, public ContentPackageRepository
{
public:
    // Where the load, proof and mapping run: on the caller's thread, or on a
    // pooled thread so that the interface never waits for the catalog's parse
    // (the content service must then read without the caller's event loop).
    enum class LoadThread { Caller, Pooled };

    LocalRecipeRepository(BundledContentService contentService, BundledContentMapper mapper,
                          LoadThread loadThread = LoadThread::Caller);

    // Over the application's resource bundle and the shipped catalog's totals,
    // loaded on a pooled thread.
    static std::shared_ptr<LocalRecipeRepository> bundled();

    // `read` runs with the summaries of each catalog loaded from now on, in
    // the library's order, on the thread that loaded it, before any request
    // has them (to start work that the first screen will need).
    void whenSummariesRead(std::function<void(const QList<RecipeSummary> &)> read);

    QCoro::Task<QList<RecipeSummary>> fetchRecipeSummaries() override;
    QCoro::Task<std::optional<RecipeDetail>> fetchRecipeById(QString recipeId) override;
    QCoro::Task<RecipeCatalog> fetchCatalog() override;
    QCoro::Task<ContentPackageInfo> fetchContentPackageInfo() override;

private:
    struct LoadedContent
    {
        RecipeCatalog catalog;
        BundledContentManifest manifest;
        QList<RecipeSummary> summaries; // in the library's order
    };
    using SummariesRead = std::function<void(const QList<RecipeSummary> &)>;

    using Outcome = std::variant<LoadedContent, std::exception_ptr>;

    // Shared with running requests, so a request that outlives the repository
    // touches nothing freed.
    struct State
    {
        BundledContentService contentService;
        BundledContentMapper mapper;
        LoadThread loadThread = LoadThread::Caller;
        SharedTask<LoadedContent> content; // invalid before the first request and after a failed load
        quint64 loadGeneration = 0;
        // The pooled load behind `content`: a caller that comes after it has
        // ended takes its outcome at once, without waiting for the turn of
        // the event loop that would deliver it.
        std::optional<QFuture<Outcome>> pooled;
        SummariesRead summariesRead;
    };

    static QCoro::Task<LoadedContent> fetchContent(std::shared_ptr<State> state);
    static QCoro::Task<LoadedContent> load(BundledContentService service, BundledContentMapper mapper,
                                           SummariesRead summariesRead);
    static QList<RecipeSummary> summariesOf(const RecipeCatalog &catalog);
    static QFuture<Outcome> startOnPooledThread(BundledContentService service, BundledContentMapper mapper,
                                                SummariesRead summariesRead);
    static QCoro::Task<LoadedContent> outcomeOf(QFuture<Outcome> running);

    std::shared_ptr<State> _state;
};
