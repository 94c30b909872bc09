/*
 * Runs the real application inside a test as if on several separate computers sharing one process.
 * Since the environment and the Secret Service belong to the whole process, a machine claims them
 * in start(): it redirects the folders, loads its credentials, then builds the composition root.
 * stop() shuts the application down first and takes the credentials back into the object, so
 * another machine can start afterwards. The interaction helpers find widgets by object name and
 * poll through settleUntil(), which keeps the event loop turning while the application works.
 */
#include "machine.h"

#include "app/pyrello_app.h"
#include "data/services/auth/keychain_credential_store.h"
#include "data/services/auth/oidc_auth_gateway.h"
#include "routing/router.h"
#include "ui/core/widgets/message_bar.h"

#include "support/keyring_daemon.h"
#include "support/task_helpers.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QStringList &keyringNamespaces()
{
    // Both keyring moves walk this list, so a namespace left out would stay in the shared service
    // and be seen by the next machine.
    static const QStringList names{OidcAuthGateway::kRegularNamespace, OidcAuthGateway::kExportNamespace,
                                   OidcAuthGateway::kErasureNamespace};
    return names;
}

std::unique_ptr<KeyringDaemon> &keyringDaemon()
{
    static std::unique_ptr<KeyringDaemon> daemon;
    return daemon;
}

} // namespace

AccountServers::AccountServers()
{
    // The folder variables are saved here although Machine::enter() is what changes them, so this
    // object should exist before the first machine starts. The list keeps bare pointers to the
    // names, which is fine for string literals.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "PYRELLO_OIDC_ISSUER",
                             "PYRELLO_OIDC_CLIENT_ID", "PYRELLO_API_BASE_URL"}) {
        _savedEnvironment.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    }
    api.trustIdentityProvider(provider.issuer(), QStringLiteral("pyrello-api"));
    qputenv("PYRELLO_OIDC_ISSUER", provider.issuer().toUtf8());
    qputenv("PYRELLO_OIDC_CLIENT_ID", "pyrello-rs256");
    qputenv("PYRELLO_API_BASE_URL", api.baseUrl().toString().toUtf8());
    // The "system browser" the sign-in opens is the scripted one.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browserRelay, "open");
}

AccountServers::~AccountServers()
{
    // Unregistered in the destructor body because browserRelay, the handler's receiver, is
    // destroyed right after it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    for (const auto &[name, value] : _savedEnvironment) {
        // The optional tells a variable that was unset from one that was set but empty: the first
        // is removed again, the second gets its empty value back.
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
}

QString AccountServers::startKeyring()
{
    keyringDaemon() = std::make_unique<KeyringDaemon>();
    return keyringDaemon()->start();
}

void AccountServers::stopKeyring()
{
    keyringDaemon().reset();
}

FolderExportFileSaver::FolderExportFileSaver(QString folder)
    : _folder(std::move(folder))
{
}

QCoro::Task<AccountExportSaveResult> FolderExportFileSaver::save(AccountExportArchiveWriter write,
                                                                 QString suggestedName)
{
    QDir().mkpath(_folder);
    const QString path = QDir(_folder).filePath(suggestedName);
    writeAccountExportFile(path, write);
    // Saving twice under one name lists the same path twice.
    _saved.append(path);
    co_return AccountExportSaveResult{AccountExportSaveStatus::Saved, path};
}

bool settleUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(20'000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Asked once more after the loop, so a condition that came true during the last round of
    // events still counts. The condition therefore runs at least twice and must bear repetition.
    return condition();
}

Machine::Machine(QString name)
    : _name(std::move(name))
    , _saver(std::make_shared<FolderExportFileSaver>(_home.filePath(QStringLiteral("exports"))))
{
}

Machine::~Machine()
{
    if (_root) {
        stop();
    }
}

