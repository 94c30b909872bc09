/*
 * Turns a decoded catalog into a RecipeCatalog while checking it. fromJson works from the root
 * inward: version, provenance, definitions and categories first, then one chapter at a time
 * through mapChapter and mapRecipe, and the totals last. Each value travels with its path, which
 * error messages use to name the place. SeenIds carries identifiers from one chapter to the next,
 * and its categories must be filled before the first chapter is checked. The code relies on fail
 * not returning; as the first fault ends the load, the order of reads decides which message
 * appears.
 */
#include "data/services/bundled_content/bundled_content_mapper.h"

#include "data/services/bundled_content/bundled_content_readers.h"

#include <QSet>

using namespace bundled_content;

namespace {

const QString kSourceLocale = QStringLiteral("hu");
const QString kNeedsReview = QStringLiteral("needs_review");
const QString kReviewed = QStringLiteral("reviewed");

bool isReviewStatus(const QString &status)
{
    return status == kNeedsReview || status == kReviewed;
}

// Maps every element of the array `key` with `mapElement(element, path)`; an
// element that is not an object fails at its own path.
template<typename MapElement>
auto mapObjects(Json object, std::string_view key, const JsonPath &prefix, MapElement mapElement)
{
    const Json list = readList(object, key, prefix);
    const JsonPath path = prefix.member(key);
    // The element type follows from what mapElement returns, so the same helper builds lists of
    // categories, chapters, recipes, equipment and tips.
    QList<std::invoke_result_t<MapElement, Json, const JsonPath &>> result;
    result.reserve(qsizetype(list.size()));
    qsizetype i = 0;
    for (const Json element : list) {
        // The index counts from zero in file order, so the third element is reported with index 2.
        const JsonPath elementPath = path.element(i++);
        result.append(mapElement(requireObject(element, elementPath), elementPath));
    }
    return result;
}

// "id" of an equipment item or coach tip, new among `seen`.
QString readUniqueId(Json object, const JsonPath &path, QSet<QString> &seen)
{
    // The caller owns `seen` and so sets the scope of uniqueness; an id is recorded only after the
    // check, or it would clash with itself.
    QString id = readString(object, "id", path);
    if (seen.contains(id)) {
        fail(path.toString() + QStringLiteral(".id must be unique: ") + id + u'.');
    }
    seen.insert(id);
    return id;
}

// Nothing is put between path and tail, so the caller supplies the separator: a dot when the fault
// is in a member (".icon is unsupported: "), a space when it is in the object itself (" must match
// the exact recipe ").
QString pathText(const JsonPath &path, const char *tail)
{
    return path.toString() + QLatin1String(tail);
}

// "sourceLocale" and "reviewStatus" of the root, a chapter or a recipe.
void validateProvenance(Json object, const JsonPath &path)
{
    // Both members are read before either is compared, so an unreadable reviewStatus is reported
    // ahead of a wrong sourceLocale.
    const QString sourceLocale = readString(object, "sourceLocale", path);
    const QString reviewStatus = readString(object, "reviewStatus", path);
    if (sourceLocale != kSourceLocale) {
        fail(pathText(path, ".sourceLocale must remain hu, found ") + sourceLocale + u'.');
    }
    if (!isReviewStatus(reviewStatus)) {
        fail(pathText(path, ".reviewStatus must remain needs_review, found ") + reviewStatus + u'.');
    }
}

void mapSource(Json root, const JsonPath &rootPath)
{
    const Json source = readMap(root, "source", rootPath);
    const JsonPath path = rootPath.member("source");
    // The texts are dropped: reading them only makes the load fail when one of these members is
    // not acceptable to readString.
    for (const char *key : {"format", "file", "assetRoot", "chapterCall", "recipeCall"}) {
        readString(source, key, path);
    }
}

void mapRecipeIdentity(Json root, const JsonPath &rootPath)
{
    const Json identity = readMap(root, "recipeIdentity", rootPath);
    const JsonPath path = rootPath.member("recipeIdentity");
    const QString algorithm = readString(identity, "algorithm", path);
    const QString ns = readString(identity, "namespace", path);
    const QString nameField = readString(identity, "nameField", path);
    // All three parts have to match at once; a catalog that names another algorithm, namespace or
    // name field is refused before any recipe is read.
    if (algorithm != QLatin1String("uuid5") || ns != QLatin1String(BundledContentMapper::recipeIdNamespace)
        || nameField != QLatin1String("legacyId")) {
        fail(QStringLiteral("catalog.recipeIdentity must remain uuid5 / %1 / legacyId.")
                 .arg(QLatin1String(BundledContentMapper::recipeIdNamespace)));
    }
}

void mapWarningDefinitions(Json root, const JsonPath &rootPath)
{
    const Json definitions = readMap(root, "warningDefinitions", rootPath);
    if (definitions.empty()) {
        fail(QStringLiteral("catalog.warningDefinitions must not be empty."));
    }
    const JsonPath path = rootPath.member("warningDefinitions");
    // An explicit iterator is used because the key is needed as well as the value: it goes into
    // the path, so a bad definition is reported under its own key.
    for (auto it = definitions.begin(); it != definitions.end(); ++it) {
        const JsonPath definitionPath = path.bracketedKey(it.key());
        const Json definition = requireObject(it.value(), definitionPath);
        readString(definition, "field", definitionPath);
        readString(definition, "message", definitionPath);
    }
}

RecipeCategory mapCategory(Json category, const JsonPath &path)
{
    QString id = readString(category, "id", path);
    // Required in the file but not carried into RecipeCategory.
    readString(category, "slug", path);
    LocalizedText title = readLocalizedText(category, "title", path);
    QString image = readString(category, "image", path);
    return RecipeCategory{std::move(id), std::move(title), std::move(image)};
}

// "source" of an equipment item or coach tip: must quote a line of the recipe exactly.
void mapGuidanceSource(Json owner, const JsonPath &ownerPath, const Recipe &recipe)
{
    const Json source = readMap(owner, "source", ownerPath);
    const JsonPath path = ownerPath.member("source");
    const QString field = readString(source, "field", path);
    // Points at one of the recipe's own lists to avoid a copy; it is set in each branch that
    // continues, since the last one ends in fail.
    const QStringList *lines = nullptr;
    if (field == QLatin1String("meta")) {
        lines = &recipe.meta;
    } else if (field == QLatin1String("ingredients")) {
        lines = &recipe.ingredients;
    } else if (field == QLatin1String("steps")) {
        lines = &recipe.steps;
    } else {
        fail(pathText(path, ".field is unsupported: ") + field + u'.');
    }
    const qint64 index = readNonNegativeInt(source, "index", path);
    const QString text = readString(source, "text", path);
    // The bound is tested first because at() must not be called past the end. With three steps,
    // index 3 fails on the first half; index 1 passes only if its text equals the second step
    // character for character. The narrowing to qsizetype happens only once the index is known to
    // be in range.
    if (index >= lines->size() || lines->at(qsizetype(index)) != text) {
        fail(pathText(path, " must match the exact recipe ") + field + QStringLiteral(" source text."));
    }
}

RecipeEquipmentItem mapEquipmentRequirement(Json item, const JsonPath &path, const Recipe &recipe,
                                            QSet<QString> &ids)
{
    QString id = readUniqueId(item, path, ids);
    const QString requirementName = readString(item, "requirement", path);
    // The lookup gives an empty optional for a name it does not know. It is dereferenced in the
    // return statement below, which is valid only because the check in between ends the call.
    const auto requirement = recipeEquipmentRequirementFromName(requirementName);
    if (!requirement) {
        fail(pathText(path, ".requirement is unsupported: ") + requirementName + u'.');
    }
    const QString iconName = readString(item, "icon", path);
    const auto icon = recipeEquipmentIconFromName(iconName);
    if (!icon) {
        fail(pathText(path, ".icon is unsupported: ") + iconName + u'.');
    }
    LocalizedText label = readRequiredGuidanceText(item, "label", path);
    std::optional<LocalizedText> note = readNullableGuidanceText(item, "note", path);
    // Needs the recipe's meta, ingredients and steps to be filled already.
    mapGuidanceSource(item, path, recipe);
    return RecipeEquipmentItem{std::move(id), *requirement, *icon, std::move(label), std::move(note)};
}

RecipeCoachTip mapCoachTip(Json tip, const JsonPath &path, const Recipe &recipe, QSet<QString> &ids)
{
    QString id = readUniqueId(tip, path, ids);
    const QString kindName = readString(tip, "kind", path);
    const auto kind = recipeCoachTipKindFromName(kindName);
    if (!kind) {
        fail(pathText(path, ".kind is unsupported: ") + kindName + u'.');
    }
    const qint64 stepIndex = readNonNegativeInt(tip, "stepIndex", path);
    // Compared as a 64-bit value before it is narrowed to int for the result. Indexes count from
    // zero: with four steps, 3 is the last one accepted, and a recipe without steps can have no
    // tips.
    if (stepIndex >= recipe.steps.size()) {
        fail(path, ".stepIndex must point to an existing recipe step.");
    }
    // Stays empty when the tip has no such member, which is how a tip without a window is
    // represented.
    std::optional<RecipeCoachWindow> quietWindow;
    if (hasMember(tip, "quietWindowMinutes")) {
        const Json window = readMap(tip, "quietWindowMinutes", path);
        const JsonPath windowPath = path.member("quietWindowMinutes");
        const qint64 minimum = readPositiveInt(window, "minimum", windowPath);
        const qint64 maximum = readPositiveInt(window, "maximum", windowPath);
        // Equal bounds are allowed: 20 to 20 passes, 20 to 15 fails.
        if (maximum < minimum) {
            fail(windowPath, ".maximum must not be below minimum.");
        }
        quietWindow = RecipeCoachWindow{int(minimum), int(maximum)};
    }
    LocalizedText body = readRequiredGuidanceText(tip, "body", path);
    mapGuidanceSource(tip, path, recipe);
    return RecipeCoachTip{std::move(id), *kind, int(stepIndex), std::move(body), quietWindow};
}

LocalizedText sourceText(const QString &sourceLocale, QString text)
{
    // validateProvenance has already limited the recipe's locale to kSourceLocale, so the key of
    // the single entry and the second argument are the same here.
    return LocalizedText({{sourceLocale, std::move(text)}}, kSourceLocale);
}

Recipe mapRecipe(Json object, const JsonPath &path)
{
    // Has to come first: the locale read next is used to build the texts, and this call is what
    // limits it to the accepted one.
    validateProvenance(object, path);
    const QString sourceLocale = readString(object, "sourceLocale", path);

    const QString id = readString(object, "id", path);
    if (!isCanonicalRecipeId(id)) {
        fail(path, ".id must be a lowercase canonical UUIDv5.");
    }
    // The guidance readers check their sources against these lines, so the
    // recipe is assembled as its members are read.
    Recipe recipe{
        .id = id,
        .legacyId = {},
        .slug = {},
        .sourceLocale = sourceLocale,
        .reviewStatus = {},
        .title = sourceText(sourceLocale, {}),
        .subtitle = sourceText(sourceLocale, {}),
        .image = {},
        .meta = readStringList(object, "meta", path),
        .ingredients = readStringList(object, "ingredients", path),
        .steps = readStringList(object, "steps", path),
        .warnings = {},
        .categoryId = {},
        .recommendedCategoryIds = {},
        .guidanceReviewStatus = readNullableString(object, "guidanceReviewStatus", path),
        .equipment = {},
        .coachTips = {},
    };
    // A fresh set for each recipe, and a separate one for tips: an id may recur in another recipe,
    // or be shared by an equipment item and a tip of the same recipe, but not by two items of one
    // list.
    QSet<QString> equipmentIds;
    recipe.equipment = mapObjects(object, "equipmentRequirements", path, [&](Json item, const JsonPath &itemPath) {
        return mapEquipmentRequirement(item, itemPath, recipe, equipmentIds);
    });
    QSet<QString> tipIds;
    // The lambda captures the recipe by reference, so each tip is checked against the lines read
    // above while the recipe is still being filled.
    recipe.coachTips = mapObjects(object, "coachTips", path, [&](Json tip, const JsonPath &tipPath) {
        return mapCoachTip(tip, tipPath, recipe, tipIds);
    });

    // Status and guidance must come together. One tip with a null status fails, as does a status
    // of "reviewed" with both lists empty; null with both lists empty passes.
    if (!recipe.equipment.isEmpty() || !recipe.coachTips.isEmpty()) {
        if (!recipe.guidanceReviewStatus || !isReviewStatus(*recipe.guidanceReviewStatus)) {
            fail(path, ".guidanceReviewStatus must describe non-empty guidance.");
        }
    } else if (recipe.guidanceReviewStatus) {
        fail(path, ".guidanceReviewStatus must be null without guidance.");
    }

    // From here on the fields left blank in the initialiser are filled. None of them is used by
    // the guidance checks, so they can wait until after those.
    recipe.legacyId = readString(object, "legacyId", path);
    recipe.slug = readString(object, "slug", path);
    recipe.reviewStatus = readString(object, "reviewStatus", path);
    // Checked for being readable but not stored, like sourceLine below.
    readInt(object, "legacyPageNumber", path);
    recipe.title = sourceText(sourceLocale, readString(object, "title", path));
    recipe.subtitle = sourceText(sourceLocale, readString(object, "subtitle", path));
    recipe.image = readString(object, "image", path);
    readPositiveInt(object, "sourceLine", path);
    recipe.warnings = readStringList(object, "warnings", path);
    recipe.categoryId = readString(object, "categoryId", path);
    recipe.recommendedCategoryIds = readStringList(object, "recommendedCategoryIds", path);
    return recipe;
}

RecipeChapter mapChapter(Json chapter, const JsonPath &path)
{
    validateProvenance(chapter, path);
    readString(chapter, "sourceLocale", path);
    // Recipes are mapped before the chapter's own id and slug are read, so a fault inside a recipe
    // is reported ahead of one in those members.
    QList<Recipe> recipes = mapObjects(chapter, "recipes", path, mapRecipe);

    QString id = readString(chapter, "id", path);
    QString slug = readString(chapter, "slug", path);
    // These are required but not kept; "number" is read as a string like the rest.
    for (const char *key : {"reviewStatus", "number", "title", "subtitle", "image"}) {
        readString(chapter, key, path);
    }
    readPositiveInt(chapter, "sourceLine", path);
    return RecipeChapter{std::move(id), std::move(slug), std::move(recipes)};
}

// Identifiers seen so far in the catalog, for the checks after each chapter.
struct SeenIds
{
    // Filled by fromJson before the chapters and only looked up afterwards; the other sets grow
    // with each chapter.
    QSet<QString> categories;
    QSet<QString> chapterIds;
    QSet<QString> chapterSlugs;
    QSet<QString> recipeIds;
    QSet<QString> legacyIds;
    QSet<QString> slugs;
};

// Works on a fully mapped chapter. As `seen` outlives the call, a recipe slug used in the first
// chapter and again in the fourth is caught when the fourth is checked.
void crossCheckChapter(const RecipeChapter &chapter, SeenIds &seen)
{
    if (seen.chapterIds.contains(chapter.id)) {
        fail(QStringLiteral("Duplicate chapter ID: ") + chapter.id + u'.');
    }
    seen.chapterIds.insert(chapter.id);
    if (seen.chapterSlugs.contains(chapter.slug)) {
        fail(QStringLiteral("Duplicate chapter slug: ") + chapter.slug + u'.');
    }
    seen.chapterSlugs.insert(chapter.slug);

    for (const Recipe &recipe : chapter.recipes) {
        // Starts from the main category and turns false for good at the first unknown
        // recommendation. An empty recommendation list leaves just the main category to decide.
        bool known = seen.categories.contains(recipe.categoryId);
        for (const QString &id : recipe.recommendedCategoryIds) {
            known = known && seen.categories.contains(id);
        }
        if (!known) {
            fail(QStringLiteral("Recipe ") + recipe.slug + QStringLiteral(" references an unknown category."));
        }
        if (seen.recipeIds.contains(recipe.id)) {
            fail(QStringLiteral("Duplicate recipe ID: ") + recipe.id + u'.');
        }
        seen.recipeIds.insert(recipe.id);
        if (seen.legacyIds.contains(recipe.legacyId)) {
            fail(QStringLiteral("Duplicate legacy recipe ID: ") + recipe.legacyId + u'.');
        }
        seen.legacyIds.insert(recipe.legacyId);
        if (seen.slugs.contains(recipe.slug)) {
            fail(QStringLiteral("Duplicate recipe slug: ") + recipe.slug + u'.');
        }
        seen.slugs.insert(recipe.slug);
    }
}

} // namespace

