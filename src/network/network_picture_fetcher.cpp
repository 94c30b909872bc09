// The network module: Qt's network stack behind the app's fetcher interface.
// Loaded by NetworkModuleFetcher on the first remote fetch.
#include "ui/core/ui/remote_picture_fetcher.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <stdexcept>

namespace {

constexpr qint64 maxBytes = 16 * 1024 * 1024;
constexpr int transferTimeoutMs = 30'000;

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

class NetworkPictureFetcher final : public RemotePictureFetcher
{
public:
    QCoro::Task<QByteArray> fetch(QUrl url) override
    {
        if (url.scheme() != u"https") {
            fail(QStringLiteral("Remote pictures are fetched over HTTPS only."));
        }
        QNetworkRequest request(url);
        request.setTransferTimeout(transferTimeoutMs);
        std::unique_ptr<QNetworkReply> reply(_network.get(request));
        QNetworkReply *raw = reply.get();
        // Stop a body that grows past the limit instead of buffering it.
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64 total) {
            if (received > maxBytes || total > maxBytes) {
                raw->abort();
            }
        });
        co_await raw;
        if (raw->error() != QNetworkReply::NoError) {
            fail(raw->errorString());
        }
        const QByteArray body = raw->readAll();
        if (body.size() > maxBytes) {
            fail(QStringLiteral("The picture is too large."));
        }
        co_return body;
    }

    NetworkPictureFetcher() { _network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy); }

private:
    QNetworkAccessManager _network;
};

} // namespace

extern "C" Q_DECL_EXPORT RemotePictureFetcher *pyrelloCreateRemotePictureFetcher()
{
    return new NetworkPictureFetcher;
}
