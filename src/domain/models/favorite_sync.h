#pragma once

#include <QDateTime>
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
