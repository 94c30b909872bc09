#pragma once

#include "data/services/http/network_module_sync_transport.h"

#include <QUrl>

#include <memory>

class AuthGateway;

// A sync client of its own over a transport of its own (Qt's network stack,
// loaded on its first request), with the client's default time-out. Its owner
// (an engine) closes it when it is disposed; `gateway` outlives it.
template<typename Api>
std::unique_ptr<Api> makeSyncClient(const QUrl &apiBaseUrl, AuthGateway &gateway)
{
    return std::make_unique<Api>(apiBaseUrl, gateway, std::make_unique<NetworkModuleSyncTransport>(),
                                 Api::defaultTimeout);
}
