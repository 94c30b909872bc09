#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <string>

// Canonical JSON of the account export, written straight to UTF-8 bytes.
// Values are QVariants: null, booleans, integers, reals, texts, lists
// (QVariantList) and maps with text keys (QVariantMap); instants (QDateTime)
// are allowed in the device supplement and written as UTC text. Map keys come
// out in ascending UTF-16 code-unit order, so the same value always gives the
// same bytes. The text is compact: no blanks or line breaks between tokens; in
// a text only `"`, `\` and the control characters below U+0020 are escaped
// (as \b \t \n \f \r, else \u00xx in lower-case hex), everything else is
// written as its UTF-8 bytes.
enum class CanonicalValues {
    Export,   // the device supplement: instants become text
    Manifest, // the archive manifest: instants are refused
};

// Appends the canonical form of `value`; throws DeviceAccountExportException
// for a value that JSON cannot carry.
void appendCanonicalJson(QByteArray &out, const QVariant &value, CanonicalValues kind = CanonicalValues::Export);

// Appends the canonical form of the JSON text `utf8` (a stored JSON column):
// keys sorted at every depth (of a repeated key the last one counts), integers
// past the 64-bit range kept digit for digit. A syntax error becomes
// DeviceAccountExportException: `label()`, " contains invalid JSON: " and the
// parser's message; any other error of the parser passes through. `utf8` must
// be valid UTF-8 (see isPlainUtf8).
void appendCanonicalJsonText(QByteArray &out, QByteArrayView utf8, const std::function<QString()> &label);

// Makes room in `text` for `bytes` more, for a text of megabytes that grows
// by appending: the room comes in large steps, and in pages of 2 MiB where the
// system has them, since every first touch of a small page costs a fault.
void reserveLargeText(QByteArray &text, qsizetype bytes);

// Appends `utf8` (valid UTF-8) as a JSON string.
void appendJsonString(QByteArray &out, QByteArrayView utf8);

// Writers of the same texts into room made beforehand: each writes at `to`
// and gives the end of what it wrote.
// `utf8` (valid UTF-8) as a JSON string, in at most jsonStringRoom(its size) bytes.
char *writeJsonString(char *to, QByteArrayView utf8);
constexpr qsizetype jsonStringRoom(qsizetype utf8Bytes)
{
    return 2 + 6 * utf8Bytes;
}
// The canonical form of a JSON column of the common flat shape (see
// appendCanonicalJsonText; `utf8` valid UTF-8), in at most as many bytes as
// `utf8` has; null, with the room's content undefined, for any other text.
char *writeFlatCanonicalJson(char *to, QByteArrayView utf8);
// appendExportInstantString in instantStringBytes, for the years 1000 to
// 9999; null for any other instant.
constexpr qsizetype instantStringBytes = 26;
char *writeExportInstantString(char *to, qint64 secondsSinceEpoch);

// Whether `utf8` reads as a text unchanged: valid UTF-8 that does not begin
// with a byte order mark (which reading it as a QString drops).
bool isPlainUtf8(QByteArrayView utf8);

// Whether UTF-8 text `a` comes before `b` in UTF-16 code-unit order (the order
// of QString), which differs from their byte order where a character beyond
// U+FFFF meets one of U+E000 to U+FFFF.
bool isBeforeInUtf16Order(QByteArrayView a, QByteArrayView b);

// The canonical value as compact UTF-8 JSON followed by one line feed.
QByteArray encodeCanonicalJson(const QVariant &value, CanonicalValues kind = CanonicalValues::Export);

// The canonical value as compact JSON text without the line feed.
QString canonicalJsonText(const QVariant &value);

// Parses a JSON column into canonical values. `label` names the column
// ("activeCookSessions.titleJson") in the syntax error's text.
QVariant decodeCanonicalExportJson(const QString &text, const QString &label);

// "2026-01-02T03:04:05.000Z": milliseconds always, microseconds never stored.
QString exportInstantText(const QDateTime &instant);

// Appends, with its quotes, the instant text of whole Unix seconds as a
// stored instant column reads (exportInstantText of that instant).
void appendExportInstantString(QByteArray &out, qint64 secondsSinceEpoch);

// What the top level of a JSON text says under "formatId" and
// "parentFormatId" (texts only; of a repeated key the last one counts).
struct JsonFormatIds
{
    bool isObject = false;
    std::optional<std::string> formatId;
    std::optional<std::string> parentFormatId;
};

// A quick read of a JSON text that takes a strict part of JSON: what the
// full parser would find in a text it accepts, or nothing when the text
// leaves that part (a syntax error, a number with an exponent or hundreds of
// digits, an escape in a top-level key or in the text under one of the two
// keys, a byte order mark, ...) and only the full parser can tell.
std::optional<JsonFormatIds> quickJsonFormatIds(QByteArrayView json);
