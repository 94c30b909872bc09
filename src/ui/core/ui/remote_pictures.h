#pragma once

#include "ui/core/ui/pending_callbacks.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// Fetches the bytes of a remote picture.
class RemotePictureFetcher
{
public:
    virtual ~RemotePictureFetcher() = default;

    // The body of `url`; throws when the request fails.
    virtual QCoro::Task<QByteArray> fetch(QUrl url) = 0;
};

// Over HTTPS with Qt's network stack: no redirect to a less safe scheme, a
// transfer timeout, and a body of at most maxBytes.
class NetworkPictureFetcher final : public RemotePictureFetcher
{
public:
    static constexpr qint64 maxBytes = 16 * 1024 * 1024;

    NetworkPictureFetcher();
    ~NetworkPictureFetcher() override;

    QCoro::Task<QByteArray> fetch(QUrl url) override;

private:
    std::unique_ptr<QNetworkAccessManager> _network;
};

// The downloaded bytes of remote pictures: each address is fetched once (every
// view asking meanwhile waits for that fetch), its bytes are kept in a small
// cache, and an address that failed is not fetched again. Only https
// addresses are fetched; any other is failed at once.
class RemotePictures : public QObject
{
    Q_OBJECT
public:
    explicit RemotePictures(std::shared_ptr<RemotePictureFetcher> fetcher, QObject *parent = nullptr);
    ~RemotePictures() override;

    // The bytes of `url`, or none while they are fetched (`onDone` then runs
    // once, while `context` lives, when the fetch ends either way) or when the
    // fetch failed.
    std::optional<QByteArray> bytes(const QUrl &url, QObject *context, std::function<void()> onDone);
    bool hasFailed(const QUrl &url) const { return _failed.contains(url); }

    int fetchCount() const { return _fetches; }

private:
    QCoro::Task<> fetch(QUrl url);

    std::shared_ptr<RemotePictureFetcher> _fetcher;
    QCache<QUrl, QByteArray> _bytes;
    QSet<QUrl> _failed;
    QHash<QUrl, PendingCallbacks> _pending;
    int _fetches = 0;
};
