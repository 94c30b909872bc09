/*
 * Asks the account API to delete an account's primary data and accepts only an exact confirmation.
 * erasePrimary() obtains an authorization, checks that it belongs to the requested account, sends
 * the DELETE and then checks transport outcome, HTTP status, headers and body in that order. Each
 * failed check throws AccountErasureServerException with a reason, so normal completion means the
 * server confirmed. The helper functions judge a response without keeping state between calls.
 */
#include "data/services/account_erasure/http_account_erasure_server_api.h"

#include "data/services/auth/auth_gateway.h"
#include "data/services/http/sync_http_transport.h"
#include "domain/models/text_trim.h"

#include <QStringDecoder>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;
using Reason = AccountErasureServerFailureReason;

// Compared exactly, so different letter case or added spaces are rejected.
const QString kConfirmedStatus = QStringLiteral("primary-erased-backup-pending");

// Being noreturn, it can end a switch case without a break and nothing falls through.
[[noreturn]] void fail(Reason reason, const QString &message)
{
    throw AccountErasureServerException(reason, message);
}

// The last value of a header, or none.
std::optional<QByteArray> header(const SyncHttpResponse &response, const QByteArray &name)
{
    std::optional<QByteArray> found;
    for (const auto &[key, value] : response.headers) {
        // Only the key is lowercased here, so callers must pass the name in lower case.
        if (key.toLower() == name) {
            found = value;
        }
    }
    return found;
}

// A missing header becomes an empty value and fails its test. The prefix test accepts
// "application/json; charset=utf-8", and splitting at commas lets "private, No-Store" match after
// lowercasing and trimming.
bool securityHeadersValid(const SyncHttpResponse &response)
{
    const QByteArray type = header(response, "content-type").value_or(QByteArray()).trimmed().toLower();
    if (!type.startsWith("application/json")) {
        return false;
    }
    bool noStore = false;
    for (const QByteArray &part : header(response, "cache-control").value_or(QByteArray()).toLower().split(',')) {
        noStore = noStore || part.trimmed() == "no-store";
    }
    return noStore && header(response, "x-content-type-options").value_or(QByteArray()).toLower() == "nosniff";
}

// The body as a JSON object; none when it is not UTF-8, not JSON or not an object.
std::optional<Json> jsonObject(const QByteArray &body)
{
    // Decoded only to detect invalid bytes, as hasError() is meaningful after decode(). The
    // Stateless flag makes a sequence cut off at the end an error instead of holding it for more
    // input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    // The last argument turns parse exceptions off: malformed text yields a discarded value, which
    // is_object() rejects along with arrays and plain values.
    Json decoded = Json::parse(body.begin(), body.end(), nullptr, false);
    if (!decoded.is_object()) {
        return std::nullopt;
    }
    return decoded;
}

// Prefers the server's "detail" text and keeps the generic message when the body is no JSON object
// or the text is missing, not a string or blank. A 403 with a detail of one space therefore
// reports "Account deletion request failed with HTTP 403." A status without its own case, such as
// 409 or 500, becomes Protocol.
[[noreturn]] void failForStatus(int status, const QByteArray &body)
{
    QString message = QStringLiteral("Account deletion request failed with HTTP %1.").arg(status);
    if (const std::optional<Json> problem = jsonObject(body)) {
        const auto detail = problem->find("detail");
        if (detail != problem->end() && detail->is_string()) {
            const std::string &raw = detail->get_ref<const std::string &>();
            const QString trimmed = trimEcmaScriptWhitespace(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
            if (!trimmed.isEmpty()) {
                message = trimmed;
            }
        }
    }
    switch (status) {
    case 401:
        fail(Reason::Unauthenticated, message);
    case 403:
        fail(Reason::Forbidden, message);
    case 502:
    case 503:
    case 504:
        fail(Reason::Unavailable, message);
    default:
        fail(Reason::Protocol, message);
    }
}

} // namespace

QCoro::Task<> DisabledAccountErasureServerApi::erasePrimary(QString, QString)
{
    fail(Reason::Unavailable, QStringLiteral("Account deletion is not configured."));
    co_return;
}

