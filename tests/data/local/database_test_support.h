#pragma once

#include "data/local/pyrello_database.h"

#include "support/task_helpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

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
