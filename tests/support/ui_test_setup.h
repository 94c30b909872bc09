#pragma once

#include <QList>
#include <QString>

class QWidget;

// Puts the interface in a known state for a widget test: the language given,
// the light theme applied to the application, animations off, and the
// resulting language-change events delivered.
void prepareUiForTest(const QString &language = QStringLiteral("en"));

// What a person reads in `widget`'s tool tip: Qt shows a tip that looks like
// markup as rich text and any other as it is.
QString toolTipAsShown(const QWidget &widget);

// Shows `window` and waits until it has the keyboard, so keys pressed in it
// move the focus as a person's do.
bool giveKeyboardTo(QWidget *window);

// The widgets Tab stops on, press after press, from `start` (which takes the
// focus first) until the focus comes round again, goes nowhere, or after
// `presses`.
QList<QWidget *> tabStopsFrom(QWidget *start, int presses = 200);
