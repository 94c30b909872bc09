#pragma once

// The interface pictures: navigation pictograms, the brand mark, the eight
// collection pictograms and the parchment background.

#include <QImage>
#include <QString>
#include <QStringList>

namespace art {

QStringList navigationIds();      // discover, planner, cook, collection, settings
QStringList collectionIds();      // favorites … experiments, in declaration order

QImage navigationPicture(const QString &id, int size);
QImage brandMark(int size);
QImage collectionPicture(const QString &id, int size);
QImage parchmentBackground(int size);

} // namespace art
