#pragma once

#include <QString>

#include <array>
#include <optional>

// The pictogram of a collection, stored and sent by its value name ("summer" …).
enum class RecipeCollectionIcon { Favorites, Summer, Family, Friends, Camping, Spicy, Quick, Experiments };

inline constexpr std::array<RecipeCollectionIcon, 8> allRecipeCollectionIcons = {
    RecipeCollectionIcon::Favorites, RecipeCollectionIcon::Summer, RecipeCollectionIcon::Family,
    RecipeCollectionIcon::Friends,   RecipeCollectionIcon::Camping, RecipeCollectionIcon::Spicy,
    RecipeCollectionIcon::Quick,     RecipeCollectionIcon::Experiments};

QString recipeCollectionIconName(RecipeCollectionIcon icon);
// The icon whose name equals `text` exactly (case-sensitive); favorites for any other text.
RecipeCollectionIcon parseRecipeCollectionIcon(const QString &text);

// The collection every account scope has, which holds the favorites and cannot
// be deleted. Its stored name is the same in every interface language.
inline const QString kDefaultRecipeCollectionId = QStringLiteral("3acb5304-38ff-592f-bc77-bc5cb94701e7");
inline const QString kDefaultRecipeCollectionName = QStringLiteral("Kedvencek");

// One of the user's folders of recipes, as the collections store lists it.
struct RecipeCollection
{
    QString id;
    QString name; // 1 to 48 characters
    RecipeCollectionIcon icon = RecipeCollectionIcon::Favorites;
    bool isDefault = false;
    int recipeCount = 0; // live memberships

    bool operator==(const RecipeCollection &) const = default;
};
