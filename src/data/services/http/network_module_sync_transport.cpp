#include "data/services/http/network_module_sync_transport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

NetworkModuleSyncTransport::NetworkModuleSyncTransport(QString modulePath)
    : _modulePath(std::move(modulePath))
{
}

NetworkModuleSyncTransport::~NetworkModuleSyncTransport() = default;

QString NetworkModuleSyncTransport::defaultModulePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pyrello_network.so"));
}

QCoro::Task<SyncHttpResponse> NetworkModuleSyncTransport::send(SyncHttpRequest request)
{
    if (_closed) {
        co_return syncSendFailure(QStringLiteral("The HTTP client is closed."));
    }
    if (!_transport) {
        // By its full path; never unloaded (the transport's code lives in it).
        QLibrary module(_modulePath);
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
    _closed = true;
    if (_transport) {
        _transport->close();
    }
}
