#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The line icons of the synchronization devices card, on the kit's 24-unit grid.
enum class SyncDeviceIcon { Devices, Computer, AndroidRobot, Phone, Globe, LinkOff, LocationPin };

QIcon syncDeviceIcon(SyncDeviceIcon icon, int size, const QColor &color, qreal devicePixelRatio);

// The icon of a platform name (any case); unknown names get the generic devices icon.
SyncDeviceIcon platformIcon(const QString &platform);
