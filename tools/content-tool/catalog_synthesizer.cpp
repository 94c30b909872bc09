/*
 * Builds a catalog of a chosen size by copying a seed and refilling its chapters with renamed
 * clones of the seed's recipes. Each clone takes the next seed recipe in order, starting over when
 * they run out. The new ids derive from chapter and position alone, so the same totals give the
 * same ids on each run.
 */
#include "catalog_synthesizer.h"

#include <QString>
#include <QUuid>

#include <vector>

using Json = nlohmann::ordered_json;

namespace {

std::string recipeId(const std::string &legacyId)
{
    static const QUuid ns(QString::fromLatin1(BundledContentMapper::recipeIdNamespace));
    return QUuid::createUuidV5(ns, QString::fromStdString(legacyId)).toString(QUuid::WithoutBraces).toStdString();
}

std::string twoDigits(int value)
{
    // Pads but does not cut: 3 becomes "03", while 123 stays "123".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')).toStdString();
}

} // namespace

Json synthesizeCatalog(const Json &seed, CatalogTotals totals)
{
    std::vector<const Json *> templates;
    for (const Json &chapter : seed.at("chapters")) {
        for (const Json &recipe : chapter.at("recipes")) {
            // The pointers refer into seed, which is only read; the edits below go to copies.
            templates.push_back(&recipe);
        }
    }
    const Json &chapterTemplate = seed.at("chapters").at(0);

    Json catalog = seed;
    catalog["counts"]["chapters"] = totals.chapters;
    catalog["counts"]["recipes"] = totals.recipes;
    Json chapters = Json::array();
    int made = 0;
    for (int c = 0; c < totals.chapters; ++c) {
        // The first chapters take the remainder: 117 recipes in 10 chapters give 12 to each of the
        // first seven and 11 to the other three.
        const int inChapter = totals.recipes / totals.chapters + (c < totals.recipes % totals.chapters ? 1 : 0);
        Json chapter = chapterTemplate;
        Json recipes = Json::array();
        for (int r = 0; r < inChapter; ++r, ++made) {
            Json recipe = *templates.at(std::size_t(made) % templates.size());
            const std::string legacyId = "synthetic-ch" + twoDigits(c + 1) + "-" + std::to_string(r + 1);
            recipe["id"] = recipeId(legacyId);
            recipe["legacyId"] = legacyId;
            // made runs on across chapters, unlike r, so clones of one template still get
            // different numbers.
            recipe["slug"] = recipe["slug"].get<std::string>() + "-" + std::to_string(made + 1);
            recipe["title"] = recipe["title"].get<std::string>() + " " + std::to_string(made + 1);
            recipes.push_back(std::move(recipe));
        }
        chapter["recipes"] = std::move(recipes);
        chapter["id"] = "ch" + twoDigits(c + 1);
        chapter["slug"] = "fejezet-" + twoDigits(c + 1);
        chapter["number"] = std::to_string(c + 1);
        chapters.push_back(std::move(chapter));
    }
    catalog["chapters"] = std::move(chapters);
    return catalog;
}
