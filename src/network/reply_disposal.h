#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QNetworkReply>

#include <memory>

// Deletes a reply once its owner is done with it. What the network thread sent
// it before learning of an abort (the rest of the body, an error status, the
// end) is dropped undelivered: delivered to an aborted reply, such an error
// would be its second and reported as an internal problem.
inline void disposeReply(QNetworkReply *reply)
{
    QCoreApplication::removePostedEvents(reply, QEvent::MetaCall);
    reply->deleteLater();
}

using OwnedReply = std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)>;

inline OwnedReply ownReply(QNetworkReply *reply)
{
    return OwnedReply(reply, &disposeReply);
}
