/*
 * Seeds a temporary SQLite database and a photo folder for the account export tests, and turns
 * archives and photo bytes into values a test can compare. SetUp makes the directory, the database
 * and a clock; a test then picks its rows with seedEveryTable, addPendingWork, addConflict and
 * addPhoto. The rows count their times from the one base instant t0, so expected export text can
 * be worked out by hand. Photos and pending work are not part of seedEveryTable and have to be
 * asked for. TearDown closes the database while its directory still exists.
 */
#pragma once

#include "core/clock.h"
#include "data/local/database_tables.h"
#include "data/local/pyrello_database.h"
#include "data/services/account_export/account_export_archive_builder.h"
#include "data/services/account_export/device_account_export_models.h"
#include "support/task_helpers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A photo "file" of the given bytes, for photo openers that need no disk.
inline std::unique_ptr<QIODevice> openBytes(const QByteArray &bytes)
{
    // The data goes in before open, since QBuffer ignores setData once it is open. The buffer then
    // holds its own QByteArray, so the caller's bytes may go away while the device is still being
    // read.
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// The bytes of an archive as it writes them, and the digest it gives of them.
struct WrittenArchive
{
    QByteArray bytes;
    QString sha256;
};

// Runs the archive's writer into memory. The digest is the one writeTo returns, not one worked out
// here from the bytes, so a test can hash result.bytes itself and compare the two.
inline WrittenArchive written(const AccountExportArchiveArtifact &archive)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WrittenArchive result;
    result.sha256 = archive.writeTo(out);
    result.bytes = out.data();
    return result;
}

