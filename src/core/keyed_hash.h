#pragma once

#include <QString>

// Lower-case hexadecimal SHA-256 of UTF-8 `owner`, one U+0000, UTF-8 `key`.
// Rows that must keep one identity across repeated adds use it as their id.
QString keyedSha256(const QString &owner, const QString &key);

// The 32 bytes of SHA-256 of `bytes` (Qt's own: the app loads no crypto
// library at start for the digests it takes then).
QByteArray sha256Digest(const QByteArray &bytes);

// Lower-case hexadecimal SHA-256 of the UTF-8 text.
QString sha256Hex(const QString &text);
QString sha256Hex(const QByteArray &bytes);

// `text` has the form of sha256Hex(): 64 lower-case hexadecimal digits.
bool isSha256Hex(const QString &text);

// A 31-bit notification id: the first four bytes of SHA-256 of the UTF-8 text,
// read big-endian, with the top bit cleared.
int notificationIdFor(const QString &keyedText);
