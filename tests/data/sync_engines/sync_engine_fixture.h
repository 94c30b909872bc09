#pragma once

#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/local/timing_plan_table.h"
#include "data/sync_http/sync_api_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// Sync engines over real database files against a fresh loopback sync server
// (the account "alice" with every sync scope behind the gateway's token).
class SyncEngineTest : public SyncApiTest
{
protected:
    void TearDown() override
    {
        for (const auto &database : _databases) {
            runTask(database->close());
        }
    }

    // A fresh server holding nothing but alice's token.
    void resetServer()
    {
        server.reset(true);
        SyncApiTest::SetUp();
    }

    // A fresh database file of its own (one per installation in a test).
    std::shared_ptr<PyrelloDatabase> openDatabase(const QString &name)
    {
        auto database = std::make_shared<PyrelloDatabase>(_dir.filePath(name + QStringLiteral(".sqlite")));
        _databases.push_back(database);
        return database;
    }

    static SqlRows rows(PyrelloDatabase &database, SqlText sql, SqlParams params = {})
    {
        return runTask(database.customSelect(sql, std::move(params)));
    }

    // Timing plans for `recipes`, which grill events need.
    void addTimingPlans(PyrelloDatabase &database, const QStringList &recipes)
    {
        auto work = [this, recipes](SqlExecutor &tx) {
            for (const QString &recipe : recipes) {
                tx.insert(TimingPlansCompanion{.recipeId = recipe,
                                               .recipeTitleJson = QStringLiteral(R"({"en":"Recipe"})"),
                                               .recipeTitleFallbackLanguageCode = QStringLiteral("en"),
                                               .servingAtUtc = serving,
                                               .preparationMinutes = qint64(10),
                                               .grillHeatingMinutes = qint64(15),
                                               .cookingMinutes = qint64(30),
                                               .restingMinutes = qint64(5),
                                               .bufferMinutes = qint64(5),
                                               .updatedAtUtc = clock->nowUtc()});
            }
        };
        runTask(database.transaction(std::move(work)));
    }

    // "PUT devices", "POST push", "GET changes": the road of the logged requests.
    QStringList road()
    {
        QStringList steps;
        for (const LoggedSyncRequest &request : apiRequests()) {
            const QString what = request.method == u"PUT" ? QStringLiteral("devices")
                                                          : request.path.section(QLatin1Char('/'), -1);
            steps << request.method + QLatin1Char(' ') + what;
        }
        return steps;
    }

    // The bodies of the push requests, parsed.
    QList<QJsonObject> pushBodies()
    {
        QList<QJsonObject> bodies;
        for (const LoggedSyncRequest &request : apiRequests()) {
            if (request.method == u"POST" && request.path.endsWith(u"/push")) {
                bodies << QJsonDocument::fromJson(request.body).object();
            }
        }
        return bodies;
    }

    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    std::shared_ptr<UuidSource> ids = std::make_shared<RandomUuidSource>();
    const QDateTime serving = QDateTime::fromSecsSinceEpoch(1'700'100'000, Qt::UTC);

private:
    QTemporaryDir _dir;
    std::vector<std::shared_ptr<PyrelloDatabase>> _databases;
};
