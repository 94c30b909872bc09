// The network module: Qt's network stack behind the app's fetcher interface.
// Loaded by NetworkModuleFetcher on the first remote fetch.
#include "network/reply_disposal.h"
#include "ui/core/ui/remote_picture_fetcher.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <stdexcept>

namespace {

constexpr qint64 maxBytes = 16 * 1024 * 1024;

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
        request.setTransferTimeout(_transferTimeoutMs);
        const OwnedReply reply = ownReply(_network.get(request));
        QNetworkReply *raw = reply.get();
        // Stop a body that grows past the limit instead of buffering it.
        bool tooLarge = false;
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, &tooLarge](qint64 received, qint64 total) {
            if (received > maxBytes || total > maxBytes) {
                tooLarge = true;
                // One that reported an error already ends by itself; a second error would be reported twice.
                if (raw->error() == QNetworkReply::NoError) {
                    raw->abort();
                }
            }
        });
        co_await raw;
        if (tooLarge) {
            fail(QStringLiteral("The picture is too large."));
        }
        // The transfer time-out ends the reply as cancelled: only it cancels
        // here apart from the size limit.
        if (raw->error() == QNetworkReply::OperationCanceledError || raw->error() == QNetworkReply::TimeoutError) {
            fail(QStringLiteral("The picture download timed out."));
        }
        if (raw->error() != QNetworkReply::NoError) {
            fail(QStringLiteral("The picture download failed: ") + raw->errorString());
        }
        const QByteArray body = raw->readAll();
        if (body.size() > maxBytes) {
            fail(QStringLiteral("The picture is too large."));
        }
        co_return body;
    }

    explicit NetworkPictureFetcher(int transferTimeoutMs)
        : _transferTimeoutMs(transferTimeoutMs)
    {
        _network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }

private:
    int _transferTimeoutMs;
    QNetworkAccessManager _network;
};

} // namespace

extern "C" Q_DECL_EXPORT RemotePictureFetcher *pyrelloCreateRemotePictureFetcher(int transferTimeoutMs)
{
    return new NetworkPictureFetcher(transferTimeoutMs);
}
