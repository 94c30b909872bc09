#pragma once

#include <QString>

// True for the characters ECMAScript counts as white space or line
// terminators (\s), U+FEFF included. QString::trimmed() misses several.
bool isEcmaScriptWhitespace(QChar c);

// `text` without leading and trailing ECMAScript white space.
QString trimEcmaScriptWhitespace(const QString &text);
