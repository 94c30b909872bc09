/*
 * Runs LocalRecipeRepository on in-memory assets and checks what it returns and how often it
 * loads. The requests are coroutine tasks: a test may start several, let the held reads go on, and
 * then collect each result or exception. Counts of asset reads show whether requests shared a
 * load, reused a finished one or started again. A catalog altered by one byte provides the failing
 * loads.
 */
#include "catalog_test_support.h"
#include "support/utf8.h"

#include "data/services/bundled_content/bundled_content_exception.h"
#include "data/stores/local_recipe_repository.h"
#include "support/task_helpers.h"

#include <gtest/gtest.h>

#include <semaphore>

using namespace test_catalog;

namespace {

// The totals must match the fixture, or the mapper rejects it. The loader shares ownership of the
// assets, so a test can replace files and read the counters after the repository is built.
LocalRecipeRepository repositoryOver(const std::shared_ptr<FakeAssets> &assets)
{
    return LocalRecipeRepository(BundledContentService(loaderFor(assets)), BundledContentMapper(totals));
}

QByteArray tamperedCatalog()
{
    QByteArray bytes = catalogBytes();
    // Replaces one byte by a different one whatever it was: 'a' becomes 'b', anything else becomes
    // 'a'. The length stays the same, so the manifest's byte length still holds and the digest is
    // what fails.
    bytes[200] = bytes[200] == 'a' ? 'b' : 'a';
    return bytes;
}

QStringList titles(const QList<RecipeSummary> &summaries)
{
    QStringList result;
    // The result of find is dereferenced directly, so each summary needs a Hungarian title.
    for (const RecipeSummary &summary : summaries) {
        result.append(*summary.title.find(s("hu")));
    }
    return result;
}

// Titles are compared by UTF-16 code unit, not by Hungarian dictionary order: Z is U+005A and Á is
// U+00C1, so Z comes first.
TEST(LocalRecipeRepositoryTest, SummariesFollowCategoryPositionThenUtf16TitleOrder)
{
    auto repository = repositoryOver(FakeAssets::of(manifestBytes(), catalogBytes()));

    const QList<RecipeSummary> summaries = runTask(repository.fetchRecipeSummaries());

    // "Z…" before "Á…" within one category; a later category after an earlier one
    // whatever the titles ("Füstölt" in position 3 after "Sült" in position 2).
    EXPECT_EQ(titles(summaries), (QStringList{s("Zsályás marhasteak"), s("Ároniás marhanyárs"),
                                              s("Sült hús fokhagymás páccal"), s("Füstölt spareribs"),
                                              s("Grillezett csirkecomb")}));
    const RecipeSummary &chicken = summaries.at(4);
    EXPECT_EQ(chicken.slug, s("grillezett-csirkecomb"));
    EXPECT_EQ(chicken.categoryId, s("szarnyas"));
    EXPECT_EQ(chicken.categoryPosition, 4);
    EXPECT_EQ(chicken.categoryImage, s("kategoria-szarnyas.webp"));
    EXPECT_EQ(chicken.categoryTitle.resolve(AppLocale(s("en"))), s("Poultry"));
    EXPECT_EQ(chicken.image, s("grillezett-csirkecomb.webp"));
    EXPECT_EQ(chicken.meta.size(), 4);
    // Stops the test on a wrong size, since at() below needs both entries to exist.
    ASSERT_EQ(chicken.recommendedCategoryTitles.size(), 2);
    EXPECT_EQ(chicken.recommendedCategoryTitles.at(0).resolve(AppLocale(s("hu"))), s("Szószok és mártogatósok"));
    EXPECT_EQ(chicken.recommendedCategoryTitles.at(1).resolve(AppLocale(s("en"))), s("Vegetables and sides"));
}

TEST(LocalRecipeRepositoryTest, FetchByIdMatchesExactlyAndBuildsTheDetail)
{
    auto assets = FakeAssets::of(manifestBytes(), catalogBytes());
    auto repository = repositoryOver(assets);
    const RecipeCatalog catalog = runTask(repository.fetchCatalog());
    // Refers into the catalog above, which therefore has to live until the end of the test.
    const Recipe &steak = catalog.chapters.at(0).recipes.at(0);

    const std::optional<RecipeDetail> detail = runTask(repository.fetchRecipeById(steak.id));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->id, steak.id);
    EXPECT_EQ(detail->categoryTitle.resolve(AppLocale(s("en"))), s("Beef"));
    EXPECT_EQ(detail->steps, steak.steps);
    EXPECT_EQ(detail->ingredients, steak.ingredients);
    EXPECT_EQ(detail->sourceLocale, s("hu"));
    EXPECT_EQ(detail->reviewStatus, s("needs_review"));
    EXPECT_EQ(detail->guidanceReviewStatus, s("needs_review"));
    EXPECT_EQ(detail->equipment.size(), 2);
    EXPECT_EQ(detail->coachTips.size(), 2);
    EXPECT_EQ(detail->recommendedCategoryTitles.size(), 2);

