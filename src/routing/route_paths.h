#pragma once

#include <QString>
#include <QStringList>

// The application's locations. Branches are the five top-level destinations
// of the navigation shell, in their order; detail routes lie above the shell.
namespace routes {

inline const QString discover = QStringLiteral("/discover");
inline const QString planner = QStringLiteral("/planner");
inline const QString cook = QStringLiteral("/cook");
inline const QString collection = QStringLiteral("/collection");
inline const QString settings = QStringLiteral("/settings");

inline const QString grillEventTimeline = QStringLiteral("/planner/events/:eventId");
inline const QString shoppingList = QStringLiteral("/planner/shopping");
inline const QString cookLogDetail = QStringLiteral("/planner/logs/:logId");
inline const QString recipeDetail = QStringLiteral("/recipes/:recipeId");

// The branch paths in destination order.
inline QStringList branches()
{
    return {discover, planner, cook, collection, settings};
}

// The location a start of the application opens: the platform's default
// route parsed as a URI; an empty path counts as "/", and "/" is Discover.
QString initialLocation(const QString &defaultRouteName);

} // namespace routes
