// content-tool: checks a recipe catalog with the application's own loader and
// mapper, writes the manifest that describes its exact bytes, and makes
// synthetic catalogs of any size.
//
//   content-tool check <catalog.json> [<manifest.json>] [--totals 10/117]
//   content-tool manifest <catalog.json> [<manifest.json>] [--totals 10/117]
//   content-tool synthesize <seed.json> <out.json> --totals 10/117
//
// The manifest defaults to the catalog's name with ".json" replaced by
// ".manifest.json". Totals default to the shipped catalog's (10 chapters, 117
// recipes). Exit status 0 on success, 1 when the catalog fails, 2 on bad usage.

#include "catalog_synthesizer.h"
#include "content_files.h"

#include "core/errors.h"
#include "data/services/bundled_content/bundled_content_exception.h"
#include "data/services/bundled_content/bundled_content_manifest_writer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {

QTextStream &out()
{
    // A local static is built on first use and destroyed at exit, which also flushes text still in
    // its buffer.
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AssetLoadError(path + QStringLiteral(": ") + file.errorString());
    }
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit. The chain stops
    // at the first failure, so after a short write commit is not reached and an existing file
    // stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw AssetLoadError(path + QStringLiteral(": ") + file.errorString());
    }
}

// "a.json" becomes "a.manifest.json". A name without that exact lower-case ending is kept whole,
// so "a.txt" becomes "a.txt.manifest.json".
QString defaultManifestPath(const QString &catalogPath)
{
    QString path = catalogPath;
    if (path.endsWith(QLatin1String(".json"))) {
        path.chop(5);
    }
    return path + QStringLiteral(".manifest.json");
}

// Loads the pair through the service and maps it; prints what was found.
void check(const AssetLoader &loader, const BundledContentMapper &mapper)
{
    const BundledContentService service(loader);
    // A loading or mapping failure leaves by exception, so the ok line and the caller's next step
    // happen only for a catalog that passed.
    const BundledContentPackage package = runToEnd(service.loadLegacyContentPackage());
    const RecipeCatalog catalog = mapper.fromJson(package.catalogJson);
    out() << "ok: " << catalog.catalogId << ", " << catalog.categories.size() << " categories, "
          << catalog.chapters.size() << " chapters, " << catalog.recipeCount() << " recipes, "
          << package.manifest.byteLength << " bytes, sha256 " << package.manifest.integrityValue << "\n";
}

// Runs one command and returns 0. A failure leaves as an exception, which main turns into status
// 1, and bad usage ends the process with status 2 through showHelp.
int run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Checks, describes and synthesizes recipe catalogs."));
    parser.addHelpOption();
    const QCommandLineOption totalsOption(QStringLiteral("totals"),
                                          QStringLiteral("Chapters and recipes the catalog must hold (default 10/117)."),
                                          QStringLiteral("chapters/recipes"), QStringLiteral("10/117"));
    parser.addOption(totalsOption);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("check, manifest or synthesize"));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("catalog and manifest, or seed and output"));
    // For --help or an unknown option this call ends the program itself.
    parser.process(arguments);

    const QStringList args = parser.positionalArguments();
    const std::optional<CatalogTotals> totals = parseTotals(parser.value(totalsOption));
    // showHelp does not return, so totals holds a value from here on. The count includes the
    // command, hence at least one file must follow it.
    if (args.size() < 2 || !totals) {
        parser.showHelp(2);
    }
    const QString command = args.at(0);
    const BundledContentMapper mapper(*totals);

    if (command == QLatin1String("check") && args.size() <= 3) {
        // Entry 0 is the command, so a third entry is an explicit manifest path.
        const QString manifestPath = args.size() == 3 ? args.at(2) : defaultManifestPath(args.at(1));
        check(fileAssetLoader(args.at(1), manifestPath), mapper);
        return 0;
    }
    if (command == QLatin1String("manifest") && args.size() <= 3) {
        const QString manifestPath = args.size() == 3 ? args.at(2) : defaultManifestPath(args.at(1));
        // The file is read once and the same bytes go into the manifest and the check, so a change
        // on disk in between cannot make the two differ.
        const QByteArray catalog = readFile(args.at(1));
        const QByteArray manifest = writeBundledContentManifest(catalog);
        check(memoryAssetLoader(catalog, manifest), mapper); // nothing is written for a failing catalog
        writeFile(manifestPath, manifest);
        out() << "wrote " << manifestPath << "\n";
        return 0;
    }
    if (command == QLatin1String("synthesize") && args.size() == 3) {
        const QByteArray seedBytes = readFile(args.at(1));
        // Malformed JSON throws here, before any output is written.
        const auto seed = nlohmann::ordered_json::parse(seedBytes.constData(), seedBytes.constData() + seedBytes.size());
        // The false argument keeps non-ASCII letters as UTF-8 instead of escaping them. The
        // newline is added now so that the check covers exactly the bytes that are written.
        const std::string text = synthesizeCatalog(seed, *totals).dump(2, ' ', false) + "\n";
        const QByteArray bytes(text.data(), qsizetype(text.size()));
        // This manifest serves only the check and is not saved; the manifest command makes one for
        // the output file.
        check(memoryAssetLoader(bytes, writeBundledContentManifest(bytes)), mapper);
        writeFile(args.at(2), bytes);
        out() << "wrote " << args.at(2) << "\n";
        return 0;
    }
    // Reached by an unknown command or by too many or too few files for a known one.
    parser.showHelp(2);
}

} // namespace

int main(int argc, char **argv)
{
    // Must exist before run, which gets its arguments from it.
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments());
    } catch (const PyrelloError &error) {
        err() << error.message() << "\n";
    } catch (const std::exception &error) {
        err() << error.what() << "\n";
    }
    // Both handlers fall through to here, so a reported error ends with status 1, distinct from
    // the 2 for bad usage.
    return 1;
}
