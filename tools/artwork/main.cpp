// pyrello_artwork — draws every built-in picture of Pyrello from the vector
// illustrations in this folder. Nothing is downloaded or traced: every shape
// is a path written here, and the same input always gives the same pictures.
//
// Usage (from the repository root; tools/artwork/generate.sh builds and runs it):
//   pyrello_artwork [--root DIR] [--only ui|categories|recipes] [--sheets DIR]
//     --root DIR     repository root (default: current folder); pictures go to DIR/assets/...
//     --only WHAT    draw only the interface pictures, the category pictures and
//                    library hero, or the recipe pictures (default: everything)
//     --sheets DIR   also write contact sheets (PNG grids) into DIR for review
//
// Recipe pictures are drawn for every recipe of assets/content/legacy_recipes.hu.json
// when it exists, else for every tools/content/chapters/chapter-NN.json present.

#include "art_kit.h"
#include "contact_sheet.h"
#include "pictograms.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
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
    if (!art::savePng(background, visual + "/parchment-embers-background-v1.png"))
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
    const QCommandLineOption onlyOption("only", "ui, categories or recipes.", "what");
    const QCommandLineOption sheetsOption("sheets", "Write contact sheets into this folder.", "dir");
    parser.addOptions({rootOption, onlyOption, sheetsOption});
    parser.process(app);

    const QString root = QDir(parser.value(rootOption)).absolutePath();
    const QString only = parser.value(onlyOption);
    const QString sheets = parser.value(sheetsOption);
    if (!sheets.isEmpty() && !ensureDir(sheets))
        return 1;
    if (only.isEmpty() || only == "ui") {
        if (const int rc = drawInterface(root, sheets))
            return rc;
    }
    return 0;
}
