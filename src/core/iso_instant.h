#pragma once

#include <QDateTime>
#include <QString>

// An ISO 8601 date and time read to the millisecond: fraction digits past the
// third are cut off, never rounded, so an instant never moves into the next
// second (or year). Qt's own reader rounds them. An invalid QDateTime when the
// text is not one Qt::ISODateWithMs reads.
QDateTime parseIsoInstantToMilliseconds(const QString &text);
