#include "core/clock.h"

#include <QUuid>

QString RandomUuidSource::next()
{
    // QUuid::createUuid() reads the system's secure random source on Linux.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}
