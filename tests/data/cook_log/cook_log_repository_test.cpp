/*
 * Runs the cook-log repository against a database and checks both what it returns and what stays
 * in the tables. One test finishes a cook through the session store and reads it back through the
 * log; the other database tests insert rows with the fixture's helpers first, so they can also
 * store rows the repository must refuse. A plain test without a database covers the checks in the
 * entry's constructor. Several ids carry stray white space on purpose, because the repository is
 * expected to trim them.
 */
#include "cook_log_store_fixture.h"

#include "core/errors.h"
#include "data/cook/cook_store_fixture.h"

namespace {

// A finished cook through the real session store lands in the cook log.
class FinishedCookTest : public CookStoreTest
{
};

TEST_F(FinishedCookTest, AFinishedCookReadsBackAsItsLogEntry)
{
    // The log is opened on the same database the session store writes to, so the entry can only
    // come from finish().
    SqliteCookLogRepository log(database);
    const ActiveCookSession session = start(recipeA);
    // Moving the clock between start and finish separates the two instants: completion must read
    // t0 plus 5400 seconds, not t0.
    clock->advanceSeconds(90 * 60);
    runTask(sessions->finish(session.sessionId()));

    // The log entry reuses the session's id as its own, and the leading space must not keep the
    // lookup from finding it.
    const std::optional<CookLogEntry> entry = runTask(log.loadById(QStringLiteral(" ") + session.sessionId()));

    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->recipeId(), recipeA);
    EXPECT_EQ(entry->title().resolve(AppLocale(QStringLiteral("en"))), QStringLiteral("Pork neck"));
    EXPECT_EQ(entry->steps().size(), 3);
    EXPECT_EQ(entry->completedAt(), at(t0).addSecs(90 * 60));
    EXPECT_EQ(entry->imageAssetName(), QStringLiteral("tarja.webp"));
    // Finishing a cook sets neither notes nor rating; both stay empty until a reflection is
    // stored.
    EXPECT_FALSE(entry->notes());
    EXPECT_FALSE(entry->rating());
}

TEST(CookLogEntryTest, TheSnapshotNotesAndRatingAreCheckedInOrder)
{
    const LocalizedText title({{QStringLiteral("en"), QStringLiteral("Ribs")}}, QStringLiteral("en"));
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    // Only the end varies, while the start stays at second 1000, so an end of 999 lies before the
    // start and 1000 is the earliest valid one.
    const auto make = [&](QStringList steps, int index, qint64 end, std::optional<QString> notes,
                          std::optional<int> rating) {
        return CookLogEntry(QStringLiteral("l"), QStringLiteral("r"), title, std::move(steps), index, start,
                            QDateTime::fromSecsSinceEpoch(end, Qt::UTC), std::nullopt, std::move(notes), rating);
    };
    const QString snapshot = QStringLiteral("A cook log requires a valid completed snapshot.");
    const QString tooLong = QStringLiteral("Cook-log notes are too long.");
    const QString badRating = QStringLiteral("Cook-log rating must be between 1 and 5.");
    struct Case
    {
        QStringList steps;
        int index;
        qint64 end;
        std::optional<QString> notes;
        std::optional<int> rating;
        QString error; // empty: valid
    };
    const QStringList one{QStringLiteral("a")};
    // Each limit is tried at its edge. With one step the only valid index is 0, so 1 and -1 both
    // fail; 2000 characters of notes pass and 2001 fail; ratings 0 and 6 sit just outside 1 to 5.
    // The sixth case breaks two rules at once, which shows which check runs first.
    const std::vector<Case> cases{
        {one, 0, 1000, QString(2000, QLatin1Char('n')), 5, {}}, // equal instants, one step, full note
        {one, 1, 1000, std::nullopt, std::nullopt, snapshot},   // index equal to the step count
        {{}, 0, 1000, std::nullopt, std::nullopt, snapshot},
        {one, -1, 1000, std::nullopt, std::nullopt, snapshot},
        {one, 0, 999, std::nullopt, std::nullopt, snapshot},
        {one, 0, 1000, QString(2001, QLatin1Char('n')), 9, tooLong}, // the notes come before the rating
        {one, 0, 1000, std::nullopt, 0, badRating},
        {one, 0, 1000, std::nullopt, 6, badRating},
    };
    for (const Case &c : cases) {
        try {
            make(c.steps, c.index, c.end, c.notes, c.rating);
            // Reached only when the constructor did not throw, so a case that names an error fails
            // here and prints the message that never came.
            EXPECT_TRUE(c.error.isEmpty()) << c.error.toStdString();
        } catch (const ArgumentError &error) {
            // A valid case that throws fails here too, because its expected message is empty.
            EXPECT_EQ(error.message(), c.error);
        }
    }
}

