/*
 * Answers requests for picture bytes from a cache and starts one fetch per address for the rest.
 * Callers wait in _pending until fetch() has stored the bytes or marked the address failed.
 */
#include "ui/core/ui/remote_pictures.h"

#include "core/async.h"
#include "core/settle.h"

namespace {

constexpr qsizetype cachedBytes = 32 * 1024 * 1024;

} // namespace

RemotePictures::RemotePictures(std::shared_ptr<RemotePictureFetcher> fetcher, QObject *parent)
    : QObject(parent)
    , _fetcher(std::move(fetcher))
    , _bytes(cachedBytes)
{
}

RemotePictures::~RemotePictures() = default;

std::optional<QByteArray> RemotePictures::bytes(const QUrl &url, QObject *context, std::function<void()> onDone)
{
    if (url.scheme() != u"https" || !_fetcher) {
        _failed.insert(url);
    }
    if (_failed.contains(url)) {
        return std::nullopt;
    }
    if (const QByteArray *cached = _bytes.object(url)) {
        return *cached;
    }
    auto pending = _pending.find(url);
    const bool start = pending == _pending.end();
    if (start) {
        pending = _pending.insert(url, {});
    }
    // Added before the fetch starts, because fetch() takes the whole entry when it ends.
    pending->add(context, std::move(onDone));
    if (start) {
        ++_fetches;
        detach(fetch(url));
    }
    return std::nullopt;
}

QCoro::Task<> RemotePictures::fetch(QUrl url)
{
    const std::shared_ptr<RemotePictureFetcher> fetcher = _fetcher;
    auto fetched = co_await settle(this, fetcher->fetch(url));
    if (fetched.gone()) {
        co_return;
    }
    const QByteArray body = fetched.failed() ? QByteArray() : fetched.take();
    // An empty body counts as a failure.
    if (!body.isEmpty()) {
        // The cost is the size in bytes; bytes pushed out of the cache are fetched again when next
        // asked for.
        _bytes.insert(url, new QByteArray(body), std::max<qsizetype>(1, body.size()));
    } else {
        _failed.insert(url);
    }
    // Taken out first, so a callback that asks again meets the result and not the old entry.
    _pending.take(url).runAll();
}
