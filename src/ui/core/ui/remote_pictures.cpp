#include "ui/core/ui/remote_pictures.h"

#include "core/async.h"
#include "core/errors.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

constexpr qsizetype cachedBytes = 32 * 1024 * 1024;
constexpr int transferTimeoutMs = 30'000;

} // namespace

NetworkPictureFetcher::NetworkPictureFetcher() = default;

NetworkPictureFetcher::~NetworkPictureFetcher() = default;

QCoro::Task<QByteArray> NetworkPictureFetcher::fetch(QUrl url)
{
    if (url.scheme() != u"https") {
        throw StateError(QStringLiteral("Remote pictures are fetched over HTTPS only."));
    }
    if (!_network) {
        // Made on the first fetch: most runs show bundled pictures only.
        _network = std::make_unique<QNetworkAccessManager>();
        _network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(_network->get(request));
    QNetworkReply *raw = reply.get();
    // Stop a body that grows past the limit instead of buffering it.
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes) {
            raw->abort();
        }
    });
    co_await raw;
    if (raw->error() != QNetworkReply::NoError) {
        throw StateError(raw->errorString());
    }
    const QByteArray body = raw->readAll();
    if (body.size() > maxBytes) {
        throw StateError(QStringLiteral("The picture is too large."));
    }
    co_return body;
}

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
    pending->add(context, std::move(onDone));
    if (start) {
        ++_fetches;
        detach(fetch(url));
    }
    return std::nullopt;
}

QCoro::Task<> RemotePictures::fetch(QUrl url)
{
    const QPointer<RemotePictures> self(this);
    const std::shared_ptr<RemotePictureFetcher> fetcher = _fetcher;
    std::optional<QByteArray> body;
    try {
        auto fetching = fetcher->fetch(url);
        body = co_await std::move(fetching);
    } catch (...) {
    }
    if (!self) {
        co_return;
    }
    if (body && !body->isEmpty()) {
        _bytes.insert(url, new QByteArray(*body), std::max<qsizetype>(1, body->size()));
    } else {
        _failed.insert(url);
    }
    _pending.take(url).runAll();
}