TEST_F(CookLogStoreTest, TheRecentListHoldsTheFiftyNewestNewestFirst)
{
    // One entry more than the list holds, a minute apart from log-0 at t0 to log-50 at t0 + 3000.
    // They go in oldest first, so plain insertion order would give the wrong result.
    for (int i = 0; i < 51; ++i) {
        addEntry(QStringLiteral("log-%1").arg(i), t0 + i * 60);
    }

    const std::vector<CookLogEntry> recent = firstRecent();

    // Stops the test on a wrong size, since front() and back() on an empty vector are undefined.
    ASSERT_EQ(recent.size(), 50u);
    EXPECT_EQ(recent.front().logId(), QStringLiteral("log-50"));
    EXPECT_EQ(recent.back().logId(), QStringLiteral("log-1")); // the oldest is left out
}

TEST_F(CookLogStoreTest, OneUnreadableRowTurnsTheWholeListIntoItsError)
{
    struct Case
    {
        const char *what;
        std::function<void(CookLogEntryRow &)> spoil;
        QString message;
    };
    // The first three cases spoil a stored JSON column and expect a message naming it. The last
    // leaves the JSON intact: the row has three steps, so index 3 is one past the end and the
    // entry's own snapshot check refuses it.
    const std::vector<Case> cases{
        {"empty steps", [](CookLogEntryRow &r) { r.stepsJson = QStringLiteral("[]"); },
         QStringLiteral("Stored cook-log steps is invalid.")},
        {"empty title text", [](CookLogEntryRow &r) { r.titleJson = QStringLiteral(R"({"hu":""})"); },
         QStringLiteral("Stored cook-log title is invalid.")},
        {"subtitle not an object", [](CookLogEntryRow &r) { r.subtitleJson = QStringLiteral("[]"); },
         QStringLiteral("Stored cook-log subtitle is invalid.")},
        {"index past the steps", [](CookLogEntryRow &r) { r.completedStepIndex = 3; },
         QStringLiteral("A cook log requires a valid completed snapshot.")},
    };
    // The good entry is newer than the bad one, so it would head the list; an empty result shows
    // that no partial list is delivered.
    addEntry(QStringLiteral("good"), t0);
    for (const Case &c : cases) {
        // Starts from a fresh valid row each round, so just one field is wrong at a time.
        CookLogEntryRow bad = row(QStringLiteral("bad"), t0 - 60);
        c.spoil(bad);
        addEntry(bad);

        std::exception_ptr error;
        // Passing the pointer hands the error to the test; without it the helper would record a
        // failure.
        const std::vector<CookLogEntry> recent = firstRecent(&error);

        EXPECT_TRUE(recent.empty()) << c.what;
        // std::rethrow_exception must not be given a null pointer, so the test stops here if no
        // error arrived.
        ASSERT_TRUE(error) << c.what;
        try {
            std::rethrow_exception(error);
        } catch (const PyrelloError &e) {
            EXPECT_EQ(e.message(), c.message) << c.what;
        }
        EXPECT_THROW(runTask(log->loadById(QStringLiteral("bad"))), PyrelloError) << c.what;
        // Frees the id for the next case and keeps an earlier spoiled row from causing the next
        // error.
        runTask(database->deleteWhere<CookLogEntriesTable>("WHERE log_id = 'bad'"));
    }
}

