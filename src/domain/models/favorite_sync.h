#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// What the favorites store and the favorites sync engine exchange.

// A local favorite change the server has not acknowledged yet.
struct PendingFavoriteOperation
{
    QString operationId;
    QString recipeId;
    bool isFavorite = false; // the desired state

    bool operator==(const PendingFavoriteOperation &) const = default;
};

// A favorite state pulled from the server.
struct RemoteFavoriteChange
{
    QString recipeId;
    bool isFavorite = false;
    qint64 version = 0;
    QDateTime changedAt;

    bool operator==(const RemoteFavoriteChange &) const = default;
};

// One page of pulled favorite changes, in the server's order.
struct FavoriteChangePage
{
    QList<RemoteFavoriteChange> changes;
    QString nextCursor;
    bool hasMore = false;

    bool operator==(const FavoriteChangePage &) const = default;
};

// The server's acknowledgement of one pushed favorite operation.
struct FavoritePushResult
{
    QString operationId;
    QString recipeId;
    bool isFavorite = false;

    bool operator==(const FavoritePushResult &) const = default;
};
