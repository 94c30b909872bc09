/*
 * Translates the operation and change kinds of collection sync to their names and back. Each
 * reverse lookup walks a list of kinds and compares the name the forward function gives, so a name
 * is spelled once.
 */
#include "domain/models/recipe_collection_sync.h"

#include <array>

namespace {

// The reverse lookups know only the kinds listed here and in changeKinds; a new enumerator needs
// an entry as well as a case in its switch, or its name will not read back.
constexpr std::array operationKinds = {RecipeCollectionOperationKind::UpsertCollection,
                                       RecipeCollectionOperationKind::DeleteCollection,
                                       RecipeCollectionOperationKind::SetMembership};
constexpr std::array changeKinds = {RecipeCollectionChangeKind::Collection, RecipeCollectionChangeKind::Membership};

} // namespace

QString recipeCollectionOperationKindName(RecipeCollectionOperationKind kind)
{
    switch (kind) {
    case RecipeCollectionOperationKind::UpsertCollection:
        return QStringLiteral("upsertCollection");
    case RecipeCollectionOperationKind::DeleteCollection:
        return QStringLiteral("deleteCollection");
    case RecipeCollectionOperationKind::SetMembership:
        return QStringLiteral("setMembership");
    }
    // Only a value outside the enumerators gets here.
    return {};
}

std::optional<RecipeCollectionOperationKind> recipeCollectionOperationKindFromName(const QString &name)
{
    for (RecipeCollectionOperationKind kind : operationKinds) {
        if (recipeCollectionOperationKindName(kind) == name) {
            return kind;
        }
    }
    // The match is exact and case-sensitive, so "SetMembership" gives no kind.
    return std::nullopt;
}

QString recipeCollectionChangeKindName(RecipeCollectionChangeKind kind)
{
    switch (kind) {
    case RecipeCollectionChangeKind::Collection:
        return QStringLiteral("collection");
    case RecipeCollectionChangeKind::Membership:
        return QStringLiteral("membership");
    }
    return {};
}

std::optional<RecipeCollectionChangeKind> recipeCollectionChangeKindFromName(const QString &name)
{
    for (RecipeCollectionChangeKind kind : changeKinds) {
        if (recipeCollectionChangeKindName(kind) == name) {
            return kind;
        }
    }
    // An unknown name yields no value instead of a default kind, leaving the decision to the
    // caller.
    return std::nullopt;
}
