#pragma once

#include "app/composition_root.h"

#include "support/temporary_home.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMainWindow;
class QWidget;
class Registry;
enum class ThemeMode;

// Where the records keepSomeOfEverything() kept show.
struct KeptRecords
{
    QString recipeLocation;
    QString cookLogLocation;
    QString eventLocation;
};

// Keeps some of everything a person keeps through the stores of the started
// application `root`: a shopping list line, a finished cook in the cook log,
// a cook under way with a timer, and two timing plans joined in a grill
// event. Nothing when the library holds fewer than four recipes.
std::optional<KeptRecords> keepSomeOfEverything(CompositionRoot &root);

// The whole application as the composition root wires it, over a home folder
// of its own, with some of everything a person keeps: a shopping list line,
// a finished cook in the cook log, a cook under way with a timer, and two
// timing plans joined in a grill event.
class WholeApplication
{
public:
    WholeApplication();
    ~WholeApplication();

    // Starts the application and fills its stores; false when it did not start.
    bool start();
    void shutDown();

    QMainWindow *window() const;
    // The window's registry scope, for a test that keeps more records.
    Registry &scope() const;
    void resize(QSize size);
    void setTheme(ThemeMode mode);

    // Goes to `location` and waits until its screen has loaded and painted.
    bool open(const QString &location);
    // Waits until the screen shown has loaded and painted.
    bool settle();

    // The destinations of the shell, the planner's pages and a recipe's page.
    QStringList locations() const;
    QString cookLogLocation() const { return _cookLogLocation; }
    QString eventLocation() const { return _eventLocation; }

    static bool settleUntil(const std::function<bool()> &condition);

private:
    TemporaryHome _home;
    CompositionRoot _root;
    bool _started = false;
    QString _recipeLocation;
    QString _cookLogLocation;
    QString _eventLocation;
};
