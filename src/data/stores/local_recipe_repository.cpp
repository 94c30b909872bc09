/*
 * Loads the bundled recipe catalog once and answers every query from that result. load decodes the
 * package, maps it and prepares the sorted summaries, either on a pooled thread or as a coroutine
 * of the caller. fetchContent shares one running or finished load among all callers through State
 * and forgets a failed one, so that a later call tries again. The public fetch methods each take a
 * copy of the loaded content and pick or reshape the part they need.
 */
#include "data/stores/local_recipe_repository.h"

#include "core/allocator.h"
#include "core/errors.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace {

// About what decoding and mapping the catalog allocates: the mapped catalog
// (1.3 MiB), the decoded document's values and the summaries.
constexpr std::size_t catalogMemoryBytes = 3 * 1024 * 1024;

// The categories of a catalog by id, with their positions.
class CategoryIndex
{
public:
    explicit CategoryIndex(const RecipeCatalog &catalog)
        : _catalog(catalog)
    {
        _positions.reserve(catalog.categories.size());
        for (qsizetype i = 0; i < catalog.categories.size(); ++i) {
            // If an id occurred twice, insert would replace the earlier position and the last one
            // would count.
            _positions.insert(catalog.categories.at(i).id, i);
        }
    }

    // Fails with a state error for an id the catalog lacks (a catalog that passed
    // the mapper has none).
    qsizetype positionOf(const QString &categoryId) const
    {
        const auto it = _positions.constFind(categoryId);
        if (it == _positions.constEnd()) {
            throw StateError(QStringLiteral("Unknown recipe category: ") + categoryId + u'.');
        }
        return *it;
    }

    const RecipeCategory &category(const QString &categoryId) const
    {
        return _catalog.categories.at(positionOf(categoryId));
    }

    QList<LocalizedText> titlesOf(const QStringList &categoryIds) const
    {
        QList<LocalizedText> titles;
        titles.reserve(categoryIds.size());
        for (const QString &id : categoryIds) {
            titles.append(category(id).title);
        }
        return titles;
    }

private:
    // Held by reference, so the catalog must outlive the index, and its categories must not be
    // reordered while the positions are in use.
    const RecipeCatalog &_catalog;
    QHash<QString, qsizetype> _positions;
};

// Sorts by the Hungarian title, or by the slug when there is none. The result refers into the
// summary and is valid only as long as that is.
const QString &sortKey(const RecipeSummary &summary)
{
    const QString *title = summary.title.find(QStringLiteral("hu"));
    return title ? *title : summary.slug;
}

} // namespace

LocalRecipeRepository::LocalRecipeRepository(BundledContentService contentService, BundledContentMapper mapper,
                                             LoadThread loadThread)
    : _state(std::make_shared<State>(State{std::move(contentService), mapper, loadThread, {}, 0, {}, {}}))
{
}

std::shared_ptr<LocalRecipeRepository> LocalRecipeRepository::bundled()
{
    return std::make_shared<LocalRecipeRepository>(BundledContentService(BundledContentService::resourceAssetLoader()),
                                                   BundledContentMapper(), LoadThread::Pooled);
}

// The callback is copied when a load starts, so it must be set before the first fetch to see that
// load. With LoadThread::Pooled it runs on the pooled thread.
void LocalRecipeRepository::whenSummariesRead(std::function<void(const QList<RecipeSummary> &)> read)
{
    _state->summariesRead = std::move(read);
}

QCoro::Task<LocalRecipeRepository::LoadedContent> LocalRecipeRepository::load(BundledContentService service,
                                                                              BundledContentMapper mapper,
                                                                              SummariesRead summariesRead)
{
    // Called before the content is read, so the memory is prepared ahead of the decoding and
    // mapping that use it.
    prepareStartUpTaskMemory(catalogMemoryBytes);
    LoadedContent content;
    {
        const BundledContentPackage package = co_await service.loadLegacyContentPackage();
        content = LoadedContent{mapper.fromJson(package.catalogJson), package.manifest, {}};
    } // the decoded file goes here, once mapped
    content.summaries = summariesOf(content.catalog);
    // Runs before the load completes, so the callback sees the summaries ahead of those awaiting
    // the load. An exception from it fails the whole load.
    if (summariesRead) {
        summariesRead(content.summaries);
    }
    co_return content;
}

