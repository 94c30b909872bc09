#pragma once

// Every table of the local database, for code that needs them all.
#include "data/local/account_profile_tables.h"
#include "data/local/active_cook_tables.h"
#include "data/local/collection_tables.h"
#include "data/local/cook_log_tables.h"
#include "data/local/cook_preflight_table.h"
#include "data/local/favorite_tables.h"
#include "data/local/grill_event_tables.h"
#include "data/local/grill_profile_table.h"
#include "data/local/media_manifest_table.h"
#include "data/local/shopping_list_table.h"
#include "data/local/timing_plan_table.h"