void Machine::enter() const
{
    qputenv("HOME", _home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", _home.filePath(QStringLiteral(".config")).toUtf8());
    qputenv("XDG_DATA_HOME", _home.filePath(QStringLiteral(".local/share")).toUtf8());
}

void Machine::moveKeyringIn()
{
    for (const QString &name : keyringNamespaces()) {
        KeychainCredentialStore store(name);
        if (_keyring.contains(name)) {
            runTask(store.write(_keyring.value(name)));
        } else {
            // A namespace this machine holds nothing for is cleared, so it cannot start with a
            // credential another machine left there.
            runTask(store.remove());
        }
    }
}

void Machine::moveKeyringOut()
{
    // Starts from empty, so a credential the application deleted while running, for example by
    // signing out, does not come back at the next start.
    _keyring.clear();
    for (const QString &name : keyringNamespaces()) {
        KeychainCredentialStore store(name);
        if (const std::optional<QByteArray> secret = runTask(store.read())) {
            _keyring.insert(name, *secret);
        }
        runTask(store.remove());
    }
}

void Machine::start()
{
    // A failed ASSERT only returns from this function; the calling test goes on unless it checks
    // for the failure itself.
    ASSERT_TRUE(_home.isValid());
    ASSERT_FALSE(_root);
    enter();
    // Must come before the application starts, so that its start can already find the credentials
    // from this machine's last run.
    moveKeyringIn();
    _root = std::make_unique<CompositionRoot>();
    // Before the start, so it stands in for the platform's save dialog.
    _root->registry().value<AccountExportFileSaver>(_saver);
    runTask(_root->start(LaunchOptions()));
    ASSERT_NE(_root->app(), nullptr);
    window()->resize(1280, 800);
}

void Machine::stop()
{
    if (!_root) {
        return;
    }
    runTask(_root->shutDown());
    _root.reset();
    // Last, so that it collects what the application left in the keyring after shutting down, and
    // nothing is still running to write there.
    moveKeyringOut();
}

Router &Machine::router()
{
    // Needs a started machine, unlike window(), which gives null when there is none.
    return _root->app()->router();
}

QMainWindow *Machine::window() const
{
    return _root && _root->app() ? _root->app()->window() : nullptr;
}

QString Machine::databaseFile() const
{
    return _home.filePath(QStringLiteral("Documents/pyrello_local_state.sqlite"));
}

QWidget *Machine::shown(const QString &key, bool prefix) const
{
    QList<QWidget *> candidates;
    for (QWidget *topLevel : QApplication::topLevelWidgets()) {
        // findChildren() leaves out the widget it is called on, so the top-level widget is added
        // by itself. With several matches the first visible one wins.
        candidates.append(topLevel);
        candidates.append(topLevel->findChildren<QWidget *>());
    }
    for (QWidget *candidate : candidates) {
        const QString name = candidate->objectName();
        if ((prefix ? name.startsWith(key) : name == key) && candidate->isVisible()) {
            return candidate;
        }
    }
    return nullptr;
}

void Machine::clickOn(QWidget *target)
{
    // Goes on past the first scroll area because they can be nested, and the target has to be in
    // view in all of them.
    for (QWidget *up = target->parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            scroll->ensureWidgetVisible(target);
        }
    }
    // Delivers events still queued by the scrolling before the click position is taken.
    QCoreApplication::sendPostedEvents();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
}

bool Machine::click(const QString &key, bool prefix)
{
    QWidget *target = nullptr;
    const bool ready = settleUntil([&] {
        // Looked up afresh on each poll, as the interface may rebuild the widget in between.
        // settleUntil() ends with a call of this condition and handles no events after it, so the
        // pointer is current when clicked.
        target = shown(key, prefix);
        return target && target->isEnabled();
    });
    EXPECT_TRUE(ready) << "no enabled " << key.toStdString() << " on " << _name.toStdString();
    if (!ready) {
        return false;
    }
    clickOn(target);
    return true;
}

QString Machine::labelsOf(const QWidget *widget)
{
    QStringList texts;
    if (!widget) {
        return QString();
    }
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        if (label->isVisible()) {
            texts << label->text();
        }
    }
    return texts.join(QLatin1Char('\n'));
}

QString Machine::message() const
{
    for (QWidget *topLevel : QApplication::topLevelWidgets()) {
        for (const MessageBar *bar : topLevel->findChildren<MessageBar *>()) {
            if (bar->isVisible()) {
                return bar->text();
            }
        }
    }
    return QString();
}

void Machine::shot(const QString &shot) const
{
    const QString folder = qEnvironmentVariable("PYRELLO_JOURNEY_SHOTS");
    QMainWindow *main = window();
    if (folder.isEmpty() || !main) {
        return;
    }
    // Let the last change paint first.
    QCoreApplication::processEvents();
    QPixmap picture = main->grab();
    QPainter painter(&picture);
    for (QWidget *topLevel : QApplication::topLevelWidgets()) {
        if (topLevel != main && topLevel->isVisible() && topLevel->isWindow()) {
            // Global positions are subtracted to place an overlay within the window's picture:
            // with the window at (100, 50) and a menu at (340, 200), the menu is drawn at (240,
            // 150). Whatever reaches beyond the window is cut off.
            painter.drawPixmap(topLevel->mapToGlobal(QPoint()) - main->mapToGlobal(QPoint()), topLevel->grab());
        }
    }
    // The painter has to let go of the pixmap before it is saved.
    painter.end();
    QDir().mkpath(folder);
    picture.save(QDir(folder).filePath(_name + QLatin1Char('-') + shot + QStringLiteral(".png")));
}
