/*
 * Covers the life of a cook, of which at most one is active: starting, moving between steps,
 * hiding tips, and ending it by finish or discard. Finishing turns the session and its temperature
 * samples into a log entry, while discarding or replacing it leaves none; in these cases the
 * timers and live samples go too. Changes name the session they mean, so a call with an outdated
 * id cannot reach a newer cook. The last part damages stored columns one at a time and checks that
 * loading reports the damage and keeps the row.
 */
#include "cook_store_fixture.h"

#include "core/errors.h"

#include <functional>

namespace {

using std::chrono::seconds;

class CookSessionRepositoryTest : public CookStoreTest
{
};

TEST_F(CookSessionRepositoryTest, StartStoresTheRecipeAsItIsAtStepZero)
{
    const ActiveCookSession started = start(recipeA);

    // Read back from the database, so the checks below cover what was stored and not just the
    // object that start returned.
    const std::optional<ActiveCookSession> loaded = runTask(sessions->loadActiveSession());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->sessionId(), started.sessionId());
    EXPECT_EQ(loaded->recipeId(), recipeA);
    EXPECT_EQ(loaded->title().values(), recipe(recipeA).title.values()); // in the recipe's own order
    // The English lookup returns the Hungarian text, so the fallback language has to survive
    // storing along with the texts.
    EXPECT_EQ(loaded->subtitle().resolve(AppLocale(QStringLiteral("en"))), QStringLiteral("Parázson"));
    EXPECT_EQ(loaded->steps(), recipe(recipeA).steps);
    EXPECT_EQ(loaded->currentStepIndex(), 0);
    EXPECT_EQ(loaded->startedAt(), at(t0));
    EXPECT_EQ(loaded->sourceLocale(), QStringLiteral("hu"));
    EXPECT_EQ(loaded->imageAssetName(), QStringLiteral("tarja.webp"));
    EXPECT_FALSE(loaded->persistProbeHistory());
    EXPECT_TRUE(loaded->dismissedCoachTipIds().isEmpty());
}

TEST_F(CookSessionRepositoryTest, StartingTheRunningRecipeContinuesItWithOrWithoutReplace)
{
    const ActiveCookSession running = start(recipeA);
    // Moves away from step 0, so that a restart of the cook would show in the step index as well
    // as in the session id.
    runTask(sessions->moveToStep(running.sessionId(), 2));

    // The replace flag matters just when another recipe is running. Starting the same one again
    // with it must not throw away the progress.
    for (const bool replace : {false, true}) {
        const ActiveCookSession again = start(recipeA, replace);
        EXPECT_EQ(again.sessionId(), running.sessionId());
        EXPECT_EQ(again.currentStepIndex(), 2);
    }
}

TEST_F(CookSessionRepositoryTest, AnotherRecipeConflictsUnlessReplacedAndTheReplacedCookLeavesNoTrace)
{
    const ActiveCookSession old = start(recipeA);
    // The old cook gets a step, a timer and a sample, so that leftovers in the related tables
    // could be seen after the replacement.
    runTask(sessions->moveToStep(old.sessionId(), 1));
    runTask(timers->create(seconds(60), QStringLiteral("Fordítás"), old.sessionId(), 1));
    addSample(old.sessionId(), t0);

    // Without the flag the start fails and changes nothing: the old session and its timer are
    // still there.
    expectThrows<CookSessionConflictException>(sessions->start(recipe(recipeB), false));
    EXPECT_EQ(runTask(sessions->loadActiveSession())->sessionId(), old.sessionId());
    EXPECT_EQ(rows<ActiveCookTimersTable>(), 1u);

    const ActiveCookSession replaced = start(recipeB, true);
    EXPECT_NE(replaced.sessionId(), old.sessionId());
    EXPECT_EQ(replaced.recipeId(), recipeB);
    EXPECT_EQ(replaced.currentStepIndex(), 0);
    EXPECT_EQ(rows<ActiveCookTimersTable>(), 0u);
    EXPECT_EQ(rows<ActiveCookProbeSamplesTable>(), 0u);
    // Replacing is not finishing, so the old cook does not appear in the log.
    EXPECT_EQ(rows<CookLogEntriesTable>(), 0u);
}

