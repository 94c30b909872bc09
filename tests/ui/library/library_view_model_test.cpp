/*
 * Runs the library view model against two repositories. The real one, over a small catalog
 * fixture, serves the filtering, notification and tampering tests; a scripted one, whose answers
 * can be held back or made to throw, serves the overlapping, abandoned and repeated loads. Loads
 * are coroutines that runTask drives to their end, so a test loads first, then sets a chapter or
 * query, then reads the result back, mostly as an ordered list of slugs. The scripted repository
 * declares a signal in this source file, which is why the moc output is included at the very end.
 */
#include "data/services/bundled_content/bundled_content_exception.h"
#include "data/stores/local_recipe_repository.h"
#include "support/task_helpers.h"
#include "support/utf8.h"
#include "ui/library/view_models/library_view_model.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened records a failure without stopping the test, and the caller then
// gets empty bytes.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(PYRELLO_TEST_FIXTURES "/catalog/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The real repository over the small test catalog; `edit` may change the
// catalog bytes after the manifest was written for them.
std::shared_ptr<RecipeRepository> fixtureRepository(const std::function<void(QByteArray &)> &edit = {})
{
    QByteArray catalog = fixture("legacy_recipes.hu.json");
    const QByteArray manifest = fixture("legacy_recipes.hu.manifest.json");
    if (edit) {
        edit(catalog);
    }
    // The bytes are captured by value because the loader is called long after this function has
    // returned. Every name other than the catalog's is answered with the manifest.
    AssetLoader loader = [catalog, manifest](QString name) -> QCoro::Task<QByteArray> {
        co_return name == BundledContentService::catalogAssetName ? catalog : manifest;
    };
    return std::make_shared<LocalRecipeRepository>(BundledContentService(loader), BundledContentMapper({2, 5}));
}

// Keeps the view model's order, so comparing against this list checks the order as well as the
// membership.
QStringList visibleSlugs(const LibraryViewModel &viewModel)
{
    QStringList slugs;
    for (const RecipeSummary &summary : viewModel.recipes()) {
        slugs.append(summary.slug);
    }
    return slugs;
}

// Accented Hungarian letters fold to their base letter, while other characters outside the table
// act as separators. A run of separators becomes one blank and those at the ends vanish, so "
// Füstölt   spareribs!  " gives "fustolt spareribs" and a purely Cyrillic word gives nothing.
TEST(LibrarySearchFoldingTest, FoldsAccentsCaseAndSeparators)
{
    const struct
    {
        const char *text;
        const char *folded;
    } cases[] = {
        {"Sült HÚS", "sult hus"},
        {"csírke", "csirke"},
        {"CSIRKE", "csirke"},
        {"Ő", "o"},
        {"ŰRÜGY", "urugy"},
        {"e\u0301", "e"},               // decomposed é
        {"E\u0301GE\u030B", "ege"},    // decomposed, upper case
        {"fa\u00E7ade", "fa ade"},     // ç is outside the table: a separator
        {"stra\u00DFe", "stra e"},
        {"\u0428\u0430\u0448\u043B\u044B\u043A", ""},
        {"sult-hus", "sult hus"},
        {" - -- ", ""},
        {"  Füstölt   spareribs!  ", "fustolt spareribs"},
        {"2 kg", "2 kg"},
        {"- \u0301a", "a"},            // a mark after a separator adds no blank
        {"74 \u00B0C", "74 c"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LibraryViewModel::normalizeSearchText(s(c.text)), s(c.folded)) << c.text;
    }
}

class LibraryViewModelTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so each starts from a finished load with no
    // filter left over from another.
    void SetUp() override { runTask(viewModel.load()); }

    // Sets both filters on each call. Leaving out the category clears the one from the call
    // before, so successive searches in one test do not affect each other.
    QStringList searchFor(const char *query, std::optional<QString> category = std::nullopt)
    {
        viewModel.selectChapter(category);
        viewModel.setSearchQuery(s(query));
        return visibleSlugs(viewModel);
    }

    LibraryViewModel viewModel{fixtureRepository()};
};

TEST_F(LibraryViewModelTest, LoadsEveryRecipeAndTheCategoriesThatHaveRecipes)
{
    EXPECT_FALSE(viewModel.isLoading());
    EXPECT_EQ(viewModel.failure(), std::nullopt);
    EXPECT_EQ(viewModel.totalCount(), 5);
    EXPECT_EQ(visibleSlugs(viewModel),
              (QStringList{s("zsalyas-marhasteak"), s("aronias-marhanyars"), s("sult-hus-fokhagymas-paccal"),
                           s("fustolt-spareribs"), s("grillezett-csirkecomb")}));
    QStringList filterIds;
    for (const LibraryChapterFilter &filter : viewModel.chapterFilters()) {
        filterIds.append(filter.id);
    }
    EXPECT_EQ(filterIds, (QStringList{s("marha"), s("sertes"), s("lassu-fustolt"), s("szarnyas")}));
    // The position is not the index in this list: the last of the four filters sits at index 3 and
    // has position 4.
    EXPECT_EQ(viewModel.chapterFilters().at(3).position, 4);
    EXPECT_EQ(viewModel.chapterFilters().at(3).image, s("kategoria-szarnyas.webp"));
    EXPECT_FALSE(viewModel.hasActiveFilters());
}

