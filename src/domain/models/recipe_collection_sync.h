#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the collections store and the recipe-collection sync engine exchange.

enum class RecipeCollectionOperationKind { UpsertCollection, DeleteCollection, SetMembership };

// "upsertCollection", "deleteCollection", "setMembership": the stored and sent names.
QString recipeCollectionOperationKindName(RecipeCollectionOperationKind kind);
std::optional<RecipeCollectionOperationKind> recipeCollectionOperationKindFromName(const QString &name);

// A queued local change. Which optional members a kind carries:
//   upsertCollection: name, iconKey, isDefault
//   deleteCollection: none
//   setMembership:    recipeId, isMember
struct PendingRecipeCollectionOperation
{
    QString operationId;
    RecipeCollectionOperationKind kind = RecipeCollectionOperationKind::UpsertCollection;
    QString collectionId;
    std::optional<QString> recipeId;
    std::optional<QString> name;
    std::optional<QString> iconKey;
    std::optional<bool> isDefault;
    std::optional<bool> isMember;

    bool operator==(const PendingRecipeCollectionOperation &) const = default;
};

enum class RecipeCollectionChangeKind { Collection, Membership };

QString recipeCollectionChangeKindName(RecipeCollectionChangeKind kind);
std::optional<RecipeCollectionChangeKind> recipeCollectionChangeKindFromName(const QString &name);

// A collection or membership state pulled from the server. For a membership,
// `deleted` means the recipe is no longer in the collection.
struct RemoteRecipeCollectionChange
{
    RecipeCollectionChangeKind kind = RecipeCollectionChangeKind::Collection;
    QString collectionId;
    std::optional<QString> recipeId; // present for membership changes
    std::optional<QString> name;
    std::optional<QString> iconKey;
    bool isDefault = false;
    bool deleted = false;
    qint64 version = 0; // positive
    QDateTime changedAt;

    bool operator==(const RemoteRecipeCollectionChange &) const = default;
};

// One page of pulled changes.
struct RecipeCollectionChangePage
{
    QList<RemoteRecipeCollectionChange> changes;
    QString nextCursor;
    bool hasMore = false;

    bool operator==(const RecipeCollectionChangePage &) const = default;
};

// The server's answer to one pushed operation.
struct RecipeCollectionPushResult
{
    QString operationId;
    RecipeCollectionOperationKind kind = RecipeCollectionOperationKind::UpsertCollection;
    QString collectionId;
    std::optional<QString> recipeId;

    bool operator==(const RecipeCollectionPushResult &) const = default;
};
