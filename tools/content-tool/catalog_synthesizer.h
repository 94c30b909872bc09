#pragma once

#include "data/services/bundled_content/bundled_content_mapper.h"

#include <nlohmann/json.hpp>

// A catalog of `totals.chapters` chapters and `totals.recipes` recipes made from
// a valid seed catalog: its root and categories as they are, its recipes cloned
// in turn with new legacy ids, ids (version-5 UUIDs under the recipe namespace),
// slugs and numbered titles. The result passes the mapper with the same totals.
// For benchmarks and for a stand-in bundle while no real catalog exists.
nlohmann::ordered_json synthesizeCatalog(const nlohmann::ordered_json &seed, CatalogTotals totals);
