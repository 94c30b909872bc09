#include "app/background_sync_task.h"
#include "app/composition_root.h"
#include "app/developer_tools.h"
#include "app/notification_agent_process.h"
#include "app/preferences_read_ahead.h"
#include "app/pyrello_app.h"
#include "app/quit_signals.h"
#include "core/allocator.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/owner_only_folders.h"
#include "data/local/app_run_lock.h"
#include "data/local/pyrello_database.h"
#include "ui/core/shell/adaptive_home_shell.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/motion/motion.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QMainWindow>
#include <QScopeGuard>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// About what the interface thread allocates from its heap until the
// library's first row is on screen.
constexpr std::size_t startUpMemoryBytes = 8 * 1024 * 1024;

// A run that finds no display to open its window on ends with this code
// (as sysexits' "service unavailable"), saying so in one line.
constexpr int noDisplayExitCode = 69;

// While the toolkit opens the window system its platform messages are held:
// a start that finds no display ends with one line of its own instead of the
// toolkit's messages and abort, and a start that finds one passes them on.
namespace platform_start {

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QByteArray file;
    QByteArray function;
    int line;
    QString text;
};

std::mutex heldLock;
std::vector<HeldMessage> held;
QtMessageHandler passOn = nullptr; // set under the lock, with the handler put in its place

void hold(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        std::fputs("Pyrello needs a display and could not open one: set DISPLAY or WAYLAND_DISPLAY to a running "
                   "one, or choose a platform with QT_QPA_PLATFORM.\n",
                   stderr);
        std::_Exit(noDisplayExitCode);
    }
    std::unique_lock lock(heldLock);
    if (context.category && std::strncmp(context.category, "qt.qpa.", 7) == 0) {
        held.push_back({type, context.category, context.file, context.function, context.line, message});
        return;
    }
    const QtMessageHandler next = passOn;
    lock.unlock();
    next(type, context, message);
}

void begin()
{
    const std::lock_guard lock(heldLock); // another thread's message waits until passOn is known
    passOn = qInstallMessageHandler(hold);
}

// The toolkit is up: what it said on the way is passed on.
void end()
{
    const std::lock_guard lock(heldLock);
    qInstallMessageHandler(passOn);
    for (const HeldMessage &message : held) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                         message.category.constData());
        passOn(message.type, context, message.text);
    }
    held.clear();
}

} // namespace platform_start

// The command line as the process received it.
QStringList commandLine(int argc, char **argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

struct StartOutcome
{
    bool finished = false;
    int exitCode = 0;
    bool quitRequested = false; // a quit signal came before the start had finished
};

// Disposes everything in order (the database's last writes land, running
// reads end) and then leaves the event loop with `exitCode`.
QCoro::Task<> shutDown(CompositionRoot *root, int exitCode = 0)
{
    static bool begun = false;
    if (std::exchange(begun, true)) {
        co_return; // the shut-down runs once, whatever asked for it
    }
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
    QObject::connect(
        ui, &PyrelloApp::closeRequested, ui, [root] { detach(shutDown(root)); }, Qt::QueuedConnection);
    auto quit = [root](int exitCode) { detach(shutDown(root, exitCode)); };
    if (!options.screenshotFile.isEmpty()) {
        developer_tools::screenshotWhenSettled(ui->window(), options.screenshotFile, quit);
    } else if (options.firstFrameProbe) {
        developer_tools::reportFirstFrame(ui->window(), quit);
    } else if (options.contentProbe) {
        developer_tools::reportContent(ui->window(), options.keepOpen, quit);
    }
}

// Runs the start-up sequence; a failure is printed and ends the process
// with a non-zero code, before any window when it happens that early.
QCoro::Task<> runStart(CompositionRoot *root, LaunchOptions options, std::unique_ptr<PreferencesReadAhead> preferences,
                       StartOutcome *outcome)
{
    try {
        co_await root->start(options, std::move(preferences));
        onStarted(root, options);
        if (outcome->quitRequested) {
            detach(shutDown(root));
        }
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
    keepNewFilesToOwner();
    if (notification_agent_process::isRequested(argc, argv)) {
        return notification_agent_process::run(argc, argv);
    }
    if (background_sync_process::isRequested(argc, argv)) {
        return background_sync_process::run(argc, argv);
    }

    // The line is read before the toolkit opens the window system, so the
    // usage and a refused line need no display.
    QString error;
    LaunchOptions options = parseLaunchOptions(commandLine(argc, argv), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    if (!options.usage.isEmpty()) {
        std::fputs(qPrintable(options.usage), stdout);
        return 0;
    }

    // The mark of a running app beside its database, from before its first
    // statement until after the database has closed (all below ends first):
    // a background sync leaves the file to the app meanwhile.
    const AppRunLock runLock(PyrelloDatabase::defaultFilePath());

    // The memory the interface thread builds and paints its first screens in
    // is brought in by helper threads meanwhile.
    prepareStartUpMemory(startUpMemoryBytes);

    // A helper thread works beside the toolkit's start: it loads the
    //    system's font configuration (fontconfig parses dozens of files on
    //    its first use; Qt's own call then finds it loaded) and, once the
    //    toolkit is up, fills the toolkit's font list, connects to the
    //    session bus (loading the D-Bus library; the theme asks the
    //    desktop's settings portal over it) and decodes the navigation's
    //    pictures. The stored preferences (language, theme) are read on the
    //    database's own thread meanwhile, for the start-up sequence to take
    //    over.
    std::promise<void> toolkitUp;
    std::jthread helper([toolkit = toolkitUp.get_future()] {
        FcInit();
        toolkit.wait();
        QFontDatabase::families(); // the first text measured no longer waits for the font list
        QDBusConnection::sessionBus();
        AdaptiveHomeShell::decodePictures();
    });
    auto preferences = std::make_unique<PreferencesReadAhead>();

    // The toolkit.
    QApplication::setApplicationName(QStringLiteral("Pyrello"));
    QApplication::setOrganizationName(QStringLiteral("Pyrello"));
    QApplication::setDesktopFileName(QStringLiteral("pyrello"));
    platform_start::begin();
    QApplication app(argc, argv);
    platform_start::end();
    toolkitUp.set_value();
    const auto joinHelper = qScopeGuard([&helper] { helper.join(); }); // before the toolkit ends
    app.setQuitOnLastWindowClosed(false);

    if (!options.screenshotFile.isEmpty()) {
        motion::setEnabled(false); // a picture of the settled state
    }
    if (options.screenshotFile.isEmpty() && !options.firstFrameProbe && !options.contentProbe) {
        options.notificationAgentCommand = notification_agent_process::command();
    }

    CompositionRoot root;
    StartOutcome outcome;
    // The end of the desktop session (or of the terminal) quits as closing the window does.
    QuitSignals quitSignals([&root, &outcome] {
        if (!outcome.finished) {
            outcome.quitRequested = true;
        } else if (outcome.exitCode == 0) {
            detach(shutDown(&root));
        }
    });
    // Runs until the preferences' read.
    auto start = runStart(&root, options, std::move(preferences), &outcome);
    if (outcome.finished && outcome.exitCode != 0) {
        return outcome.exitCode; // failed before the event loop ran
    }
    const int exitCode = app.exec();
    PictureCache::shutDown();
    return exitCode;
}
