/*
 * Checks the free functions that decide which coach tips the current step shows, how many it
 * hides, and which set of hidden ids a hide or show action should store. Each table row starts a
 * cook with its own hidden set and passes the same recipe and session to all four functions.
 */
#include "cook_session_test_support.h"

#include "ui/cook/view_models/cook_coach_tips.h"

namespace {

// The coached recipe (a technique and a safety tip on step 0, a rest tip on
// step 1) with its cook on step 0, hiding `hidden`.
class CookCoachTipsTest : public CookSessionViewModelTest
{
protected:
    ActiveCookSession cookHiding(QSet<QString> hidden)
    {
        const ActiveCookSession cook = startCook(recipeA);
        // Returns the session that comes back from the save, since the one from startCook predates
        // the hidden ids.
        return runTask(sessionStore->setDismissedCoachTipIds(cook.sessionId(), std::move(hidden)));
    }

    static QStringList idsOf(const QList<RecipeCoachTip> &tips)
    {
        QStringList ids;
        for (const RecipeCoachTip &tip : tips) {
            ids << tip.id;
        }
        return ids;
    }
};

TEST_F(CookCoachTipsTest, OnlyANonSafetyTipOfTheCurrentStepHidesAndComesBack)
{
    struct Case
    {
        QSet<QString> hidden;
        QStringList shown;
        // Counts hidden tips of the current step alone: with just tip-rest hidden, which belongs
        // to step 1, it is 0.
        int hiddenCount;
        const char *toHide;
        // In both results nullopt means there is nothing to save, whereas an empty set is a real
        // result: bringing back the only hidden tip leaves no ids.
        std::optional<QSet<QString>> afterHiding;
        std::optional<QSet<QString>> afterShowing;
    };
    const QString technique = QStringLiteral("tip-technique");
    const QString safety = QStringLiteral("tip-safety");
    const QString rest = QStringLiteral("tip-rest");
    const std::vector<Case> cases{
        {{}, {technique, safety}, 0, "tip-technique", QSet<QString>{technique}, std::nullopt},
        {{}, {technique, safety}, 0, "tip-safety", std::nullopt, std::nullopt},
        {{}, {technique, safety}, 0, "tip-rest", std::nullopt, std::nullopt}, // another step's
        {{}, {technique, safety}, 0, "no-such-tip", std::nullopt, std::nullopt},
        {{technique}, {safety}, 1, "tip-technique", std::nullopt, QSet<QString>{}},
        // another step's hidden tip stays hidden when this step's come back
        {{technique, rest}, {safety}, 1, "tip-technique", std::nullopt, QSet<QString>{rest}},
        {{rest}, {technique, safety}, 0, "tip-technique", QSet<QString>{technique, rest}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.toHide);
        // Starting the cook also fills the catalog, so this has to come before the recipe is
        // dereferenced.
        const ActiveCookSession cook = cookHiding(c.hidden);
        const RecipeDetail &recipe = *catalog->recipe;

        EXPECT_EQ(idsOf(shownCoachTips(recipe, cook)), c.shown);
        EXPECT_EQ(hiddenCoachTipCount(recipe, cook), c.hiddenCount);
        EXPECT_EQ(hidingCoachTip(recipe, cook, QString::fromLatin1(c.toHide)), c.afterHiding);
        EXPECT_EQ(showingCurrentCoachTips(recipe, cook), c.afterShowing);
    }
}

} // namespace