// The gateway is held by reference and must outlive this object, while the transport is owned.
HttpAccountErasureServerApi::HttpAccountErasureServerApi(QUrl apiBaseUrl, AccountErasureAuthorizationGateway &gateway,
                                                         std::unique_ptr<SyncHttpTransport> transport,
                                                         std::chrono::milliseconds timeout,
                                                         std::chrono::milliseconds deadline)
    : _apiBaseUrl(std::move(apiBaseUrl))
    , _gateway(gateway)
    , _transport(std::move(transport))
    , _timeout(timeout)
    , _deadline(deadline)
{
}

HttpAccountErasureServerApi::~HttpAccountErasureServerApi() = default;

bool HttpAccountErasureServerApi::isConfigured() const
{
    return _gateway.isConfigured();
}

void HttpAccountErasureServerApi::close()
{
    _transport->close();
}

QCoro::Task<> HttpAccountErasureServerApi::erasePrimary(QString accountScopeKey, QString uiLocale)
{
    // Awaited before the request is built, so a failed authorization sends no DELETE from here.
    const AccountErasureAuthorization authorization = co_await _gateway.authorizeAccountErasure(uiLocale);
    // The user may have signed in to a different account while authorizing; sending that token
    // would delete the wrong account.
    if (authorization.session.accountScopeKey() != accountScopeKey) {
        fail(Reason::AccountChanged, QStringLiteral("The signed-in account changed during deletion authorization."));
    }

    Json body = Json::object();
    body["confirmation"] = kAccountErasureConfirmationPhrase;
    const std::string text = body.dump();

    SyncHttpRequest request;
    request.method = QByteArrayLiteral("DELETE");
    // The leading slash makes the path absolute, so it replaces any path in the base URL: a base
    // path of /v2/ still gives /api/v1/account.
    request.url = _apiBaseUrl.resolved(QUrl(QStringLiteral("/api/v1/account")));
    request.headers.append({QByteArrayLiteral("accept"), QByteArrayLiteral("application/json")});
    request.headers.append(
        {QByteArrayLiteral("authorization"), QByteArrayLiteral("Bearer ") + authorization.accessToken.toUtf8()});
    request.headers.append({QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json; charset=utf-8")});
    request.body = QByteArray(text.data(), qsizetype(text.size()));
    request.headTimeout = _timeout;
    request.bodyTimeout = _timeout;
    request.bodyTimeoutIsIdle = true;
    request.deadline = _deadline;
    request.maxBodyBytes = maxBodyBytes;

    const SyncHttpResponse response = co_await _transport->send(std::move(request));
    // Every listed outcome but Completed throws, so the status and body are judged only for a
    // complete response. A timeout does not show whether the server already carried out the
    // deletion.
    switch (response.outcome) {
    case SyncHttpOutcome::Completed:
        break;
    case SyncHttpOutcome::HeadTimedOut:
        fail(Reason::Unavailable, QStringLiteral("Account deletion request timed out: ") + response.errorText);
    case SyncHttpOutcome::NetworkError:
    case SyncHttpOutcome::SendFailed:
        fail(Reason::Unavailable, QStringLiteral("Account deletion network request failed: ") + response.errorText);
    case SyncHttpOutcome::BodyTooLarge:
        fail(Reason::Protocol, QStringLiteral("Account deletion response is too large."));
    case SyncHttpOutcome::BodyTimedOut:
        fail(Reason::Unavailable, QStringLiteral("Account deletion response timed out: ") + response.errorText);
    case SyncHttpOutcome::ReadFailed:
        fail(Reason::Unavailable, QStringLiteral("Account deletion response failed: ") + response.errorText);
    }
    // Other success codes fail too: a 204 goes to failForStatus() and ends as Protocol.
    if (response.status != 200) {
        failForStatus(response.status, response.body);
    }
    // The headers first: a body is not even parsed without them.
    if (!securityHeadersValid(response)) {
        fail(Reason::Protocol, QStringLiteral("Account deletion response security headers are invalid."));
    }
    const std::optional<Json> answer = jsonObject(response.body);
    if (!answer) {
        fail(Reason::Protocol, QStringLiteral("Account deletion response is not valid JSON."));
    }
    const auto status = answer->find("status");
    // The object must hold "status" and nothing else. An answer with the right status plus one
    // more member has size 2 and is refused.
    if (answer->size() != 1 || status == answer->end() || !status->is_string()
        || status->get_ref<const std::string &>() != kConfirmedStatus.toStdString()) {
        fail(Reason::Protocol, QStringLiteral("Account deletion response state is invalid."));
    }
}
