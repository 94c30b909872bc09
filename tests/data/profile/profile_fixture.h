/*
 * Gives a test a profile repository over its own SQLite file, plus helpers that build profiles,
 * queue edits and read the pending row back. Times are fixed values, so results do not depend on
 * the clock. A derived fixture that overrides SetUp or TearDown has to call the ones here.
 */
#pragma once

#include "data/local/account_profile_tables.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_user_profile_repository.h"
#include "support/task_helpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The profile store over a real database file in a fresh folder.
class ProfileStoreTest : public ::testing::Test
{
protected:
    static inline const QString scope = QStringLiteral("scope-a");
    static inline const QString otherScope = QStringLiteral("scope-b");

    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        database = std::make_shared<PyrelloDatabase>(_dir.filePath(QStringLiteral("pyrello.sqlite")));
        store = std::make_shared<SqliteUserProfileRepository>(database);
    }

    // Closes the file while its folder still exists: _dir is destroyed with the fixture, after
    // TearDown, and removes the folder then.
    void TearDown() override { runTask(database->close()); }

    static QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

    static UserProfile profile(std::optional<QString> name, qint64 version, QString locale = QStringLiteral("hu"),
                               MeasurementSystem system = MeasurementSystem::Metric)
    {
        // The time follows from the version: version 4 gives 1'800'000'004, so a higher version is
        // also a later one.
        return UserProfile{.displayName = std::move(name),
                           .locale = std::move(locale),
                           .measurementSystem = system,
                           .version = version,
                           .updatedAt = at(1'800'000'000 + version)};
    }

    // Queues an edit of the display name on `expectedVersion`, hu and metric.
    UserProfileLocalState queue(const QString &operationId, std::optional<QString> name, qint64 expectedVersion,
                                const QString &forScope = scope)
    {
        // Queued at 1'800'001'000, which is later than any profile() of a version below 1000.
        return runTask(store->queueUpdate(forScope, std::move(name), expectedVersion, QStringLiteral("hu"),
                                          MeasurementSystem::Metric, operationId, at(1'800'001'000)));
    }

    // The stored pending row, with what load() does not carry.
    std::optional<PendingAccountProfileUpdate> pendingRow(const QString &forScope = scope)
    {
        return runTask(database->selectFirst<PendingAccountProfileUpdatesTable>("WHERE account_scope = ?", {forScope}));
    }

    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<SqliteUserProfileRepository> store;

private:
    QTemporaryDir _dir;
};
