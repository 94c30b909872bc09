/*
 * Gives cook tests a real SQLite file with two repositories on top of it, so that what a test
 * writes through a repository can be loaded again or counted in the tables. SetUp builds the
 * database first and hands the same database, clock and identifier source to both repositories;
 * sessions and timers therefore share one state and one time. Moving the clock in a test moves it
 * for both. TearDown closes the database before the folder goes.
 */
#pragma once

#include "core/clock.h"
#include "data/favorites/scoped_store_test_support.h"
#include "data/local/active_cook_tables.h"
#include "data/local/cook_log_tables.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_cook_session_repository.h"
#include "data/repositories/sqlite_cook_timer_repository.h"
#include "domain/models/recipe_detail.h"
#include "support/task_helpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The cook stores over a real database file in a fresh folder, a manual clock
// and sequential identifiers.
class CookStoreTest : public ::testing::Test
{
protected:
    // Base time in whole seconds since the epoch; tests write expected times as offsets from it,
    // for example t0 + 90.
    static constexpr qint64 t0 = 1'800'000'000;

    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        database = std::make_shared<PyrelloDatabase>(_dir.filePath(QStringLiteral("pyrello.sqlite")));
        sessions = std::make_shared<SqliteCookSessionRepository>(database, clock, uuids);
        timers = std::make_shared<SqliteCookTimerRepository>(database, clock, uuids);
    }

    // The close must finish here: _dir is the last member declared, so it is destroyed first and
    // deletes the folder while the database object still exists.
    void TearDown() override { runTask(database->close()); }

    static QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

    static RecipeDetail recipe(const QString &id, int steps = 3)
    {
        const auto hu = [](const char *text) {
            return LocalizedText({{QStringLiteral("hu"), QString::fromUtf8(text)}}, QStringLiteral("hu"));
        };
        QStringList stepTexts;
        // Texts count from 1 and step indexes from 0: with three steps, index 0 is "Lépés 1" and
        // index 2 is "Lépés 3".
        for (int i = 0; i < steps; ++i) {
            stepTexts.append(QStringLiteral("Lépés %1").arg(i + 1));
        }
        RecipeDetail r{
            .id = id,
            .title = LocalizedText({{QStringLiteral("hu"), QStringLiteral("Tarja")},
                                    {QStringLiteral("en"), QStringLiteral("Pork neck")}},
                                   QStringLiteral("hu")),
            .subtitle = hu("Parázson"),
            .categoryTitle = hu("Sertés"),
            .meta = {},
            .ingredients = {},
            .steps = stepTexts,
            .warnings = {},
            .sourceLocale = QStringLiteral("hu"),
            .reviewStatus = QStringLiteral("reviewed"),
            .image = QStringLiteral("tarja.webp"),
            .recommendedCategoryTitles = {},
            .guidanceReviewStatus = std::nullopt,
            .equipment = {},
            .coachTips = {},
        };
        return r;
    }

    ActiveCookSession start(const QString &recipeId, bool replace = false)
    {
        return runTask(sessions->start(recipe(recipeId), replace));
    }

    // Counts by loading the whole table, across all sessions. The caller has to name Table, since
    // no argument lets it be deduced.
    template<typename Table>
    std::size_t rows()
    {
        return runTask(database->select<Table>()).size();
    }

    // Writes one heat-curve sample of the session straight into the table.
    void addSample(const QString &sessionId, qint64 bucket)
    {
        // For bucket t0 the row is measured at t0 + 5 and received at t0 + 6; 63'500 thousandths
        // are 63.5 degrees Celsius.
        runTask(database->insert(ActiveCookProbeSampleRow{
            .sessionId = sessionId,
            .channelKeyHash = QString(64, QLatin1Char('a')),
            .providerId = QStringLiteral("pyrello-manual"),
            .transport = QStringLiteral("manual"),
            .kind = QStringLiteral("foodCore"),
            .temperatureMilliCelsius = 63'500,
            .sampleBucketUtc = at(bucket),
            .measuredAtUtc = at(bucket + 5),
            .receivedAtUtc = at(bucket + 6),
        }));
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(t0));
    std::shared_ptr<SequentialUuidSource> uuids = std::make_shared<SequentialUuidSource>();
    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<SqliteCookSessionRepository> sessions;
    std::shared_ptr<SqliteCookTimerRepository> timers;

private:
    QTemporaryDir _dir;
};

inline const QString recipeA = QStringLiteral("cec43eda-095b-5254-815b-ac50af160c18");
inline const QString recipeB = QStringLiteral("5a1f0d3e-4f0e-5b1a-9c3e-1b2c3d4e5f60");
