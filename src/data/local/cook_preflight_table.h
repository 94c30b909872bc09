/*
 * Describes the checklist rows, each holding the state of one item for one recipe.
 */
#pragma once

#include "data/local/table_schema.h"

// cook_preflight_checks: the confirmed items of a recipe's pre-cook checklist.
#define PYRELLO_COOK_PREFLIGHT_CHECKS_COLUMNS(C)                      \
    C(QString, recipeId, "recipe_id", column::plain())                \
    C(QString, itemKey, "item_key", column::plain())                  \
    C(bool, isChecked, "is_checked", column::defaultsTo("1"))         \
    C(QDateTime, updatedAtUtc, "updated_at_utc", column::plain())
// Inserting a row without is_checked confirms the item; an unchecked one needs an explicit 0.
PYRELLO_TABLE(CookPreflightChecksTable, CookPreflightCheckRow, CookPreflightChecksCompanion,
              PYRELLO_COOK_PREFLIGHT_CHECKS_COLUMNS)
