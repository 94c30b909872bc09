#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

// Fetches the bytes of a remote picture.
class RemotePictureFetcher
{
public:
    virtual ~RemotePictureFetcher() = default;

    // The body of `url`; throws when the request fails.
    virtual QCoro::Task<QByteArray> fetch(QUrl url) = 0;
};

// The network stack (Qt Network with its TLS, proxy and authentication
// libraries) lives in a module of its own, loaded on the first remote fetch:
// a run that shows bundled pictures only never loads it, and a start does not
// pay for it. This fetcher loads the module from `modulePath` then and hands
// every fetch to the module's fetcher (over HTTPS only, no redirect to a less
// safe scheme, a transfer that fails once no data arrived within
// `transferTimeout`, a body of at most 16 MiB). A module that cannot be loaded
// fails each fetch.
class NetworkModuleFetcher final : public RemotePictureFetcher
{
public:
    static constexpr std::chrono::milliseconds defaultTransferTimeout{30'000};

    explicit NetworkModuleFetcher(QString modulePath = defaultModulePath(),
                                  std::chrono::milliseconds transferTimeout = defaultTransferTimeout);
    ~NetworkModuleFetcher() override;

    // The module's file beside the running executable.
    static QString defaultModulePath();

    QCoro::Task<QByteArray> fetch(QUrl url) override;

private:
    RemotePictureFetcher &loaded();

    QString _modulePath;
    std::chrono::milliseconds _transferTimeout;
    std::unique_ptr<RemotePictureFetcher> _fetcher;
};

// The module's entry point (an extern "C" function of this name): a new
// fetcher over Qt's network stack with the transfer time-out in milliseconds,
// owned by the caller.
using CreateRemotePictureFetcher = RemotePictureFetcher *(*)(int);
inline constexpr char createRemotePictureFetcherSymbol[] = "pyrelloCreateRemotePictureFetcher";
