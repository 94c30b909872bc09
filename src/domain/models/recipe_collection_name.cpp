/*
 * Normalises a collection name, then checks its length. create() goes through tryCreate(), so both
 * apply one rule and differ only in how they report a failure.
 */
#include "domain/models/recipe_collection_name.h"

#include "core/errors.h"
#include "domain/models/text_trim.h"

namespace {

QString collapsedWhitespace(const QString &text)
{
    const QString trimmed = trimEcmaScriptWhitespace(text);
    QString collapsed;
    collapsed.reserve(trimmed.size());
    // Marks that the current run already gave its blank: "BBQ", a space, a tab and "night" become
    // "BBQ night".
    bool afterBlank = false;
    for (QChar c : trimmed) {
        if (isEcmaScriptWhitespace(c)) {
            if (!afterBlank) {
                collapsed += QLatin1Char(' ');
            }
            afterBlank = true;
        } else {
            collapsed += c;
            afterBlank = false;
        }
    }
    return collapsed;
}

} // namespace

std::optional<RecipeCollectionName> RecipeCollectionName::tryCreate(const QString &text)
{
    QString value = collapsedWhitespace(text);
    // Measured after collapsing, so a longer raw text can still fit, while one of white space
    // alone is refused.
    if (value.isEmpty() || value.size() > maxLength) {
        return std::nullopt;
    }
    return RecipeCollectionName(std::move(value));
}

RecipeCollectionName RecipeCollectionName::create(const QString &text)
{
    if (auto name = tryCreate(text)) {
        return *std::move(name);
    }
    throw ArgumentError(QStringLiteral("name"), QStringLiteral("must contain 1-48 characters"));
}
