#pragma once

#include "domain/models/active_cook_session.h"
#include "domain/models/recipe_detail.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Which coach tips of a cook's current step show and which a person may hide
// or bring back. A safety tip always shows and never counts as hidden.

// The current step's tips that show: safety tips always, the others unless hidden.
QList<RecipeCoachTip> shownCoachTips(const RecipeDetail &recipe, const ActiveCookSession &cook);

// How many of the current step's tips are hidden.
int hiddenCoachTipCount(const RecipeDetail &recipe, const ActiveCookSession &cook);

// The cook's hidden tips with `tipId` among them; none when it is no tip of
// the current step that may hide, or is hidden already.
std::optional<QSet<QString>> hidingCoachTip(const RecipeDetail &recipe, const ActiveCookSession &cook,
                                            const QString &tipId);

// The cook's hidden tips without those of the current step; none when none
// of them is hidden.
std::optional<QSet<QString>> showingCurrentCoachTips(const RecipeDetail &recipe, const ActiveCookSession &cook);
