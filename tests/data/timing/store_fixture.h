#pragma once

#include "data/local/pyrello_database.h"
#include "support/task_helpers.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <vector>

// A store test over a real database file in a fresh temporary folder.
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        database = std::make_shared<PyrelloDatabase>(databasePath());
    }

    void TearDown() override { runTask(database->close()); }

    QString databasePath() const { return _dir.filePath(QStringLiteral("pyrello.sqlite")); }

    std::shared_ptr<PyrelloDatabase> database;

private:
    QTemporaryDir _dir;
};

// Waits on the event loop (never sleeping) until `done` holds, at most 5 s.
template<typename F>
bool eventually(F done)
{
    return QTest::qWaitFor(done, 5000);
}

// Collects what a watch delivers.
template<typename T>
struct WatchRecorder
{
    QObject context;
    std::vector<T> values;
    std::vector<std::exception_ptr> errors;

    auto onValue()
    {
        return [this](T value) { values.push_back(std::move(value)); };
    }
    auto onError()
    {
        return [this](std::exception_ptr error) { errors.push_back(error); };
    }
};
