#pragma once

#include "data/services/bundled_content/bundled_content_json.h"
#include "domain/models/recipe_catalog.h"

#include <nlohmann/json.hpp>

// The totals a catalog must report and hold.
struct CatalogTotals
{
    int chapters = 10;
    int recipes = 117;
};

// Turns the decoded catalog file into a RecipeCatalog. A strict single pass: every
// known member is read in a fixed order and the first violation throws a
// BundledContentException naming the member's path. Several blocks are validated
// and then dropped. Holds no state.
class BundledContentMapper
{
public:
    // The namespace of the version-5 recipe ids, which the catalog must declare.
    static constexpr const char *recipeIdNamespace = "3c136ef0-047a-4eaa-88da-0f4d44f1a6c7";
    static constexpr int categoryCount = 11;

    // The shipped catalog's totals: 10 chapters, 117 recipes. Other totals serve
    // tools and tests that work on a smaller catalog of the same format.
    constexpr BundledContentMapper() = default;
    constexpr explicit BundledContentMapper(CatalogTotals totals)
        : _totals(totals)
    {
    }

    RecipeCatalog fromJson(const bundled_content::JsonDocument &catalogJson) const;
    RecipeCatalog fromJson(const nlohmann::ordered_json &catalogJson) const;

    const CatalogTotals &totals() const { return _totals; }

private:
    CatalogTotals _totals;
};
