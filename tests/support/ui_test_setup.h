#pragma once

#include <QString>

class QWidget;

// Puts the interface in a known state for a widget test: the language given,
// the light theme applied to the application, animations off, and the
// resulting language-change events delivered.
void prepareUiForTest(const QString &language = QStringLiteral("en"));

// What a person reads in `widget`'s tool tip: Qt shows a tip that looks like
// markup as rich text and any other as it is.
QString toolTipAsShown(const QWidget &widget);
