/*
 * Loads the recipe summaries and keeps a folded search text beside each, so that filtering is a
 * plain substring test. Recipe texts and the query go through the same normalizeSearchText(),
 * which is what makes them comparable. A load replaces the index, derives the chapters from it and
 * then filters; the setters change one criterion and filter again. All of them end in
 * applyFilters(), which rebuilds the visible list from the full index.
 */
#include "ui/library/view_models/library_view_model.h"

#include "core/settle.h"

#include <algorithm>

namespace {

// The letters of the folding table; 0 for every other code point.
char16_t foldedLetter(char32_t c)
{
    // Only lower-case letters are listed, because the caller lower-cases the text first.
    switch (c) {
    case U'\u00E1':
        return u'a';
    case U'\u00E9':
        return u'e';
    case U'\u00ED':
        return u'i';
    case U'\u00F3':
    case U'\u00F6':
    case U'\u0151':
        return u'o';
    case U'\u00FA':
    case U'\u00FC':
    case U'\u0171':
        return u'u';
    default:
        return 0;
    }
}

QList<LibraryChapterFilter> buildChapterFilters(const QList<RecipeSummary> &summaries)
{
    // The first recipe of a category supplies the filter's title, picture and position; later ones
    // add nothing. Recipes at positions 3, 1, 3 give two filters, ordered 1, 3.
    QList<LibraryChapterFilter> filters;
    for (const RecipeSummary &summary : summaries) {
        const bool known = std::any_of(filters.cbegin(), filters.cend(), [&](const LibraryChapterFilter &filter) {
            return filter.id == summary.categoryId;
        });
        if (!known) {
            filters.append(LibraryChapterFilter{summary.categoryId, summary.categoryTitle, summary.categoryImage,
                                                summary.categoryPosition});
        }
    }
    std::stable_sort(filters.begin(), filters.end(), [](const LibraryChapterFilter &a, const LibraryChapterFilter &b) {
        return a.position < b.position;
    });
    return filters;
}

void appendFolded(QString &searchText, const QString &text)
{
    // The blank keeps a query word from matching across the end of one text and the start of the
    // next.
    if (!searchText.isEmpty()) {
        searchText += u' ';
    }
    searchText += LibraryViewModel::normalizeSearchText(text);
}

} // namespace

LibraryViewModel::LibraryViewModel(std::shared_ptr<RecipeRepository> repository, QObject *parent)
    : QObject(parent)
    , _repository(std::move(repository))
{
}

LibraryViewModel::~LibraryViewModel() = default;

QString LibraryViewModel::normalizeSearchText(const QString &text)
{
    // For example, "BBQ – Őszi tál!" becomes "bbq oszi tal".
    const QString lower = text.toLower();
    QString folded;
    folded.reserve(lower.size());
    // Starting as if after a separator keeps leading punctuation from producing a blank.
    bool lastWasSeparator = true;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        char32_t c = lower.at(i).unicode();
        // A surrogate pair is read as one code point and its low half skipped; it then counts as a
        // separator.
        if (QChar::isHighSurrogate(c) && i + 1 < lower.size() && lower.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), lower.at(i + 1).unicode());
            ++i;
        }
        if (const char16_t letter = foldedLetter(c)) {
            folded += QChar(letter);
            lastWasSeparator = false;
        } else if (c >= 0x0300 && c <= 0x036F) {
            // A combining mark: dropped, and it neither separates nor joins.
        } else if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) {
            folded += QChar(char16_t(c));
            lastWasSeparator = false;
        } else if (!lastWasSeparator) {
            folded += u' ';
            lastWasSeparator = true;
        }
    }
    // Runs are already collapsed, so at most one blank can be left at the end.
    if (folded.endsWith(u' ')) {
        folded.chop(1);
    }
    return folded;
}