    // Ids are matched without folding case, so the upper-case form finds nothing. The next line
    // asks for a well-formed id that the catalog does not hold; both give an empty result, not an
    // exception.
    EXPECT_EQ(runTask(repository.fetchRecipeById(steak.id.toUpper())), std::nullopt);
    EXPECT_EQ(runTask(repository.fetchRecipeById(s("3acb5304-38ff-592f-bc77-bc5cb94701e7"))), std::nullopt);
    // One catalog fetch and three lookups together cost a single read.
    EXPECT_EQ(assets->catalogReads(), 1);
}

TEST(LocalRecipeRepositoryTest, EmptyIdYieldsNoneWithoutLoading)
{
    // With this catalog a load would end in an exception, so an empty result already shows that
    // none was awaited; the manifest count confirms that none began.
    auto assets = FakeAssets::of(manifestBytes(), tamperedCatalog());
    auto repository = repositoryOver(assets);

    EXPECT_EQ(runTask(repository.fetchRecipeById(QString())), std::nullopt);
    EXPECT_EQ(assets->manifestReads(), 0);
}

TEST(LocalRecipeRepositoryTest, ConcurrentFirstRequestsShareOneLoad)
{
    auto assets = FakeAssets::of(manifestBytes(), catalogBytes());
    // Without the gate an in-memory read finishes at once, and the first load could be over before
    // the second request is made. It has to be set before the first request because the loader
    // looks at it on each read.
    assets->gate = std::make_shared<AssetGate>();
    auto repository = repositoryOver(assets);

    auto summaries = repository.fetchRecipeSummaries();
    auto info = repository.fetchContentPackageInfo();
    // Must come before the tasks are run to their end, since they wait for this signal. The gate
    // stays open, so later reads pass straight through.
    assets->gate->open();

    EXPECT_EQ(runTask(std::move(summaries)).size(), 5);
    const ContentPackageInfo package = runTask(std::move(info));
    EXPECT_EQ(assets->manifestReads(), 1);
    EXPECT_EQ(assets->catalogReads(), 1);

    // The expected digest is taken from the fixture manifest, so it follows the fixture when that
    // changes. The 2 and 5 are the chapter and recipe totals.
    EXPECT_EQ(package, (ContentPackageInfo{s("pyrello-test-catalog"), 3, 2, 5, s("hu"), s("needs_review"),
                                           ContentPackageDigest{s("sha256"), parse(manifestBytes())["integrity"]["value"]
                                                                                 .get<std::string>()
                                                                                 .c_str()}}));
    runTask(repository.fetchCatalog());
    EXPECT_EQ(assets->catalogReads(), 1); // a successful load is never repeated
}

