/*
 * Fetches the server's part of an account export as raw JSON bytes. A download first
 * re-authorises, then checks that the account is still the requested one, sends a single GET and
 * returns the body only after its status, headers and digest have passed. Failures found here are
 * mostly thrown as AccountExportServerException with a reason, while those of the gateway pass
 * through as they are. The disabled variant fails every download as Unavailable.
 */
#include "data/services/account_export/http_account_export_server_api.h"

#include "core/keyed_hash.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/http/sync_http_transport.h"
#include "data/services/http/sync_json_reader.h"


namespace {

using Reason = AccountExportServerFailureReason;

[[noreturn]] void fail(Reason reason, const QString &message)
{
    throw AccountExportServerException(reason, message);
}

// The header's value, lower-cased; none when absent.
std::optional<QString> headerValue(const QList<std::pair<QByteArray, QByteArray>> &headers, const char *name)
{
    // The first header of that name wins, in any letter case. Lower-casing the value lets
    // "No-Store" or an upper-case hex digest pass the lower-case comparisons made later.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return QString::fromLatin1(value).toLower();
        }
    }
    return std::nullopt;
}

// The trimmed "detail" of a problem body, or the generic text for the status.
QString failureMessage(int status, const QByteArray &body)
{
    return problemDetail(body).value_or(QStringLiteral("Account export request failed with HTTP %1.").arg(status));
}

Reason reasonForStatus(int status)
{
    // Only the listed gateway-type 5xx codes count as Unavailable: 503 does, but 500 falls to
    // Protocol, as do 404 and unexpected successes such as 204.
    switch (status) {
    case 401:
        return Reason::Unauthenticated;
    case 403:
        return Reason::Forbidden;
    case 429:
        return Reason::RateLimited;
    case 502:
    case 503:
    case 504:
        return Reason::Unavailable;
    default:
        return Reason::Protocol;
    }
}

} // namespace

QCoro::Task<QByteArray> DisabledAccountExportServerApi::download(QString, QString)
{
    fail(Reason::Unavailable, QStringLiteral("Account export is not configured."));
    // Never reached, but it makes the function a coroutine, so the failure is delivered through
    // the task when awaited instead of being thrown at the call itself.
    co_return QByteArray();
}

HttpAccountExportServerApi::HttpAccountExportServerApi(QUrl apiBaseUrl, AccountExportAuthorizationGateway &gateway,
                                                       std::shared_ptr<SyncHttpTransport> transport,
                                                       bool ownsTransport, std::chrono::milliseconds timeout,
                                                       std::chrono::milliseconds deadline)
    : _apiBaseUrl(std::move(apiBaseUrl))
    , _gateway(gateway)
    , _transport(std::move(transport))
    , _ownsTransport(ownsTransport)
    , _timeout(timeout)
    , _deadline(deadline)
{
}

HttpAccountExportServerApi::~HttpAccountExportServerApi() = default;

void HttpAccountExportServerApi::release()
{
    // A transport that is not owned may still serve others, so it is left open.
    if (_ownsTransport) {
        _transport->close();
    }
}

QCoro::Task<QByteArray> HttpAccountExportServerApi::download(QString accountScopeKey, QString uiLocale)
{
    // The re-authorisation's own failures go up unchanged.
    const AccountExportAuthorization authorization = co_await _gateway.authorizeAccountExport(uiLocale);
    // The user may have signed in as someone else while re-authorising. Comparing before the
    // request is sent keeps another account's data from being returned for this scope.
    if (authorization.session.accountScopeKey() != accountScopeKey) {
        fail(Reason::AccountChanged, QStringLiteral("The signed-in account changed during export authorization."));
    }

    SyncHttpRequest request;
    request.method = QByteArrayLiteral("GET");
    // The leading slash makes the path absolute, so any path in the base URL is replaced, not
    // extended.
    request.url = _apiBaseUrl.resolved(QUrl(QStringLiteral("/api/v1/account/export/server-component")));
    request.headers.append({QByteArrayLiteral("accept"), QByteArrayLiteral("application/json")});
    request.headers.append(
        {QByteArrayLiteral("authorization"), QByteArrayLiteral("Bearer ") + authorization.accessToken.toUtf8()});
    request.headTimeout = _timeout;
    request.bodyTimeout = _timeout;
    request.bodyTimeoutIsIdle = true;
    request.deadline = _deadline;
    request.maxBodyBytes = maxBodyBytes;

    // The local reference keeps the transport alive while the coroutine is suspended, even if this
    // object is destroyed meanwhile.
    const std::shared_ptr<SyncHttpTransport> transport = _transport;
    const SyncHttpResponse response = co_await transport->send(std::move(request));
    // Only Completed leaves the switch normally; the other cases throw, so none falls through to
    // the next. SendFailed becomes a StateError and carries no Reason.
    switch (response.outcome) {
    case SyncHttpOutcome::Completed:
        break;
    case SyncHttpOutcome::HeadTimedOut:
        fail(Reason::Unavailable, QStringLiteral("Account export request timed out: ") + response.errorText);
    case SyncHttpOutcome::NetworkError:
        fail(Reason::Unavailable, QStringLiteral("Account export network request failed: ") + response.errorText);
    case SyncHttpOutcome::SendFailed:
        throw StateError(response.errorText);
    case SyncHttpOutcome::BodyTooLarge:
        fail(Reason::Protocol, QStringLiteral("Account export response is too large."));
    case SyncHttpOutcome::BodyTimedOut:
        fail(Reason::Unavailable, QStringLiteral("Account export response timed out: ") + response.errorText);
    case SyncHttpOutcome::ReadFailed:
        fail(Reason::Unavailable, QStringLiteral("Account export response failed: ") + response.errorText);
    }
    // Checked before the headers, so an error reply needs no digest and its body can supply the
    // message.
    if (response.status != 200) {
        fail(reasonForStatus(response.status), failureMessage(response.status, response.body));
    }
    checkSuccessfulResponse(response.headers, response.body);
    co_return response.body;
}

void HttpAccountExportServerApi::checkSuccessfulResponse(const QList<std::pair<QByteArray, QByteArray>> &headers,
                                                         const QByteArray &body)
{
    const std::optional<QString> contentType = headerValue(headers, "content-type");
    const std::optional<QString> cacheControl = headerValue(headers, "cache-control");
    const std::optional<QString> typeOptions = headerValue(headers, "x-content-type-options");
    const std::optional<QString> digest = headerValue(headers, "x-content-sha256");
    bool noStore = false;
    if (cacheControl) {
        // Directives are compared whole: "private, no-store" splits into "private" and "
        // no-store", and the second matches once trimmed.
        for (const QString &directive : cacheControl->split(QLatin1Char(','))) {
            noStore = noStore || directive.trimmed() == u"no-store";
        }
    }
    // The content type is matched by prefix, so "application/json; charset=utf-8" passes. An
    // absent x-content-type-options differs from "nosniff" and fails too. The digest must be
    // present here, as it is dereferenced below.
    if (!contentType || !contentType->startsWith(u"application/json") || !noStore || typeOptions != u"nosniff"
        || !digest || !isSha256Hex(*digest)) {
        fail(Reason::Protocol, QStringLiteral("Account export response security headers are invalid."));
    }
    if (*digest != sha256Hex(body)) {
        fail(Reason::Protocol, QStringLiteral("Account export response digest does not match its content."));
    }
}
