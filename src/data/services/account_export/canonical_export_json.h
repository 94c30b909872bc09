#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

// Canonical JSON of the account export. Values are QVariants: null, booleans,
// integers, reals, texts, lists (QVariantList) and maps with text keys
// (QVariantMap); instants (QDateTime) are allowed in the device supplement and
// written as UTC text. Map keys come out in ascending UTF-16 code-unit order, so
// the same value always gives the same bytes.
enum class CanonicalValues {
    Export,   // the device supplement: instants become text
    Manifest, // the archive manifest: instants are refused
};

// Converts a value to its canonical JSON form; throws DeviceAccountExportException
// for a value that JSON cannot carry.
nlohmann::ordered_json canonicalExportValue(const QVariant &value, CanonicalValues kind = CanonicalValues::Export);

// The canonical value as compact UTF-8 JSON followed by one line feed.
QByteArray encodeCanonicalJson(const QVariant &value, CanonicalValues kind = CanonicalValues::Export);

// The canonical value as compact JSON text without the line feed (the sort key of records).
QString canonicalJsonText(const QVariant &value);

// Parses a JSON column into canonical values. `label` names the column
// ("activeCookSessions.titleJson") in the syntax error's text.
QVariant decodeCanonicalExportJson(const QString &text, const QString &label);

// "2026-01-02T03:04:05.000Z": milliseconds always, microseconds never stored.
QString exportInstantText(const QDateTime &instant);
