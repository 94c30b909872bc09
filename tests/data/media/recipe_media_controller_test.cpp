/*
 * Exercises cached media manifests from JSON text to looked-up URL. Small builders assemble a
 * manifest that parses, and the tests change it before handing it to the static parser, a
 * controller or a real database row. The controller tests supply a digest and a cached row through
 * a fixture, run initialize, then check the lookups and count change notifications. The last two
 * tests replace the fakes with an SQLite file and with the bundled catalog wired through a
 * registry. The manifest's catalog digest has to equal the digest the controller is given, so both
 * sides usually come from the same constant.
 */
#include "core/registry.h"
#include "data/local/media_manifest_table.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_recipe_media_manifest_repository.h"
#include "data/stores/local_recipe_repository.h"
#include "data/services/media/recipe_media_controller.h"
#include "data/services/media/recipe_media_registration.h"
#include "support/gate.h"
#include "support/task_helpers.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Sixty-four lower-case hex characters, the shape the parser accepts as SHA-256. The second digest
// is equally well formed, so a manifest carrying it gets past the format check and fails on the
// comparison with the expected catalog.
const QString catalogDigest = QString(64, u'a');
const std::string otherDigest(64, 'b');

// A complete variant that passes validation as it stands; tests override the URL or edit one field
// afterwards.
Json variant(const std::string &url = "https://media.example/p.webp")
{
    return Json{{"url", url}, {"width", 1200}, {"height", 800}, {"bytes", 4096}, {"sha256", std::string(64, 'c')}};
}

// Takes the images by value so that callers can pass a temporary or a deliberately wrong type,
// such as an image that is the number 3.
Json manifestWith(Json images)
{
    return Json{{"manifestSchemaVersion", 1},
                {"releaseId", "2026-01"},
                {"catalogSha256", catalogDigest.toStdString()},
                {"images", std::move(images)}};
}

// The double braces matter: nlohmann reads a list of pairs whose first element is a string as an
// object, so this yields {"steak.webp": {"variants": ...}}.
Json oneImage(Json variants)
{
    return Json{{"steak.webp", Json{{"variants", std::move(variants)}}}};
}

// Serialises through dump, so numbers keep their JSON type: 800.0 is written as 800.0 and not as
// 800, which the fractional height case depends on.
QString text(const Json &json)
{
    return QString::fromStdString(json.dump());
}

// What parseManifest makes of `json`: "ok" or the message of its failure.
QString parseOutcome(const QString &json)
{
    try {
        RecipeMediaController::parseManifest(json, catalogDigest);
        return QStringLiteral("ok");
    } catch (const RecipeMediaException &error) {
        return error.message();
    } catch (const FormatError &) {
        return QStringLiteral("FormatError");
    }
}

