/*
 * Gives each test its own database file with a repository on top, and helpers to fill the table
 * and read the recent list. Entries bypass the repository on the way in, so a test can store rows
 * that it would reject. SetUp opens the database in a temporary folder and TearDown closes it
 * before that folder is deleted.
 */
#pragma once

#include "data/local/cook_log_tables.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_cook_log_repository.h"
#include "support/task_helpers.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The cook log over a real database file in a fresh folder; entries are
// written straight into the table, as the cook session store writes them.
class CookLogStoreTest : public ::testing::Test
{
protected:
    static constexpr qint64 t0 = 1'800'000'000;

    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        database = std::make_shared<PyrelloDatabase>(_dir.filePath(QStringLiteral("pyrello.sqlite")));
        log = std::make_shared<SqliteCookLogRepository>(database);
    }

    // Runs before the members are destroyed, so the file is closed while its folder still exists.
    void TearDown() override { runTask(database->close()); }

    static QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

    // Builds a valid row: three steps with the last one, index 2, completed, and a start one hour
    // before the end. Tests that need a bad row change one field of it.
    static CookLogEntryRow row(const QString &logId, qint64 completedAt)
    {
        return CookLogEntryRow{
            .logId = logId,
            .recipeId = QStringLiteral("recipe-") + logId,
            .titleJson = QStringLiteral(R"({"hu":"Tarja","en":"Pork neck"})"),
            .titleFallbackLanguageCode = QStringLiteral("hu"),
            .subtitleJson = QStringLiteral(R"({"hu":"Parázson"})"),
            .subtitleFallbackLanguageCode = QStringLiteral("hu"),
            .stepsJson = QStringLiteral(R"(["Gyújts be","Süsd meg","Pihentesd"])"),
            .completedStepIndex = 2,
            .startedAtUtc = at(completedAt - 3600),
            .completedAtUtc = at(completedAt),
            .sourceLocale = QStringLiteral("hu"),
            .imageAssetName = QStringLiteral("tarja.webp"),
            .notes = std::nullopt,
            .rating = std::nullopt,
        };
    }

    void addEntry(const QString &logId, qint64 completedAt = t0) { runTask(database->insert(row(logId, completedAt))); }
    void addEntry(const CookLogEntryRow &entry) { runTask(database->insert(entry)); }

    // Watches the recent list until a delivery or an error arrives.
    std::vector<CookLogEntry> firstRecent(std::exception_ptr *error = nullptr)
    {
        QObject context;
        std::optional<std::vector<CookLogEntry>> delivered;
        std::exception_ptr failure;
        // Declared after the variables its callbacks capture by reference, so it is destroyed
        // before them.
        Subscription watch = log->watchRecent(
            &context, [&](std::vector<CookLogEntry> entries) { delivered = std::move(entries); },
            [&](std::exception_ptr e) { failure = e; });
        // Keeps the event loop running while it waits, for at most five seconds; a timeout is
        // recorded as a failure and the function goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return delivered || failure; }, 5000));
        if (error) {
            *error = failure;
        } else if (failure) {
            ADD_FAILURE() << "the watch failed";
        }
        // An error or a timeout without a delivery gives an empty list, so a caller expecting an
        // empty list should check the error as well.
        return delivered.value_or(std::vector<CookLogEntry>{});
    }

    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<SqliteCookLogRepository> log;

private:
    // Deletes the folder when destroyed. As the last member it goes first, before the database and
    // log pointers.
    QTemporaryDir _dir;
};
