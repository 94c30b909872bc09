#pragma once

#include "data/local/database_worker.h"
#include "data/local/pyrello_database.h"

#include "support/task_helpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

// A database file in a fresh temporary folder.
class DatabaseTest : public ::testing::Test
{
protected:
    QString path(const QString &name = QStringLiteral("local.sqlite")) const { return _dir.filePath(name); }

    PyrelloDatabase &db()
    {
        if (!_db) {
            _db = std::make_unique<PyrelloDatabase>(path());
        }
        return *_db;
    }

    // Lets every job queued so far, and what it delivers, run to its end: change
    // notifications already posted are handled first, so the re-runs they start
    // are queued before the final job.
    static void settle(PyrelloDatabase &database)
    {
        QCoreApplication::processEvents();
        runTask(database.read([](SqlExecutor &) { return 0; }));
    }

    static QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

    QTemporaryDir _dir;
    std::unique_ptr<PyrelloDatabase> _db;
};

inline void PrintTo(DatabaseWorker::OpeningCheck check, std::ostream *out)
{
    *out << (check == DatabaseWorker::OpeningCheck::Full ? "full check" : "no check");
}

// The checks of the first uses of database files while this lives, in order.
class OpeningChecks
{
public:
    using Check = DatabaseWorker::OpeningCheck;

    OpeningChecks()
    {
        DatabaseWorker::setOpeningCheckObserver([this](const QString &, Check check) {
            std::lock_guard lock(_mutex);
            _seen.push_back(check);
        });
    }
    ~OpeningChecks() { DatabaseWorker::setOpeningCheckObserver({}); }
    OpeningChecks(const OpeningChecks &) = delete;
    OpeningChecks &operator=(const OpeningChecks &) = delete;

    std::vector<Check> seen() const
    {
        std::lock_guard lock(_mutex);
        return _seen;
    }
    void clear()
    {
        std::lock_guard lock(_mutex);
        _seen.clear();
    }

private:
    mutable std::mutex _mutex;
    std::vector<Check> _seen;
};