QFuture<LocalRecipeRepository::Outcome> LocalRecipeRepository::startOnPooledThread(BundledContentService service,
                                                                                   BundledContentMapper mapper,
                                                                                   SummariesRead summariesRead)
{
    // The lambda owns copies of all it needs and does not touch State, which stays with the
    // calling side.
    return QtConcurrent::run([service = std::move(service), mapper, summariesRead = std::move(summariesRead)]() -> Outcome {
        try {
            return runToEnd(load(service, mapper, summariesRead));
        } catch (...) {
            // A failure is returned as a value of Outcome; outcomeOf rethrows it, so waiters catch
            // the original exception type.
            return std::current_exception();
        }
    });
}

QCoro::Task<LocalRecipeRepository::LoadedContent> LocalRecipeRepository::outcomeOf(QFuture<Outcome> running)
{
    Outcome outcome = co_await running;
    if (auto *error = std::get_if<std::exception_ptr>(&outcome)) {
        std::rethrow_exception(*error);
    }
    co_return std::get<LoadedContent>(std::move(outcome));
}

QCoro::Task<LocalRecipeRepository::LoadedContent> LocalRecipeRepository::fetchContent(std::shared_ptr<State> state)
{
    // A valid task means a load is running or has succeeded; a failed one is cleared below, which
    // makes the next call start afresh.
    if (!state->content.isValid()) {
        if (state->loadThread == LoadThread::Pooled) {
            state->pooled = startOnPooledThread(state->contentService, state->mapper, state->summariesRead);
            state->content = SharedTask<LoadedContent>(outcomeOf(*state->pooled));
        } else {
            state->pooled.reset();
            state->content =
                SharedTask<LoadedContent>(load(state->contentService, state->mapper, state->summariesRead));
        }
        ++state->loadGeneration;
    }
    // The pooled work can be finished while outcomeOf has not yet resumed to complete the shared
    // task. The result is then taken straight from the future, which spares the caller that wait.
    if (state->pooled && state->pooled->isFinished() && !state->content.isDone()) {
        const Outcome &outcome = state->pooled->result();
        if (const auto *content = std::get_if<LoadedContent>(&outcome)) {
            co_return *content;
        }
        // A failure goes the usual way below, which forgets the load.
    }
    // A local copy keeps the task alive for this waiter even when another one clears
    // state->content.
    const SharedTask<LoadedContent> content = state->content;
    // Suppose A and B wait for load 1 and it fails. A resumes first, finds generation 1 unchanged
    // and clears the content; a new caller then starts load 2. B resumes holding 1 against 2 and
    // leaves the new load in place.
    const quint64 generation = state->loadGeneration;
    try {
        co_return co_await content.get();
    } catch (...) {
        // The first waiter to see the failure forgets the load, before any caller
        // can ask again; a newer load started meanwhile is left alone.
        if (state->loadGeneration == generation) {
            state->content = {};
        }
        throw;
    }
}

QCoro::Task<RecipeCatalog> LocalRecipeRepository::fetchCatalog()
{
    LoadedContent content = co_await fetchContent(_state);
    // The content is this call's own copy, so moving the catalog out does not affect the shared
    // load.
    co_return std::move(content.catalog);
}

QCoro::Task<QList<RecipeSummary>> LocalRecipeRepository::fetchRecipeSummaries()
{
    LoadedContent content = co_await fetchContent(_state);
    co_return std::move(content.summaries);
}

