/*
 * Describes one stored cooking timetable per recipe as a single column list, from which the full
 * row, the partial row, the column specs and the visitor are all generated. A column's place in
 * the list is its index everywhere, so those four stay in step. Each phase has a required minute
 * count and an optional maximum, where an empty one means no upper figure is stored.
 */
#pragma once

#include "data/local/table_schema.h"

// timing_plans: at most one back-timed plan per recipe.
#define PYRELLO_TIMING_PLANS_COLUMNS(C)                                                                  \
    C(QString, recipeId, "recipe_id", column::plain())                                                   \
    C(QString, recipeTitleJson, "recipe_title_json", column::plain())                                    \
    C(QString, recipeTitleFallbackLanguageCode, "recipe_title_fallback_language_code", column::plain())  \
    C(QDateTime, servingAtUtc, "serving_at_utc", column::plain())                                        \
    C(qint64, preparationMinutes, "preparation_minutes", column::plain())                                \
    C(std::optional<qint64>, preparationMaximumMinutes, "preparation_maximum_minutes", column::plain())   \
    C(qint64, grillHeatingMinutes, "grill_heating_minutes", column::plain())                             \
    C(std::optional<qint64>, grillHeatingMaximumMinutes, "grill_heating_maximum_minutes", column::plain()) \
    C(qint64, cookingMinutes, "cooking_minutes", column::plain())                                        \
    C(std::optional<qint64>, cookingMaximumMinutes, "cooking_maximum_minutes", column::plain())           \
    C(qint64, restingMinutes, "resting_minutes", column::plain())                                        \
    C(std::optional<qint64>, restingMaximumMinutes, "resting_maximum_minutes", column::plain())           \
    C(qint64, bufferMinutes, "buffer_minutes", column::plain())                                          \
    C(bool, reminderEnabled, "reminder_enabled", column::defaultsTo("0"))                                \
    C(QDateTime, updatedAtUtc, "updated_at_utc", column::plain())
// A default-built row holds cookingMinutes 0, which the table's CHECK (at least 1) refuses, so set
// it before writing. On insert a partial row may omit the optional maximums and reminderEnabled,
// which has the SQL default 0.
PYRELLO_TABLE(TimingPlansTable, StoredTimingPlan, TimingPlansCompanion, PYRELLO_TIMING_PLANS_COLUMNS)
