/*
 * Matches a recipe's coach tips against the cook's current step and its set of hidden tip ids. The
 * functions change neither argument: those that hide or restore return a new full set for the
 * caller to store, or none when there is nothing to store.
 */
#include "ui/cook/view_models/cook_coach_tips.h"

#include <algorithm>

namespace {

// A tip of the cook's current step that a person may hide.
bool hidesOnCurrentStep(const RecipeCoachTip &tip, const ActiveCookSession &cook)
{
    // Leaving safety tips out here keeps counting, hiding and restoring in agreement about them.
    return tip.stepIndex == cook.currentStepIndex() && tip.kind != RecipeCoachTipKind::Safety;
}

} // namespace

QList<RecipeCoachTip> shownCoachTips(const RecipeDetail &recipe, const ActiveCookSession &cook)
{
    QList<RecipeCoachTip> tips;
    const QSet<QString> &hidden = cook.dismissedCoachTipIds();
    for (const RecipeCoachTip &tip : recipe.coachTips) {
        // A safety tip passes even if its id is in the hidden set.
        if (tip.stepIndex == cook.currentStepIndex()
            && (tip.kind == RecipeCoachTipKind::Safety || !hidden.contains(tip.id))) {
            tips.append(tip);
        }
    }
    return tips;
}

int hiddenCoachTipCount(const RecipeDetail &recipe, const ActiveCookSession &cook)
{
    const QSet<QString> &hidden = cook.dismissedCoachTipIds();
    return int(std::count_if(recipe.coachTips.begin(), recipe.coachTips.end(), [&](const RecipeCoachTip &tip) {
        // Counting over the recipe's tips ignores hidden ids that belong to other steps.
        return hidesOnCurrentStep(tip, cook) && hidden.contains(tip.id);
    }));
}

std::optional<QSet<QString>> hidingCoachTip(const RecipeDetail &recipe, const ActiveCookSession &cook,
                                            const QString &tipId)
{
    const bool mayHide = std::any_of(recipe.coachTips.begin(), recipe.coachTips.end(), [&](const RecipeCoachTip &tip) {
        return tip.id == tipId && hidesOnCurrentStep(tip, cook);
    });
    if (!mayHide || cook.dismissedCoachTipIds().contains(tipId)) {
        return std::nullopt;
    }
    QSet<QString> hidden = cook.dismissedCoachTipIds();
    hidden.insert(tipId);
    return hidden;
}

std::optional<QSet<QString>> showingCurrentCoachTips(const RecipeDetail &recipe, const ActiveCookSession &cook)
{
    QSet<QString> hidden = cook.dismissedCoachTipIds();
    const qsizetype before = hidden.size();
    for (const RecipeCoachTip &tip : recipe.coachTips) {
        if (hidesOnCurrentStep(tip, cook)) {
            hidden.remove(tip.id);
        }
    }
    // The loop can only remove, so an equal size means no change. With {a, b} hidden and a on this
    // step, 2 becomes 1 and {b} is returned.
    if (hidden.size() == before) {
        return std::nullopt;
    }
    return hidden;
}
