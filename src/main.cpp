#include "app/background_sync_task.h"
#include "app/composition_root.h"
#include "app/developer_tools.h"
#include "app/notification_agent_process.h"
#include "app/preferences_read_ahead.h"
#include "app/pyrello_app.h"
#include "app/quit_signals.h"
#include "app/running_app.h"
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
#include <QFileInfo>
#include <QFontDatabase>
#include <QMainWindow>
#include <QPointer>
#include <QScopeGuard>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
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
// A run whose window system's platform plugin failed (one that is not there,
// or does not load) ends with this code, saying what the toolkit said.
constexpr int platformFailedExitCode = 1;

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

// Whether what the window system's platform said on the way tells of a
// display it could not reach (rather than of a plugin that failed).
bool toldOfMissingDisplay(const std::vector<HeldMessage> &messages)
{
    return std::any_of(messages.begin(), messages.end(), [](const HeldMessage &message) {
        return message.text.contains(QLatin1String("could not connect to display"))
               || message.text.contains(QLatin1String("Failed to create wl_display"));
    });
}

// The toolkit could not start its platform: one line of the app's own when
// there is no display to open, else what failed, in the toolkit's words.
[[noreturn]] void endWithoutPlatform(const QString &fatalMessage)
{
    const std::lock_guard lock(heldLock);
    if (toldOfMissingDisplay(held)) {
        std::fputs("Pyrello needs a display and could not open one: set DISPLAY or WAYLAND_DISPLAY to a running "
                   "one, or choose a platform with QT_QPA_PLATFORM.\n",
                   stderr);
        std::_Exit(noDisplayExitCode);
    }
    QString said;
    for (const HeldMessage &message : held) {
        said += message.text.trimmed() + QLatin1Char('\n');
    }
    said += fatalMessage.trimmed();
    std::fprintf(stderr, "Pyrello could not start the window system's platform plugin. The toolkit says:\n%s\n",
                 qPrintable(said));
    std::_Exit(platformFailedExitCode);
}

void hold(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        endWithoutPlatform(message);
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
void onStarted(CompositionRoot *root, const LaunchOptions &options, running_app::Listener *runningApp)
{
    PyrelloApp *ui = root->app();
    // Later starts on the same file bring this window forward.
    if (runningApp) {
        runningApp->start([ui = QPointer<PyrelloApp>(ui)](const running_app::Request &request) {
            return ui ? ui->bringForward(request.route, request.notificationPayload) : QStringLiteral("it is closing");
        });
    }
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
                       running_app::Listener *runningApp, StartOutcome *outcome)
{
    try {
        co_await root->start(options, std::move(preferences));
        onStarted(root, options, runningApp);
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
    // usage and a refused line need no display; options the app does not
    // know are the toolkit's to take, and what it leaves is read again below.
    QString error;
    bool leftForToolkit = false;
    LaunchOptions options = parseLaunchOptionsBeforeToolkit(commandLine(argc, argv), &error, &leftForToolkit);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    if (!options.usage.isEmpty()) {
        std::fputs(qPrintable(options.usage), stdout);
        return 0;
    }

    // One window per database file: a start on a file an app already runs on
    // hands what it was asked to open to that app and ends; otherwise this
    // start takes the name the next one asks at.
    const QString databaseFile = PyrelloDatabase::defaultFilePath();
    std::unique_ptr<running_app::Listener> runningApp;
    const running_app::Request request{options.routeGiven ? std::optional(options.route) : std::nullopt,
                                       options.notificationPayload};
    for (int attempt = 0; attempt < 2 && !runningApp; ++attempt) {
        QString answer;
        switch (running_app::handOver(databaseFile, request, &answer)) {
        case running_app::HandOver::Handed:
            return 0;
        case running_app::HandOver::Refused:
            std::fprintf(stderr, "Pyrello runs already and came forward, but refused this: %s\n", qPrintable(answer));
            return 2;
        case running_app::HandOver::Failed:
            std::fprintf(stderr, "Pyrello runs already, but %s\n", qPrintable(answer));
            return 1;
        case running_app::HandOver::NoneRunning:
            break;
        }
        // A name another start took meanwhile is asked again; one held by no app of
        // ours (another user's process) leaves this start without one.
        auto listener = std::make_unique<running_app::Listener>(databaseFile);
        if (listener->isListening() || !listener->nameTaken() || attempt == 1) {
            runningApp = std::move(listener);
        }
    }

    // The mark of a running app beside its database, from before its first
    // statement until after the database has closed (all below ends first):
    // a background sync leaves the file to the app meanwhile. A later start
    // takes it before the stored preferences' read begins; a first start,
    // whose database waits for the first frame, once the toolkit has found a
    // display, so a start without one leaves nothing behind.
    std::optional<AppRunLock> runLock;
    if (QFileInfo::exists(databaseFile)) {
        runLock.emplace(databaseFile);
    }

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
    auto preferences = std::make_unique<PreferencesReadAhead>(std::make_shared<PyrelloDatabase>(databaseFile));
    if (!preferences->startsFresh() && !runLock) {
        runLock.emplace(databaseFile); // the file appeared meanwhile
    }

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

    // What the toolkit did not take of the line is the app's, or refused.
    if (leftForToolkit) {
        parseLaunchOptions(QCoreApplication::arguments(), &error);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
    }
    if (!runLock) {
        runLock.emplace(databaseFile);
    }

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
    auto start = runStart(&root, options, std::move(preferences), runningApp.get(), &outcome);
    if (outcome.finished && outcome.exitCode != 0) {
        return outcome.exitCode; // failed before the event loop ran
    }
    const int exitCode = app.exec();
    PictureCache::shutDown();
    return exitCode;
}
