#pragma once

#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/services/sync/http/network_module_sync_transport.h"

#include "support/fake_auth_gateway.h"
#include "support/sync_test_server.h"
#include "support/task_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Sync engines over real database files against a fresh loopback sync server:
// the account "alice" with every sync scope behind the gateway's token.
class SyncEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { addAlice(); }

    void TearDown() override
    {
        for (const auto &database : _databases) {
            runTask(database->close());
        }
    }

    void addAlice()
    {
        server.addToken(QStringLiteral("alice-token"), QStringLiteral("alice"),
                        {QStringLiteral("favorites:sync"), QStringLiteral("collections:sync"),
                         QStringLiteral("events:sync")});
        gateway.setAccessToken(QStringLiteral("alice-token"));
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

    static std::unique_ptr<SyncHttpTransport> transport()
    {
        return std::make_unique<NetworkModuleSyncTransport>(QStringLiteral(PYRELLO_NETWORK_MODULE));
    }

    // The requests that reached the API, in arrival order.
    QList<LoggedSyncRequest> apiRequests()
    {
        QList<LoggedSyncRequest> found;
        for (const LoggedSyncRequest &request : server.requests()) {
            if (request.listener == u"main") {
                found.append(request);
            }
        }
        return found;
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

    SyncTestServer server;
    FakeAuthGateway gateway;
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    std::shared_ptr<UuidSource> ids = std::make_shared<RandomUuidSource>();

private:
    QTemporaryDir _dir;
    std::vector<std::shared_ptr<PyrelloDatabase>> _databases;
};
