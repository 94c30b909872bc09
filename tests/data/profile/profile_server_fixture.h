#pragma once

#include "data/services/http/network_module_sync_transport.h"
#include "data/services/profile/http_profile_api.h"
#include "data/services/profile/profile_errors.h"

#include "support/fake_auth_gateway.h"
#include "support/sync_test_server.h"
#include "support/task_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <typeindex>

// How a profile call failed: the exception's exact type, message and status,
// and the kind it reports as every client of the account API does.
struct ProfileFailure
{
    std::type_index type = typeid(void);
    QString message;
    std::optional<int> status;
    std::optional<SyncErrorKind> kind;
};

template<typename T>
ProfileFailure profileFailureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const SyncException &error) {
        return ProfileFailure{typeid(error), error.message(), error.statusCode(), error.kind()};
    }
    ADD_FAILURE() << "the call did not fail";
    return {};
}

// The loopback account API with the account "alice" behind the gateway's token.
class ProfileServerTest : public ::testing::Test
{
protected:
    static constexpr std::chrono::milliseconds shortTimeout{1000};

    void SetUp() override
    {
        server.addToken(QStringLiteral("alice-token"), QStringLiteral("alice"),
                        {QStringLiteral("profile:read"), QStringLiteral("profile:write")});
        gateway.setAccessToken(QStringLiteral("alice-token"));
    }

    std::unique_ptr<HttpProfileApi> client(std::chrono::milliseconds timeout = HttpProfileApi::defaultTimeout,
                                           std::optional<QUrl> base = std::nullopt,
                                           std::chrono::milliseconds deadline = HttpProfileApi::defaultDeadline)
    {
        return std::make_unique<HttpProfileApi>(
            base.value_or(server.baseUrl()), gateway,
            std::make_unique<NetworkModuleSyncTransport>(QStringLiteral(PYRELLO_NETWORK_MODULE)), timeout, deadline);
    }

    // The profile requests that reached the API, as "METHOD path".
    QStringList profileRequests()
    {
        QStringList found;
        for (const LoggedSyncRequest &request : server.requests()) {
            if (request.listener == u"main") {
                found.append(request.method + QLatin1Char(' ') + request.path);
            }
        }
        return found;
    }

    SyncTestServer server;
    FakeAuthGateway gateway;
};