TEST_F(CookSessionRepositoryTest, ARecipeWithoutStepsIsRefusedAndTheRunningCookStays)
{
    const ActiveCookSession running = start(recipeA);

    // The recipe is built with zero steps and replace is set. The refusal has to come before the
    // running cook is removed, or the user would lose it and get nothing in return.
    const auto error = expectThrows<CookSessionUnavailableException>(sessions->start(recipe(recipeB, 0), true));

    EXPECT_EQ(error.message(), QStringLiteral("This recipe has no preserved cooking steps."));
    EXPECT_EQ(runTask(sessions->loadActiveSession())->sessionId(), running.sessionId());
}

TEST_F(CookSessionRepositoryTest, FinishWritesOneCookLogEntryWithTheHeatCurve)
{
    const ActiveCookSession session = start(recipeA);
    runTask(sessions->moveToStep(session.sessionId(), 2));
    runTask(timers->create(seconds(60), QStringLiteral("Pihentetés"), session.sessionId(), 2));
    addSample(session.sessionId(), t0);
    addSample(session.sessionId(), t0 + 60);
    clock->advanceSeconds(3600);

    runTask(sessions->finish(session.sessionId()));
    // A repeated finish, for example from a double tap, is silent and must not write a second
    // entry.
    runTask(sessions->finish(session.sessionId())); // finds no cook: adds nothing

    const auto entries = runTask(database->select<CookLogEntriesTable>());
    ASSERT_EQ(entries.size(), 1u);
    const CookLogEntryRow &entry = entries.front();
    // The log entry takes over the session id, which also links the archived samples to it.
    EXPECT_EQ(entry.logId, session.sessionId());
    EXPECT_EQ(entry.recipeId, recipeA);
    // The step at which the cook was finished, index 2 here, goes into the log.
    EXPECT_EQ(entry.completedStepIndex, 2);
    EXPECT_EQ(entry.startedAtUtc, at(t0));
    EXPECT_EQ(entry.completedAtUtc, at(t0 + 3600));
    EXPECT_EQ(entry.titleFallbackLanguageCode, QStringLiteral("hu"));
    EXPECT_EQ(entry.imageAssetName, QStringLiteral("tarja.webp"));
    EXPECT_FALSE(entry.notes.has_value());
    EXPECT_FALSE(entry.rating.has_value());
    const auto archived = runTask(database->select<CookLogProbeSamplesTable>("ORDER BY sample_bucket_utc"));
    ASSERT_EQ(archived.size(), 2u);
    EXPECT_EQ(archived[1].logId, session.sessionId());
    EXPECT_EQ(archived[1].sampleBucketUtc, at(t0 + 60));
    // A sample keeps both its bucket time and the moment of measuring: the bucket at t0 + 60 holds
    // a reading taken five seconds later. Both must come through the archiving unchanged.
    EXPECT_EQ(archived[1].measuredAtUtc, at(t0 + 65));
    EXPECT_EQ(archived[1].temperatureMilliCelsius, 63'500);
    // After the copy, the live session, timers and samples are gone, so a new cook starts without
    // them.
    EXPECT_FALSE(runTask(sessions->loadActiveSession()));
    EXPECT_EQ(rows<ActiveCookTimersTable>(), 0u);
    EXPECT_EQ(rows<ActiveCookProbeSamplesTable>(), 0u);
}

TEST_F(CookSessionRepositoryTest, FinishWithTheClockBeforeTheStartCompletesAtTheStart)
{
    const ActiveCookSession session = start(recipeA);
    // Simulates a device clock that was set back during the cook. Finishing at t0 - 90 would give
    // an entry that ends before it starts, so the start time is used as the end.
    clock->set(at(t0 - 90));

    runTask(sessions->finish(session.sessionId()));

    const auto entries = runTask(database->select<CookLogEntriesTable>());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().completedAtUtc, at(t0));
    EXPECT_EQ(rows<CookLogProbeSamplesTable>(), 0u);
}

TEST_F(CookSessionRepositoryTest, DiscardEndsTheCookWithoutATrace)
{
    const ActiveCookSession session = start(recipeA);
    runTask(timers->create(seconds(60), QStringLiteral("Fordítás"), session.sessionId(), 0));
    addSample(session.sessionId(), t0);

    runTask(sessions->discard());
    // Discarding takes no session id and accepts that there is no cook, so it can be repeated.
    runTask(sessions->discard()); // nothing left: no error

    EXPECT_FALSE(runTask(sessions->loadActiveSession()));
    EXPECT_EQ(rows<ActiveCookTimersTable>(), 0u);
    EXPECT_EQ(rows<ActiveCookProbeSamplesTable>(), 0u);
    EXPECT_EQ(rows<CookLogEntriesTable>(), 0u);
}

