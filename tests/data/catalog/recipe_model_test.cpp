/*
 * Pins down plain functions of the recipe models: which texts count as a canonical recipe id, how
 * catalog names map to enumerators, and how an image name becomes a resource path. Lookups by name
 * return an empty optional for an unknown name.
 */
#include "domain/models/recipe_catalog.h"
#include "domain/models/recipe_guidance.h"
#include "domain/models/recipe_media_variant.h"

#include <gtest/gtest.h>

namespace {

TEST(RecipeModelTest, CanonicalRecipeIdIsLowerCaseVersionFiveWithRfcVariant)
{
    const struct
    {
        // The first digit of the third group is the version and must be 5. The first digit of the
        // fourth group is the variant, where the RFC allows 8, 9, a and b; the table takes 8 and b
        // and refuses c.
        const char *text;
        bool canonical;
    } cases[] = {
        {"3acb5304-38ff-592f-bc77-bc5cb94701e7", true},
        {"3acb5304-38ff-592f-8c77-bc5cb94701e7", true},
        {"3ACB5304-38FF-592F-BC77-BC5CB94701E7", false}, // upper case
        {"3acb5304-38ff-492f-bc77-bc5cb94701e7", false}, // version 4
        {"3acb5304-38ff-592f-cc77-bc5cb94701e7", false}, // variant c
        {"3acb5304-38ff-592f-bc77-bc5cb94701e7\n", false},
        {"3acb530438ff592fbc77bc5cb94701e7", false},
        {"{3acb5304-38ff-592f-bc77-bc5cb94701e7}", false},
        {"3acb5304_38ff-592f-bc77-bc5cb94701e7", false},
        {"", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isCanonicalRecipeId(QString::fromLatin1(c.text)), c.canonical) << c.text;
    }
}

TEST(RecipeModelTest, CatalogNamesOfTheEnumerationsRoundTripAndAreCaseSensitive)
{
    // The catalog's word differs from the enumerator: "required" means Essential, and "essential"
    // is not a catalog name.
    EXPECT_EQ(recipeEquipmentRequirementFromName(QStringLiteral("required")), RecipeEquipmentRequirement::Essential);
    EXPECT_EQ(recipeEquipmentRequirementFromName(QStringLiteral("essential")), std::nullopt);
    EXPECT_EQ(recipeEquipmentIconFromName(QStringLiteral("sousVide")), RecipeEquipmentIcon::SousVide);
    EXPECT_EQ(recipeEquipmentIconFromName(QStringLiteral("sousvide")), std::nullopt);
    EXPECT_EQ(recipeCoachTipKindFromName(QStringLiteral("temperature")), RecipeCoachTipKind::Temperature);
    EXPECT_EQ(recipeCoachTipKindFromName(QStringLiteral("Temperature")), std::nullopt);
    EXPECT_EQ(recipeMediaVariantKindName(RecipeMediaVariantKind::Hero), QStringLiteral("hero"));
    EXPECT_EQ(recipeImageResourcePath(QStringLiteral("a.webp")), QStringLiteral(":/assets/images/recipes/a.webp"));
}

} // namespace
