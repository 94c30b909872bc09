/*
 * Normalizes the start location, keeping it fully encoded because Router splits a path into
 * segments before decoding them.
 */
#include "routing/route_paths.h"

#include <QUrl>

QString routes::initialLocation(const QString &defaultRouteName)
{
    QUrl url(defaultRouteName);
    if (url.path().isEmpty()) {
        url.setPath(QStringLiteral("/"));
    }
    const QString location = url.toString(QUrl::FullyEncoded);
    return location == u"/" ? discover : location;
}
