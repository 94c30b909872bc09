#pragma once

#include "data/services/http/network_module_sync_transport.h"
#include "data/services/http/sync_exception.h"

#include "support/fake_auth_gateway.h"
#include "support/sync_test_server.h"
#include "support/task_helpers.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <typeindex>

inline QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// How a sync call failed: the exception's exact type, message and status.
struct SyncFailure
{
    std::type_index type = typeid(void);
    QString message;
    std::optional<int> status;
};

template<typename T>
SyncFailure failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const SyncException &error) {
        return SyncFailure{typeid(error), error.message(), error.statusCode()};
    }
    ADD_FAILURE() << "the call did not fail";
    return {};
}

// One row of a fault table: the fault (JSON text, "%1" standing for the path)
// and the failure it must end in.
struct FaultCase
{
    const char *fault;
    std::type_index type;
    QString message;
    std::optional<int> status;
    bool messageIsPrefix = false;
};

// Sets each case's fault on `path`, runs `call` and checks its failure.
template<typename Call>
void expectFaultFailures(SyncTestServer &server, const QString &path, std::initializer_list<FaultCase> cases, Call call)
{
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.fault);
        server.addFault(QString::fromUtf8(c.fault).arg(path).toUtf8());

        const SyncFailure failure = failureOf(call());

        EXPECT_EQ(failure.type, c.type);
        EXPECT_TRUE(c.messageIsPrefix ? failure.message.startsWith(c.message) : failure.message == c.message)
            << failure.message.toStdString();
        EXPECT_EQ(failure.status, c.status);
    }
}

// A test against a fresh loopback sync server: the account "alice" with
// every sync scope behind the gateway's token "alice-token".
class SyncApiTest : public ::testing::Test
{
protected:
    static constexpr std::chrono::milliseconds shortTimeout{400};

    void SetUp() override
    {
        server.addToken(QStringLiteral("alice-token"), QStringLiteral("alice"), allScopes());
        gateway.setAccessToken(QStringLiteral("alice-token"));
    }

    static QStringList allScopes()
    {
        return {QStringLiteral("favorites:sync"), QStringLiteral("collections:sync"), QStringLiteral("events:sync")};
    }

    static std::unique_ptr<SyncHttpTransport> transport()
    {
        return std::make_unique<NetworkModuleSyncTransport>(QStringLiteral(PYRELLO_NETWORK_MODULE));
    }

    // The requests that reached the API (not the other origin).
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

    SyncTestServer server;
    FakeAuthGateway gateway;
};
