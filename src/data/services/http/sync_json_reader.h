#pragma once

#include "data/services/http/sync_exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>

using SyncJson = nlohmann::ordered_json;

// The texts, the limits and the error family of one client of the account API.
struct SyncFamily
{
    QString timedOutPrefix;             // no response head within the time-out
    QString networkErrorPrefix;         // the connection failed before a head
    std::optional<QString> failedPrefix; // other send failures; none: they propagate unchanged
    QString bodyTimedOutPrefix;         // the body read ran out of time
    QString bodyFailedPrefix;           // other failures while reading the body
    QString tooLargeMessage;            // the body grew past the cap
    QString httpFailedPrefix;           // problem-message fallback, before "<status>."
    bool blankTokenIsMissing = false;   // false: only an empty token is refused
    // Throws the family's error of `kind`; never returns.
    void (*raise)(SyncErrorKind kind, QString message, std::optional<int> statusCode) = nullptr;
    qint64 maxBodyBytes = 1'048'576;    // a longer body is cut off while it arrives
    bool bodyTimeoutIsIdle = false;     // the time-out bounds each wait for a body chunk, not the whole body
    // The kind of an answer's HTTP status outside 2xx; none: the sync API's (syncErrorKindOfStatus).
    SyncErrorKind (*kindOfStatus)(int status) = nullptr;
    // The message of a problem body; none: its "detail", "title" or "message", trimmed.
    std::optional<QString> (*problemText)(const QByteArray &body) = nullptr;
    QString invalidJsonPrefix = QStringLiteral("Invalid JSON response: "); // a body that is no JSON

    [[noreturn]] void raiseError(SyncErrorKind kind, QString message, std::optional<int> statusCode) const
    {
        raise(kind, std::move(message), statusCode);
        std::terminate(); // not reached: raise always throws
    }
    [[noreturn]] void protocolError(QString message) const { raiseError(SyncErrorKind::Protocol, std::move(message), {}); }
};

// The strict field readers of the sync responses. Each reads one member of a
// JSON object (a missing member reads as null) and raises the family's
// protocol error, without status code, with the key (or label) in front of a
// fixed phrase.
class SyncJsonReader
{
public:
    explicit SyncJsonReader(const SyncFamily &family) : _family(family) {}

    const SyncFamily &family() const { return _family; }

    // The member, or JSON null when it is missing.
    static const SyncJson &member(const SyncJson &object, const char *key);

    // `value` itself must be an object: label + " must be a JSON object.".
    const SyncJson &object(const SyncJson &value, const char *label) const;
    // key + " must be a JSON array.".
    const SyncJson &list(const SyncJson &object, const char *key) const;
    // A string of at least one character: key + " must be a non-empty string.".
    QString string(const SyncJson &object, const char *key) const;
    // A non-empty string equal to its trimmed form (" must be trimmed.").
    QString trimmedString(const SyncJson &object, const char *key) const;
    // key + " must be a boolean.".
    bool boolean(const SyncJson &object, const char *key) const;
    // A JSON integer (never written with a fraction or an exponent) of at
    // least 1: key + " must be a positive integer.".
    qint64 positiveInteger(const SyncJson &object, const char *key) const;
    // A JSON integer: key + " must be an integer.".
    qint64 integer(const SyncJson &object, const char *key) const;
    // An integer of at least 1, " must be an integer." then " must be positive.".
    qint64 integerAtLeastOne(const SyncJson &object, const char *key) const;
    // Absent, null or an integer: key + " must be an integer or null.".
    std::optional<qint64> optionalInteger(const SyncJson &object, const char *key) const;
    // The string reader, then an RFC 3339 instant: key + " must be RFC3339."; in UTC.
    QDateTime instant(const SyncJson &object, const char *key) const;
    // The string reader, then the UUID rule: key + " must be a UUID.".
    QString uuid(const SyncJson &object, const char *key) const;
    // Absent, null or a non-empty string: key + " must be a string or null.".
    std::optional<QString> optionalString(const SyncJson &object, const char *key) const;
    // Absent, null or a boolean: key + " must be a boolean or null.".
    std::optional<bool> optionalBoolean(const SyncJson &object, const char *key) const;
    // Absent, null or a UUID string: key + " must be a UUID or null." for
    // another type, key + " must be a UUID." for a text that is not one.
    std::optional<QString> optionalUuid(const SyncJson &object, const char *key) const;

    // The UUID rule on a text that goes into a request or came in one:
    // field + " must be a UUID.".
    void validateUuid(const QString &value, const QString &field) const;

    [[noreturn]] void fail(const char *key, const char *phrase) const;

private:
    const SyncFamily &_family;
};

// 8-4-4-4-12 hexadecimal digits in either case, not all zero; no version or
// variant check.
bool isSyncUuid(const QString &value);

// An RFC 3339 instant (the letter T and Z in either case, optional fraction
// digits, Z or a ±hh:mm offset) that names a real date and time, in UTC;
// none otherwise.
std::optional<QDateTime> parseRfc3339Instant(const QString &text);

// What is wrong with a body the JSON parser refused, without a character of
// the body: the parser's own text quotes what it read last, and a body's text
// never goes into a message. "the response body is malformed at byte 17.".
QString malformedJsonBody(const std::exception &parserError);

// The kind the sync API gives an answer's HTTP status outside 2xx: 401
// Unauthenticated, 403 Forbidden, 404 and 503 Unavailable, 409 Conflict, 410
// DeviceRevoked, any other Protocol.
SyncErrorKind syncErrorKindOfStatus(int status);

// The "detail" of a problem body (a UTF-8 JSON object) trimmed of ECMAScript
// white space; none when the body is not such an object, or the detail is
// missing, not a text or blank.
std::optional<QString> problemDetail(const QByteArray &body);
