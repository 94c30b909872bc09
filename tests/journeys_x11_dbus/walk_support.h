#pragma once

#include "x11_journey.h"

#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class ManualClock;
class QMainWindow;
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

// With `margin` given, of the control's rect grown by it on every side.
Place placeOf(const QWidget *control, int margin = 0);

// Picks the shell's destination at `index` (discover, planner, cook,
// collection, settings) in `window` with the pointer, going back from a page
// opened over the destinations first, and lets what each click started load
// (x11_input::settle()).
void go(QWidget *window, int index);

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

// A walk over the whole application in one of the settings.
class WalkJourney : public X11Journey, public ::testing::WithParamInterface<WalkSetting>
{
protected:
    // Starts the application in the setting's language with its clock
    // standing still (nothing on screen changes by itself between two
    // looks), its window at the setting's width and some of everything
    // stored.
    void startWalk();

    QMainWindow *_window = nullptr;
    // The application's clock: it moves only when the walk moves it.
    std::shared_ptr<ManualClock> _clock;
};

} // namespace walk
