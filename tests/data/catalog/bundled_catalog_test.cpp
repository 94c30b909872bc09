#include "data/stores/local_recipe_repository.h"
#include "support/task_helpers.h"

#include <QFile>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// The catalog the application ships, read from the resource bundle through the
// production loader and the shipped mapper.
TEST(BundledCatalogTest, ShippedPackageLoadsWithTheShippedTotals)
{
    QFile manifestFile(QStringLiteral(":/assets/content/legacy_recipes.hu.manifest.json"));
    ASSERT_TRUE(manifestFile.open(QIODevice::ReadOnly));
    const QByteArray manifestBytes = manifestFile.readAll();
    const auto manifest = nlohmann::ordered_json::parse(manifestBytes.constData(), manifestBytes.constData() + manifestBytes.size());
    auto repository = LocalRecipeRepository::bundled();

    const ContentPackageInfo info = runTask(repository->fetchContentPackageInfo());
    EXPECT_EQ(info.schemaVersion, 3);
    EXPECT_EQ(info.chapterCount, 10);
    EXPECT_EQ(info.recipeCount, 117);
    EXPECT_EQ(info.sourceLocale, QStringLiteral("hu"));
    EXPECT_EQ(info.digest.algorithm, QStringLiteral("sha256"));
    EXPECT_EQ(info.digest.value.toStdString(), manifest["integrity"]["value"].get<std::string>());

    // Every id is the version-5 UUID of its legacy id (the mapper checks only the form).
    const QUuid ns(QString::fromLatin1(BundledContentMapper::recipeIdNamespace));
    const RecipeCatalog catalog = runTask(repository->fetchCatalog());
    for (const RecipeChapter &chapter : catalog.chapters) {
        for (const Recipe &recipe : chapter.recipes) {
            EXPECT_EQ(recipe.id, QUuid::createUuidV5(ns, recipe.legacyId).toString(QUuid::WithoutBraces))
                << recipe.slug.toStdString();
        }
    }
    EXPECT_EQ(runTask(repository->fetchRecipeSummaries()).size(), 117);
}

} // namespace
