/*
 * Builds the display text and grouping key of a shopping line in one pass.
 */
#include "domain/models/shopping_list_entry.h"

#include "domain/models/text_trim.h"

QString shoppingListDisplayText(const QString &text)
{
    QString display;
    display.reserve(text.size());
    bool pendingBlank = false;
    for (const QChar c : text) {
        if (isEcmaScriptWhitespace(c)) {
            // A blank is owed only once text precedes it and written only before more text: " a  b
            // " gives "a b".
            pendingBlank = !display.isEmpty();
            continue;
        }
        if (pendingBlank) {
            display.append(QLatin1Char(' '));
            pendingBlank = false;
        }
        display.append(c);
    }
    return display;
}

QString normalizeShoppingListKey(const QString &text)
{
    return shoppingListDisplayText(text).toLower();
}
