#pragma once

#include "ui/core/ui/pending_callbacks.h"
#include "ui/core/ui/remote_picture_fetcher.h"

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
