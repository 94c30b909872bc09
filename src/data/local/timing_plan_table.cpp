/*
 * Defines the schema of the timing plans table, pairing the header's columns with a one-column key
 * and the range checks SQL enforces on the minutes.
 */
#include "data/local/timing_plan_table.h"

// The COALESCE matters: a NULL maximum would make the whole sum NULL, and a CHECK passes on NULL.
// Preparation 1440 plus cooking 1440 gives 2880 and fits; one resting minute more is refused,
// though each part is in range. The buffer stays outside both sums.
PYRELLO_TABLE_SPEC(
    TimingPlansTable, TableId::TimingPlans, "timing_plans", ("recipe_id"),
    ("CHECK (preparation_minutes >= 0 AND preparation_minutes <= 1440)",
     "CHECK (preparation_maximum_minutes IS NULL OR (preparation_maximum_minutes >= preparation_minutes AND "
     "preparation_maximum_minutes <= 1440))",
     "CHECK (grill_heating_minutes >= 0 AND grill_heating_minutes <= 1440)",
     "CHECK (grill_heating_maximum_minutes IS NULL OR (grill_heating_maximum_minutes >= grill_heating_minutes AND "
     "grill_heating_maximum_minutes <= 1440))",
     "CHECK (cooking_minutes >= 1 AND cooking_minutes <= 1440)",
     "CHECK (cooking_maximum_minutes IS NULL OR (cooking_maximum_minutes >= cooking_minutes AND "
     "cooking_maximum_minutes <= 1440))",
     "CHECK (resting_minutes >= 0 AND resting_minutes <= 1440)",
     "CHECK (resting_maximum_minutes IS NULL OR (resting_maximum_minutes >= resting_minutes AND "
     "resting_maximum_minutes <= 1440))",
     "CHECK (buffer_minutes >= 0 AND buffer_minutes <= 480)",
     "CHECK (preparation_minutes + grill_heating_minutes + cooking_minutes + resting_minutes <= 2880)",
     "CHECK (COALESCE(preparation_maximum_minutes, preparation_minutes) + COALESCE(grill_heating_maximum_minutes, "
     "grill_heating_minutes) + COALESCE(cooking_maximum_minutes, cooking_minutes) + "
     "COALESCE(resting_maximum_minutes, resting_minutes) <= 2880)"),
    std::nullopt)
