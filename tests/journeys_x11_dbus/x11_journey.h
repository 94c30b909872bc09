#pragma once

#include "journeys_dbus/whole_app_journey.h"

#include "support/stored_rows.h"
#include "support/x11_input_driver.h"

#include <QDate>
#include <QString>
#include <QTime>

class QWidget;

// A journey through the whole application on an X server of its own (see
// support/on_x_server.sh), driven only by the input a person gives there
// (support/x11_input_driver.h): the pointer and the keyboard, aimed at what
// the window shows, with the event loop running between steps as in a real
// run. What happened is read from the screen and from the database file.
// Without a server that takes such input the journeys skip.
class X11Journey : public WholeAppJourney
{
protected:
    void SetUp() override;
    // A journey that failed leaves a picture of the window (see shot()).
    void TearDown() override;

    // Starts the application and waits until its window shows on the server.
    void startOnScreen(LaunchOptions options = LaunchOptions());

    // The database file of this home folder, read as another program would.
    QList<QStringList> stored(const QString &sql) const;

    // Picks the shell's destination labelled `label` on its rail or bar.
    void pickDestination(const QString &label);

    // Plans the recipe whose page is open for `day` at `time` through its
    // timing plan sheet's pickers, reminder on, and saves.
    void planOpenRecipe(const QDate &day, const QTime &time);
    // From Discover, plans the first two recipes it shows for `day` at
    // `time`, each from its page, and goes to the planner, where they share
    // a grill run.
    void planTwoRecipesTogether(const QDate &day, const QTime &time);
    // Sets the serving day and time of the open timing plan sheet: the day
    // with the arrow keys in the calendar and OK clicked, the time typed.
    void chooseServing(const QDate &day, const QTime &time);

    // Keeps a grill named `name` of `zones` zones through the settings'
    // grill form, which shows: its name typed, its zone count chosen, saved.
    void saveGrill(const QString &name, int zones);

    // Clicks the widget named `key` once and waits until the one named
    // `opens` shows; a click that opens nothing fails the journey.
    static void clickToOpen(const QString &key, const QString &opens, bool prefix = false);

    // Steps the open cook with Next to its last step, where Finish stands in
    // Next's place. Each step is waited for in full: the page may re-read the
    // cook meanwhile and show neither button for a while.
    static void stepToLastCookStep();

    // The keys of the first `count` recipe cards the window shows, in reading
    // order (fewer when fewer show within the wait).
    QStringList firstRecipeCards(int count);

public:
    // The number of visible widgets whose name starts with `prefix`.
    static int visibleCount(const QString &prefix);
};

// Checks each item of the open cook checklist that is not checked yet with
// the pointer, each shown checked before the next is clicked.
void checkEveryCookChecklistItem();

// What the screen shows is read as the other journeys read it
// (window_driver::labelsOf(), window_driver::message()).
