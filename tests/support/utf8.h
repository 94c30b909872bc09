#pragma once

#include <QString>

// The text of a UTF-8 literal (the tests' Hungarian texts), for comparing
// with what a screen shows.
inline QString s(const char *text)
{
    return QString::fromUtf8(text);
}
