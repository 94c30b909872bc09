/*
 * Passes each fetch to a fetcher created by a separately loaded library. The first fetch() makes
 * loaded() open the library and keep the fetcher it creates; later ones reuse it.
 */
#include "ui/core/ui/remote_picture_fetcher.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <exception>

NetworkModuleFetcher::NetworkModuleFetcher(QString modulePath, std::chrono::milliseconds transferTimeout)
    : _modulePath(std::move(modulePath))
    , _transferTimeout(transferTimeout)
{
}

NetworkModuleFetcher::~NetworkModuleFetcher() = default;

QString NetworkModuleFetcher::defaultModulePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pyrello_network.so"));
}

RemotePictureFetcher &NetworkModuleFetcher::loaded()
{
    if (!_fetcher) {
        // By its full path, from the application's own folder; never unloaded
        // (the fetcher's code lives in it).
        QLibrary module(_modulePath);
        module.setLoadHints(QLibrary::PreventUnloadHint);
        const auto create = reinterpret_cast<CreateRemotePictureFetcher>(module.resolve(createRemotePictureFetcherSymbol));
        // resolve() loads the library itself, so null covers both a missing file and a missing
        // symbol. _fetcher then stays empty and the next fetch tries again.
        if (!create) {
            throw StateError(QStringLiteral("The network module could not be loaded: %1").arg(module.errorString()));
        }
        _fetcher.reset(create(int(_transferTimeout.count())));
    }
    return *_fetcher;
}

QCoro::Task<QByteArray> NetworkModuleFetcher::fetch(QUrl url)
{
    // Outside the try block, as loaded() already throws a StateError of its own.
    RemotePictureFetcher &fetcher = loaded();
    try {
        co_return co_await fetcher.fetch(std::move(url));
    } catch (const std::exception &error) {
        // The module reports in standard exceptions; the app speaks its own.
        throw StateError(QString::fromUtf8(error.what()));
    }
}
