#pragma once

#include "domain/models/recipe_detail.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class CookPreflightPresenter;
class CookSessionRepository;
class ShoppingListRepository;
class TimingPlanSheetPresenter;

// The features the recipe detail's actions hand over to. The app registers
// every one; an action whose feature is missing does nothing.
struct RecipeDetailServices
{
    std::shared_ptr<CookSessionRepository> cookSessions;
    std::shared_ptr<CookPreflightPresenter> cookPreflight;
    std::shared_ptr<TimingPlanSheetPresenter> timingPlanSheet;
    std::shared_ptr<ShoppingListRepository> shoppingList;
};

// The three actions of the recipe detail screen. Each shows its outcome as a
// floating message over `context`'s window and ends silently once `context`
// is gone.

// Starts a guided cook: an active cook of the same recipe is simply reopened;
// another recipe's cook is replaced only after the user agrees; a new cook
// starts only after the completed preflight checklist. Goes to "/cook".
QCoro::Task<> startCook(QPointer<QWidget> context, RecipeDetailServices services, RecipeDetail recipe);

// Opens the timing plan sheet; a saved plan says "Serving plan saved.".
QCoro::Task<> planTiming(QPointer<QWidget> context, RecipeDetailServices services, RecipeDetail recipe);

// Adds the recipe's ingredient lines to the shopping list and says how many
// were new.
QCoro::Task<> addToShoppingList(QPointer<QWidget> context, RecipeDetailServices services, RecipeDetail recipe);

// The replace question's dialog object name and its two buttons' names.
inline constexpr const char *replaceDialogKey = "recipe-detail-replace-dialog";
inline constexpr const char *replaceConfirmKey = "recipe-detail-replace-confirm";
inline constexpr const char *replaceCancelKey = "recipe-detail-replace-cancel";
