/*
 * Reads and updates the user's profile over HTTP. Both operations send their request through the
 * shared request object, which gets the profile's own messages, limits and exception types from
 * one family description, and both pass the answer through the same strict decoder. A field that
 * breaks the expected form raises a protocol exception, so a caller never receives a partly filled
 * profile.
 */
#include "data/services/profile/http_profile_api.h"

#include "data/services/http/sync_request_discipline.h"
#include "data/services/profile/profile_errors.h"
#include "domain/models/text_trim.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace {

using Json = nlohmann::ordered_json;

// Passes the length explicitly, so a NUL character inside the text does not cut it short.
QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Being noreturn matters to the callers: the code after a failed check goes on to use the value
// that was checked.
[[noreturn]] void invalid(const QString &message)
{
    throw ProfileProtocolException(message);
}

// The member's text when it is a non-empty string; `<key> must be a non-empty string.` otherwise.
QString requiredText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    // The order counts: the iterator must be valid before it is used, and get_ref throws a library
    // type error on anything but a string, which would bypass the protocol exception.
    if (found == object.end() || !found->is_string() || found->get_ref<const std::string &>().empty()) {
        invalid(QString::fromLatin1(key) + QStringLiteral(" must be a non-empty string."));
    }
    return fromStd(found->get_ref<const std::string &>());
}

// As the sync API's, but a 404 or 410 of the profile is a protocol error.
SyncErrorKind profileErrorKindOfStatus(int status)
{
    // The two statuses are caught here first; every other one keeps the shared mapping.
    return status == 404 || status == 410 ? SyncErrorKind::Protocol : syncErrorKindOfStatus(status);
}

const SyncFamily &profileFamily()
{
    // Static, so the returned reference stays valid for requests made at any later time.
    static const SyncFamily family{
        .timedOutPrefix = QStringLiteral("Profile request timed out: "),
        .networkErrorPrefix = QStringLiteral("Profile network request failed: "),
        .failedPrefix = QStringLiteral("Profile network request failed: "),
        .bodyTimedOutPrefix = QStringLiteral("Profile response timed out: "),
        .bodyFailedPrefix = QStringLiteral("Profile response failed: "),
        .tooLargeMessage = QStringLiteral("Profile response is too large."),
        .httpFailedPrefix = QStringLiteral("Profile request failed with HTTP "),
        .blankTokenIsMissing = true,
        .raise = &throwProfileError,
        .maxBodyBytes = HttpProfileApi::maxBodyBytes,
        .bodyTimeoutIsIdle = true,
        .kindOfStatus = &profileErrorKindOfStatus,
        .problemText = &problemDetail,
        .invalidJsonPrefix = QStringLiteral("Invalid profile JSON: "),
    };
    return family;
}

} // namespace

void throwProfileError(SyncErrorKind kind, QString message, std::optional<int> statusCode)
{
    // The profile's statuses never give DeviceRevoked.
    throwSyncErrorOf<ProfileUnauthenticated, ProfileForbidden, ProfileUnavailable, ProfileConflict,
                     ProfileProtocolException, ProfileProtocolException>(kind, std::move(message), statusCode);
}

HttpProfileApi::HttpProfileApi(QUrl apiBaseUrl, AuthGateway &gateway, std::unique_ptr<SyncHttpTransport> transport,
                               std::chrono::milliseconds timeout, std::chrono::milliseconds deadline)
    : _http(std::make_unique<SyncRequestDiscipline>(profileFamily(), std::move(apiBaseUrl), gateway,
                                                    std::move(transport), timeout, deadline))
{
}

// Defined here, where the request class is a complete type, as deleting it through the unique_ptr
// requires.
HttpProfileApi::~HttpProfileApi() = default;

QCoro::Task<UserProfile> HttpProfileApi::getProfile()
{
    const QByteArray answer = co_await _http->sendJson(QByteArrayLiteral("GET"), profileUrl());
    co_return decodeProfile(answer);
}

QCoro::Task<UserProfile> HttpProfileApi::updateProfile(std::optional<QString> displayName, qint64 expectedVersion,
                                                       QString locale, MeasurementSystem measurementSystem)
{
    SyncJson body = SyncJson::object();
    // The key is sent in either case: no name goes out as an explicit null, not as a missing
    // member.
    body["displayName"] = displayName ? SyncJson(displayName->toStdString()) : SyncJson(nullptr);
    body["locale"] = locale.toStdString();
    body["measurementSystem"] = measurementSystemName(measurementSystem).toStdString();
    body["expectedVersion"] = expectedVersion;
    // The answer is decoded like that of a read, so the caller gets the profile with the version
    // the server now states, not an echo of the arguments.
    const QByteArray answer = co_await _http->sendJson(QByteArrayLiteral("PUT"), profileUrl(), std::move(body));
    co_return decodeProfile(answer);
}

void HttpProfileApi::close()
{
    _http->close();
}

QUrl HttpProfileApi::profileUrl() const
{
    // An absolute path: any path of the base URL is replaced.
    return _http->endpoint(QStringLiteral("/api/v1/profile"));
}

UserProfile HttpProfileApi::decodeProfile(const QByteArray &body)
{
    Json decoded;
    try {
        decoded = Json::parse(body.begin(), body.end());
    } catch (const Json::exception &error) {
        // Turns the parser's exception into the profile's own protocol exception, so callers need
        // not know the JSON library.
        invalid(profileFamily().invalidJsonPrefix + malformedJsonBody(error));
    }
    if (!decoded.is_object()) {
        invalid(QStringLiteral("Profile response must be a JSON object."));
    }
    const auto name = decoded.find("displayName");
    // A missing member and a null differ: missing is a protocol error, null means that no name is
    // set and leaves the optional empty.
    if (name == decoded.end()) {
        invalid(QStringLiteral("displayName is required."));
    }
    UserProfile profile;
    if (!name->is_null()) {
        // A value that is not a string becomes an empty text here, so get_ref is never called on
        // the wrong type; the check below then rejects it.
        const QString text = name->is_string() ? fromStd(name->get_ref<const std::string &>()) : QString();
        // A name must arrive already trimmed: " Anna" differs from its trimmed form and is
        // refused, not corrected. The length is counted in code points, so an emoji that takes two
        // QString units counts once.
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
    // The parser stores non-negative whole numbers as unsigned and negative ones as signed. The
    // upper bound is tested first, because 9223372036854775808 would not fit qint64 in the last
    // comparison. So 1 passes, while 0, -1, 1.0 and "1" are refused.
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
    // Normalizes the offset: a time of 12:00 at +02:00 is kept as 10:00 UTC.
    profile.updatedAt = updatedAt->toUTC();
    return profile;
}
