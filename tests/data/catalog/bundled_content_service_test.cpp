/*
 * Loads a manifest and a catalog from in-memory assets through BundledContentService and checks
 * the resulting package or the exact error. The helpers build packages in which a chosen part is
 * wrong, and loadError runs the load and returns the message. Loading goes in stages: the manifest
 * is decoded and validated, the catalog bytes are compared with its length and then its digest,
 * and after that the catalog is decoded and compared with the manifest. To reach a late stage, a
 * test therefore needs a manifest that matches its altered catalog bytes.
 */
#include "catalog_test_support.h"

#include "data/services/bundled_content/bundled_content_exception.h"
#include "data/services/bundled_content/bundled_content_manifest_writer.h"
#include "data/services/bundled_content/bundled_content_service.h"
#include "support/task_helpers.h"

#include <gtest/gtest.h>

using namespace test_catalog;

namespace {

// These paths serve both as keys into the fake assets and as the names expected in error messages,
// so they have to equal the paths the service asks for.
const QString catalogAsset = QStringLiteral("assets/content/legacy_recipes.hu.json");
const QString manifestAsset = QStringLiteral("assets/content/legacy_recipes.hu.manifest.json");

// toHex() gives lower-case digits, the one form the manifest accepts, so the result can be
// compared with the manifest value directly.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString loadError(std::shared_ptr<FakeAssets> assets)
{
    // The service is a named local so that it stays alive until the task it returns has finished.
    const BundledContentService service(loaderFor(std::move(assets)));
    return expectThrows<BundledContentException>(service.loadLegacyContentPackage()).message();
}

// A package whose manifest is edited; the catalog is the fixture's.
std::shared_ptr<FakeAssets> withManifest(const std::function<void(Json &)> &edit)
{
    // The manifest is generated from the same bytes it is paired with, so length and digest agree
    // unless the edit itself touches them.
    return FakeAssets::of(manifestFor(catalogBytes(), edit), catalogBytes());
}

// A package whose catalog is edited, with a manifest that describes the new bytes.
std::shared_ptr<FakeAssets> withCatalog(const std::function<void(Json &)> &edit)
{
    Json catalog = catalogJson();
    edit(catalog);
    // Because the manifest follows the edited bytes, the integrity checks pass and the error comes
    // from a later stage.
    return FakeAssets::forCatalog(serialize(catalog));
}

TEST(BundledContentServiceTest, LoadsTheFixturePackage)
{
    const BundledContentService service(loaderFor(FakeAssets::of(manifestBytes(), catalogBytes())));

    const BundledContentPackage package = runTask(service.loadLegacyContentPackage());

    EXPECT_EQ(package.manifest.catalogId, QStringLiteral("pyrello-test-catalog"));
    EXPECT_EQ(package.manifest.contentSchemaVersion, 3);
    EXPECT_EQ(package.manifest.chapterCount, 2);
    EXPECT_EQ(package.manifest.recipeCount, 5);
    EXPECT_EQ(package.manifest.integrityAlgorithm, QStringLiteral("sha256"));
    EXPECT_EQ(package.manifest.integrityValue, sha256(catalogBytes()));
    EXPECT_EQ(package.manifest.byteLength, catalogBytes().size());
    EXPECT_EQ(package.catalogJson.toJson(), catalogJson());
    // An object type that sorts its keys would start with a name such as catalogId or categories,
    // so finding schemaVersion first proves that file order survived.
    EXPECT_EQ(package.catalogJson.toJson().begin().key(), "schemaVersion"); // member order kept
}

TEST(BundledContentServiceTest, TamperedBytesFailTheLengthCheckThenTheDigestBeforeAnyParse)
{
    // A trailing blank is still valid JSON, so parsing would not notice it. The length check does:
    // for n original bytes it expects n and finds n + 1.
    QByteArray appended = catalogBytes() + ' ';
    QByteArray changed = catalogBytes();
    // Picks a letter that surely differs from the present byte: 'a' becomes 'b', anything else
    // becomes 'a'. The length stays the same, which lets the bytes through to the digest check.
    changed[100] = changed[100] == 'a' ? 'b' : 'a';

    EXPECT_EQ(loadError(FakeAssets::of(manifestBytes(), appended)),
              catalogAsset + QStringLiteral(" byte length mismatch: expected %1, found %2.")
                                 .arg(catalogBytes().size())
                                 .arg(appended.size()));
    EXPECT_EQ(loadError(FakeAssets::of(manifestBytes(), changed)),
              catalogAsset + QStringLiteral(" SHA-256 mismatch: expected %1, found %2.")
                                 .arg(sha256(catalogBytes()), sha256(changed)));
    // Bytes that are no longer JSON either are reported as tampered, not as unreadable.
    QByteArray broken = catalogBytes();
    // Replacing the opening brace also keeps the length, so this again reaches the digest check,
    // which must speak before the parser does.
    broken[0] = 'x';
    EXPECT_EQ(loadError(FakeAssets::of(manifestBytes(), broken)),
              catalogAsset + QStringLiteral(" SHA-256 mismatch: expected %1, found %2.")
                                 .arg(sha256(catalogBytes()), sha256(broken)));
}

QByteArray invalidUtf8Catalog()
{
    // "Sertés" with its "é" cut to a lone lead byte.
    QByteArray bytes = catalogBytes();
    // The fixture must contain this word. After the four bytes of "Sert" come 0xC3 at position 4
    // and 0xA9 at position 5; overwriting the latter leaves a lead byte with no continuation byte.
    const qsizetype at = bytes.indexOf("Sert\xC3\xA9s");
    bytes[at + 5] = 'x';
    return bytes;
}

TEST(BundledContentServiceTest, DecodingFailuresNameTheAssetAndTheDecoderMessage)
{
    const QByteArray catalog = invalidUtf8Catalog();
    // The decoder reports where the bad sequence begins, so the offset is that of the lead byte, 4
    // past the start of the word, and not that of the 'x' after it.
    const qsizetype offset = catalog.indexOf("Sert\xC3x") + 4;

    EXPECT_EQ(loadError(FakeAssets::forCatalog(catalog)),
              QStringLiteral("Invalid JSON in assets/content/legacy_recipes.hu.json: "
                             "malformed UTF-8 sequence at byte offset %1")
                  .arg(offset));

    // Just the start of this message is compared, since the rest is the JSON library's own
    // wording. The catalog is intact here; the manifest alone is unreadable.
    const QString syntax = loadError(FakeAssets::of(QByteArrayLiteral("{\"a\": }"), catalogBytes()));
    EXPECT_TRUE(syntax.startsWith(QStringLiteral("Invalid JSON in ") + manifestAsset + QStringLiteral(": [json.exception.parse_error")))
        << syntax.toStdString();
}

TEST(BundledContentServiceTest, ManifestWriterDescribesTheExactBytes)
{
    // Compares bytes, not parsed values, so a change in the writer's indentation, member order or
    // final newline fails here too.
    EXPECT_EQ(writeBundledContentManifest(catalogBytes()), manifestBytes());
    EXPECT_EQ(BundledContentException(QStringLiteral("x.")).toString(), QStringLiteral("BundledContentException: x."));
}

struct BrokenPackage
{
    const char *what;
    // A factory and not a finished package: the assets are built when the case runs, not while the
    // table is being registered, and each call gives the test a package of its own.
    std::function<std::shared_ptr<FakeAssets>()> assets;
    const char *message;
};

void PrintTo(const BrokenPackage &c, std::ostream *os)
{
    *os << c.what;
}

class BrokenPackageTest : public ::testing::TestWithParam<BrokenPackage>
{
};

TEST_P(BrokenPackageTest, FailsWithItsExactMessage)
{
    // Decoded as UTF-8 to match how the expected messages are written in the source.
    EXPECT_EQ(loadError(GetParam().assets()), QString::fromUtf8(GetParam().message)) << GetParam().what;
}

// In the mismatch rows "expected" is the manifest's value and "found" the catalog's: raising
// counts.recipes to 6 gives expected 6, found 5. The byte offsets count from zero in the raw
// asset: seven bytes, up to and including the opening quote of the value, precede the overlong
// sequence, hence offset 7.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenPackageTest,
    ::testing::Values(
        BrokenPackage{"upper-case digest",
                      [] {
                          return withManifest([](Json &m) {
                              // The digest is correct in value and differs in letter case alone,
                              // so the form is checked strictly and not normalised.
                              m["integrity"]["value"] = sha256(catalogBytes()).toUpper().toStdString();
                          });
                      },
                      "manifest.integrity.value must be a lowercase SHA-256 hex digest."},
        BrokenPackage{"digest of 63 digits",
                      [] {
                          return withManifest([](Json &m) {
                              // One digit short of the 64 that a SHA-256 digest has in hex.
                              m["integrity"]["value"] = sha256(catalogBytes()).left(63).toStdString();
                          });
                      },
                      "manifest.integrity.value must be a lowercase SHA-256 hex digest."},
        BrokenPackage{"schema version as text",
                      [] { return withManifest([](Json &m) { m["manifestSchemaVersion"] = "1"; }); },
                      "manifest.manifestSchemaVersion must be an integer."},
        BrokenPackage{"schema version 1.0", [] { return withManifest([](Json &m) { m["manifestSchemaVersion"] = 1.0; }); },
                      "manifest.manifestSchemaVersion must be an integer."},
        BrokenPackage{"schema version 2", [] { return withManifest([](Json &m) { m["manifestSchemaVersion"] = 2; }); },
                      "manifest.manifestSchemaVersion must be 1, found 2."},
        BrokenPackage{"no counts and no integrity",
                      [] {
                          return withManifest([](Json &m) {
                              // With both members gone, the message names counts, which fixes that
                              // it is read before integrity.
                              m.erase("counts");
                              m.erase("integrity");
                          });
                      },
                      "manifest.counts must be a JSON object."},
        BrokenPackage{"sha512", [] { return withManifest([](Json &m) { m["integrity"]["algorithm"] = "sha512"; }); },
                      "manifest.integrity.algorithm must be sha256, found sha512."},
        BrokenPackage{"byte length 0", [] { return withManifest([](Json &m) { m["integrity"]["byteLength"] = 0; }); },
                      "manifest.integrity.byteLength must be positive."},
        BrokenPackage{"null catalog id", [] { return withManifest([](Json &m) { m["catalogId"] = nullptr; }); },
                      "manifest.catalogId must be a non-empty string."},
        BrokenPackage{"counts.recipes 6",
                      [] { return withManifest([](Json &m) { m["counts"]["recipes"] = 6; }); },
                      "Manifest/catalog counts.recipes mismatch: expected 6, found 5."},
        BrokenPackage{"other catalog id",
                      [] { return withManifest([](Json &m) { m["catalogId"] = "other"; }); },
                      "Manifest/catalog catalogId mismatch: expected other, found pyrello-test-catalog."},
        BrokenPackage{"content schema 4",
                      [] { return withManifest([](Json &m) { m["contentSchemaVersion"] = 4; }); },
                      "Manifest/catalog contentSchemaVersion mismatch: expected 4, found 3."},
        BrokenPackage{"catalog schema version 3.0",
                      [] { return withCatalog([](Json &c) { c["schemaVersion"] = 3.0; }); },
                      "catalog.schemaVersion must be an integer."},
        BrokenPackage{"catalog without counts",
                      [] { return withCatalog([](Json &c) { c.erase("counts"); }); },
                      "catalog.counts must be a JSON object."},
        BrokenPackage{"catalog counts.chapters as text",
                      [] { return withCatalog([](Json &c) { c["counts"]["chapters"] = "2"; }); },
                      "catalog.counts.chapters must be an integer."},
        BrokenPackage{"catalog is an array",
                      [] { return FakeAssets::forCatalog(QByteArrayLiteral("[1, 2]")); },
                      "Bundled JSON root must be a JSON object."},
        BrokenPackage{"overlong UTF-8 in the manifest",
                      [] { return FakeAssets::of(QByteArrayLiteral("{\"a\": \"\xC0\xAF\"}"), catalogBytes()); },
                      "Invalid JSON in assets/content/legacy_recipes.hu.manifest.json: malformed UTF-8 sequence at "
                      "byte offset 7"},
        BrokenPackage{"byte order mark",
                      [] { return FakeAssets::of(QByteArrayLiteral("\xEF\xBB\xBF{}"), catalogBytes()); },
                      "Invalid JSON in assets/content/legacy_recipes.hu.manifest.json: unexpected byte order mark at "
                      "byte offset 0"},
        BrokenPackage{"missing catalog",
                      [] {
                          auto assets = FakeAssets::of(manifestBytes(), {});
                          // Removing the entry makes the asset absent. Leaving the empty bytes in
                          // place would instead be a file that exists and fails the length check.
                          assets->files.remove(catalogAsset);
                          return assets;
                      },
                      "Cannot load assets/content/legacy_recipes.hu.json: No such file or directory"}),
    [](const auto &info) { return caseName(info.param.what); });

} // namespace
