#pragma once

#include "data/services/http/sync_http_transport.h"
#include "data/services/http/sync_json_reader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class AuthGateway;

// The one way the clients of the account API (the sync clients, the profile)
// talk to it: a bearer token asked for with 60 seconds of validity, JSON in
// and out, the head and the body bounded by the client's time-out, the body
// capped while it arrives (1 MiB unless the family says otherwise), no
// redirect ever followed, the whole exchange within the deadline, and the family's map from HTTP status to the kind of
// its error. Each client owns one, built over its family's texts and limits.
class SyncRequestDiscipline
{
public:
    static constexpr std::chrono::seconds tokenValidity{60};

    SyncRequestDiscipline(const SyncFamily &family, QUrl apiBaseUrl, AuthGateway &gateway,
                          std::unique_ptr<SyncHttpTransport> transport, std::chrono::milliseconds timeout,
                          std::chrono::milliseconds deadline = defaultSyncRequestDeadline);
    ~SyncRequestDiscipline();

    const SyncJsonReader &reader() const { return _reader; }
    const SyncFamily &family() const { return _family; }

    // The absolute `path` resolved against the base URL (any path of the base
    // is replaced), with the query pairs in the given order, each name and
    // value percent-encoded in full (so "+", "/", "=" and "&" arrive as sent).
    QUrl endpoint(const QString &path, const QList<std::pair<QString, QString>> &query = {}) const;

    // Authorises, sends, reads the bounded body and maps the status; returns
    // the body of a 2xx answer. A body, when given, goes as compact UTF-8 JSON.
    QCoro::Task<QByteArray> sendJson(QByteArray method, QUrl url, std::optional<SyncJson> body = std::nullopt);

    // The body as JSON: text that is not JSON is a protocol error, the
    // family's prefix and what is wrong (never the body's own text).
    SyncJson decode(const QByteArray &body) const;
    // decode, then the value must be an object ("response body").
    SyncJson decodeObject(const QByteArray &body) const;

    // sendJson, then decodeObject of the answer.
    QCoro::Task<SyncJson> requestObject(QByteArray method, QUrl url, std::optional<SyncJson> body = std::nullopt);

    // A push batch holds 1 to 100 operations; otherwise a RangeError naming
    // "operations.length" (the caller's fault, not a sync error).
    static void checkBatchSize(qsizetype count);
    // {"deviceId", "batchId", "operations"}: the body of every push.
    static SyncJson pushBody(const QString &deviceId, const QString &batchId, SyncJson operations);

    // The kind a member names exactly ("kind", a non-empty string); `message`
    // for any other text.
    template<typename Kind>
    Kind kind(const SyncJson &entry, std::optional<Kind> (*fromName)(const QString &), const char *message) const
    {
        const std::optional<Kind> found = fromName(_reader.string(entry, "kind"));
        if (!found) {
            _family.protocolError(QString::fromUtf8(message));
        }
        return *found;
    }

    // Closes the HTTP client; later requests fail as sending failures.
    void close();

private:
    [[noreturn]] void throwForStatus(int status, const QByteArray &body) const;
    QString problemMessage(int status, const QByteArray &body) const;

    const SyncFamily &_family;
    SyncJsonReader _reader;
    QUrl _apiBaseUrl;
    AuthGateway &_gateway;
    std::unique_ptr<SyncHttpTransport> _transport;
    std::chrono::milliseconds _timeout;
    std::chrono::milliseconds _deadline;
};

// "deviceId", the device identifier, then "limit" "200", then "cursor" when there is one.
QList<std::pair<QString, QString>> syncPageQuery(const QString &deviceId, const std::optional<QString> &cursor);

// The running operating system's name, as every area registers the installation
// with ("linux" here; "windows" or "macos" elsewhere, any other system "unknown").
QString currentSyncPlatform();
