/*
 * Turns members of parsed JSON answers into checked Qt values and raises the family's protocol
 * error at the first one that breaks its rule. The readers look a member up through member(), test
 * its JSON type and call fail(), which throws, so the code after a check reads the value without
 * testing again. The free functions serve the same clients: they check UUID and RFC 3339 texts,
 * map a status to an error kind and draw a message from a failure body. A reader holds only a
 * reference to its family, so the family must outlive it.
 */
#include "data/services/http/sync_json_reader.h"

#include "core/iso_instant.h"
#include "domain/models/text_trim.h"

#include <QRegularExpression>

#include <cstdint>
#include <limits>

namespace {

// The value must already be known to be a string: on another type get_ref throws the JSON
// library's own error, not the family's. Passing the size keeps a NUL character inside the text
// from cutting it short.
QString textOf(const SyncJson &value)
{
    const auto &text = value.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

const SyncJson &SyncJsonReader::member(const SyncJson &object, const char *key)
{
    // One shared null stands for a missing member, so a reference can be returned without pointing
    // at a temporary. For a member that is found the reference points into `object` and is good
    // only as long as that lives.
    static const SyncJson null;
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

void SyncJsonReader::fail(const char *key, const char *phrase) const
{
    _family.protocolError(QString::fromUtf8(key) + QString::fromUtf8(phrase));
}

const SyncJson &SyncJsonReader::object(const SyncJson &value, const char *label) const
{
    if (!value.is_object()) {
        fail(label, " must be a JSON object.");
    }
    return value;
}

const SyncJson &SyncJsonReader::list(const SyncJson &object, const char *key) const
{
    const SyncJson &value = member(object, key);
    if (!value.is_array()) {
        fail(key, " must be a JSON array.");
    }
    return value;
}

QString SyncJsonReader::string(const SyncJson &object, const char *key) const
{
    const SyncJson &value = member(object, key);
    // The type test must come first, because get_ref throws on anything but a string. A missing
    // member arrives here as null and fails the same way.
    if (!value.is_string() || value.get_ref<const std::string &>().empty()) {
        fail(key, " must be a non-empty string.");
    }
    return textOf(value);
}

QString SyncJsonReader::trimmedString(const SyncJson &object, const char *key) const
{
    QString text = string(object, key);
    // The text is refused, not repaired: " a" fails here, and so does a single space, which
    // string() lets through.
    if (text != text.trimmed()) {
        fail(key, " must be trimmed.");
    }
    return text;
}

bool SyncJsonReader::boolean(const SyncJson &object, const char *key) const
{
    const SyncJson &value = member(object, key);
    if (!value.is_boolean()) {
        fail(key, " must be a boolean.");
    }
    return value.get<bool>();
}

namespace {

// A JSON integer that fits in 64 bits; numbers written with a fraction or an
// exponent are floats in the parser and never integers.
std::optional<qint64> integerValue(const SyncJson &value)
{
    // The parser stores 5 as unsigned and -5 as signed, but is_number_integer() is true for both.
    // The unsigned case therefore has to come first, or a value above the signed range would turn
    // negative in the conversion.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // 9223372036854775807 still passes; 9223372036854775808 gives none.
        if (number > std::uint64_t(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return qint64(number);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    // An integer too large even for 64 unsigned bits also ends here, since the parser keeps it as
    // a double.
    return std::nullopt;
}

} // namespace

qint64 SyncJsonReader::positiveInteger(const SyncJson &object, const char *key) const
{
    const auto number = integerValue(member(object, key));
    // A missing member, 1.5 and 0 all get the same phrase here. The dereference below relies on
    // fail() not returning.
    if (!number || *number < 1) {
        fail(key, " must be a positive integer.");
    }
    return *number;
}

qint64 SyncJsonReader::integer(const SyncJson &object, const char *key) const
{
    const auto number = integerValue(member(object, key));
    if (!number) {
        fail(key, " must be an integer.");
    }
    return *number;
}

qint64 SyncJsonReader::integerAtLeastOne(const SyncJson &object, const char *key) const
{
    // Two steps give two messages: 1.5 or a missing member fails inside integer(), while 0 comes
    // back and fails as not positive.
    const qint64 number = integer(object, key);
    if (number < 1) {
        fail(key, " must be positive.");
    }
    return number;
}

std::optional<qint64> SyncJsonReader::optionalInteger(const SyncJson &object, const char *key) const
{
    const SyncJson &value = member(object, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    const auto number = integerValue(value);
    if (!number) {
        fail(key, " must be an integer or null.");
    }
    return number;
}

QDateTime SyncJsonReader::instant(const SyncJson &object, const char *key) const
{
    const auto parsed = parseRfc3339Instant(string(object, key));
    if (!parsed) {
        fail(key, " must be RFC3339.");
    }
    return *parsed;
}

QString SyncJsonReader::uuid(const SyncJson &object, const char *key) const
{
    QString text = string(object, key);
    validateUuid(text, QString::fromUtf8(key));
    return text;
}

std::optional<QString> SyncJsonReader::optionalString(const SyncJson &object, const char *key) const
{
    const SyncJson &value = member(object, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    // An empty string is refused like a wrong type; it is not read as absent.
    if (!value.is_string() || value.get_ref<const std::string &>().empty()) {
        fail(key, " must be a string or null.");
    }
    return textOf(value);
}

std::optional<bool> SyncJsonReader::optionalBoolean(const SyncJson &object, const char *key) const
{
    const SyncJson &value = member(object, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_boolean()) {
        fail(key, " must be a boolean or null.");
    }
    return value.get<bool>();
}

std::optional<QString> SyncJsonReader::optionalUuid(const SyncJson &object, const char *key) const
{
    const SyncJson &value = member(object, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    // Emptiness needs no test of its own here: an empty string goes on to validateUuid() and fails
    // on its length.
    if (!value.is_string()) {
        fail(key, " must be a UUID or null.");
    }
    QString text = textOf(value);
    validateUuid(text, QString::fromUtf8(key));
    return text;
}

void SyncJsonReader::validateUuid(const QString &value, const QString &field) const
{
    if (!isSyncUuid(value)) {
        _family.protocolError(field + QStringLiteral(" must be a UUID."));
    }
}

bool isSyncUuid(const QString &value)
{
    // 32 digits and 4 hyphens make 36.
    if (value.size() != 36) {
        return false;
    }
    bool anyNonZero = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        // The hyphens follow from the groups 8-4-4-4-12: the first is at index 8, and the next at
        // 8+1+4 = 13, then 18 and 23.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-') {
                return false;
            }
            continue;
        }
        // The ranges are compared by hand so that digits of other scripts, which QChar::isDigit()
        // accepts, are refused.
        const bool digit = c >= u'0' && c <= u'9';
        const bool hex = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit && !hex) {
            return false;
        }
        anyNonZero = anyNonZero || c != u'0';
    }
    return anyNonZero;
}

std::optional<QDateTime> parseRfc3339Instant(const QString &text)
{
    // Anchoring makes the whole text match, so a trailing space or line break is refused. The
    // pattern checks the shape only: month 13 passes it and is left to the parse below.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(\d{4}-\d{2}-\d{2}[Tt]\d{2}:\d{2}:\d{2}(?:\.\d+)?(?:[Zz]|[+-]\d{2}:\d{2}))")));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    // Qt's reader wants the letters T and Z in upper case. (\d matches ASCII
    // digits only: the pattern has no Unicode-properties option.)
    const QDateTime parsed = parseIsoInstantToMilliseconds(text.toUpper());
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed.toUTC();
}

QString malformedJsonBody(const std::exception &parserError)
{
    // ordered_json and json share this exception type, so the cast also works for errors raised
    // while parsing a SyncJson.
    if (const auto *syntax = dynamic_cast<const nlohmann::json::parse_error *>(&parserError)) {
        return QStringLiteral("the response body is malformed at byte %1.").arg(qulonglong(syntax->byte));
    }
    return QStringLiteral("the response body is malformed.");
}

// Used by throwForStatus() when the family sets no kindOfStatus. A 400 or a 500 falls to the
// default.
SyncErrorKind syncErrorKindOfStatus(int status)
{
    switch (status) {
    case 401:
        return SyncErrorKind::Unauthenticated;
    case 403:
        return SyncErrorKind::Forbidden;
    case 404:
    case 503:
        return SyncErrorKind::Unavailable;
    case 409:
        return SyncErrorKind::Conflict;
    case 410:
        return SyncErrorKind::DeviceRevoked;
    default:
        return SyncErrorKind::Protocol;
    }
}

std::optional<QString> problemDetail(const QByteArray &body)
{
    // The last argument turns exceptions off: malformed text gives a discarded value, which is not
    // an object, so the next check covers it too.
    const nlohmann::json problem = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (!problem.is_object()) {
        return std::nullopt;
    }
    const auto detail = problem.find("detail");
    if (detail == problem.end() || !detail->is_string()) {
        return std::nullopt;
    }
    const std::string &text = detail->get_ref<const std::string &>();
    const QString trimmed = trimEcmaScriptWhitespace(QString::fromUtf8(text.data(), qsizetype(text.size())));
    // None, unlike an empty text, lets problemMessage() fall back to the prefix and status when a
    // family uses this function as its problemText.
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}
