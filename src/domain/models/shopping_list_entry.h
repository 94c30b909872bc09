#pragma once

#include "domain/models/localized_text.h"

#include <QList>
#include <QString>

// The longest display text or key of a shopping line, in UTF-16 units.
inline constexpr qsizetype shoppingListTextLimit = 500;

// The display form of a shopping line: ECMAScript white space (no-break space
// and U+FEFF included) removed at both ends, each inner run made one blank.
// Letter case is kept.
QString shoppingListDisplayText(const QString &text);

// The key that groups shopping lines: the display form, lower-cased with the
// language-independent Unicode mapping. Two lines are one entry only when
// their keys are equal; quantities and units are never interpreted.
QString normalizeShoppingListKey(const QString &text);

// One recipe that put a line on the list.
struct ShoppingListSource
{
    LocalizedText recipeTitle;

    bool operator==(const ShoppingListSource &other) const
    {
        return recipeTitle.values() == other.recipeTitle.values()
            && recipeTitle.fallbackLanguageCode() == other.recipeTitle.fallbackLanguageCode();
    }
};

// One line of the list as the screen shows it: every stored row of one key.
// Checked when every row is; manual when any row is a manual item; one source
// per contributing recipe, in row order.
struct ShoppingListEntry
{
    QString normalizedKey;
    QString rawText;
    bool isChecked = false;
    bool isManual = false;
    QList<ShoppingListSource> sources;

    bool operator==(const ShoppingListEntry &other) const = default;
};

using ShoppingListEntries = QList<ShoppingListEntry>;
