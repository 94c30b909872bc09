#pragma once

#include "data/services/sync/background_sync_executor.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>

// Raised by the background entry when a run failed.
class BackgroundSyncTaskFailed : public std::exception
{
public:
    const char *what() const noexcept override { return "BackgroundSyncTaskFailed"; }
};

// One background run from start to end.
using BackgroundSyncRun = std::function<QCoro::Task<BackgroundSyncOutcome>()>;

// The time a run's requests have, from its start: past it every request still
// under way ends as timed out and none is sent any more, so the run ends as
// retry later (or failed, where the identity provider was cut off) soon after,
// whatever the servers do. PYRELLO_BACKGROUND_SYNC_SECONDS, a whole number of
// seconds, shortens it (tests).
std::chrono::seconds backgroundSyncRequestWindow();

// Builds a whole sync stack of its own (its own database object beside a
// running app, stores, gateway, sync engines), runs every area's sync once for
// the signed-in account within the request window and releases it all.
// Without an account configuration nothing is built and the outcome is
// disabled.
QCoro::Task<BackgroundSyncOutcome> runConfiguredBackgroundSync();

// True for the task names that run the background sync: "pyrello.background-sync",
// the application identifier followed by ".background-sync", and "iOSPerformFetch".
bool isBackgroundSyncTaskName(const QString &taskName);

// The handler a background-task scheduler calls with a task name: true when
// done, false to be retried later; fails with BackgroundSyncTaskFailed when the
// run failed. Any other task name is done at once, without running anything.
std::function<QCoro::Task<bool>(QString)> backgroundSyncCallbackDispatcher(BackgroundSyncRun run = runConfiguredBackgroundSync);

namespace background_sync_process {

// The process's exit codes.
constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitRetry = 75;

// True when the command line is `pyrello --background-sync <task>`.
bool isRequested(int argc, char **argv);

// Runs the task headless (no window, no widgets) and returns the exit code.
int run(int argc, char **argv);

} // namespace background_sync_process
