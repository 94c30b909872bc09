/*
 * Forwards sync requests to a transport created by a library that is loaded on demand. Before
 * forwarding, send() refuses a closed instance and applies the process-wide end time, so neither a
 * closed transport nor an expired run causes a load. Once created, the inner transport is kept and
 * serves later requests.
 */
#include "data/services/http/network_module_sync_transport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <algorithm>

namespace {

std::optional<std::chrono::steady_clock::time_point> &latestRequestEnd()
{
    // Shared by all instances and not locked; it starts empty, which means no common bound.
    static std::optional<std::chrono::steady_clock::time_point> end;
    return end;
}

} // namespace

NetworkModuleSyncTransport::NetworkModuleSyncTransport(QString modulePath)
    : _modulePath(std::move(modulePath))
{
}

NetworkModuleSyncTransport::~NetworkModuleSyncTransport() = default;

QString NetworkModuleSyncTransport::defaultModulePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pyrello_network.so"));
}

void NetworkModuleSyncTransport::endEveryRequestBy(std::optional<std::chrono::steady_clock::time_point> end)
{
    latestRequestEnd() = end;
}

QCoro::Task<SyncHttpResponse> NetworkModuleSyncTransport::send(SyncHttpRequest request)
{
    if (_closed) {
        co_return syncSendFailure(QStringLiteral("The HTTP client is closed."));
    }
    if (const std::optional<std::chrono::steady_clock::time_point> end = latestRequestEnd()) {
        // Rounding up keeps a remainder of 0.4 ms as 1 ms, so only an end already reached gives
        // zero or less.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*end - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero()) {
            SyncHttpResponse response;
            response.outcome = SyncHttpOutcome::HeadTimedOut;
            response.errorText = QStringLiteral("the time for this run's requests is up");
            co_return response;
        }
        // With 20 s left, a deadline of 60 s becomes 20 s, while one of 5 s stays.
        request.deadline = std::min(request.deadline, left);
    }
    // After a failed load this is still empty, so the next request tries again.
    if (!_transport) {
        // By its full path; never unloaded (the transport's code lives in it).
        QLibrary module(_modulePath);
        // Must precede resolve(), which loads the library if needed.
        module.setLoadHints(QLibrary::PreventUnloadHint);
        const auto create = reinterpret_cast<CreateSyncHttpTransport>(module.resolve(createSyncHttpTransportSymbol));
        if (!create) {
            co_return syncSendFailure(
                QStringLiteral("The network module could not be loaded: %1").arg(module.errorString()));
        }
        _transport.reset(create());
    }
    co_return co_await _transport->send(std::move(request));
}

void NetworkModuleSyncTransport::close()
{
    // Set even when no inner transport exists yet, so a close before the first request also
    // refuses later ones.
    _closed = true;
    if (_transport) {
        _transport->close();
    }
}