RecipeCatalog BundledContentMapper::fromJson(const nlohmann::ordered_json &catalogJson) const
{
    // The converted document is a temporary that lives until the call returns, so the views into
    // it stay valid throughout the mapping.
    return fromJson(JsonDocument::fromJson(catalogJson));
}

RecipeCatalog BundledContentMapper::fromJson(const JsonDocument &catalogJson) const
{
    const JsonPath path("catalog");
    const Json root = requireObject(catalogJson.root(), path);

    RecipeCatalog catalog;
    const qint64 schemaVersion = readInt(root, "schemaVersion", path);
    // Tested before the other members are read, so a catalog of another schema is reported by its
    // version and not by some member that happens to differ.
    if (schemaVersion != 3) {
        fail(QStringLiteral("catalog.schemaVersion must be 3, found %1.").arg(schemaVersion));
    }
    catalog.schemaVersion = 3;
    catalog.catalogId = readString(root, "catalogId", path);
    validateProvenance(root, path);
    catalog.sourceLocale = readString(root, "sourceLocale", path);
    catalog.reviewStatus = readString(root, "reviewStatus", path);
    mapSource(root, path);
    mapRecipeIdentity(root, path);
    mapWarningDefinitions(root, path);

    catalog.categories = mapObjects(root, "categories", path, mapCategory);
    SeenIds seen;
    for (const RecipeCategory &category : std::as_const(catalog.categories)) {
        seen.categories.insert(category.id);
    }
    // Both sizes are needed. With a count of 11, eleven entries with one repeated id give a list
    // of 11 but a set of 10; twelve entries with one repeat give a set of 11 but a list of 12.
    if (catalog.categories.size() != categoryCount || seen.categories.size() != categoryCount) {
        fail(QStringLiteral("Expected 11 unique editorial categories."));
    }

    const Json counts = readMap(root, "counts", path);
    const JsonPath countsPath = path.member("counts");
    const qint64 reportedChapters = readInt(counts, "chapters", countsPath);
    const qint64 reportedRecipes = readInt(counts, "recipes", countsPath);

    catalog.chapters = mapObjects(root, "chapters", path, [&](Json object, const JsonPath &chapterPath) {
        // Each chapter is cross-checked before the next is mapped, so a duplicate in an early
        // chapter is reported ahead of a malformed member in a later one.
        RecipeChapter chapter = mapChapter(object, chapterPath);
        crossCheckChapter(chapter, seen);
        return chapter;
    });

    const qint64 chapterCount = catalog.chapters.size();
    const qint64 recipeCount = catalog.recipeCount();
    // Reported and actual counts are each held against the expected totals, not merely against
    // each other: a file that claims 9 chapters and holds 9 still fails when 10 are expected.
    if (reportedChapters != _totals.chapters || reportedRecipes != _totals.recipes
        || chapterCount != _totals.chapters || recipeCount != _totals.recipes) {
        fail(QStringLiteral("Expected reported and actual catalog counts to remain %1 chapters/%2 recipes; "
                            "reported %3/%4, actual %5/%6.")
                 .arg(_totals.chapters)
                 .arg(_totals.recipes)
                 .arg(reportedChapters)
                 .arg(reportedRecipes)
                 .arg(chapterCount)
                 .arg(recipeCount));
    }
    return catalog;
}
