#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <utility>

// The longest a request of an account client lasts unless its client sets
// another: from sending until the body's end, whatever the head and the body
// time-outs (an idle limit above all) would still allow.
inline constexpr std::chrono::seconds defaultSyncRequestDeadline{60};

// One HTTP exchange of an account client, as the transport carries it out.
struct SyncHttpRequest
{
    QByteArray method;
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    // From sending until the response head arrives.
    std::chrono::milliseconds headTimeout{0};
    // From the start of reading the body until its end (a total, not an idle
    // time), or with bodyTimeoutIsIdle the longest wait for the next chunk.
    std::chrono::milliseconds bodyTimeout{0};
    bool bodyTimeoutIsIdle = false;
    // From sending until the body's end, over the head's and the body's
    // limits: a server that keeps the exchange alive (a byte now and then)
    // still ends it here. Ends as HeadTimedOut or BodyTimedOut, by whether
    // the head had arrived.
    std::chrono::milliseconds deadline{defaultSyncRequestDeadline};
    // The largest body accepted; one byte more ends the read.
    qint64 maxBodyBytes = 0;
};

// A JSON request under a bearer token: "accept" and "authorization", and with
// a body its UTF-8 "content-type". The caller sets the time-outs and the cap.
inline SyncHttpRequest bearerJsonRequest(QByteArray method, QUrl url, const QString &token,
                                         std::optional<QByteArray> body)
{
    SyncHttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers.append({QByteArrayLiteral("accept"), QByteArrayLiteral("application/json")});
    request.headers.append({QByteArrayLiteral("authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8()});
    if (body) {
        request.headers.append(
            {QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json; charset=utf-8")});
        request.body = std::move(body);
    }
    return request;
}

enum class SyncHttpOutcome {
    Completed,    // a status and the whole body (any status, redirects included)
    HeadTimedOut, // no response head within headTimeout (or the deadline)
    NetworkError, // the connection failed before a response head
    SendFailed,   // the request could not be sent at all
    BodyTimedOut, // the body did not end within bodyTimeout (or the deadline)
    BodyTooLarge, // the body grew past maxBodyBytes
    ReadFailed,   // the connection failed while reading the body
};

struct SyncHttpResponse
{
    SyncHttpOutcome outcome = SyncHttpOutcome::SendFailed;
    int status = 0;
    // The response head's fields as received (names as the server wrote them).
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString errorText; // what went wrong, for every outcome but Completed
};

// A request that could not be sent at all.
inline SyncHttpResponse syncSendFailure(QString errorText)
{
    SyncHttpResponse response;
    response.outcome = SyncHttpOutcome::SendFailed;
    response.errorText = std::move(errorText);
    return response;
}

// The HTTP client under every client of the account's servers: the sync
// clients, the profile, the account export and erasure, and the sign-in. It
// never follows a redirect (a request may carry a bearer token), bounds the
// head and the body in time each on its own and the whole exchange by its
// deadline, counts the body against its cap
// while it arrives, and reports every failure as an outcome instead of
// throwing. Implemented over Qt's network stack in the network module
// (src/network).
class SyncHttpTransport
{
public:
    virtual ~SyncHttpTransport() = default;

    virtual QCoro::Task<SyncHttpResponse> send(SyncHttpRequest request) = 0;

    // Ends every request still running (each completes as NetworkError) and
    // refuses later ones (SendFailed).
    virtual void close() = 0;
};

// The network module's entry point (an extern "C" function of this name): a
// new transport over Qt's network stack, owned by the caller.
using CreateSyncHttpTransport = SyncHttpTransport *(*)();
inline constexpr char createSyncHttpTransportSymbol[] = "pyrelloCreateSyncHttpTransport";