TEST(RecipeMediaManifestTest, EveryRuleRejectsTheWholeManifestWithItsMessage)
{
    // Builds a fresh valid manifest on each call, so an edit cannot leak into another case and the
    // reported message comes from that one change.
    auto edited = [](const std::function<void(Json &)> &edit) {
        Json json = manifestWith(oneImage(Json{{"card", variant()}}));
        edit(json);
        return text(json);
    };
    auto editedVariant = [&](const std::function<void(Json &)> &edit) {
        return edited([&](Json &json) { edit(json["images"]["steak.webp"]["variants"]["card"]); });
    };
    // The loop puts p0.webp to p999.webp in the first object and p1000.webp alone in the second.
    // Merging the first into the second then gives 1000 and 1001 entries, one on each side of the
    // limit.
    Json thousand = Json::object();
    Json thousandAndOne = Json::object();
    for (int i = 0; i < 1001; ++i) {
        (i < 1000 ? thousand : thousandAndOne)[QStringLiteral("p%1.webp").arg(i).toStdString()] = Json{{"variants", Json{{"card", variant()}}}};
    }
    thousandAndOne.update(thousand);

    const struct
    {
        const char *name;
        QString json;
        // Either "ok", the exact exception message, or "FormatError", matching what parseOutcome
        // returns.
        const char *outcome;
    } cases[] = {
        {"valid", edited([](Json &) {}), "ok"},
        {"not JSON", QStringLiteral("{\"manifestSchemaVersion\": 1,"), "FormatError"},
        {"root is a list", QStringLiteral("[]"), "Unsupported media manifest."},
        {"schema 2", edited([](Json &j) { j["manifestSchemaVersion"] = 2; }), "Unsupported media manifest."},
        {"schema as text", edited([](Json &j) { j["manifestSchemaVersion"] = "1"; }), "Unsupported media manifest."},
        {"empty release", edited([](Json &j) { j["releaseId"] = ""; }), "releaseId must be a non-empty string."},
        {"missing digest", edited([](Json &j) { j.erase("catalogSha256"); }),
         "catalogSha256 must be a non-empty string."},
        {"upper-case digest", edited([](Json &j) { j["catalogSha256"] = std::string(64, 'A'); }),
         "catalogSha256 must be SHA-256."},
        {"digest with a newline", edited([](Json &j) { j["catalogSha256"] = std::string(64, 'a').append(1, '\n'); }),
         "catalogSha256 must be SHA-256."},
        {"another catalog", edited([](Json &j) { j["catalogSha256"] = otherDigest; }),
         "Media manifest belongs to a different content catalog."},
        {"images as list", edited([](Json &j) { j["images"] = Json::array(); }), "Media manifest images are invalid."},
        {"1000 images", text(manifestWith(thousand)), "ok"},
        {"1001 images", text(manifestWith(thousandAndOne)), "Media manifest images are invalid."},
        {"key with a slash", text(manifestWith(Json{{"a/b.webp", Json{{"variants", Json::object()}}}})),
         "Media image key is invalid."},
        {"image not an object", text(manifestWith(Json{{"a.webp", 3}})), "Media image key is invalid."},
        {"variants as list", text(manifestWith(oneImage(Json::array()))), "Media variants are invalid."},
        {"empty url", editedVariant([](Json &v) { v["url"] = ""; }), "url must be a non-empty string."},
        {"http on loopback", editedVariant([](Json &v) { v["url"] = "http://127.0.0.1:8089/p.webp"; }), "ok"},
        {"http on ::1", editedVariant([](Json &v) { v["url"] = "http://[::1]/p.webp"; }), "ok"},
        {"http elsewhere", editedVariant([](Json &v) { v["url"] = "http://media.example/p.webp"; }),
         "Media URL must use HTTPS."},
        {"relative url", editedVariant([](Json &v) { v["url"] = "/media/p.webp"; }), "Media URL must use HTTPS."},
        {"ftp", editedVariant([](Json &v) { v["url"] = "ftp://media.example/p.webp"; }), "Media URL must use HTTPS."},
        {"malformed url", editedVariant([](Json &v) { v["url"] = "https://exa mple.com/%zz"; }), "FormatError"},
        {"zero width", editedVariant([](Json &v) { v["width"] = 0; }), "width must be positive."},
        {"fractional height", editedVariant([](Json &v) { v["height"] = 800.0; }), "height must be positive."},
        {"bytes as text", editedVariant([](Json &v) { v["bytes"] = "4096"; }), "bytes must be positive."},
        {"short sha256", editedVariant([](Json &v) { v["sha256"] = "abc"; }), "sha256 must be SHA-256."},
        {"missing sha256", editedVariant([](Json &v) { v.erase("sha256"); }), "sha256 must be a non-empty string."},
    };
    // EXPECT keeps the loop going after a mismatch, and the case name in the output tells which
    // row failed.
    for (const auto &c : cases) {
        EXPECT_EQ(parseOutcome(c.json), QString::fromUtf8(c.outcome)) << c.name;
    }
}

TEST(RecipeMediaManifestTest, KeepsTheVariantsGivenAndLeavesOutImagesWithoutAny)
{
    // A single variant that is not an object is skipped without rejecting the manifest, whereas a
    // variants value that is a list fails the whole parse.
    Json images = oneImage(Json{{"card", variant("https://media.example/card.webp")}, {"thumb", "not an object"}});
    images["empty.webp"] = Json{{"variants", Json::object()}};

    const RecipeMediaManifest manifest = RecipeMediaController::parseManifest(text(manifestWith(images)), catalogDigest);

    // Two images went in and one comes out: the one with an empty variants object is dropped.
    ASSERT_EQ(manifest.images.size(), 1);
    // Qt's value() returns a copy; binding a reference to its member keeps that temporary alive
    // until the end of the test.
    const auto &variants = manifest.images.value(QStringLiteral("steak.webp")).variants;
    ASSERT_EQ(variants.size(), 1u);
    EXPECT_EQ(variants.at(RecipeMediaVariantKind::Card).url, QUrl(QStringLiteral("https://media.example/card.webp")));
}

