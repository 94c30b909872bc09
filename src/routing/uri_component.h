#pragma once

#include <QString>

// Percent-encodes `text` as a URI component: its UTF-8 bytes, keeping the
// unreserved characters of RFC 2396 (A-Z a-z 0-9 - _ . ! ~ * ' ( )) and
// writing every other byte as "%" and two upper-case hexadecimal digits.
QString encodeUriComponent(const QString &text);

// The inverse: "%XX" sequences back to bytes, read as UTF-8.
QString decodeUriComponent(const QString &text);
