#pragma once

#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

class QWidget;

// What the walks over the whole application on the X server share: where a
// control stands and what of it shows, and the settings a walk runs in.
namespace walk {

// Where a control stands in its window and the part of it its parents let
// show, in window coordinates.
struct Place
{
    QRect rect;
    QRect shown;
};

Place placeOf(const QWidget *control);

// "ClassName objectName 'accessible name'".
QString describeStop(const QWidget *widget);

// A language and a window width a walk runs in.
struct WalkSetting
{
    const char *language;
    int width;
};

void PrintTo(const WalkSetting &setting, std::ostream *out);
std::string settingName(const ::testing::TestParamInfo<WalkSetting> &info);

// Both languages at a wide and a narrow window; under the sanitizers, where
// the whole application runs several times slower, the narrow English window
// only (the bottom bar, the one-column pages).
std::vector<WalkSetting> walkSettings();

} // namespace walk