class FakeManifestRepository : public RecipeMediaManifestRepository
{
public:
    std::optional<CachedRecipeMediaManifest> cached;
    bool fail = false;
    int loads = 0;

    QCoro::Task<std::optional<CachedRecipeMediaManifest>> load() override
    {
        // Counted before the failure check, so failed attempts are included.
        ++loads;
        if (fail) {
            // The co_return below makes this a coroutine, so the exception is stored in the task
            // and surfaces when the task is awaited, not at the call.
            throw StateError(QStringLiteral("disk I/O error"));
        }
        co_return cached;
    }
};

// Member order matters: the controller is declared last because its initialiser uses the
// repository, and it is destroyed first. The digest callback captures this, so a fixture must stay
// where it was constructed.
struct ControllerFixture
{
    std::shared_ptr<FakeManifestRepository> repository = std::make_shared<FakeManifestRepository>();
    int digestLoads = 0;
    // Looked up at the time of the call, so a test can replace it after construction as long as
    // initialize has not run yet.
    std::function<QString()> digest = [] { return catalogDigest; };
    RecipeMediaController controller{repository, [this]() -> QCoro::Task<QString> {
                                         ++digestLoads;
                                         co_return digest();
                                     }};
};

TEST(RecipeMediaControllerTest, AnswersFromAVerifiedManifestOnlyAfterInitialize)
{
    ControllerFixture f;
    f.repository->cached = CachedRecipeMediaManifest{
        QStringLiteral("\"v1\""), text(manifestWith(oneImage(Json{{"card", variant()}, {"hero", variant()}})))};
    // Attached before initialize, since a spy records just the signals emitted after its creation.
    QSignalSpy changed(&f.controller, &RecipeMediaController::changed);
    const QString key = QStringLiteral("steak.webp");

    EXPECT_FALSE(f.controller.urlFor(key, RecipeMediaVariantKind::Card));
    runTask(f.controller.initialize());

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.controller.urlFor(key, RecipeMediaVariantKind::Card), QUrl(QStringLiteral("https://media.example/p.webp")));
    // Card and hero exist for this image but thumb does not, so the lookup gives nothing instead
    // of falling back to another variant.
    EXPECT_FALSE(f.controller.urlFor(key, RecipeMediaVariantKind::Thumb));
    EXPECT_FALSE(f.controller.urlFor(QStringLiteral("other.webp"), RecipeMediaVariantKind::Card));
}

TEST(RecipeMediaControllerTest, InitializeRunsOnceForEveryCaller)
{
    ControllerFixture f;
    // Both tasks are created before either is awaited, so the second call overlaps the first or
    // finds it done; the third comes after completion. One digest load and one row load must serve
    // all three.
    auto first = f.controller.initialize();
    auto second = f.controller.initialize();
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(f.controller.initialize());

    EXPECT_EQ(f.digestLoads, 1);
    EXPECT_EQ(f.repository->loads, 1);
}

TEST(RecipeMediaControllerTest, AProblemLeavesNoManifestAndOnlyADigestFailureNotifies)
{
    // The first three rows have a good digest and differ in the cached row. The last pairs a valid
    // manifest with a bad digest, so the digest alone accounts for its single notification.
    const struct
    {
        const char *name;
        QString digest;
        std::optional<QString> manifest;
        int notifications;
    } cases[] = {
        {"no cached row", catalogDigest, std::nullopt, 0},
        {"manifest of another catalog", catalogDigest,
         [] {
             Json json = manifestWith(oneImage(Json{{"card", variant()}}));
             json["catalogSha256"] = otherDigest;
             return text(json);
         }(),
         0},
        {"manifest that is not JSON", catalogDigest, QStringLiteral("<html>"), 0},
        {"digest that is not SHA-256", QStringLiteral("abc"), text(manifestWith(oneImage(Json{{"card", variant()}}))), 1},
    };
    for (const auto &c : cases) {
        ControllerFixture f;
        // Capturing the loop's case by reference is sound because the fixture dies at the end of
        // the same iteration.
        f.digest = [&] { return c.digest; };
        if (c.manifest) {
            f.repository->cached = CachedRecipeMediaManifest{QString(), *c.manifest};
        }
        QSignalSpy changed(&f.controller, &RecipeMediaController::changed);

        runTask(f.controller.initialize());

        EXPECT_FALSE(f.controller.hasManifest()) << c.name;
        EXPECT_EQ(changed.count(), c.notifications) << c.name;
    }
}

