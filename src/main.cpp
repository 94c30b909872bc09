#include "app/composition_root.h"
#include "app/developer_tools.h"
#include "app/pyrello_app.h"
#include "core/async.h"
#include "core/errors.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/widgets/motion.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>

namespace {

struct StartOutcome
{
    bool finished = false;
    int exitCode = 0;
};

// Disposes everything in order (the database's last writes land, running
// reads end) and then leaves the event loop with `exitCode`.
QCoro::Task<> shutDown(CompositionRoot *root, int exitCode = 0)
{
    try {
        co_await root->shutDown();
    } catch (...) {
        // Quitting goes on whatever a disposal did.
    }
    QCoreApplication::exit(exitCode);
}

// Wires the started interface: closing disposes and quits; the developer
// options take their picture or report the first frame.
void onStarted(CompositionRoot *root, const LaunchOptions &options)
{
    PyrelloApp *ui = root->app();
    // Queued: the window is deleted by the shut-down, never inside its own close event.
    QObject::connect(ui, &PyrelloApp::closeRequested, ui, [root] { detach(shutDown(root)); }, Qt::QueuedConnection);
    auto quit = [root](int exitCode) { detach(shutDown(root, exitCode)); };
    if (!options.screenshotFile.isEmpty()) {
        developer_tools::screenshotWhenSettled(ui->window(), options.screenshotFile, quit);
    } else if (options.firstFrameProbe) {
        developer_tools::reportFirstFrame(ui->window(), quit);
    }
}

// Runs the start-up sequence; a failure is printed and ends the process
// with a non-zero code, before any window when it happens that early.
QCoro::Task<> runStart(CompositionRoot *root, LaunchOptions options, StartOutcome *outcome)
{
    try {
        co_await root->start(options);
        onStarted(root, options);
    } catch (const PyrelloError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        outcome->exitCode = 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "start-up failed: %s\n", error.what());
        outcome->exitCode = 1;
    }
    outcome->finished = true;
    if (outcome->exitCode != 0) {
        QCoreApplication::exit(outcome->exitCode);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // 1. The toolkit.
    QApplication::setApplicationName(QStringLiteral("Pyrello"));
    QApplication::setOrganizationName(QStringLiteral("Pyrello"));
    QApplication::setDesktopFileName(QStringLiteral("pyrello"));
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    QString error;
    const LaunchOptions options = parseLaunchOptions(app.arguments(), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    if (!options.screenshotFile.isEmpty()) {
        motion::setEnabled(false); // a picture of the settled state
    }

    CompositionRoot root;
    StartOutcome outcome;
    auto start = runStart(&root, options, &outcome);
    if (outcome.finished && outcome.exitCode != 0) {
        return outcome.exitCode; // failed before the event loop ran
    }
    const int exitCode = app.exec();
    PictureCache::shutDown();
    return exitCode;
}
