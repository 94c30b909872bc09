#pragma once

#include "core/clock.h"
#include "data/local/pyrello_database.h"

#include "support/task_helpers.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// Identifiers 00000000-0000-4000-8000-000000000001, …002, … in drawing order;
// after blankNext(), the next draw is an empty text (which stores refuse).
class SequentialUuidSource final : public UuidSource
{
public:
    QString next() override
    {
        if (_blank.exchange(false)) {
            return QString();
        }
        return QStringLiteral("00000000-0000-4000-8000-%1").arg(++_drawn, 12, 10, QLatin1Char('0'));
    }

    void blankNext() { _blank = true; }

private:
    std::atomic<int> _drawn = 0;
    std::atomic<bool> _blank = false;
};

// A real database file in a fresh folder, a manual clock and sequential ids.
class ScopedStoreTest : public ::testing::Test
{
protected:
    // Closes the database as the app does before it goes: what is still in
    // flight runs to its end, and no awaiting coroutine is left behind.
    void TearDown() override
    {
        if (_database) {
            runTask(_database->close());
        }
    }

    std::shared_ptr<PyrelloDatabase> database()
    {
        if (!_database) {
            _database = std::make_shared<PyrelloDatabase>(_dir.filePath(QStringLiteral("local.sqlite")));
        }
        return _database;
    }

    // Rows of a custom select, for checks on what the stores wrote.
    SqlRows rows(SqlText sql, SqlParams params = {}) { return runTask(database()->customSelect(sql, std::move(params))); }

    qint64 count(SqlText sql, SqlParams params = {}) { return rows(sql, std::move(params)).front().at(0).toInteger(); }

    // The favorites queue of a scope as "recipe:1/0" in queue order.
    QStringList favoriteQueue(const QString &scope)
    {
        QStringList entries;
        for (const SqlRow &row : rows("SELECT recipe_id, is_favorite FROM pending_favorite_operations "
                                      "WHERE account_scope = ? ORDER BY local_sequence",
                                      {scope})) {
            entries << row.text(u"recipe_id") + QLatin1Char(':') + QString::number(row.integer(u"is_favorite"));
        }
        return entries;
    }

    static QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

    QTemporaryDir _dir;
    std::shared_ptr<PyrelloDatabase> _database;
    std::shared_ptr<ManualClock> _clock = std::make_shared<ManualClock>(at(1'700'000'000));
    std::shared_ptr<SequentialUuidSource> _ids = std::make_shared<SequentialUuidSource>();
};

inline const QString accountA = QStringLiteral("account-a");
inline const QString accountB = QStringLiteral("account-b");
