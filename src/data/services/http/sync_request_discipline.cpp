/*
 * Carries a client's request from access token to decoded JSON under one set of rules. sendJson()
 * gets the token, builds the request with the family's limits, awaits the transport and turns
 * failed outcomes and statuses outside 2xx into errors; requestObject() adds the decoding. Static
 * helpers and endpoint() prepare what goes in. The family and the gateway are held by reference
 * and must outlive the object, and a suspended request uses the members again when it resumes, so
 * the object must live until its requests end.
 */
#include "data/services/http/sync_request_discipline.h"

#include "core/errors.h"
#include "data/services/auth/auth_gateway.h"
#include "domain/models/text_trim.h"

SyncRequestDiscipline::SyncRequestDiscipline(const SyncFamily &family, QUrl apiBaseUrl, AuthGateway &gateway,
                                             std::unique_ptr<SyncHttpTransport> transport,
                                             std::chrono::milliseconds timeout, std::chrono::milliseconds deadline)
    : _family(family)
    , _reader(family)
    , _apiBaseUrl(std::move(apiBaseUrl))
    , _gateway(gateway)
    , _transport(std::move(transport))
    , _timeout(timeout)
    , _deadline(deadline)
{
}

SyncRequestDiscipline::~SyncRequestDiscipline() = default;

QUrl SyncRequestDiscipline::endpoint(const QString &path, const QList<std::pair<QString, QString>> &query) const
{
    // With a base path of /api, the path "/sync" gives /sync and not /api/sync.
    QUrl url = _apiBaseUrl.resolved(QUrl(path));
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto &[name, value] : query) {
            if (!encoded.isEmpty()) {
                encoded += '&';
            }
            // The separators are added after encoding, so they stay distinct from the same
            // characters in a value: "a+b&c" becomes a%2Bb%26c.
            encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    } else {
        // A null string removes the query altogether; an empty one would leave a lone "?" at the
        // end of the URL.
        url.setQuery(QString());
    }
    url.setFragment(QString());
    return url;
}

// The arguments are taken by value because the coroutine outlasts the call: references to the
// caller's temporaries could dangle after the first wait.
QCoro::Task<QByteArray> SyncRequestDiscipline::sendJson(QByteArray method, QUrl url, std::optional<SyncJson> body)
{
    // A refused renewal is the gateway's own error and goes up unchanged.
    const std::optional<QString> token = co_await _gateway.getAccessToken(tokenValidity);
    // The test for no token comes first because both other arms dereference it. A token of spaces
    // alone counts as usable unless the family sets blankTokenIsMissing.
    const bool unusable =
        !token || (_family.blankTokenIsMissing ? trimEcmaScriptWhitespace(*token).isEmpty() : token->isEmpty());
    if (unusable) {
        // Nothing has been sent at this point; the 401 makes a missing token look to callers like
        // a refusal by the server.
        _family.raiseError(SyncErrorKind::Unauthenticated, QStringLiteral("Sign-in is required."), 401);
    }

    std::optional<QByteArray> bytes;
    if (body) {
        // Bytes that are not valid UTF-8 become the replacement character; with the default
        // handler dump() would throw instead. The -1 asks for no indentation.
        const std::string text = body->dump(-1, ' ', false, SyncJson::error_handler_t::replace);
        bytes = QByteArray(text.data(), qsizetype(text.size()));
    }
    SyncHttpRequest request = bearerJsonRequest(std::move(method), std::move(url), *token, std::move(bytes));
    // The head and the body each get the full time-out, so together they may take about twice as
    // long; the deadline bounds the whole exchange.
    request.headTimeout = _timeout;
    request.bodyTimeout = _timeout;
    request.bodyTimeoutIsIdle = _family.bodyTimeoutIsIdle;
    request.deadline = _deadline;
    request.maxBodyBytes = _family.maxBodyBytes;

    SyncHttpResponse response = co_await _transport->send(std::move(request));
    // The cases without a break cannot fall through, because raiseError() and protocolError()
    // never return. A new case that does return needs its own break.
    switch (response.outcome) {
    case SyncHttpOutcome::Completed:
        break;
    case SyncHttpOutcome::HeadTimedOut:
        _family.raiseError(SyncErrorKind::Unavailable, _family.timedOutPrefix + response.errorText, {});
    case SyncHttpOutcome::NetworkError:
        _family.raiseError(SyncErrorKind::Unavailable, _family.networkErrorPrefix + response.errorText, {});
    case SyncHttpOutcome::SendFailed:
        // Without a prefix the failure bypasses the family's raise and goes up as a StateError
        // with the transport's text.
        if (!_family.failedPrefix) {
            throw StateError(response.errorText);
        }
        _family.raiseError(SyncErrorKind::Unavailable, *_family.failedPrefix + response.errorText, {});
    case SyncHttpOutcome::BodyTimedOut:
        _family.raiseError(SyncErrorKind::Unavailable, _family.bodyTimedOutPrefix + response.errorText, {});
    case SyncHttpOutcome::BodyTooLarge:
        _family.protocolError(_family.tooLargeMessage);
    case SyncHttpOutcome::ReadFailed:
        _family.raiseError(SyncErrorKind::Unavailable, _family.bodyFailedPrefix + response.errorText, {});
    }
    // A redirect such as 302 is not followed, so it ends here as an error just as a 404 does.
    if (response.status < 200 || response.status > 299) {
        throwForStatus(response.status, response.body);
    }
    co_return std::move(response.body);
}