TEST(RecipeMediaControllerTest, AFailedReadOfTheRowEndsInitializeWithItsError)
{
    ControllerFixture f;
    f.repository->fail = true;

    // Unlike a manifest that cannot be parsed, which initialize absorbs, a repository error
    // reaches the caller. The helper hands back the caught exception so its message can be
    // checked.
    const StateError error = expectThrows<StateError>(f.controller.initialize());

    EXPECT_EQ(error.message(), QStringLiteral("disk I/O error"));
    EXPECT_FALSE(f.controller.hasManifest());
}

TEST(RecipeMediaControllerTest, ADisposedControllerNotifiesNobody)
{
    auto repository = std::make_shared<FakeManifestRepository>();
    // The empty etag does not stop the manifest from being accepted, as the final check on
    // hasManifest shows.
    repository->cached = CachedRecipeMediaManifest{QString(), text(manifestWith(oneImage(Json{{"card", variant()}})))};
    Gate digestReady; // holds the digest back until the controller is disposed
    digestReady.close();
    RecipeMediaController controller(repository, [&digestReady]() -> QCoro::Task<QString> {
        co_await digestReady.passed();
        co_return catalogDigest;
    });
    QSignalSpy changed(&controller, &RecipeMediaController::changed);

    // The order is the point: initialize starts and waits at the gate, dispose happens meanwhile,
    // and opening the gate lets the rest run on a disposed controller. The manifest is still
    // stored, but no signal goes out.
    auto running = controller.initialize();
    controller.dispose();
    digestReady.open();
    runTask(std::move(running));

    EXPECT_TRUE(controller.hasManifest());
    EXPECT_EQ(changed.count(), 0);
}

TEST(SqliteRecipeMediaManifestRepositoryTest, ReadsTheOneCachedRowOrNone)
{
    QTemporaryDir dir;
    auto database = std::make_shared<PyrelloDatabase>(dir.filePath(QStringLiteral("local.sqlite")));
    SqliteRecipeMediaManifestRepository repository(database);

    EXPECT_FALSE(runTask(repository.load()));

    // The text "{}" has none of the manifest's fields, yet it comes back unchanged, as do the
    // quotes inside the etag: the repository returns the row without validating it.
    runTask(database->insert(RecipeMediaManifestsCompanion{
        .etag = QStringLiteral("\"abc\""),
        .manifestJson = QStringLiteral("{}"),
        .updatedAtUtc = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)}));
    const std::optional<CachedRecipeMediaManifest> cached = runTask(repository.load());

    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->etag, QStringLiteral("\"abc\""));
    EXPECT_EQ(cached->manifestJson, QStringLiteral("{}"));
    runTask(database->close());
}

TEST(RecipeMediaRegistrationTest, BuildsTheControllerOverTheDatabaseAndTheInstalledCatalog)
{
    QTemporaryDir dir;
    auto database = std::make_shared<PyrelloDatabase>(dir.filePath(QStringLiteral("local.sqlite")));
    auto catalog = LocalRecipeRepository::bundled();
    // Read from the bundled catalog instead of being fixed, so the manifest below still matches
    // when the catalog's content changes.
    const QString digest = runTask(catalog->fetchContentPackageInfo()).digest.value;
    Json json = manifestWith(oneImage(Json{{"hero", variant()}}));
    json["catalogSha256"] = digest.toStdString();
    runTask(database->insert(RecipeMediaManifestsCompanion{
        .etag = QStringLiteral("\"e\""),
        .manifestJson = text(json),
        .updatedAtUtc = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)}));
    Registry registry;
    registry.value<PyrelloDatabase>(database);
    registry.value<ContentPackageRepository>(catalog);
    registerRecipeMedia(registry);

    // The test keeps its own shared pointer, so the controller can still be queried after the
    // registry has disposed it.
    auto controller = registry.get<RecipeMediaController>();
    runTask(controller->initialize());

    EXPECT_EQ(controller->urlFor(QStringLiteral("steak.webp"), RecipeMediaVariantKind::Hero),
              QUrl(QStringLiteral("https://media.example/p.webp")));
    runTask(registry.dispose());
    EXPECT_TRUE(controller->isDisposed());
    runTask(database->close());
}

} // namespace