// A real database file seeded in every table the export reads (and the
// queues and conflicts of a second account), with photo files on disk.
class AccountExportFixture : public ::testing::Test
{
protected:
    static constexpr qint64 t0 = 1'800'000'000; // 2027-01-15T08:00:00Z
    inline static const QString scope = QStringLiteral("account-a");
    inline static const QString otherScope = QStringLiteral("account-b");

    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        database = std::make_shared<PyrelloDatabase>(_dir.filePath(QStringLiteral("pyrello.sqlite")));
        // The clock starts at 09:00:00Z, one hour after t0. The seeded creation and update times
        // are then in the past, and the serving times, t0 + 86400, are still 23 hours ahead.
        clock = std::make_shared<ManualClock>(at(t0 + 3600));
        // QFile creates a file but not its folder, so writePhotoFile depends on this one being
        // there.
        QDir().mkpath(_dir.filePath(QStringLiteral("photos")));
    }

    // The close belongs here and not in a destructor: _dir is declared last, so it is destroyed
    // first and removes the directory before the database pointer is released.
    void TearDown() override { runTask(database->close()); }

    static QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

    // Opens a storage key as a file under the fixture's photo folder, the way
    // the app resolves a key to its managed file.
    PhotoFileOpener photoOpener() const
    {
        const QString root = _dir.filePath(QStringLiteral("photos"));
        return [root](const QString &storageKey) { return openPhotoFile(root + QLatin1Char('/') + storageKey); };
    }

    void writePhotoFile(const QString &storageKey, const QByteArray &bytes) const
    {
        QFile file(_dir.filePath(QStringLiteral("photos/") + storageKey));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and its bytes flushed, when it goes out of scope at the end of the
        // method, so an opener can read it right after the call.
        file.write(bytes);
    }

    void addGrillEvent(const QString &accountScope, const QString &eventId)
    {
        runTask(database->insert(GrillEventsCompanion{
            .accountScope = accountScope,
            .eventId = eventId,
            .name = QStringLiteral("Garden party"), .servingAtUtc = at(t0 + 86400), .cookingCapacity = qint64(2),
                                   .createdAtUtc = at(t0), .updatedAtUtc = at(t0)}));
    }

    // The queue rows and the conflict of an account: one row in each queue.
    void addPendingWork(const QString &accountScope, int copies = 1)
    {
        // The id is built from the account, such as "event-pending-account-a", and is used again
        // in the deleteEvent operation below, so that operation names an event that is in the
        // database. The ids here come from the account and the copy number, so a second call for
        // one account repeats them.
        const QString eventId = QStringLiteral("event-pending-") + accountScope;
        addGrillEvent(accountScope, eventId);
        runTask(database->insert(PendingAccountProfileUpdatesCompanion{
            .accountScope = accountScope,
            .operationId = QStringLiteral("profile-op-") + accountScope,
                .displayName =
                    QStringLiteral("Ann"), .locale = QStringLiteral("hu"), .measurementSystem = QStringLiteral("metric"), .expectedVersion = qint64(1),
                                                                               .queuedAtUtc = at(t0)}));
        // The copies multiply the favorite and the collection queue and leave the others at one
        // row. With copies = 3 an account has three favorite operations, three collection
        // operations, one profile update and one event operation.
        for (int i = 0; i < copies; ++i) {
            const QString n = accountScope + QString::number(i);
            runTask(database->insert(PendingFavoriteOperationsCompanion{
                .accountScope = accountScope,
                .operationId = QStringLiteral("fav-op-") + n, .recipeId = QStringLiteral("recipe-") + n,
                                                                                         .isFavorite = true,
                                                                                         .occurredAtUtc = at(t0)}));
            runTask(database->insert(PendingRecipeCollectionOperationsCompanion{
                .accountScope = accountScope,
                .operationId = QStringLiteral("col-op-") + n, .kind = QStringLiteral("createCollection"),
                                                                                     .collectionId = QStringLiteral("col-") + n,
                                                                                         .occurredAtUtc = at(t0)}));
        }
        runTask(database->insert(PendingGrillEventOperationsCompanion{
            .accountScope = accountScope,
            .operationId = QStringLiteral("event-op-") + accountScope,
                .kind = QStringLiteral("deleteEvent"), .eventId = eventId, .expectedVersion = qint64(1),
                                       .snapshotJson = std::optional<QString>(), .occurredAtUtc = at(t0)}));
    }

    // Adds the event itself, so callers need not call addGrillEvent first. The snapshot decides
    // the kind of conflict: a text goes with a remote version 3 that still exists, while nullopt
    // gives a row with no snapshot and remoteDeleted true.
    void addConflict(const QString &accountScope, const QString &eventId, std::optional<QString> snapshotJson)
    {
        addGrillEvent(accountScope, eventId);
        runTask(database->insert(GrillEventConflictsCompanion{.accountScope = accountScope,
                                                              .eventId = eventId,
                                                              .remoteSnapshotJson = snapshotJson,
                                                              .remoteVersion = qint64(3),
                                                              .remoteDeleted = !snapshotJson.has_value(),
                                                              .changedAtUtc = at(t0 + 5)}));
    }

    // One row in every exported table; the step check and the conflict once
    // for each account.
    void seedEveryTable()
    {
        runTask(database->upsert(
            AppPreferencesEntriesCompanion{.localeCode = QStringLiteral("hu"), .themeMode = QStringLiteral("dark")}));
        // The JSON columns are not in canonical form. With keys sorted and list order kept, the
        // subtitle {"z":{"b":[3,1,2],"a":true},"a":null} becomes
        // {"a":null,"z":{"a":true,"b":[3,1,2]}}; a writer that copied the column, or that sorted
        // lists too, would give other bytes.
        runTask(database->insert(ActiveCookSessionsCompanion{
            .sessionId = QStringLiteral("session-1"),
                .recipeId = QStringLiteral("tarja"),
                    .titleJson = QStringLiteral(R"({"hu":"Tarja","en":"Pork neck"})"),
                        .titleFallbackLanguageCode = QStringLiteral("hu"),
                            .subtitleJson = QStringLiteral(R"({"z":{"b":[3,1,2],"a":true},"a":null})"),
                                .subtitleFallbackLanguageCode = QStringLiteral("hu"),
                                    .stepsJson = QStringLiteral(R"(["Gyújts be","Süsd meg"])"), .currentStepIndex = qint64(1),
                                        .startedAtUtc = at(t0),
                                        .updatedAtUtc = at(t0 + 60),
                                        .sourceLocale = QStringLiteral("hu"), .imageAssetName = std::optional<QString>(),
                                            .persistProbeHistory = true, .probeHistoryEnabledAtUtc = at(t0 + 30),
                                            .dismissedCoachTipIdsJson = QStringLiteral(R"(["tip-2","tip-1"])")}));
        const QString channel(64, QLatin1Char('c'));
        // 63500 thousandths of a degree are 63.5 °C. The three times lie one second apart,
        // 08:01:00, 08:01:01 and 08:01:02, so an export that swapped two of these columns would
        // show it.
        runTask(database->insert(ActiveCookProbeSamplesCompanion{
            .sessionId = QStringLiteral("session-1"), .channelKeyHash = channel,
                .providerId = QStringLiteral("manual"),
                    .transport = QStringLiteral("manual"), .kind = QStringLiteral("foodCore"), .temperatureMilliCelsius = qint64(63500),
                                                          .sampleBucketUtc = at(t0 + 60), .measuredAtUtc = at(t0 + 61),
                                                          .receivedAtUtc = at(t0 + 62)}));
        // The numbers agree with one another: created at t0 + 100 with 300 seconds to run gives
        // the deadline t0 + 400.
        runTask(database->insert(ActiveCookTimersCompanion{
            .timerId = QStringLiteral("timer-1"), .sessionId = QStringLiteral("session-1"),
                                                      .label = QStringLiteral("Fordítás"), .durationSeconds = qint64(300),
                                                          .deadlineUtc = at(t0 + 400), .createdAtUtc = at(t0 + 100),
                                                          .stepIndex = qint64(1)}));
        // A finished cook from 06:00 to 07:00 on the day of t0. The notes hold quotes, a line
        // break and an accented letter, which puts JSON escaping to work. Here sourceLocale is
        // null and imageAssetName is set, the reverse of the session.
        runTask(database->insert(CookLogEntriesCompanion{
            .logId = QStringLiteral("log-1"),
                .recipeId = QStringLiteral("tarja"),
                    .titleJson = QStringLiteral(R"({"hu":"Tarja"})"),
                        .titleFallbackLanguageCode = QStringLiteral("hu"),
                            .subtitleJson = QStringLiteral("{}"),
                                .subtitleFallbackLanguageCode = QStringLiteral("hu"),
                                    .stepsJson = QStringLiteral("[]"), .completedStepIndex = qint64(0), .startedAtUtc = at(t0 - 7200),
                                        .completedAtUtc = at(t0 - 3600),
                                        .sourceLocale = std::optional<QString>(),
                                        .imageAssetName = QStringLiteral("tarja.webp"),
                                                                         .notes = QStringLiteral("Jó \"lett\"\n"),
                                                                                                 .rating = qint64(5)}));
        runTask(database->insert(CookLogProbeSamplesCompanion{
            .logId = QStringLiteral("log-1"), .channelKeyHash = channel,
                                    .providerId = QStringLiteral("manual"),
                                        .transport = QStringLiteral("manual"),
                                            .kind = QStringLiteral("ambient"), .temperatureMilliCelsius = qint64(-1500),
                                                                   .sampleBucketUtc = at(t0 - 7200),
                                                                   .measuredAtUtc = at(t0 - 7199),
                                                                   .receivedAtUtc = at(t0 - 7198)}));
        runTask(database->insert(CookPreflightChecksCompanion{
            .recipeId = QStringLiteral("tarja"), .itemKey = QStringLiteral("safe-grill-area"), .isChecked = false,
                                                                           .updatedAtUtc = at(t0)}));
        runTask(database->insert(GrillProfilesCompanion{
            .grillId = QStringLiteral("grill-1"),
                                      .name = QStringLiteral("Weber"), .grillType = QStringLiteral("charcoal"), .cookingZones = qint64(2),
                                                                           .isPrimary = true, .updatedAtUtc = at(t0)}));
        runTask(database->insert(ShoppingListItemsCompanion{
            .itemId = QStringLiteral("item-1"), .recipeId = QStringLiteral("tarja"),
                                                    .recipeTitleJson = QStringLiteral(R"({"hu":"Tarja"})"),
                                                        .recipeTitleFallbackLanguageCode = QStringLiteral("hu"),
                                                            .rawText = QStringLiteral("1 kg tarja"),
                                                                .normalizedKey = QStringLiteral("tarja"), .isManual = false, .isChecked = true,
                                                                    .addedAtUtc = at(t0), .updatedAtUtc = at(t0 + 1)}));
        runTask(database->insert(TimingPlansCompanion{
            .recipeId = QStringLiteral("tarja"),
                                       .recipeTitleJson = QStringLiteral(R"({"hu":"Tarja"})"),
                                           .recipeTitleFallbackLanguageCode = QStringLiteral("hu"), .servingAtUtc = at(t0 + 86400), .preparationMinutes = qint64(20),
                                               .preparationMaximumMinutes = std::optional<qint64>(),
                                               .grillHeatingMinutes = qint64(15), .cookingMinutes = qint64(90),
                                               .restingMinutes = qint64(10), .bufferMinutes = qint64(5),
                                               .reminderEnabled = true, .updatedAtUtc = at(t0)}));
        // Both accounts get an event with the same id "event-1", so accountScope alone separates
        // the two. The step key carries the account, "step-account-a" or "step-account-b", which
        // makes a row of the wrong account easy to see.
        for (const QString &account : {scope, otherScope}) {
            addGrillEvent(account, QStringLiteral("event-1"));
            runTask(database->insert(GrillEventStepChecksCompanion{
                .accountScope = account,
                .eventId = QStringLiteral("event-1"), .stepKey = QStringLiteral("step-") + account,
                                                                                .checkedAtUtc = at(t0 + 7)}));
        }
        // The conflict is given to account-b alone, as a remote deletion without a snapshot. A
        // test that needs one for account-a calls addConflict itself.
        addConflict(otherScope, QStringLiteral("event-conflict"), std::nullopt);
    }

    // The row refers to log-1, so seedEveryTable comes first. The declared length is stored as
    // given and not checked against the file: addPhoto("p1", 5, "abc") leaves a row that says 5
    // bytes beside a file of 3.
    void addPhoto(const QString &photoId, qint64 declaredLength, std::optional<QByteArray> file)
    {
        const QString key = photoId + QStringLiteral(".jpg");
        runTask(database->insert(CookLogPhotosCompanion{
            .photoId = photoId,
            .logId = QStringLiteral("log-1"), .storageKey = key, .byteLength = declaredLength, .width = qint64(40),
                                    .height = qint64(30), .addedAtUtc = at(t0 + 9)}));
        // This asks whether bytes were given, not whether there are some. An empty QByteArray
        // writes a file of zero bytes; nullopt writes none, which leaves a row with no file behind
        // it.
        if (file) {
            writePhotoFile(key, *file);
        }
    }

    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<ManualClock> clock;

private:
    QTemporaryDir _dir;
};
