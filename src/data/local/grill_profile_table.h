/*
 * Lists the columns of grill_profiles once, as a macro that applies another macro, C, to each
 * column, so that the table, row and companion types declared from it cannot drift apart in names
 * or order.
 */
#pragma once

#include "data/local/table_schema.h"

// grill_profiles: the user's grills; at most one primary (index one_primary_grill_profile).
#define PYRELLO_GRILL_PROFILES_COLUMNS(C)                               \
    C(QString, grillId, "grill_id", column::length(1, 64))              \
    C(QString, name, "name", column::length(1, 60))                     \
    C(QString, grillType, "grill_type", column::plain())                \
    C(qint64, cookingZones, "cooking_zones", column::plain())           \
    C(bool, isPrimary, "is_primary", column::defaultsTo("0"))           \
    C(QDateTime, updatedAtUtc, "updated_at_utc", column::plain())
PYRELLO_TABLE(GrillProfilesTable, StoredGrillProfile, GrillProfilesCompanion, PYRELLO_GRILL_PROFILES_COLUMNS)
