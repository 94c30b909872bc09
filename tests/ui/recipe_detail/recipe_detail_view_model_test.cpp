/*
 * Drives RecipeDetailViewModel without widgets over the counting CatalogRecipes, and checks the
 * state it ends in, how often it read and when it notified. The parameterised cases cover one load
 * for each kind of id; the single tests cover retry, overlapping loads, disposal and deletion.
 * Tests that need a read in flight close the gate before load, act on the model, then open the
 * gate and run the stored task to its end.
 */
#include "recipe_detail_test_support.h"

#include "support/task_helpers.h"
#include "ui/recipe_detail/view_models/recipe_detail_view_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct LoadCase
{
    const char *name;
    QString recipeId;
    LoadState state;
    // Calls that must reach the repository; 0 means the id is turned down before a read.
    int reads;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const LoadCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecipeDetailLoadTest : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(RecipeDetailLoadTest, EndsInItsStateAfterTheExpectedReads)
{
    const LoadCase &c = GetParam();
    auto recipes = std::make_shared<CatalogRecipes>();
    RecipeDetailViewModel model(recipes, c.recipeId);
    EXPECT_EQ(model.state(), LoadState::Loading);
    // Attached after construction, so it counts only what load emits.
    QSignalSpy changed(&model, &RecipeDetailViewModel::changed);

    runTask(model.load());

    EXPECT_EQ(model.state(), c.state);
    EXPECT_EQ(recipes->reads, c.reads);
    EXPECT_EQ(model.recipe().has_value(), c.state == LoadState::Ready);
    EXPECT_FALSE(model.isLoading());
    // A read notifies when it starts and when it ends; a rejected id once.
    EXPECT_EQ(changed.size(), c.reads == 0 ? 1 : 2);
    if (model.recipe()) {
        EXPECT_EQ(model.recipe()->id, c.recipeId);
    }
}

// The last two ids differ from the catalog id in one digit: 5254 becomes 4254, whose first digit
// is the UUID version, and 815b becomes c15b, whose first digit must be 8, 9, a or b. The unknown
// id is well formed, so it costs one read before it ends as NotFound.
INSTANTIATE_TEST_SUITE_P(
    Ids, RecipeDetailLoadTest,
    ::testing::Values(
        LoadCase{"catalogRecipe", firstRecipeId, LoadState::Ready, 1},
        LoadCase{"unknownVersion5", QStringLiteral("00000000-0000-5000-8000-000000000000"),
                 LoadState::NotFound, 1},
        LoadCase{"notAnId", QStringLiteral("abc"), LoadState::NotFound, 0},
        LoadCase{"empty", QString(), LoadState::NotFound, 0},
        LoadCase{"upperCase", firstRecipeId.toUpper(), LoadState::NotFound, 0},
        LoadCase{"trailingNewline", firstRecipeId + QStringLiteral("\n"), LoadState::NotFound, 0},
        LoadCase{"braces", QStringLiteral("{") + firstRecipeId + QStringLiteral("}"),
                 LoadState::NotFound, 0},
        LoadCase{"version4", QStringLiteral("cec43eda-095b-4254-815b-ac50af160c18"), LoadState::NotFound,
                 0},
        LoadCase{"badVariant", QStringLiteral("cec43eda-095b-5254-c15b-ac50af160c18"),
                 LoadState::NotFound, 0}),
    [](const ::testing::TestParamInfo<LoadCase> &info) { return std::string(info.param.name); });

TEST(RecipeDetailViewModelTest, FailedReadIsAnErrorThatRetryRecovers)
{
    auto recipes = std::make_shared<CatalogRecipes>();
    // The first load uses up this one failure, so the second reaches the catalog. Both count as
    // reads, since the counter goes up before the throw.
    recipes->failuresLeft = 1;
    RecipeDetailViewModel model(recipes, firstRecipeId);

    runTask(model.load());
    EXPECT_EQ(model.state(), LoadState::Failed);
    EXPECT_EQ(model.failure(), (Failure{FailureKind::Unexpected, QStringLiteral("the catalog could not be read")}));
    EXPECT_FALSE(model.recipe());

    runTask(model.load());
    EXPECT_EQ(model.state(), LoadState::Ready);
    EXPECT_EQ(model.failure(), std::nullopt);
    EXPECT_EQ(recipes->reads, 2);
}

TEST(RecipeDetailViewModelTest, LoadWhileLoadingDoesNothing)
{
    auto recipes = std::make_shared<CatalogRecipes>();
    recipes->gate.close();
    RecipeDetailViewModel model(recipes, firstRecipeId);

    // The task runs eagerly as far as the closed gate, so the read is already counted when load
    // returns.
    auto first = model.load();
    EXPECT_TRUE(model.isLoading());
    // This load has to finish while the gate is still closed, so it can neither read nor wait for
    // the first one.
    runTask(model.load());
    EXPECT_EQ(recipes->reads, 1);
    EXPECT_EQ(model.state(), LoadState::Loading);

    recipes->gate.open();
    runTask(std::move(first));
    EXPECT_EQ(model.state(), LoadState::Ready);
}

TEST(RecipeDetailViewModelTest, DisposedModelKeepsLoadingSilently)
{
    auto recipes = std::make_shared<CatalogRecipes>();
    recipes->gate.close();
    RecipeDetailViewModel model(recipes, firstRecipeId);
    auto load = model.load();
    // Attached once the load has begun, so the notification of its start is not counted and the
    // spy must stay empty.
    QSignalSpy changed(&model, &RecipeDetailViewModel::changed);

    model.dispose();
    recipes->gate.open();
    runTask(std::move(load));

    EXPECT_EQ(model.state(), LoadState::Ready);
    EXPECT_TRUE(changed.isEmpty());
}

TEST(RecipeDetailViewModelTest, ModelDeletedDuringReadIsNotTouched)
{
    auto recipes = std::make_shared<CatalogRecipes>();
    recipes->gate.close();
    auto model = std::make_unique<RecipeDetailViewModel>(recipes, firstRecipeId);
    auto load = model->load();

    // The model goes while its coroutine waits at the gate. The task is held by the test and
    // outlives it, so the resumed load must finish without using the model.
    model.reset();
    recipes->gate.open();
    runTask(std::move(load));
    EXPECT_EQ(recipes->reads, 1);
}

} // namespace
