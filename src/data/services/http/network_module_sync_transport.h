#pragma once

#include "data/services/http/sync_http_transport.h"

#include <chrono>
#include <memory>
#include <optional>

// The HTTP transport as the app builds it: Qt's network stack lives in the
// network module (pyrello_network.so beside the executable), which is loaded
// on the first request, so no start pays for it and a run without an account
// never loads it. A module that cannot be loaded fails each request with
// SendFailed and the loader's message.
class NetworkModuleSyncTransport final : public SyncHttpTransport
{
public:
    explicit NetworkModuleSyncTransport(QString modulePath = defaultModulePath());
    ~NetworkModuleSyncTransport() override;

    // The module's file beside the running executable.
    static QString defaultModulePath();

    // From now on every request of this process, whichever transport sends
    // it, ends by `end` at the latest: its deadline shrinks to the time left,
    // and one sent after `end` fails at once as HeadTimedOut. For a run held
    // to a bound as a whole (the background sync); none, the default, leaves
    // each request its own deadline. Set on the thread that sends.
    static void endEveryRequestBy(std::optional<std::chrono::steady_clock::time_point> end);

    QCoro::Task<SyncHttpResponse> send(SyncHttpRequest request) override;
    void close() override;

private:
    QString _modulePath;
    std::unique_ptr<SyncHttpTransport> _transport;
    bool _closed = false;
};