QString SyncRequestDiscipline::problemMessage(int status, const QByteArray &body) const
{
    // The family's own function replaces the search below entirely: when it finds nothing, the
    // fallback text is used and no other key is tried.
    if (_family.problemText) {
        return _family.problemText(body).value_or(_family.httpFailedPrefix + QString::number(status)
                                                  + QLatin1Char('.'));
    }
    const SyncJson problem = SyncJson::parse(body.begin(), body.end(), nullptr, false);
    if (problem.is_object()) {
        // The order is the precedence, and a blank text counts as missing: {"detail": " ",
        // "title": "Busy"} gives "Busy".
        for (const char *key : {"detail", "title", "message"}) {
            const SyncJson &value = SyncJsonReader::member(problem, key);
            if (value.is_string()) {
                const auto &text = value.get_ref<const std::string &>();
                const QString trimmed = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
                if (!trimmed.isEmpty()) {
                    return trimmed;
                }
            }
        }
    }
    // Reached for an empty body or an HTML page as well; a 502 then reads as the prefix followed
    // by "502.".
    return _family.httpFailedPrefix + QString::number(status) + QLatin1Char('.');
}

void SyncRequestDiscipline::throwForStatus(int status, const QByteArray &body) const
{
    const SyncErrorKind kind = _family.kindOfStatus ? _family.kindOfStatus(status) : syncErrorKindOfStatus(status);
    // The status goes along so that callers can tell apart those that share a kind, such as 404
    // and 503.
    _family.raiseError(kind, problemMessage(status, body), status);
}

SyncJson SyncRequestDiscipline::decode(const QByteArray &body) const
{
    // An empty body is not JSON either: a 204 answer passes sendJson() but fails here.
    try {
        return SyncJson::parse(body.begin(), body.end());
    } catch (const SyncJson::exception &error) {
        _family.protocolError(_family.invalidJsonPrefix + malformedJsonBody(error));
    }
}

SyncJson SyncRequestDiscipline::decodeObject(const QByteArray &body) const
{
    SyncJson decoded = decode(body);
    // Called only for its check; the returned reference is to `decoded` itself.
    _reader.object(decoded, "response body");
    return decoded;
}

QCoro::Task<SyncJson> SyncRequestDiscipline::requestObject(QByteArray method, QUrl url, std::optional<SyncJson> body)
{
    const QByteArray answer = co_await sendJson(std::move(method), std::move(url), std::move(body));
    co_return decodeObject(answer);
}

void SyncRequestDiscipline::checkBatchSize(qsizetype count)
{
    // 1 and 100 pass, 0 and 101 throw. pushBody() does not check the size, so callers have to do
    // it through this method.
    if (count < 1 || count > 100) {
        throw RangeError(QStringLiteral("operations.length"), QStringLiteral("must be between 1 and 100"));
    }
}

SyncJson SyncRequestDiscipline::pushBody(const QString &deviceId, const QString &batchId, SyncJson operations)
{
    // The ordered JSON type keeps the members in the order they are added here.
    SyncJson body = SyncJson::object();
    body["deviceId"] = deviceId.toStdString();
    body["batchId"] = batchId.toStdString();
    body["operations"] = std::move(operations);
    return body;
}

void SyncRequestDiscipline::close()
{
    _transport->close();
}

QList<std::pair<QString, QString>> syncPageQuery(const QString &deviceId, const std::optional<QString> &cursor)
{
    QList<std::pair<QString, QString>> query{{QStringLiteral("deviceId"), deviceId},
                                             {QStringLiteral("limit"), QStringLiteral("200")}};
    // Only an absent cursor is left out; an empty one is still sent as a pair.
    if (cursor) {
        query.append({QStringLiteral("cursor"), *cursor});
    }
    return query;
}

QString currentSyncPlatform()
{
#if defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("unknown");
#endif
}
