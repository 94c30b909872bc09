#pragma once

#include <QString>

// Puts the interface in a known state for a widget test: the language given,
// the light theme applied to the application, animations off, and the
// resulting language-change events delivered.
void prepareUiForTest(const QString &language = QStringLiteral("en"));
