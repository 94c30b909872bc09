/*
 * Loads recipe and category lists from JSON, preferring the combined catalog and falling back to
 * separate source files when it yields nothing. Read and parse failures are not reported: they
 * turn into empty objects, which is what triggers the fallbacks. Both readers return entries in
 * the order in which they were read.
 */
#include "catalog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace art {

namespace {

// A file that cannot be opened, is not valid JSON or has no object at its top level gives an empty
// object, so callers can chain lookups without checks.
QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void appendRecipes(const QJsonArray &recipes, QList<RecipeInfo> &out)
{
    for (const QJsonValue &value : recipes) {
        const QJsonObject r = value.toObject();
        RecipeInfo info;
        info.image = r.value("image").toString();
        info.categoryId = r.value("categoryId").toString();
        info.title = r.value("title").toString();
        info.subtitle = r.value("subtitle").toString();
        for (const QJsonValue &line : r.value("ingredients").toArray())
            info.ingredients.append(line.toString());
        // Recipes without an image key are dropped; other missing fields stay as empty strings.
        if (!info.image.isEmpty())
            out.append(info);
    }
}

} // namespace

QList<RecipeInfo> readRecipes(const QString &root, QString *source)
{
    QList<RecipeInfo> out;
    const QString catalog = root + "/assets/content/legacy_recipes.hu.json";
    if (QFile::exists(catalog)) {
        for (const QJsonValue &chapter : readObject(catalog).value("chapters").toArray())
            appendRecipes(chapter.toObject().value("recipes").toArray(), out);
        // A catalog that exists but gives no usable recipe falls through to the chapter files. The
        // list is still empty then, so the two sources never mix.
        if (!out.isEmpty()) {
            if (source)
                *source = catalog;
            return out;
        }
    }
    const QDir chapters(root + "/tools/content/chapters");
    // Sorting by name fixes the recipe order. It compares text, so chapter-10 would precede
    // chapter-2 without zero padding.
    const QStringList files = chapters.entryList({"chapter-*.json"}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        appendRecipes(readObject(chapters.filePath(file)).value("recipes").toArray(), out);
    if (source)
        *source = QString("%1 chapter files in %2").arg(files.size()).arg(chapters.path());
    return out;
}

QList<CategoryInfo> readCategories(const QString &root)
{
    QJsonArray categories = readObject(root + "/assets/content/legacy_recipes.hu.json").value("categories").toArray();
    if (categories.isEmpty())
        categories = readObject(root + "/tools/content/catalog_head.json").value("categories").toArray();
    QList<CategoryInfo> out;
    for (const QJsonValue &value : categories) {
        const QJsonObject c = value.toObject();
        // Unlike recipes, categories with an empty image are kept.
        out.append({c.value("id").toString(), c.value("image").toString()});
    }
    return out;
}

} // namespace art