TEST_F(CookSessionRepositoryTest, MoveToStepKeepsWithinTheSteps)
{
    const ActiveCookSession session = start(recipeA); // three steps
    clock->advanceSeconds(30);

    EXPECT_EQ(runTask(sessions->moveToStep(session.sessionId(), 2)).currentStepIndex(), 2);
    // With three steps the valid indexes are 0 to 2. The values just outside on both sides are
    // refused, and the stored step stays at 2.
    for (const int index : {3, -1}) {
        const auto error = expectThrows<RangeError>(sessions->moveToStep(session.sessionId(), index));
        EXPECT_EQ(error.name(), QStringLiteral("stepIndex"));
    }
    EXPECT_EQ(runTask(sessions->loadActiveSession())->currentStepIndex(), 2);
    // The accepted move stamps the row with the current time, 30 seconds after the start.
    EXPECT_EQ(runTask(database->selectFirst<ActiveCookSessionsTable>())->updatedAtUtc, at(t0 + 30));
}

TEST_F(CookSessionRepositoryTest, HiddenTipsAreBoundedAndStoredSorted)
{
    const ActiveCookSession session = start(recipeA);
    QSet<QString> most;
    // Makes 256 different ids, "tip-000" to "tip-255", which is the largest set accepted. The
    // extra one below makes it 257.
    for (int i = 0; i < 256; ++i) {
        most.insert(QStringLiteral("tip-%1").arg(i, 3, 10, QLatin1Char('0')));
    }
    QSet<QString> tooMany = most;
    tooMany.insert(QStringLiteral("tip-x"));

    EXPECT_EQ(runTask(sessions->setDismissedCoachTipIds(session.sessionId(), most)).dismissedCoachTipIds(), most);
    // Three separate reasons to refuse: too many ids, an empty id, and an id of 129 characters.
    // They share one message.
    for (const QSet<QString> &bad : {tooMany, QSet<QString>{QString()}, QSet<QString>{QString(129, u'x')}}) {
        const auto error = expectThrows<ArgumentError>(sessions->setDismissedCoachTipIds(session.sessionId(), bad));
        EXPECT_EQ(error.name(), QStringLiteral("tipIds"));
        EXPECT_EQ(error.message(), QStringLiteral("Invalid Coach tip IDs."));
    }
    // A QSet has no fixed order, so the ids are sorted before they are written and equal sets give
    // equal text. The order goes by character code, which puts "B" before "a".
    runTask(sessions->setDismissedCoachTipIds(session.sessionId(), {QStringLiteral("b"), QStringLiteral("B"),
                                                                   QStringLiteral("a")}));
    EXPECT_EQ(runTask(database->selectFirst<ActiveCookSessionsTable>())->dismissedCoachTipIdsJson,
              QStringLiteral(R"(["B","a","b"])"));
}

// A screen left from a cook that was replaced meanwhile acts with the old
// session id: the new cook stays as it is.
TEST_F(CookSessionRepositoryTest, AStaleSessionIdChangesNothing)
{
    const ActiveCookSession old = start(recipeA);
    const ActiveCookSession current = start(recipeB, true);

    // The calls are wrapped in functions so that each task starts when its turn in the loop comes,
    // and its error is checked before the next one begins.
    for (auto &call : std::vector<std::function<QCoro::Task<ActiveCookSession>()>>{
             [&] { return sessions->moveToStep(old.sessionId(), 1); },
             [&] { return sessions->setDismissedCoachTipIds(old.sessionId(), {QStringLiteral("tip")}); }}) {
        const auto error = expectThrows<CookSessionUnavailableException>(call());
        EXPECT_EQ(error.message(), QStringLiteral("There is no active cook session."));
    }
    // Unlike the two changes above, finish with an outdated id does not throw. It must neither end
    // the current cook nor write a log entry.
    runTask(sessions->finish(old.sessionId()));

    const std::optional<ActiveCookSession> active = runTask(sessions->loadActiveSession());
    ASSERT_TRUE(active);
    EXPECT_EQ(active->sessionId(), current.sessionId());
    EXPECT_EQ(active->currentStepIndex(), 0);
    EXPECT_TRUE(active->dismissedCoachTipIds().isEmpty());
    EXPECT_EQ(rows<CookLogEntriesTable>(), 0u);
}