LibraryViewModel::IndexedRecipe LibraryViewModel::IndexedRecipe::fromRecipe(RecipeSummary summary)
{
    QString searchText;
    // Every language's wording is indexed, so a search finds a recipe whichever language the
    // screen shows.
    for (const LocalizedText *text : {&summary.title, &summary.subtitle, &summary.categoryTitle}) {
        for (const auto &entry : text->values()) {
            appendFolded(searchText, entry.second);
        }
    }
    for (const QString &line : std::as_const(summary.meta)) {
        appendFolded(searchText, line);
    }
    return IndexedRecipe{std::move(summary), std::move(searchText)};
}

QCoro::Task<> LibraryViewModel::load()
{
    if (_isLoading) {
        co_return;
    }
    // Set before the coroutine suspends, so that a second call made meanwhile returns at the check
    // above.
    _isLoading = true;
    _failure.reset();
    Q_EMIT changed();

    // The coroutine's own reference keeps the repository alive across the wait, even if the view
    // model is destroyed.
    const std::shared_ptr<RecipeRepository> repository = _repository;
    auto fetched = co_await settle(this, repository->fetchRecipeSummaries());
    // This return comes before any member is touched or signal emitted.
    if (fetched.gone()) {
        co_return;
    }
    if (fetched.failed()) {
        _failure = fetched.failure();
    } else {
        const QList<RecipeSummary> summaries = fetched.take();
        QList<IndexedRecipe> indexed;
        indexed.reserve(summaries.size());
        for (const RecipeSummary &summary : std::as_const(summaries)) {
            indexed.append(IndexedRecipe::fromRecipe(summary));
        }
        _indexedRecipes = std::move(indexed);
        _chapterFilters = buildChapterFilters(summaries);
        // A reload keeps the chosen chapter only if some recipe still belongs to it; otherwise the
        // selection would hide every recipe without a matching chip.
        const bool selectionKept =
            _selectedChapterId && std::any_of(_chapterFilters.cbegin(), _chapterFilters.cend(),
                                              [&](const LibraryChapterFilter &filter) {
                                                  return filter.id == *_selectedChapterId;
                                              });
        if (!selectionKept) {
            _selectedChapterId.reset();
        }
        // No signal here: the one below announces the new lists and the end of loading together.
        applyFilters(false);
    }
    _isLoading = false;
    Q_EMIT changed();
}

void LibraryViewModel::setSearchQuery(const QString &query)
{
    if (query == _searchQuery) {
        return;
    }
    _searchQuery = query;
    applyFilters();
}

void LibraryViewModel::selectChapter(const std::optional<QString> &categoryId)
{
    // An unknown id leaves this empty, so it clears an existing selection rather than keeping it.
    std::optional<QString> selection;
    if (categoryId) {
        for (const LibraryChapterFilter &filter : std::as_const(_chapterFilters)) {
            if (filter.id == *categoryId) {
                selection = filter.id;
                break;
            }
        }
    }
    if (selection == _selectedChapterId) {
        return;
    }
    _selectedChapterId = std::move(selection);
    applyFilters();
}

void LibraryViewModel::clearFilters()
{
    if (!hasActiveFilters()) {
        return;
    }
    _searchQuery.clear();
    _selectedChapterId.reset();
    applyFilters();
}

void LibraryViewModel::applyFilters(bool notify)
{
    // Each word must occur somewhere in the search text, in any order and also inside longer
    // words: "rib smo" finds "smoked pork ribs". A blank query gives no words, and all_of() over
    // none is true, so every recipe of the chapter passes.
    const QStringList tokens = normalizeSearchText(_searchQuery).split(u' ', Qt::SkipEmptyParts);
    QList<RecipeSummary> visible;
    for (const IndexedRecipe &recipe : std::as_const(_indexedRecipes)) {
        if (_selectedChapterId && recipe.summary.categoryId != *_selectedChapterId) {
            continue;
        }
        const bool matches = std::all_of(tokens.cbegin(), tokens.cend(), [&](const QString &token) {
            return recipe.searchText.contains(token);
        });
        if (matches) {
            visible.append(recipe.summary);
        }
    }
    _recipes = std::move(visible);
    if (notify) {
        Q_EMIT changed();
    }
}
