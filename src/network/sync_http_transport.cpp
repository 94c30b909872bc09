// The network module's sync transport: one QNetworkAccessManager, requests
// that never follow a redirect, the head and the body bounded in time each on
// its own and the whole exchange by its deadline, and the body counted against
// its cap while it arrives.
#include "data/services/http/sync_http_transport.h"

#include "network/reply_disposal.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <exception>
#include <memory>

namespace {

// Why a reply was aborted by us, so its OperationCanceledError is reported as
// what it was.
enum class AbortReason { None, HeadTimeout, BodyTimeout, Deadline, TooLarge, Closed };

QString millisecondsText(std::chrono::milliseconds duration)
{
    return QStringLiteral("%1 ms").arg(duration.count());
}

// An error that came with an HTTP status (4xx, 5xx): the status says it all.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // Relies on the numeric order of Qt's error enum: 404 falls in the content range and 503 in
    // the server range, while 400 has its code outside both. send() treats these as completed
    // exchanges once the head is in.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
           || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
           || error == QNetworkReply::ProtocolInvalidOperationError; // 400
}

// Several sends can run at once. Each keeps its timers, body and abort reason in its own coroutine
// frame; they share only the access manager, the set of running replies and the closed flag.
class QtSyncHttpTransport final : public SyncHttpTransport
{
public:
    ~QtSyncHttpTransport() override { close(); }