TEST(LocalRecipeRepositoryTest, FailedLoadReachesEveryWaiterAndIsRetriedByTheNextRequest)
{
    auto assets = FakeAssets::of(manifestBytes(), tamperedCatalog());
    assets->gate = std::make_shared<AssetGate>();
    auto repository = repositoryOver(assets);

    auto first = repository.fetchRecipeSummaries();
    auto second = repository.fetchRecipeById(s("cec43eda-095b-5254-815b-ac50af160c18"));
    assets->gate->open();
    const QString message = expectThrows<BundledContentException>(std::move(first)).message();
    EXPECT_TRUE(message.startsWith(s("assets/content/legacy_recipes.hu.json SHA-256 mismatch"))) << message.toStdString();
    // Both waiters receive the same failure, and the count below shows that the second did not
    // start a load of its own.
    EXPECT_EQ(expectThrows<BundledContentException>(std::move(second)).message(), message);
    EXPECT_EQ(assets->catalogReads(), 1);

    // The loader reads from the same shared assets, so the repository sees the good catalog on its
    // next attempt.
    assets->files.insert(BundledContentService::catalogAssetName, catalogBytes());
    EXPECT_EQ(runTask(repository.fetchRecipeSummaries()).size(), 5);
    // A retry starts from the beginning: the manifest is read again along with the catalog.
    EXPECT_EQ(assets->manifestReads(), 2);
    EXPECT_EQ(assets->catalogReads(), 2);
}

TEST(LocalRecipeRepositoryTest, MapperFailureIsAlsoForgotten)
{
    // A consistent package the mapper rejects: the shipped totals do not hold.
    auto assets = FakeAssets::of(manifestBytes(), catalogBytes());
    // A default mapper expects other totals than the fixture's 2 chapters and 5 recipes. The
    // digest is right here, so the failure arises only after both assets have been read.
    LocalRecipeRepository repository(BundledContentService(loaderFor(assets)), BundledContentMapper());

    EXPECT_TRUE(expectThrows<BundledContentException>(repository.fetchContentPackageInfo())
                    .message()
                    .startsWith(s("Expected reported and actual catalog counts")));
    // Fails again, and the count of 2 below shows that the request loaded anew instead of
    // replaying a stored failure.
    expectThrows<BundledContentException>(repository.fetchContentPackageInfo());
    EXPECT_EQ(assets->catalogReads(), 2);
}

} // namespace

namespace {

TEST(LocalRecipeRepositoryTest, APooledLoadCarriesItsResultAndItsFailureBackAndIsRetried)
{
    auto assets = FakeAssets::of(manifestBytes(), tamperedCatalog());
    // The pooled thread's reads wait until both requests are made, however soon
    // the pool would otherwise end a failing load.
    auto held = std::make_shared<std::binary_semaphore>(0);
    // A lambda's captures live in the lambda object, not in the coroutine frame, so the stored
    // loader has to outlive each read it starts.
    AssetLoader heldRead = [read = loaderFor(assets), held](QString name) -> QCoro::Task<QByteArray> {
        // Blocks the whole thread, not just the coroutine, so this works only with the pooled
        // load: on the test's own thread the release further down would never be reached. Handing
        // the permit straight back lets the following reads through and keeps the count at one or
        // below, as a binary semaphore requires.
        held->acquire();
        held->release();
        co_return co_await read(std::move(name));
    };
    LocalRecipeRepository repository(BundledContentService(heldRead), BundledContentMapper(totals),
                                     LocalRecipeRepository::LoadThread::Pooled);

    auto first = repository.fetchRecipeSummaries();
    auto second = repository.fetchContentPackageInfo();
    // Released only after both requests exist. Any earlier, the failing load could end first and
    // the second request would start another, giving two catalog reads instead of one.
    held->release();
    const QString message = expectThrows<BundledContentException>(std::move(first)).message();
    EXPECT_TRUE(message.startsWith(s("assets/content/legacy_recipes.hu.json SHA-256 mismatch"))) << message.toStdString();
    EXPECT_EQ(expectThrows<BundledContentException>(std::move(second)).message(), message);
    EXPECT_EQ(assets->catalogReads(), 1);

    // Both tasks have ended, so no pooled read is using this unlocked hash while it changes.
    assets->files.insert(BundledContentService::catalogAssetName, catalogBytes());
    EXPECT_EQ(titles(runTask(repository.fetchRecipeSummaries())).size(), 5);
    EXPECT_EQ(assets->catalogReads(), 2);
}

} // namespace
