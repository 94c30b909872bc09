#pragma once

#include "domain/models/recipe_detail.h"

#include <QCoro/QCoroTask>

class QWidget;
class Registry;

// The three actions of the recipe detail screen. Each takes its collaborators
// from `registry`, shows its outcome as a floating message over `context`'s
// window and ends silently once `context` is gone. When the feature behind
// an action is not in the registry, the action says it is not available yet.

// Starts a guided cook: an active cook of the same recipe is simply reopened;
// another recipe's cook is replaced only after the user agrees; a new cook
// starts only after the completed preflight checklist. Goes to "/cook".
QCoro::Task<> startCook(QWidget *context, Registry &registry, RecipeDetail recipe);

// Opens the timing plan sheet; a saved plan says "Serving plan saved.".
QCoro::Task<> planTiming(QWidget *context, Registry &registry, RecipeDetail recipe);

// Adds the recipe's ingredient lines to the shopping list and says how many
// were new.
QCoro::Task<> addToShoppingList(QWidget *context, Registry &registry, RecipeDetail recipe);

// The replace question's dialog object name and its two buttons' names.
inline constexpr const char *replaceDialogKey = "recipe-detail-replace-dialog";
inline constexpr const char *replaceConfirmKey = "recipe-detail-replace-confirm";
inline constexpr const char *replaceCancelKey = "recipe-detail-replace-cancel";
