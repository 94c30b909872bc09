// pyrello_artwork — draws every built-in picture of Pyrello from the vector
// illustrations in this folder. Nothing is downloaded or traced: every shape
// is a path written here, and the same input always gives the same pictures.
//
// Usage (from the repository root; tools/artwork/generate.sh builds and runs it):
//   pyrello_artwork [--root DIR] [--only ui|categories|recipes|variants] [--sheets DIR]
//     --root DIR     repository root (default: current folder); pictures go to DIR/assets/...
//     --only WHAT    draw only the interface pictures, the category pictures and
//                    library hero, or the recipe pictures; or only make the small
//                    variants of the pictures already drawn (default: everything,
//                    variants last)
//     --sheets DIR   also write contact sheets (PNG grids) into DIR for review
//     --match TEXT   draw only the recipe pictures whose key contains TEXT
//     --list         print each recipe's key and the dish it is drawn as, draw nothing
//
// Recipe pictures are drawn for every recipe of assets/content/legacy_recipes.hu.json
// when it exists, else for every tools/content/chapters/chapter-NN.json present.

#include "art_kit.h"
#include "catalog.h"
#include "contact_sheet.h"
#include "pictograms.h"
#include "scenes.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QTextStream>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

bool ensureDir(const QString &path)
{
    return QDir().mkpath(path);
}

// The parchment is shown faint under every screen: a lossy picture of it looks
// the same there and decodes in a fraction of a PNG's time.
constexpr int kBackgroundBudget = 160 * 1024;