TEST_F(CookLogStoreTest, AReflectionIsStoredTrimmedAndBlankNotesStoreNull)
{
    addEntry(QStringLiteral("log-1"));
    // This letter takes two bytes in UTF-8, so the text is 4000 bytes long but exactly 2000
    // characters: the limit has to count characters.
    const QString full = QString(2000, QChar(0x00E9));

    // With its padding the note is 2005 characters, so it is accepted only if trimming comes
    // before the length check. QString::trimmed() alone would leave the U+FEFF at the end, as Qt
    // does not class it as a space.
    const auto stored = runTask(log->updateReflection(QStringLiteral(" log-1 "), QStringLiteral("  \t") + full +
                                                                                  QStringLiteral("\n\uFEFF"), 4));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->notes(), full);
    EXPECT_EQ(stored->rating(), 4);

    // An update replaces both fields: the missing rating clears the stored 4 instead of keeping
    // it.
    const auto cleared = runTask(log->updateReflection(QStringLiteral("log-1"), QStringLiteral(" \n "), std::nullopt));
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(cleared->notes());
    EXPECT_FALSE(cleared->rating());
    // Reads the raw row, because the entry alone could not show how the empty values are stored.
    const auto rows = runTask(database->select<CookLogEntriesTable>());
    EXPECT_FALSE(rows.front().notes); // NULL, not an empty text
    EXPECT_FALSE(rows.front().rating);

    // Unknown and blank ids give an empty result, not an exception.
    EXPECT_FALSE(runTask(log->updateReflection(QStringLiteral("unknown"), QStringLiteral("x"), 2)));
    EXPECT_FALSE(runTask(log->updateReflection(QStringLiteral("  "), QStringLiteral("x"), 2)));
    EXPECT_FALSE(runTask(log->loadById(QStringLiteral(" "))));
}

TEST_F(CookLogStoreTest, OutOfRangeReflectionsAreRefusedWithNothingWritten)
{
    addEntry(QStringLiteral("log-1"));
    // Gives the entry known values, so a refused update that still wrote something would show at
    // the end.
    runTask(log->updateReflection(QStringLiteral("log-1"), QStringLiteral("kept"), 3));
    struct Case
    {
        QString notes;
        std::optional<int> rating;
        QString name;
    };
    // Each case pairs one bad value with a valid one, so writing the valid half before the check
    // would be noticed.
    const std::vector<Case> cases{
        {QStringLiteral("new"), 0, QStringLiteral("rating")},
        {QStringLiteral("new"), 6, QStringLiteral("rating")},
        {QString(2001, QLatin1Char('n')), 2, QStringLiteral("notes.length")},
    };
    for (const Case &c : cases) {
        const RangeError error = expectThrows<RangeError>(log->updateReflection(QStringLiteral("log-1"), c.notes, c.rating));
        EXPECT_EQ(error.name(), c.name);
    }
    const auto entry = runTask(log->loadById(QStringLiteral("log-1")));
    EXPECT_EQ(entry->notes(), QStringLiteral("kept"));
    EXPECT_EQ(entry->rating(), 3);
}

TEST_F(CookLogStoreTest, DeletingAnEntryRemovesItsPhotoRowsAndHeatCurves)
{
    addEntry(QStringLiteral("log-1"));
    addEntry(QStringLiteral("log-2"));
    // Both entries get the same kinds of rows, and log-2 is the control. The two samples share
    // their hash and times, so only logId tells them apart.
    for (const QString &logId : {QStringLiteral("log-1"), QStringLiteral("log-2")}) {
        runTask(database->insert(CookLogPhotoRow{.photoId = logId + QStringLiteral("-photo"),
                                                 .logId = logId,
                                                 .storageKey = QStringLiteral("cook_log_photos/x/") + logId + ".jpg",
                                                 .byteLength = 10,
                                                 .width = 2,
                                                 .height = 2,
                                                 .addedAtUtc = at(t0)}));
        runTask(database->insert(CookLogProbeSampleRow{.logId = logId,
                                                       .channelKeyHash = QString(64, QLatin1Char('a')),
                                                       .providerId = QStringLiteral("pyrello-manual"),
                                                       .transport = QStringLiteral("manual"),
                                                       .kind = QStringLiteral("foodCore"),
                                                       .temperatureMilliCelsius = 60'000,
                                                       .sampleBucketUtc = at(t0),
                                                       .measuredAtUtc = at(t0),
                                                       .receivedAtUtc = at(t0)}));
    }

    runTask(log->remove(QStringLiteral(" log-1\n")));
    // Removing an unknown or blank id must finish without an error and leave log-2 alone.
    runTask(log->remove(QStringLiteral("unknown")));
    runTask(log->remove(QStringLiteral(" ")));

    EXPECT_FALSE(runTask(log->loadById(QStringLiteral("log-1"))));
    const auto photos = runTask(database->select<CookLogPhotosTable>());
    const auto samples = runTask(database->select<CookLogProbeSamplesTable>());
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos.front().logId, QStringLiteral("log-2"));
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples.front().logId, QStringLiteral("log-2"));
}

} // namespace
