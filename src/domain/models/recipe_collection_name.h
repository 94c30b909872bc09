#pragma once

#include <QString>

#include <optional>
#include <utility>

// The name of a recipe collection (a folder), as it is stored and shown: the
// text without leading and trailing white space, every inner run of white
// space one blank (ECMAScript white space, U+FEFF included), then 1 to 48
// UTF-16 units long.
class RecipeCollectionName
{
public:
    static constexpr int maxLength = 48;

    // The name `text` normalises to; ArgumentError "name", "must contain
    // 1-48 characters" when it breaks the rule.
    static RecipeCollectionName create(const QString &text);

    // The same without the exception: no name when `text` breaks the rule.
    static std::optional<RecipeCollectionName> tryCreate(const QString &text);

    const QString &value() const { return _value; }

    bool operator==(const RecipeCollectionName &) const = default;

private:
    explicit RecipeCollectionName(QString value)
        : _value(std::move(value))
    {
    }

    QString _value;
};