// The drop-down and spin-box arrows of the style sheet, for both themes, at
// 14 px and at twice that for dense displays ("@2x", which the toolkit picks).
bool drawArrows(const QString &dir)
{
    if (!ensureDir(dir))
        return false;
    const struct {
        const char *theme;
        QColor color;
    } themes[] = {{"light", QColor(0x53, 0x43, 0x41)}, {"dark", QColor(0xd8, 0xc2, 0xbe)}};
    for (const auto &theme : themes) {
        for (const bool up : {false, true}) {
            for (const int scale : {1, 2}) {
                const int side = 14 * scale;
                QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                // The 24-unit chevron "M6 9.5 l6 6 6-6", stroke 2.2, round ends.
                painter.scale(side / 24.0, side / 24.0);
                QPen pen(theme.color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                painter.setPen(pen);
                const qreal tip = up ? 8.5 : 15.5;
                const qreal ends = up ? 14.5 : 9.5;
                painter.drawPolyline(QPolygonF({QPointF(6, ends), QPointF(12, tip), QPointF(18, ends)}));
                painter.end();
                const QString name = QString("%1/chevron-%2-%3%4.webp")
                                         .arg(dir, up ? "up" : "down", theme.theme, scale == 2 ? "@2x" : "");
                if (!art::saveLosslessWebp(image, name))
                    return false;
            }
        }
    }
    return true;
}

int drawInterface(const QString &root, const QString &sheets)
{
    const QString visual = root + "/assets/visual";
    const QString brand = root + "/assets/brand";
    const QString collections = visual + "/collections";
    if (!ensureDir(visual) || !ensureDir(brand) || !ensureDir(collections))
        return 1;
    QList<QImage> nav;
    for (const QString &id : art::navigationIds()) {
        const QImage image = art::navigationPicture(id, 128);
        if (!art::savePng(image, visual + "/nav-" + id + "-v2.png"))
            return 1;
        nav.append(image);
    }
    const QImage mark = art::brandMark(256);
    if (!art::savePng(mark, brand + "/pyrello-mark-v1.png"))
        return 1;
    QList<QImage> pictograms;
    for (const QString &id : art::collectionIds()) {
        const QImage image = art::collectionPicture(id, 192);
        if (!art::savePng(image, collections + "/collection-" + id + "-v2.png"))
            return 1;
        pictograms.append(image);
    }
    const QImage background = art::parchmentBackground(1024);
    if (!art::saveWebp(background, visual + "/parchment-embers-background-v1.webp", kBackgroundBudget, 92))
        return 1;
    if (!drawArrows(root + "/assets/ui"))
        return 1;
    out() << "interface pictures written\n";
    if (!sheets.isEmpty()) {
        art::pictogramSheet(nav + QList<QImage>{mark}, {28, 34, 38, 64, 128}, 0.055)
            .save(sheets + "/sheet-nav.png");
        const QImage small = art::pictogramSheet(nav + QList<QImage>{mark}, {28, 34, 38}, 0.055);
        small.scaled(small.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(sheets + "/sheet-nav-zoom.png");
        art::pictogramSheet(pictograms, {46, 58, 96, 192}, 0.16).save(sheets + "/sheet-collections.png");
        art::tileSheet(background, 3).save(sheets + "/sheet-background.png");
    }
    return 0;
}

constexpr int kRecipeBudget = 110 * 1024;
constexpr int kHeroBudget = 180 * 1024;

bool saveRecipeWebp(const QImage &image, const QString &path, int budget)
{
    int quality = 0;
    qint64 bytes = 0;
    if (!art::saveWebp(image, path, budget, 90, &quality, &bytes))
        return false;
    out() << QString("  %1  %2 KB  q%3\n").arg(QFileInfo(path).fileName(), -64).arg(bytes / 1024).arg(quality);
    out().flush();
    return true;
}

int drawCategories(const QString &root, const QString &sheets)
{
    const QString dir = root + "/assets/images/recipes";
    if (!ensureDir(dir))
        return 1;
    QList<QImage> thumbs;
    QStringList captions;
    for (const art::CategoryInfo &category : art::readCategories(root)) {
        if (category.image.isEmpty())
            continue;
        const QImage image = art::categoryPicture(category.id, category.image, QSize(1200, 800));
        if (!saveRecipeWebp(image, dir + "/" + category.image, kRecipeBudget))
            return 1;
        thumbs.append(image);
        captions.append(category.id);
        if (!sheets.isEmpty())
            image.scaled(900, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(sheets + "/detail-" + category.id + ".png");
    }
    const QImage hero = art::libraryHero(QSize(1600, 700));
    if (!saveRecipeWebp(hero, dir + "/hamburgerek-hero.webp", kHeroBudget))
        return 1;
    if (!sheets.isEmpty()) {
        art::gridSheet(thumbs, captions, QSize(360, 240), 4).save(sheets + "/sheet-categories.png");
        hero.scaled(1200, 525, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(sheets + "/sheet-hero.png");
    }
    return 0;
}

int drawRecipes(const QString &root, const QString &sheets, const QString &match)
{
    const QString dir = root + "/assets/images/recipes";
    if (!ensureDir(dir))
        return 1;
    QString source;
    const QList<art::RecipeInfo> recipes = art::readRecipes(root, &source);
    out() << "recipes from " << source << ": " << recipes.size() << "\n";
    QList<QImage> cards;
    QStringList captions;
    qint64 total = 0;
    for (const art::RecipeInfo &recipe : recipes) {
        if (!match.isEmpty() && !recipe.image.contains(match))
            continue;
        const QImage image = art::recipePicture(recipe, QSize(1200, 800));
        const QString path = dir + "/" + recipe.image;
        if (!saveRecipeWebp(image, path, kRecipeBudget))
            return 1;
        total += QFileInfo(path).size();
        if (!sheets.isEmpty()) {
            cards.append(image.scaled(360, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            if (!match.isEmpty())
                image.scaled(900, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(sheets + "/detail-" + QFileInfo(path).baseName() + ".png");
            captions.append(recipe.title.left(34) + " · " + art::dishName(recipe));
        }
    }
    out() << "recipe pictures: " << cards.size() << " drawn, " << total / 1024 << " KB\n";
    if (!sheets.isEmpty()) {
        for (qsizetype start = 0; start < cards.size(); start += 24) {
            art::gridSheet(cards.mid(start, 24), captions.mid(start, 24), QSize(360, 240), 4)
                .save(QString("%1/sheet-recipes-%2.png").arg(sheets).arg(start / 24 + 1, 2, 10, QChar('0')));
        }
    }
    return 0;
}

// The card variant of a recipe picture covers the widest card's picture box
// (424 x 132) up to about 1.4 times the density, the thumb variant a category
// chip's avatar at twice it. The interface takes the smallest bundled variant
// that covers the box it shows (denser screens get the full picture), so a
// card decodes a quarter of the full picture's pixels.
constexpr QSize kCardVariant(600, 400);
constexpr int kCardBudget = 40 * 1024;
constexpr QSize kThumbVariant(192, 128);
constexpr int kThumbBudget = 8 * 1024;

int drawVariants(const QString &root)
{
    const QString dir = root + "/assets/images/recipes";
    if (!ensureDir(dir + "/card") || !ensureDir(dir + "/thumb"))
        return 1;
    const QStringList names = QDir(dir).entryList({"*.webp"}, QDir::Files, QDir::Name);
    int written = 0;
    for (const QString &name : names) {
        QImageReader reader(dir + "/" + name);
        const QImage image = reader.read();
        if (image.isNull()) {
            out() << "cannot read " << name << "\n";
            return 1;
        }
        if (image.width() * kCardVariant.height() != image.height() * kCardVariant.width())
            continue; // not of a recipe picture's proportions (the library hero)
        const QImage card = image.scaled(kCardVariant, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!art::saveWebp(card, dir + "/card/" + name, kCardBudget, 90))
            return 1;
        if (name.startsWith("kategoria-")) {
            const QImage thumb = image.scaled(kThumbVariant, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (!art::saveWebp(thumb, dir + "/thumb/" + name, kThumbBudget, 90))
                return 1;
        }
        ++written;
    }
    out() << "picture variants: " << written << " written\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Draws Pyrello's built-in pictures.");
    parser.addHelpOption();
    const QCommandLineOption rootOption("root", "Repository root.", "dir", QDir::currentPath());
    const QCommandLineOption onlyOption("only", "ui, categories, recipes or variants.", "what");
    const QCommandLineOption sheetsOption("sheets", "Write contact sheets into this folder.", "dir");
    const QCommandLineOption matchOption("match", "Only recipe pictures whose key contains this text.", "text");
    const QCommandLineOption listOption("list", "Print each recipe's key and dish; draw nothing.");
    parser.addOptions({rootOption, onlyOption, sheetsOption, matchOption, listOption});
    parser.process(app);

    const QString root = QDir(parser.value(rootOption)).absolutePath();
    const QString only = parser.value(onlyOption);
    const QString sheets = parser.value(sheetsOption);
    if (!sheets.isEmpty() && !ensureDir(sheets))
        return 1;
    if (parser.isSet(listOption)) {
        for (const art::RecipeInfo &recipe : art::readRecipes(root))
            out() << art::dishName(recipe) << "\t" << recipe.categoryId << "\t" << recipe.title << "\n";
        return 0;
    }
    if (only.isEmpty() || only == "ui") {
        if (const int rc = drawInterface(root, sheets))
            return rc;
    }
    if (only.isEmpty() || only == "categories") {
        if (const int rc = drawCategories(root, sheets))
            return rc;
    }
    if (only.isEmpty() || only == "recipes") {
        if (const int rc = drawRecipes(root, sheets, parser.value(matchOption)))
            return rc;
    }
    if (only.isEmpty() || only == "variants") {
        if (const int rc = drawVariants(root))
            return rc;
    }
    return 0;
}