    // Reports failures through the outcome. The request is taken by value so that it lives in the
    // coroutine frame, where the timers and handlers still read it after the first suspension.
    QCoro::Task<SyncHttpResponse> send(SyncHttpRequest request) override
    {
        if (_closed) {
            co_return syncSendFailure(QStringLiteral("The HTTP client is closed."));
        }
        if (!request.url.isValid() || (request.url.scheme() != u"https" && request.url.scheme() != u"http")) {
            co_return syncSendFailure(QStringLiteral("Unsupported request URL."));
        }
        QNetworkRequest networkRequest(request.url);
        // A 3xx comes back to the caller as an ordinary response. The attributes below also keep
        // the cache and the cookie jar out, so only the caller's headers decide what is sent.
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        for (const auto &[name, value] : request.headers) {
            networkRequest.setRawHeader(name, value);
        }

        QNetworkReply *raw = request.body ? _network.sendCustomRequest(networkRequest, request.method, *request.body)
                                          : _network.sendCustomRequest(networkRequest, request.method);
        // Every return below disposes of the reply through this owner. Deletion is deferred, so
        // the reply outlives the frame for a moment.
        const OwnedReply owned = ownReply(raw);
        _active.insert(raw);

        AbortReason reason = AbortReason::None;
        bool headReceived = false;
        QByteArray body;
        QTimer headTimer;
        QTimer bodyTimer;
        QTimer deadlineTimer;
        headTimer.setSingleShot(true);
        bodyTimer.setSingleShot(true);
        deadlineTimer.setSingleShot(true);
        // The first reason wins, so a time-out that fires after another abort does not change what
        // is reported.
        const auto abortFor = [&reason, raw](AbortReason why) {
            if (reason != AbortReason::None) {
                return;
            }
            // A reply that reported its error already ends by itself (its end
            // may still be queued behind the error): aborting it would report a
            // second error. A time-out then yields to that error.
            if (raw->error() != QNetworkReply::NoError) {
                // These two still count on a failed reply: a 404 whose body passes the cap is
                // reported as too large, not as a 404.
                if (why == AbortReason::TooLarge || why == AbortReason::Closed) {
                    reason = why;
                }
                return;
            }
            // Stored before the abort, which can finish the reply and resume send() within this
            // very call. Nothing may follow the abort here or in the callers.
            reason = why;
            raw->abort();
        };
        QObject::connect(&headTimer, &QTimer::timeout, raw, [&] { abortFor(AbortReason::HeadTimeout); });
        QObject::connect(&bodyTimer, &QTimer::timeout, raw, [&] { abortFor(AbortReason::BodyTimeout); });
        QObject::connect(&deadlineTimer, &QTimer::timeout, raw, [&] { abortFor(AbortReason::Deadline); });
        // Switches from the head's time limit to the body's, once. Until a status code is there
        // the head does not count as received.
        const auto headArrived = [&] {
            if (!headReceived && raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
                headReceived = true;
                headTimer.stop();
                bodyTimer.start(request.bodyTimeout);
            }
        };
        const auto readChunk = [&] {
            if (reason != AbortReason::None) {
                return;
            }
            const QByteArray chunk = raw->readAll();
            // Checked before appending, so the kept body never exceeds the cap. With a cap of 100
            // and 60 bytes held, a chunk of 40 fits and one of 41 aborts.
            if (body.size() + chunk.size() > request.maxBodyBytes) {
                abortFor(AbortReason::TooLarge);
                return;
            }
            body += chunk;
            // In idle mode each non-empty chunk restarts the limit, so a slow but steady body is
            // ended only by the deadline. Otherwise the one limit covers the whole body from the
            // head on.
            if (request.bodyTimeoutIsIdle && headReceived && !chunk.isEmpty()) {
                bodyTimer.start(request.bodyTimeout);
            }
        };
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, headArrived);
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [&] {
            // The head goes first, so that the chunk read next already sees headReceived.
            headArrived();
            readChunk();
        });
        if (_closed) {
            abortFor(AbortReason::Closed);
        } else {
            // Both start together. The head timer stops at the head; the deadline runs on to the
            // end and is not restarted.
            headTimer.start(request.headTimeout);
            deadlineTimer.start(request.deadline);
        }

        // The abort above may have ended the reply already.
        if (!raw->isFinished()) {
            co_await raw;
        }
        headTimer.stop();
        bodyTimer.stop();
        deadlineTimer.stop();
        _active.remove(raw);
        // Nothing of this frame is reached from the reply any more.
        QObject::disconnect(raw, &QNetworkReply::metaDataChanged, nullptr, nullptr);
        QObject::disconnect(raw, &QNetworkReply::readyRead, nullptr, nullptr);
        // Picks up a head or last bytes not handled by a signal. A body timer started here cannot
        // fire, as send() returns without going back to the event loop. The last chunk can still
        // pass the cap and set TooLarge.
        headArrived();
        readChunk();

        SyncHttpResponse response;
        // Status and headers are filled in for failures too; the status is 0 when no head came.
        // The body is handed over only on completion.
        response.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const QNetworkReply::RawHeaderPair &header : raw->rawHeaderPairs()) {
            response.headers.append({header.first, header.second});
        }
        // Our own reason comes before the reply's error, which after an abort would only say that
        // the operation was cancelled.
        switch (reason) {
        case AbortReason::HeadTimeout:
            response.outcome = SyncHttpOutcome::HeadTimedOut;
            response.errorText = QStringLiteral("no response within %1").arg(millisecondsText(request.headTimeout));
            co_return response;
        case AbortReason::BodyTimeout:
            response.outcome = SyncHttpOutcome::BodyTimedOut;
            response.errorText = request.bodyTimeoutIsIdle
                                     ? QStringLiteral("no response data within %1").arg(millisecondsText(request.bodyTimeout))
                                     : QStringLiteral("response body exceeded %1").arg(millisecondsText(request.bodyTimeout));
            co_return response;
        case AbortReason::Deadline:
            // The deadline has no outcome of its own: it counts against whichever part was still
            // awaited.
            response.outcome = headReceived ? SyncHttpOutcome::BodyTimedOut : SyncHttpOutcome::HeadTimedOut;
            response.errorText =
                QStringLiteral("the exchange took longer than %1").arg(millisecondsText(request.deadline));
            co_return response;
        case AbortReason::TooLarge:
            response.outcome = SyncHttpOutcome::BodyTooLarge;
            response.errorText = QStringLiteral("response body exceeded %1 bytes").arg(request.maxBodyBytes);
            co_return response;
        case AbortReason::Closed:
            response.outcome = SyncHttpOutcome::NetworkError;
            response.errorText = QStringLiteral("The HTTP client was closed.");
            co_return response;
        case AbortReason::None:
            break;
        }
        const QNetworkReply::NetworkError error = raw->error();
        // With the head in, a 404 or 503 goes on as a normal response and a lost connection is
        // ReadFailed. Without a head, any error is NetworkError.
        if (error != QNetworkReply::NoError && !(headReceived && isStatusError(error))) {
            response.outcome = headReceived ? SyncHttpOutcome::ReadFailed : SyncHttpOutcome::NetworkError;
            response.errorText = raw->errorString();
            co_return response;
        }
        // A connection that ends before the declared length is a broken read,
        // however the network stack happens to report it.
        bool declared = false;
        const qlonglong length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&declared);
        // With 1000 bytes declared and 600 received, the read has failed. Without a usable
        // Content-Length, declared stays false and the check is skipped.
        if (declared && body.size() < length) {
            response.outcome = SyncHttpOutcome::ReadFailed;
            response.errorText = QStringLiteral("the connection closed after %1 of %2 bytes").arg(body.size()).arg(length);
            co_return response;
        }
        response.outcome = SyncHttpOutcome::Completed;
        response.body = std::move(body);
        co_return response;
    }

    void close() override
    {
        if (_closed) {
            return;
        }
        // Set before the aborts, so a caller resumed by one of them cannot start a new request
        // here.
        _closed = true;
        // Each abort resumes its request, which leaves the set.
        const QSet<QNetworkReply *> running = _active;
        // Walks a copy, because a resumed send() removes its reply from _active during the loop.
        for (QNetworkReply *reply : running) {
            if (reply->error() == QNetworkReply::NoError) { // one that failed already ends by itself
                reply->abort();
            }
        }
    }

private:
    QNetworkAccessManager _network;
    // Not owned here: each reply belongs to its send(), which takes it out when it ends.
    QSet<QNetworkReply *> _active;
    bool _closed = false;
};

} // namespace

// The caller owns the returned transport. Deleting it closes it and aborts what still runs.
extern "C" Q_DECL_EXPORT SyncHttpTransport *pyrelloCreateSyncHttpTransport()
{
    return new QtSyncHttpTransport;
}
