#pragma once

#include "app/launch_options.h"
#include "app/preferences_read_ahead.h"
#include "app/start_scope.h"
#include "core/async.h"
#include "core/registry.h"

#include <QCoro/QCoroTask>

#include <memory>

class Clock;
class PyrelloApp;

// The composition root: runs the start-up sequence once, builds every
// shared object and publishes it in the registry, then starts the user
// interface. Lives for the whole run.
class CompositionRoot
{
public:
    // Every store, service and screen reads the time from `clock`: the
    // system's unless a test holds one of its own.
    explicit CompositionRoot(std::shared_ptr<Clock> clock = nullptr);
    ~CompositionRoot();

    // The start-up sequence: reads the stored preferences, registers every
    // module in order and shows the window. Throws (before any window exists)
    // when the account configuration is invalid or a screen's registration is
    // missing. A read of the preferences begun earlier (by main()) stands in
    // for the database's first work; without one it begins here.
    QCoro::Task<> start(LaunchOptions options, std::unique_ptr<PreferencesReadAhead> readAhead = nullptr);

    // Takes the interface off the screen and disposes the registry,
    // innermost registration first.
    QCoro::Task<> shutDown();

    Registry &registry() { return _registry; }
    PyrelloApp *app() const { return _app.get(); }

private:
    std::shared_ptr<Clock> _clock;
    Registry _registry;
    std::unique_ptr<PyrelloApp> _app;
    // On a first start, the read that makes the database file, held until
    // the first frame (or the shut-down, when that comes first).
    std::shared_ptr<PreferencesReadAhead> _heldRead;
    // Ends the start-up's waits at the shut-down.
    std::unique_ptr<StartUpStop> _startUpStop = std::make_unique<StartUpStop>();
    // The reminders' reconciliation begun with the first frame; the shut-down
    // lets it end before it disposes what the reconciliation uses.
    SharedTask<> _reminderReconciliation;
    // The removal of the photo store's strays begun with the first frame; it
    // ends before the rows it reads are closed.
    SharedTask<> _strayPhotoRemoval;
};
