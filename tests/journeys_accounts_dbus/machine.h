#pragma once

// One machine of the account journeys: a home folder and a keyring of its
// own, the whole application as the composition root wires it, and the
// hands and eyes of the person at it (clicks and typing on the widgets they
// see, the screenshots of what they saw).

#include "app/composition_root.h"
#include "data/services/account_export/account_export_file_saver.h"

#include "support/identity_provider_test_server.h"
#include "support/scripted_browser.h"
#include "support/sync_test_server.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QMainWindow;
class QWidget;
class Router;

// The save dialog of this run: every archive goes into one folder of the
// test, under the name the app suggests.
class FolderExportFileSaver final : public AccountExportFileSaver
{
public:
    explicit FolderExportFileSaver(QString folder);

    QCoro::Task<AccountExportSaveResult> save(AccountExportArchiveWriter write, QString suggestedName) override;

    const QStringList &savedPaths() const { return _saved; }

private:
    QString _folder;
    QStringList _saved;
};

// The system browser of the journeys: the URL handler of QDesktopServices
// for "http", handing each URL the sign-in opens to a scripted browser.
class BrowserRelay : public QObject
{
    Q_OBJECT
public:
    ScriptedBrowser browser;

public Q_SLOTS:
    void open(const QUrl &url) { browser.open(url); }
};

// What the machines of a journey sign in to: the loopback identity provider
// (its one account, kAccount), reached through the scripted browser that
// stands in for the system browser, and the loopback account API that trusts
// its tokens. While this lives the application's account configuration
// points at them; the environment is put back as it was when it goes.
class AccountServers
{
public:
    static inline const QString kAccount = QStringLiteral("account-7f3a");

    AccountServers();
    ~AccountServers();
    AccountServers(const AccountServers &) = delete;
    AccountServers &operator=(const AccountServers &) = delete;

    // One keyring daemon on the private session bus for a whole test program
    // (the keyring library of the process keeps its connection to the first
    // Secret Service it met), started by a suite's set-up: an empty text when
    // it runs, otherwise what went wrong. Machines take their entries out
    // when they stop, so it is empty between tests.
    static QString startKeyring();
    static void stopKeyring();

    IdentityProviderTestServer provider;
    SyncTestServer api;
    BrowserRelay browserRelay;

private:
    QList<std::pair<const char *, std::optional<QByteArray>>> _savedEnvironment;
};

// Waits, spinning the event loop, until `condition` holds or 20 seconds
// passed; whether it holds.
bool settleUntil(const std::function<bool()> &condition);

class Machine
{
public:
    // `name` names its screenshots ("a", "b").
    explicit Machine(QString name);
    ~Machine();
    Machine(const Machine &) = delete;
    Machine &operator=(const Machine &) = delete;

    // Points HOME and the XDG folders here, puts this machine's keyring
    // entries in the Secret Service and starts the application at Discover.
    void start();
    // Quits the application (the composition root disposed) and takes this
    // machine's keyring entries out of the Secret Service again.
    void stop();
    bool isRunning() const { return bool(_root); }

    CompositionRoot &root() { return *_root; }
    Registry &registry() { return _root->registry(); }
    Router &router();
    QMainWindow *window() const;
    const std::shared_ptr<FolderExportFileSaver> &exportSaver() const { return _saver; }
    QString databaseFile() const;
    QString homePath() const { return _home.path(); }
    // What this machine's keyring holds under the sign-in's namespaces.
    const QMap<QString, QByteArray> &keyring() const { return _keyring; }

    // The shown widget named `key` (or whose name starts with it when
    // `prefix`), in the window or in an overlay of its own.
    QWidget *shown(const QString &key, bool prefix = false) const;
    template<typename T = QWidget>
    T *waitFor(const QString &key, bool prefix = false) const
    {
        QWidget *found = nullptr;
        settleUntil([&] { return (found = shown(key, prefix)) != nullptr && qobject_cast<T *>(found); });
        return qobject_cast<T *>(found);
    }
    // Clicks the shown, enabled widget named `key` with the mouse, scrolled
    // into view first; false when none came.
    [[nodiscard]] bool click(const QString &key, bool prefix = false);
    // Clicks `target` in its middle, scrolled into view first.
    static void clickOn(QWidget *target);
    // The texts of the shown labels inside `widget`, one a line.
    static QString labelsOf(const QWidget *widget);
    // The text of the message bar showing now.
    QString message() const;

    // Saves the window (with its open overlays) as <name>-<shot>.png in the
    // folder PYRELLO_JOURNEY_SHOTS names, when it names one.
    void shot(const QString &shot) const;

private:
    void enter() const;
    void moveKeyringIn();
    void moveKeyringOut();

    QString _name;
    QTemporaryDir _home;
    std::shared_ptr<FolderExportFileSaver> _saver;
    std::unique_ptr<CompositionRoot> _root;
    QMap<QString, QByteArray> _keyring;
};