TEST_F(LibraryViewModelTest, TokensAreFoldedAndAllMustOccurAnywhere)
{
    const QStringList roast{s("sult-hus-fokhagymas-paccal")};
    EXPECT_EQ(searchFor("Sült hús"), roast);
    EXPECT_EQ(searchFor("sult-hus"), roast);
    EXPECT_EQ(searchFor("HUS  sult"), roast);                       // any order
    EXPECT_EQ(searchFor("2 kg"), roast);                            // a meta line; ingredients are not searched
    EXPECT_EQ(searchFor("rib"), QStringList{s("fustolt-spareribs")}); // inside a word
    EXPECT_EQ(searchFor("poultry"), QStringList{s("grillezett-csirkecomb")}); // English category title
    EXPECT_EQ(searchFor("szárnyasok"), QStringList{s("grillezett-csirkecomb")});
    // No single recipe holds both tokens; a match on either one alone is not enough.
    EXPECT_EQ(searchFor("sult csirke"), QStringList{});
    // Folds to the two tokens "fa" and "ade", which no recipe holds together.
    EXPECT_EQ(searchFor("fa\u00E7ade"), QStringList{});
    // Folds to no token at all, which narrows nothing, so all five recipes stay.
    EXPECT_EQ(searchFor(" -- ").size(), 5);
}

TEST_F(LibraryViewModelTest, CategoryAndQueryNarrowTogether)
{
    EXPECT_EQ(searchFor("", s("marha")), (QStringList{s("zsalyas-marhasteak"), s("aronias-marhanyars")}));
    EXPECT_EQ(searchFor("steak", s("marha")), QStringList{s("zsalyas-marhasteak")});
    // The same word finds a recipe under "marha", so the empty result comes from combining it with
    // the other category.
    EXPECT_EQ(searchFor("steak", s("sertes")), QStringList{});
    EXPECT_EQ(searchFor("- -", s("sertes")), QStringList{s("sult-hus-fokhagymas-paccal")});
    EXPECT_TRUE(viewModel.hasActiveFilters());
}

TEST_F(LibraryViewModelTest, NotifiesOncePerEffectiveChangeOnly)
{
    // Attached after SetUp has loaded, so the notifications of that load are not counted.
    QSignalSpy spy(&viewModel, &LibraryViewModel::changed);

    viewModel.clearFilters();              // nothing active
    viewModel.selectChapter(std::nullopt); // already none
    viewModel.setSearchQuery(QString());   // already empty
    EXPECT_EQ(spy.count(), 0);

    viewModel.setSearchQuery(s("hus"));
    viewModel.setSearchQuery(s("hus"));
    EXPECT_EQ(spy.count(), 1);

    viewModel.selectChapter(s("sertes"));
    viewModel.selectChapter(s("sertes"));
    EXPECT_EQ(spy.count(), 2);

    viewModel.setSearchQuery(s("hus "));   // same tokens, other text: re-filters and notifies
    EXPECT_EQ(spy.count(), 3);

    viewModel.selectChapter(s("alapok"));  // no recipe has it: no filter, selection cleared
    EXPECT_EQ(viewModel.selectedChapterId(), std::nullopt);
    EXPECT_EQ(spy.count(), 4);
    // An unknown id also resolves to no selection, which is already the state, so nothing is
    // notified.
    viewModel.selectChapter(s("nincs ilyen"));
    EXPECT_EQ(spy.count(), 4);

    viewModel.selectChapter(s("marha"));
    // Drops the query "hus " and the chapter together with one notification: selecting "marha"
    // made five, this makes six.
    viewModel.clearFilters();
    EXPECT_EQ(spy.count(), 6);
    EXPECT_EQ(viewModel.searchQuery(), QString());
    EXPECT_EQ(viewModel.selectedChapterId(), std::nullopt);
    EXPECT_EQ(viewModel.recipes().size(), 5);
}

TEST(LibraryViewModelLoadTest, TamperedBundleShowsNoRecipe)
{
    // Changes one letter's case and keeps the length, so the catalog differs from its manifest in
    // content but not in size.
    LibraryViewModel viewModel(fixtureRepository([](QByteArray &catalog) { catalog.replace("Zs\xC3\xA1ly", "Zs\xC3\xA1lY"); }));
    QSignalSpy spy(&viewModel, &LibraryViewModel::changed);

    runTask(viewModel.load());

    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(viewModel.isLoading());
    // Stops the test here if there is no failure, because the next lines dereference it.
    ASSERT_TRUE(viewModel.failure());
    EXPECT_EQ(viewModel.failure()->kind, FailureKind::Content);
    EXPECT_TRUE(viewModel.failure()->message.startsWith(s("assets/content/legacy_recipes.hu.json SHA-256 mismatch")))
        << viewModel.failure()->message.toStdString();
    EXPECT_TRUE(viewModel.recipes().isEmpty());
    EXPECT_TRUE(viewModel.chapterFilters().isEmpty());
    EXPECT_EQ(viewModel.totalCount(), 0);
}

