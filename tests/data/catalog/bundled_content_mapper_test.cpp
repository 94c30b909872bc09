/*
 * Maps a small fixture catalog from JSON to a RecipeCatalog and checks both the mapped values and
 * the exact message of a refused catalog. Tests that need a variant edit their own JSON copy
 * through pointers, then pass it to BundledContentMapper::fromJson. The fixture's totals, 2
 * chapters and 5 recipes, go into the mapper's constructor, because a default-built mapper insists
 * on 10 and 117. The table near the end pairs an edit with one full message. Mapping stops at the
 * first fault, so cases with two faults also pin the order of the checks.
 */
#include "catalog_test_support.h"
#include "support/utf8.h"

#include "data/services/bundled_content/bundled_content_exception.h"
#include "data/services/bundled_content/bundled_content_mapper.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace test_catalog;

namespace {

// Paths start with a slash and use zero-based array positions; a malformed one throws in the
// json_pointer constructor. Assigning through the pointer with operator[] replaces a value but can
// also create a missing member, so a misspelt path in an edit adds data instead of failing at that
// spot.
Json::json_pointer ptr(const char *path) { return Json::json_pointer(path); }

// Removes an object member by splitting the path into its parent and its last token:
// "/source/recipeCall" erases recipeCall from source. The token is passed as a string key, so this
// does not work for array elements, which the table removes by numeric index instead.
void erase(Json &json, const char *path)
{
    const Json::json_pointer pointer = ptr(path);
    // at() throws when the parent does not exist, but erasing an absent key does nothing, so the
    // last token has to match a real member for the edit to have an effect.
    json.at(pointer.parent_pointer()).erase(pointer.back());
}

// Turns the outcome of a mapping into a string that can be compared. Only BundledContentException
// is caught, so a library exception, such as a JSON type error leaking out of the mapper, ends the
// test as a failure instead of passing for a proper message.
QString mapError(const Json &catalog, const BundledContentMapper &mapper = BundledContentMapper(totals))
{
    try {
        mapper.fromJson(catalog);
    } catch (const BundledContentException &error) {
        return error.message();
    }
    // Returned when nothing was thrown, so that a catalog accepted by mistake shows up as a
    // readable mismatch against the expected message.
    return QStringLiteral("(mapped without error)");
}

TEST(BundledContentMapperTest, MapsTheFixtureCatalog)
{
    const RecipeCatalog catalog = BundledContentMapper(totals).fromJson(catalogJson());

    EXPECT_EQ(catalog.schemaVersion, 3);
    EXPECT_EQ(catalog.catalogId, s("pyrello-test-catalog"));
    EXPECT_EQ(catalog.reviewStatus, s("needs_review"));
    // The size checks before indexed access are ASSERTs because at() requires a valid index; an
    // EXPECT would carry on and read past a list that came out too short.
    ASSERT_EQ(catalog.categories.size(), 11);
    EXPECT_EQ(catalog.categories.at(4).id, s("szarnyas"));
    EXPECT_EQ(catalog.categories.at(4).title.resolve(AppLocale(s("en"))), s("Poultry"));
    EXPECT_EQ(catalog.categories.at(4).image, s("kategoria-szarnyas.webp"));
    ASSERT_EQ(catalog.chapters.size(), 2);
    EXPECT_EQ(catalog.chapters.at(1).slug, s("sertes-es-szarnyas"));
    EXPECT_EQ(catalog.recipeCount(), 5);

    const Recipe &steak = catalog.chapters.at(0).recipes.at(0);
    // The mapper takes the id from the file, so the expected value is computed here from the
    // namespace and the legacy id. WithoutBraces matters: toString() adds braces by default, and
    // the catalog form has none.
    EXPECT_EQ(steak.id, QUuid::createUuidV5(QUuid(QString::fromLatin1(BundledContentMapper::recipeIdNamespace)),
                                            s("pyrello-ch01-01"))
                            .toString(QUuid::WithoutBraces));
    // A recipe title is a plain string in the file and is stored under a single locale. Asking for
    // English therefore falls back to the Hungarian text, unlike the category title above, which
    // has its own English value.
    EXPECT_EQ(steak.title.values().size(), 1u);
    EXPECT_EQ(steak.title.resolve(AppLocale(s("en"))), s("Zsályás marhasteak"));
    EXPECT_EQ(steak.subtitle.resolve(AppLocale(s("en"))), s("Vajjal és friss zsályával"));
    EXPECT_EQ(steak.meta.size(), 4);
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // a third macro argument. The window comparison below needs them for the same reason.
    EXPECT_EQ(steak.recommendedCategoryIds, (QStringList{s("szoszok"), s("zoldseg")}));
    EXPECT_EQ(steak.guidanceReviewStatus, s("needs_review"));
    ASSERT_EQ(steak.equipment.size(), 2);
    EXPECT_EQ(steak.equipment.at(0).requirement, RecipeEquipmentRequirement::Essential);
    EXPECT_EQ(steak.equipment.at(0).note, std::nullopt);
    EXPECT_EQ(steak.equipment.at(1).icon, RecipeEquipmentIcon::Thermometer);
    ASSERT_TRUE(steak.equipment.at(1).note);
    EXPECT_EQ(steak.equipment.at(1).note->resolve(AppLocale(s("en"))), s("Insert it into the centre of the steak."));
    ASSERT_EQ(steak.coachTips.size(), 2);
    EXPECT_EQ(steak.coachTips.at(0).kind, RecipeCoachTipKind::Rest);
    // Step indexes count from zero. The steak has five steps, so 4 points at the last one, and 5
    // is the first value the mapper refuses.
    EXPECT_EQ(steak.coachTips.at(0).stepIndex, 4);
    EXPECT_EQ(steak.coachTips.at(0).quietWindow, (RecipeCoachWindow{5, 5}));
    EXPECT_EQ(steak.coachTips.at(1).quietWindow, std::nullopt);

    const Recipe &skewer = catalog.chapters.at(0).recipes.at(1);
    EXPECT_EQ(skewer.guidanceReviewStatus, std::nullopt); // null in the file
    EXPECT_TRUE(skewer.equipment.isEmpty());
    EXPECT_TRUE(skewer.coachTips.isEmpty());
    EXPECT_EQ(catalog.chapters.at(1).recipes.at(1).equipment.at(0).note, std::nullopt); // "note": null
}

// Collects edits at the edge of what is accepted and applies them all to one catalog, so a rule
// that became too strict for one of them makes fromJson throw and fails the whole test. Several
// have a near neighbour in the table below that must be refused.
TEST(BundledContentMapperTest, AcceptsWhatTheFormatAllows)
{
    Json catalog = catalogJson();
    // A category title may leave out English and then resolves to Hungarian. Equipment labels are
    // stricter and need both languages.
    catalog[ptr("/categories/0/title")] = Json::object({{"hu", "Csak magyar"}});
    // Equal bounds are allowed, since the maximum merely must not be below the minimum. A braced
    // list of string-keyed pairs becomes a JSON object here, whereas {1, 2} further down becomes
    // an array.
    catalog[ptr("/chapters/0/recipes/0/coachTips/0/quietWindowMinutes")] = {{"minimum", 10}, {"maximum", 10}};
    catalog[ptr("/chapters/0/recipes/1/meta")] = Json::array();
    // The check for a non-empty string does not trim: a single blank passes and is kept unchanged
    // in the mapped title.
    catalog[ptr("/chapters/0/recipes/1/title")] = " ";
    // A missing status counts as null, which is right for this recipe because it has neither
    // equipment nor coach tips. On the first recipe, which has guidance, the same removal is an
    // error.
    erase(catalog, "/chapters/0/recipes/1/guidanceReviewStatus");
    // The page number has to be an integer but may be negative, while sourceLine must be positive.
    catalog[ptr("/chapters/1/recipes/0/legacyPageNumber")] = -4;
    catalog["unknownMember"] = {1, 2};

    const RecipeCatalog mapped = BundledContentMapper(totals).fromJson(catalog);

    EXPECT_EQ(mapped.categories.at(0).title.resolve(AppLocale(s("en"))), s("Csak magyar"));
    EXPECT_EQ(mapped.chapters.at(0).recipes.at(0).coachTips.at(0).quietWindow, (RecipeCoachWindow{10, 10}));
    EXPECT_EQ(mapped.chapters.at(0).recipes.at(1).title.resolve(AppLocale(s("hu"))), s(" "));
}

// Uses the default constructor, which expects the shipped totals. The fixture agrees with itself,
// reporting 2/5 and containing 2/5, so the message shows that matching counts alone are not
// enough.
TEST(BundledContentMapperTest, ShippedMapperPinsTenChaptersAndOneHundredSeventeenRecipes)
{
    EXPECT_EQ(mapError(catalogJson(), BundledContentMapper()),
              s("Expected reported and actual catalog counts to remain 10 chapters/117 recipes; "
                "reported 2/5, actual 2/5."));
}

// One table row: an edit that damages a valid catalog and the message it must cause. The
// description also supplies the test name through caseName, so descriptions must stay distinct
// enough to give unique names.
struct BrokenCatalog
{
    const char *what;
    std::function<void(Json &)> edit;
    const char *message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenCatalog &c, std::ostream *os)
{
    *os << c.what;
}

class BrokenCatalogTest : public ::testing::TestWithParam<BrokenCatalog>
{
};

TEST_P(BrokenCatalogTest, FailsWithItsExactMessage)
{
    Json catalog = catalogJson();
    // The edit works on this test's own copy, so rows cannot affect one another and may run in any
    // order.
    GetParam().edit(catalog);
    EXPECT_EQ(mapError(catalog), s(GetParam().message));
}


// Messages are compared whole, including the path with its indexes. Several rows sit right beside
// a limit: 3.0 and 3e0 equal 3 but parse as floating point, so they are not integers; a source
// index of 4 is one past the steak's four meta entries, 0 to 3; the upper-case id is well formed
// apart from its letter case. Rows about duplicates copy a value from the first chapter into the
// second, which shows that uniqueness of recipe ids, legacy ids and slugs holds across the catalog
// and not per chapter.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenCatalogTest,
    ::testing::Values(
        BrokenCatalog{"schema version 3.0", [](Json &c) { c["schemaVersion"] = 3.0; },
                      "catalog.schemaVersion must be an integer."},
        BrokenCatalog{"schema version 3e0 parsed", [](Json &c) { c["schemaVersion"] = Json::parse("3e0"); },
                      "catalog.schemaVersion must be an integer."},
        BrokenCatalog{"schema version 4", [](Json &c) { c["schemaVersion"] = 4; }, "catalog.schemaVersion must be 3, found 4."},
        BrokenCatalog{"root source locale en", [](Json &c) { c["sourceLocale"] = "en"; },
                      "catalog.sourceLocale must remain hu, found en."},
        BrokenCatalog{"source without recipeCall", [](Json &c) { erase(c, "/source/recipeCall"); },
                      "catalog.source.recipeCall must be a non-empty string."},
        BrokenCatalog{"other id namespace",
                      [](Json &c) { c[ptr("/recipeIdentity/namespace")] = "00000000-0000-5000-8000-000000000000"; },
                      "catalog.recipeIdentity must remain uuid5 / 3c136ef0-047a-4eaa-88da-0f4d44f1a6c7 / legacyId."},
        BrokenCatalog{"no warning definitions", [](Json &c) { c["warningDefinitions"] = Json::object(); },
                      "catalog.warningDefinitions must not be empty."},
        BrokenCatalog{"warning definition not an object",
                      [](Json &c) { c[ptr("/warningDefinitions/missingTemperature")] = "x"; },
                      "catalog.warningDefinitions[missingTemperature] must be a JSON object."},
        BrokenCatalog{"ten categories", [](Json &c) { c["categories"].erase(10); },
                      "Expected 11 unique editorial categories."},
        BrokenCatalog{"two categories share an id, counts missing",
                      [](Json &c) {
                          // The list still has 11 entries but just 10 distinct ids, so the check
                          // must count unique ids and not elements. Removing counts as well adds a
                          // second fault, and the expected message shows that categories are
                          // checked before counts.
                          c[ptr("/categories/10/id")] = "marha";
                          c.erase("counts");
                      },
                      "Expected 11 unique editorial categories."},
        BrokenCatalog{"category title with a number",
                      [](Json &c) { c[ptr("/categories/2/title/en")] = 3; },
                      "catalog.categories[2].title must contain localized string values."},
        BrokenCatalog{"chapter number as integer", [](Json &c) { c[ptr("/chapters/1/number")] = 3; },
                      "catalog.chapters[1].number must be a non-empty string."},
        BrokenCatalog{"chapter without id", [](Json &c) { erase(c, "/chapters/0/id"); },
                      "catalog.chapters[0].id must be a non-empty string."},
        BrokenCatalog{"recipe error reported before its chapter's id",
                      [](Json &c) {
                          // Both the chapter id and a subtitle inside that chapter are missing.
                          // The subtitle is reported, so a chapter's recipes are mapped before its
                          // own id is read; swapping those steps would change the message.
                          erase(c, "/chapters/0/id");
                          erase(c, "/chapters/0/recipes/1/subtitle");
                      },
                      "catalog.chapters[0].recipes[1].subtitle must be a non-empty string."},
        BrokenCatalog{"null subtitle", [](Json &c) { c[ptr("/chapters/1/recipes/2/subtitle")] = nullptr; },
                      "catalog.chapters[1].recipes[2].subtitle must be a non-empty string."},
        BrokenCatalog{"empty slug", [](Json &c) { c[ptr("/chapters/1/recipes/2/slug")] = ""; },
                      "catalog.chapters[1].recipes[2].slug must be a non-empty string."},
        BrokenCatalog{"recipe review status draft", [](Json &c) { c[ptr("/chapters/0/recipes/0/reviewStatus")] = "draft"; },
                      "catalog.chapters[0].recipes[0].reviewStatus must remain needs_review, found draft."},
        BrokenCatalog{"version 4 id",
                      [](Json &c) { c[ptr("/chapters/1/recipes/2/id")] = "2f6c1c4b-4a5d-4d43-8f05-2a3c4a3f9e10"; },
                      "catalog.chapters[1].recipes[2].id must be a lowercase canonical UUIDv5."},
        BrokenCatalog{"upper-case id",
                      [](Json &c) { c[ptr("/chapters/1/recipes/2/id")] = "2F6C1C4B-4A5D-5D43-8F05-2A3C4A3F9E10"; },
                      "catalog.chapters[1].recipes[2].id must be a lowercase canonical UUIDv5."},
        BrokenCatalog{"meta with a number", [](Json &c) { c[ptr("/chapters/0/recipes/1/meta/1")] = 40; },
                      "catalog.chapters[0].recipes[1].meta must contain only strings."},
        BrokenCatalog{"empty guidance status", [](Json &c) { c[ptr("/chapters/0/recipes/1/guidanceReviewStatus")] = ""; },
                      "catalog.chapters[0].recipes[1].guidanceReviewStatus must be null or a non-empty string."},
        BrokenCatalog{"guidance without status", [](Json &c) { erase(c, "/chapters/0/recipes/0/guidanceReviewStatus"); },
                      "catalog.chapters[0].recipes[0].guidanceReviewStatus must describe non-empty guidance."},
        BrokenCatalog{"guidance with status draft",
                      [](Json &c) { c[ptr("/chapters/0/recipes/0/guidanceReviewStatus")] = "draft"; },
                      "catalog.chapters[0].recipes[0].guidanceReviewStatus must describe non-empty guidance."},
        BrokenCatalog{"status without guidance",
                      [](Json &c) { c[ptr("/chapters/0/recipes/1/guidanceReviewStatus")] = "reviewed"; },
                      "catalog.chapters[0].recipes[1].guidanceReviewStatus must be null without guidance."},
        BrokenCatalog{"duplicate equipment id", [](Json &c) { c[ptr("/chapters/0/recipes/0/equipmentRequirements/1/id")] = "grill"; },
                      "catalog.chapters[0].recipes[0].equipmentRequirements[1].id must be unique: grill."},
        BrokenCatalog{"requirement optional",
                      [](Json &c) { c[ptr("/chapters/0/recipes/0/equipmentRequirements/0/requirement")] = "optional"; },
                      "catalog.chapters[0].recipes[0].equipmentRequirements[0].requirement is unsupported: optional."},
        BrokenCatalog{"icon in another case",
                      [](Json &c) { c[ptr("/chapters/0/recipes/0/equipmentRequirements/0/icon")] = "Grill"; },
                      "catalog.chapters[0].recipes[0].equipmentRequirements[0].icon is unsupported: Grill."},
        BrokenCatalog{"label without en",
                      [](Json &c) { erase(c, "/chapters/0/recipes/0/equipmentRequirements/0/label/en"); },
                      "catalog.chapters[0].recipes[0].equipmentRequirements[0].label must contain hu and en values."},
        BrokenCatalog{"equipment element not an object",
                      [](Json &c) { c[ptr("/chapters/0/recipes/0/equipmentRequirements/1")] = "grill"; },
                      "catalog.chapters[0].recipes[0].equipmentRequirements[1] must be a JSON object."},
        BrokenCatalog{"tip kind unknown", [](Json &c) { c[ptr("/chapters/1/recipes/0/coachTips/0/kind")] = "smoke"; },
                      "catalog.chapters[1].recipes[0].coachTips[0].kind is unsupported: smoke."},
        BrokenCatalog{"step index equal to the step count",
                      [](Json &c) { c[ptr("/chapters/0/recipes/0/coachTips/1/stepIndex")] = 5; },
                      "catalog.chapters[0].recipes[0].coachTips[1].stepIndex must point to an existing recipe step."},
        BrokenCatalog{"negative step index", [](Json &c) { c[ptr("/chapters/0/recipes/0/coachTips/1/stepIndex")] = -1; },
                      "catalog.chapters[0].recipes[0].coachTips[1].stepIndex must be zero or positive."},
        BrokenCatalog{"quiet window maximum below minimum",
                      [](Json &c) { c[ptr("/chapters/1/recipes/0/coachTips/0/quietWindowMinutes/maximum")] = 299; },
                      "catalog.chapters[1].recipes[0].coachTips[0].quietWindowMinutes.maximum must not be below minimum."},
        BrokenCatalog{"quiet window minimum 0",
                      [](Json &c) { c[ptr("/chapters/1/recipes/0/coachTips/0/quietWindowMinutes/minimum")] = 0; },
                      "catalog.chapters[1].recipes[0].coachTips[0].quietWindowMinutes.minimum must be positive."},
        BrokenCatalog{"source quote with a trailing blank",
                      [](Json &c) {
                          // Taken by reference so that the assignment changes the catalog itself.
                          // One added blank is enough to break the match, because the quote is
                          // compared with the recipe step exactly and without trimming.
                          Json &text = c[ptr("/chapters/0/recipes/0/coachTips/0/source/text")];
                          text = text.get<std::string>() + " ";
                      },
                      "catalog.chapters[0].recipes[0].coachTips[0].source must match the exact recipe steps source text."},
        BrokenCatalog{"source index past the list",
                      [](Json &c) { c[ptr("/chapters/0/recipes/0/equipmentRequirements/1/source/index")] = 4; },
                      "catalog.chapters[0].recipes[0].equipmentRequirements[1].source must match the exact recipe meta "
                      "source text."},
        BrokenCatalog{"source field title",
                      [](Json &c) { c[ptr("/chapters/0/recipes/0/coachTips/0/source/field")] = "title"; },
                      "catalog.chapters[0].recipes[0].coachTips[0].source.field is unsupported: title."},
        BrokenCatalog{"page number as text", [](Json &c) { c[ptr("/chapters/0/recipes/0/legacyPageNumber")] = "8"; },
                      "catalog.chapters[0].recipes[0].legacyPageNumber must be an integer."},
        BrokenCatalog{"source line 0", [](Json &c) { c[ptr("/chapters/0/recipes/0/sourceLine")] = 0; },
                      "catalog.chapters[0].recipes[0].sourceLine must be positive."},
        BrokenCatalog{"unknown recommended category",
                      [](Json &c) { c[ptr("/chapters/1/recipes/0/recommendedCategoryIds/0")] = "pizza"; },
                      "Recipe fustolt-spareribs references an unknown category."},
        BrokenCatalog{"duplicate chapter id", [](Json &c) { c[ptr("/chapters/1/id")] = "ch01"; },
                      "Duplicate chapter ID: ch01."},
        BrokenCatalog{"duplicate recipe id",
                      [](Json &c) { c[ptr("/chapters/1/recipes/2/id")] = c[ptr("/chapters/0/recipes/0/id")]; },
                      "Duplicate recipe ID: cec43eda-095b-5254-815b-ac50af160c18."},
        BrokenCatalog{"duplicate legacy id",
                      [](Json &c) { c[ptr("/chapters/1/recipes/2/legacyId")] = "pyrello-ch01-01"; },
                      "Duplicate legacy recipe ID: pyrello-ch01-01."},
        BrokenCatalog{"same slug in two chapters",
                      [](Json &c) { c[ptr("/chapters/1/recipes/2/slug")] = "zsalyas-marhasteak"; },
                      "Duplicate recipe slug: zsalyas-marhasteak."},
        BrokenCatalog{"one recipe fewer, counts agreeing",
                      [](Json &c) {
                          // Removing a recipe and lowering the reported count together leaves 2/4
                          // on both sides. The catalog is consistent, so the failure can come only
                          // from the expected totals given to the mapper.
                          c[ptr("/chapters/1/recipes")].erase(2);
                          c[ptr("/counts/recipes")] = 4;
                      },
                      "Expected reported and actual catalog counts to remain 2 chapters/5 recipes; reported 2/4, "
                      "actual 2/4."}),
    [](const auto &info) { return caseName(info.param.what); });

} // namespace
