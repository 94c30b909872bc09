/*
 * Lists the columns of shopping_list_items once, as a macro that applies another macro, C, to each
 * column, so that whatever is generated from the list shares the same names, types and SQL rules.
 * Each entry gives the C++ type, the field name, the SQL name and the column rule.
 */
#pragma once

#include "data/local/table_schema.h"

// shopping_list_items: one row per ingredient line of one source (a recipe or "__manual__").
#define PYRELLO_SHOPPING_LIST_ITEMS_COLUMNS(C)                                                          \
    C(QString, itemId, "item_id", column::plain())                                                      \
    C(QString, recipeId, "recipe_id", column::plain())                                                  \
    C(QString, recipeTitleJson, "recipe_title_json", column::plain())                                   \
    C(QString, recipeTitleFallbackLanguageCode, "recipe_title_fallback_language_code", column::plain()) \
    C(QString, rawText, "raw_text", column::length(1, 500))                                             \
    C(QString, normalizedKey, "normalized_key", column::length(1, 500))                                 \
    C(bool, isManual, "is_manual", column::defaultsTo("0"))                                             \
    C(bool, isChecked, "is_checked", column::defaultsTo("0"))                                           \
    C(QDateTime, addedAtUtc, "added_at_utc", column::plain())                                           \
    C(QDateTime, updatedAtUtc, "updated_at_utc", column::plain())
// The schema upgrade adds is_manual by its SQL name to existing tables, so that name and its
// default of 0 must stay usable for old rows.
PYRELLO_TABLE(ShoppingListItemsTable, ShoppingListItemRow, ShoppingListItemsCompanion,
              PYRELLO_SHOPPING_LIST_ITEMS_COLUMNS)
