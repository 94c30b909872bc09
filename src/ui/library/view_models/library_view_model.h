#pragma once

#include "core/failure.h"
#include "core/load_state.h"
#include "data/repositories/recipe_repository.h"
#include "domain/models/localized_text.h"
#include "domain/models/recipe_summary.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// One category the library can be narrowed to (the screen calls it a chapter).
struct LibraryChapterFilter
{
    QString id; // a category id
    LocalizedText title;
    QString image;
    int position = 0; // the category's position in the catalog
};

// The library screen's state: every recipe summary, loaded once, narrowed by a
// free-text search that folds Hungarian accents and punctuation and by one main
// category. Every effective change of the query or the selection re-filters
// synchronously and emits changed() once.
class LibraryViewModel : public QObject
{
    Q_OBJECT
public:
    explicit LibraryViewModel(std::shared_ptr<RecipeRepository> repository, QObject *parent = nullptr);
    ~LibraryViewModel() override;

    // Loads the summaries. Ignored while a load runs; a failure is kept in failure()
    // and the lists keep what they held. Never throws.
    QCoro::Task<> load();

    void setSearchQuery(const QString &query);
    // None, or an id that no filter has, selects nothing.
    void selectChapter(const std::optional<QString> &categoryId);
    void clearFilters();

    // The visible recipes, in library order.
    const QList<RecipeSummary> &recipes() const { return _recipes; }
    // The categories that are some recipe's main category, by position.
    const QList<LibraryChapterFilter> &chapterFilters() const { return _chapterFilters; }
    const QString &searchQuery() const { return _searchQuery; }
    const std::optional<QString> &selectedChapterId() const { return _selectedChapterId; }
    bool isLoading() const { return _isLoading; }
    // The failure of the last load, if it failed.
    std::optional<Failure> failure() const { return _failure; }
    LoadState loadState() const
    {
        return _isLoading ? LoadState::Loading : _failure ? LoadState::Failed : LoadState::Ready;
    }
    bool hasActiveFilters() const { return !_searchQuery.isEmpty() || _selectedChapterId.has_value(); }
    int totalCount() const { return int(_indexedRecipes.size()); }

    // The folding that search texts and queries go through: lower case; á é í
    // ó ö ő ú ü ű to their base letters; combining accents dropped; a-z and 0-9
    // kept; every run of anything else one blank; no blank at either end.
    static QString normalizeSearchText(const QString &text);

Q_SIGNALS:
    void changed();

private:
    struct IndexedRecipe
    {
        RecipeSummary summary;
        QString searchText; // folded title, subtitle, category title (all languages) and meta lines

        static IndexedRecipe fromRecipe(RecipeSummary summary);
    };

    void applyFilters(bool notify = true);

    std::shared_ptr<RecipeRepository> _repository;
    QList<IndexedRecipe> _indexedRecipes;
    QList<RecipeSummary> _recipes;
    QList<LibraryChapterFilter> _chapterFilters;
    QString _searchQuery;
    std::optional<QString> _selectedChapterId;
    bool _isLoading = false;
    std::optional<Failure> _failure;
};