// Serves prepared answers, each held until release() when `hold` is set.
class ScriptedRepository : public QObject, public RecipeRepository
{
    Q_OBJECT
public:
    // One function per fetch, taken in order, so a test must supply at least as many as the
    // fetches it causes.
    QList<std::function<QList<RecipeSummary>()>> answers;
    bool hold = false;
    int calls = 0;

    // Only wakes a fetch that is already waiting. A release sent before the load has started is
    // lost, and a held fetch would then wait on.
    void release() { Q_EMIT released(); }

    QCoro::Task<QList<RecipeSummary>> fetchRecipeSummaries() override
    {
        // Copied and counted before any waiting, so `calls` includes a fetch that is still held.
        const auto answer = answers.at(calls++);
        if (hold) {
            co_await qCoro(this, &ScriptedRepository::released);
        }
        // Runs the answer inside the coroutine, so one that throws reaches whoever awaits the
        // fetch, as a failing repository would.
        co_return answer();
    }
    QCoro::Task<std::optional<RecipeDetail>> fetchRecipeById(QString) override { co_return std::nullopt; }
    QCoro::Task<RecipeCatalog> fetchCatalog() override { co_return RecipeCatalog{}; }

Q_SIGNALS:
    void released();
};

// The slug doubles as the Hungarian title, and the fields these tests do not need stay empty.
RecipeSummary summary(const char *slug, const char *categoryId, int position)
{
    const LocalizedText title({{s("hu"), s(slug)}}, s("hu"));
    return RecipeSummary{s(slug), s(slug), title, title, s(categoryId), title, {}, {}, {}, {}, position};
}

TEST(LibraryViewModelLoadTest, SecondLoadWhileRunningIsIgnored)
{
    auto repository = std::make_shared<ScriptedRepository>();
    repository->answers = {[] { return QList<RecipeSummary>{summary("a", "x", 0)}; }};
    repository->hold = true;
    LibraryViewModel viewModel(repository);

    // A QCoro task starts running at once and goes on until the held fetch suspends it, so the
    // loading state is visible on the next line.
    auto first = viewModel.load();
    EXPECT_TRUE(viewModel.isLoading());
    // Finishes while the first load is still held, which shows that it neither waits nor fetches.
    // The release has to come after it, or the two loads would not overlap.
    runTask(viewModel.load());
    repository->release();
    runTask(std::move(first));

    EXPECT_EQ(repository->calls, 1);
    EXPECT_FALSE(viewModel.isLoading());
    EXPECT_EQ(viewModel.recipes().size(), 1);
}

TEST(LibraryViewModelLoadTest, ViewModelDestroyedWhileLoadingIsNotTouched)
{
    auto repository = std::make_shared<ScriptedRepository>();
    repository->answers = {[] { return QList<RecipeSummary>{summary("a", "x", 0)}; }};
    repository->hold = true;
    auto viewModel = std::make_unique<LibraryViewModel>(repository);

    auto pending = viewModel->load();
    // Destroys the view model while its load is suspended. The test's own pointer keeps the
    // repository alive, so the release can still resume the fetch.
    viewModel.reset();
    repository->release();
    // The load must run to its end without using the destroyed view model.
    runTask(std::move(pending));
    EXPECT_EQ(repository->calls, 1);
}

TEST(LibraryViewModelLoadTest, ReloadKeepsAValidSelectionDropsAStaleOneAndKeepsListsOnFailure)
{
    auto repository = std::make_shared<ScriptedRepository>();
    repository->answers = {
        [] { return QList<RecipeSummary>{summary("a", "x", 0), summary("b", "y", 1)}; },
        [] { return QList<RecipeSummary>{summary("a", "x", 0), summary("c", "y", 1)}; },
        [] { return QList<RecipeSummary>{summary("a", "x", 0)}; },
        []() -> QList<RecipeSummary> { throw BundledContentException(s("broken")); },
    };
    LibraryViewModel viewModel(repository);
    runTask(viewModel.load());
    viewModel.selectChapter(s("y"));

    // The second answer still has a recipe in "y", so the selection survives and shows the new
    // recipe "c" in place of "b".
    runTask(viewModel.load());
    EXPECT_EQ(viewModel.selectedChapterId(), s("y"));
    EXPECT_EQ(visibleSlugs(viewModel), QStringList{s("c")});

    // Nothing is in "y" any more. Keeping that selection would leave the list empty, so it is
    // dropped and "a" shows.
    runTask(viewModel.load());
    EXPECT_EQ(viewModel.selectedChapterId(), std::nullopt);
    EXPECT_EQ(visibleSlugs(viewModel), QStringList{s("a")});

    // The fourth answer throws: the failure is set, while the recipe and the single filter from
    // the third load remain.
    runTask(viewModel.load());
    EXPECT_EQ(viewModel.failure(), (Failure{FailureKind::Content, s("broken")}));
    EXPECT_EQ(visibleSlugs(viewModel), QStringList{s("a")});
    EXPECT_EQ(viewModel.chapterFilters().size(), 1);
}

} // namespace

#include "library_view_model_test.moc"
