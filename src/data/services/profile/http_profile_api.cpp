#include "data/services/profile/http_profile_api.h"

#include "data/services/auth/auth_gateway.h"
#include "data/services/http/sync_http_transport.h"
#include "data/services/http/sync_json_reader.h"
#include "data/services/profile/profile_errors.h"
#include "domain/models/text_trim.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace {

using Json = nlohmann::ordered_json;

constexpr std::chrono::seconds tokenValidity{60};

QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

[[noreturn]] void invalid(const QString &message)
{
    throw ProfileProtocolException(message);
}

// The member's text when it is a non-empty string; `<key> must be a non-empty string.` otherwise.
QString requiredText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string() || found->get_ref<const std::string &>().empty()) {
        invalid(QString::fromLatin1(key) + QStringLiteral(" must be a non-empty string."));
    }
    return fromStd(found->get_ref<const std::string &>());
}

// The trimmed "detail" of a problem body, or the generic text for the status.
QString problemMessage(int status, const QByteArray &body)
{
    return problemDetail(body).value_or(QStringLiteral("Profile request failed with HTTP %1.").arg(status));
}

[[noreturn]] void throwForStatus(int status, const QByteArray &body)
{
    const QString message = problemMessage(status, body);
    switch (status) {
    case 401:
        throw ProfileUnauthenticated(message, status);
    case 403:
        throw ProfileForbidden(message, status);
    case 409:
        throw ProfileConflict(message, status);
    case 503:
        throw ProfileUnavailable(message, status);
    default:
        throw ProfileProtocolException(message, status);
    }
}

} // namespace

HttpProfileApi::HttpProfileApi(QUrl apiBaseUrl, AuthGateway &gateway, std::unique_ptr<SyncHttpTransport> transport,
                               std::chrono::milliseconds timeout)
    : _apiBaseUrl(std::move(apiBaseUrl))
    , _gateway(gateway)
    , _transport(std::move(transport))
    , _timeout(timeout)
{
}

HttpProfileApi::~HttpProfileApi() = default;

QCoro::Task<UserProfile> HttpProfileApi::getProfile()
{
    auto sending = send(QByteArrayLiteral("GET"), std::nullopt);
    const QByteArray answer = co_await std::move(sending);
    co_return decodeProfile(answer);
}

QCoro::Task<UserProfile> HttpProfileApi::updateProfile(std::optional<QString> displayName, qint64 expectedVersion,
                                                       QString locale, MeasurementSystem measurementSystem)
{
    Json body = Json::object();
    body["displayName"] = displayName ? Json(displayName->toStdString()) : Json(nullptr);
    body["locale"] = locale.toStdString();
    body["measurementSystem"] = measurementSystemName(measurementSystem).toStdString();
    body["expectedVersion"] = expectedVersion;
    const std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    auto sending = send(QByteArrayLiteral("PUT"), QByteArray(text.data(), qsizetype(text.size())));
    const QByteArray answer = co_await std::move(sending);
    co_return decodeProfile(answer);
}

void HttpProfileApi::close()
{
    _transport->close();
}

QCoro::Task<QByteArray> HttpProfileApi::send(QByteArray method, std::optional<QByteArray> body)
{
    // A refused renewal is the gateway's own error and goes up unchanged.
    const std::optional<QString> token = co_await _gateway.getAccessToken(tokenValidity);
    if (!token || trimEcmaScriptWhitespace(*token).isEmpty()) {
        throw ProfileUnauthenticated(QStringLiteral("Sign-in is required."), 401);
    }

    // An absolute path: any path of the base URL is replaced.
    SyncHttpRequest request = bearerJsonRequest(
        std::move(method), _apiBaseUrl.resolved(QUrl(QStringLiteral("/api/v1/profile"))), *token, std::move(body));
    request.headTimeout = _timeout;
    request.bodyTimeout = _timeout;
    request.bodyTimeoutIsIdle = true;
    request.maxBodyBytes = maxBodyBytes;

    SyncHttpResponse response = co_await _transport->send(std::move(request));
    switch (response.outcome) {
    case SyncHttpOutcome::Completed:
        break;
    case SyncHttpOutcome::HeadTimedOut:
        throw ProfileUnavailable(QStringLiteral("Profile request timed out: ") + response.errorText);
    case SyncHttpOutcome::NetworkError:
    case SyncHttpOutcome::SendFailed:
        throw ProfileUnavailable(QStringLiteral("Profile network request failed: ") + response.errorText);
    case SyncHttpOutcome::BodyTimedOut:
        throw ProfileUnavailable(QStringLiteral("Profile response timed out: ") + response.errorText);
    case SyncHttpOutcome::BodyTooLarge:
        throw ProfileProtocolException(QStringLiteral("Profile response is too large."));
    case SyncHttpOutcome::ReadFailed:
        throw ProfileUnavailable(QStringLiteral("Profile response failed: ") + response.errorText);
    }
    if (response.status < 200 || response.status > 299) {
        throwForStatus(response.status, response.body);
    }
    co_return std::move(response.body);
}

UserProfile HttpProfileApi::decodeProfile(const QByteArray &body)
{
    Json decoded;
    try {
        decoded = Json::parse(body.begin(), body.end());
    } catch (const Json::exception &error) {
        invalid(QStringLiteral("Invalid profile JSON: ") + QString::fromUtf8(error.what()));
    }
    if (!decoded.is_object()) {
        invalid(QStringLiteral("Profile response must be a JSON object."));
    }
    const auto name = decoded.find("displayName");
    if (name == decoded.end()) {
        invalid(QStringLiteral("displayName is required."));
    }
    UserProfile profile;
    if (!name->is_null()) {
        const QString text = name->is_string() ? fromStd(name->get_ref<const std::string &>()) : QString();
        if (!name->is_string() || text.isEmpty() || text != trimEcmaScriptWhitespace(text)
            || codePointCount(text) > kMaxDisplayNameCodePoints) {
            invalid(QStringLiteral("displayName is invalid."));
        }
        profile.displayName = text;
    }
    profile.locale = requiredText(decoded, "locale");
    const std::optional<MeasurementSystem> system =
        measurementSystemFromName(requiredText(decoded, "measurementSystem"));
    if (!system) {
        invalid(QStringLiteral("measurementSystem is invalid."));
    }
    profile.measurementSystem = *system;
    const auto version = decoded.find("version");
    const bool positive = version != decoded.end()
                          && ((version->is_number_unsigned()
                               && version->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()))
                              || (version->is_number_integer() && !version->is_number_unsigned()))
                          && version->get<qint64>() > 0;
    if (!positive) {
        invalid(QStringLiteral("version must be positive."));
    }
    profile.version = version->get<qint64>();
    const std::optional<QDateTime> updatedAt = parseRfc3339Instant(requiredText(decoded, "updatedAt"));
    if (!updatedAt) {
        invalid(QStringLiteral("updatedAt must be RFC3339."));
    }
    profile.updatedAt = updatedAt->toUTC();
    return profile;
}