QList<RecipeSummary> LocalRecipeRepository::summariesOf(const RecipeCatalog &catalog)
{
    const CategoryIndex index(catalog);
    QList<RecipeSummary> summaries;
    summaries.reserve(catalog.recipeCount());
    for (const RecipeChapter &chapter : catalog.chapters) {
        for (const Recipe &recipe : chapter.recipes) {
            // The position is the category's place in the catalog's list; it is kept in the
            // summary and serves as the first sort key below.
            const qsizetype position = index.positionOf(recipe.categoryId);
            const RecipeCategory &category = catalog.categories.at(position);
            summaries.append(RecipeSummary{
                .id = recipe.id,
                .slug = recipe.slug,
                .title = recipe.title,
                .subtitle = recipe.subtitle,
                .categoryId = category.id,
                .categoryTitle = category.title,
                .meta = recipe.meta,
                .image = recipe.image,
                .recommendedCategoryTitles = index.titlesOf(recipe.recommendedCategoryIds),
                .categoryImage = category.image,
                .categoryPosition = int(position),
            });
        }
    }
    // Category order comes first, then the sort key, compared by code unit and not by locale.
    // Summaries (1, "Alma"), (0, "Zeller"), (0, "Bab") become "Bab", "Zeller", "Alma". The stable
    // sort keeps chapter order for equal keys.
    std::stable_sort(summaries.begin(), summaries.end(), [](const RecipeSummary &a, const RecipeSummary &b) {
        if (a.categoryPosition != b.categoryPosition) {
            return a.categoryPosition < b.categoryPosition;
        }
        return sortKey(a) < sortKey(b);
    });
    return summaries;
}

QCoro::Task<std::optional<RecipeDetail>> LocalRecipeRepository::fetchRecipeById(QString recipeId)
{
    // An empty id is answered without starting a load.
    if (recipeId.isEmpty()) {
        co_return std::nullopt;
    }
    const RecipeCatalog catalog = co_await fetchCatalog();
    const CategoryIndex index(catalog);
    for (const RecipeChapter &chapter : catalog.chapters) {
        for (const Recipe &recipe : chapter.recipes) {
            // Ids must match exactly, and the first match in chapter order is returned.
            if (recipe.id != recipeId) {
                continue;
            }
            const RecipeCategory &category = index.category(recipe.categoryId);
            co_return RecipeDetail{
                .id = recipe.id,
                .title = recipe.title,
                .subtitle = recipe.subtitle,
                .categoryTitle = category.title,
                .meta = recipe.meta,
                .ingredients = recipe.ingredients,
                .steps = recipe.steps,
                .warnings = recipe.warnings,
                .sourceLocale = recipe.sourceLocale,
                .reviewStatus = recipe.reviewStatus,
                .image = recipe.image,
                .recommendedCategoryTitles = index.titlesOf(recipe.recommendedCategoryIds),
                .guidanceReviewStatus = recipe.guidanceReviewStatus,
                .equipment = recipe.equipment,
                .coachTips = recipe.coachTips,
            };
        }
    }
    // An unknown id gives nullopt, whereas a failed load reaches the caller as an exception.
    co_return std::nullopt;
}

QCoro::Task<ContentPackageInfo> LocalRecipeRepository::fetchContentPackageInfo()
{
    const LoadedContent content = co_await fetchContent(_state);
    // The counts come from the mapped catalog. The schema version is fixed here, and the digest
    // value is copied from the manifest, not computed from the content.
    co_return ContentPackageInfo{
        .catalogId = content.catalog.catalogId,
        .schemaVersion = 3,
        .chapterCount = int(content.catalog.chapters.size()),
        .recipeCount = content.catalog.recipeCount(),
        .sourceLocale = content.catalog.sourceLocale,
        .reviewStatus = content.catalog.reviewStatus,
        .digest = ContentPackageDigest{QStringLiteral("sha256"), content.manifest.integrityValue},
    };
}