TEST_F(CookSessionRepositoryTest, WithoutACookTheChangesSayThereIsNone)
{
    const auto error = expectThrows<CookSessionUnavailableException>(sessions->moveToStep(QStringLiteral("s"), 0));
    EXPECT_EQ(error.message(), QStringLiteral("There is no active cook session."));
    // Finish stays silent without a cook, whereas moving to a step reports that there is none.
    runTask(sessions->finish(QStringLiteral("s")));
    EXPECT_EQ(rows<CookLogEntriesTable>(), 0u);
}

// One way to damage the stored session row, with the error that loading must then report.
struct StoredRowCase
{
    // Becomes part of the test's name, so it may hold just letters, digits and underscores and has
    // to be unique.
    const char *name;
    // Sets the one column to damage. The rest of the row stays as start wrote it, so the error can
    // be traced to that column.
    ActiveCookSessionsCompanion change;
    // An empty text stands for a message that comes from the JSON reader and is not compared word
    // for word.
    const char *message;
};

// GoogleTest finds this function by the argument type and uses it in its output. Without it, the
// case would be printed as raw bytes.
void PrintTo(const StoredRowCase &c, std::ostream *os)
{
    *os << c.name;
}

class StoredSessionRowTest : public CookStoreTest, public ::testing::WithParamInterface<StoredRowCase>
{
};

TEST_P(StoredSessionRowTest, ABrokenRowFailsTheReadAndStays)
{
    start(recipeA);
    // The empty condition updates the whole table, which holds just the session started above.
    runTask(database->update(GetParam().change, ""));

    QString message;
    bool format = false;
    // Broken columns surface as one of two error types, so both are caught and their messages
    // compared. Another type would escape and fail the test.
    try {
        runTask(sessions->loadActiveSession());
        ADD_FAILURE() << "the row was read";
    } catch (const FormatError &error) {
        message = error.message();
        format = true;
    } catch (const ArgumentError &error) {
        message = error.message();
    }

    const QString expected = QString::fromUtf8(GetParam().message);
    if (expected.isEmpty()) {
        // When the text is not JSON at all, the type must be FormatError and the message must say
        // something, but its wording is left open.
        EXPECT_TRUE(format && !message.isEmpty()); // the JSON reader's own message
    } else {
        EXPECT_EQ(message, expected);
    }
    // A failed read must not delete the row, since that would silently end the user's cook.
    EXPECT_EQ(rows<ActiveCookSessionsTable>(), 1u);
}

// The cases cover wrong JSON types, empty texts, an empty step list, repeated ids and text that is
// not JSON. The step index 3 is valid as a number but lies past the last index, 2, of the three
// stored steps, so it can be caught just by comparing two columns.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoredSessionRowTest,
    ::testing::Values(
        StoredRowCase{"titleNotAnObject", {.titleJson = QStringLiteral(R"(["Tarja"])")},
                      "Stored cook-session title is invalid."},
        StoredRowCase{"subtitleEmptyText", {.subtitleJson = QStringLiteral(R"({"hu":""})")},
                      "Stored cook-session subtitle is invalid."},
        StoredRowCase{"noSteps", {.stepsJson = QStringLiteral("[]")}, "Stored cook-session steps is invalid."},
        StoredRowCase{"stepNotText", {.stepsJson = QStringLiteral("[1]")}, "Stored cook-session steps is invalid."},
        StoredRowCase{"repeatedTip", {.dismissedCoachTipIdsJson = QStringLiteral(R"(["a","a"])")},
                      "Stored cook-session dismissed Coach tip IDs is invalid."},
        StoredRowCase{"emptyTip", {.dismissedCoachTipIdsJson = QStringLiteral(R"([""])")},
                      "Stored cook-session dismissed Coach tip IDs is invalid."},
        StoredRowCase{"stepPastTheEnd", {.currentStepIndex = 3}, "A cook session requires a valid current step."},
        StoredRowCase{"stepsNotJson", {.stepsJson = QStringLiteral("not json")}, ""}),
    [](const ::testing::TestParamInfo<StoredRowCase> &info) { return std::string(info.param.name); });

} // namespace
