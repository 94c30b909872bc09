#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

// One request as the test server received it.
struct LoggedSyncRequest
{
    QString listener; // "main", or "other" for the stand-in of another origin
    QString method;
    QString path;
    QString query; // raw, as sent
    QMap<QString, QString> headers; // names in lower case
    QByteArray body; // raw

    bool hasHeader(const QString &name) const { return headers.contains(name); }
};

// The loopback sync API of tests/support/sync_server (Node), started for the
// lifetime of this object: 127.0.0.1 on free ports, ended when this object
// goes (and by itself after a bounded time). Control calls block until the
// server answers. Throws std::runtime_error when the server does not start.
class SyncTestServer
{
public:
    explicit SyncTestServer(int lifetimeSeconds = 300);
    ~SyncTestServer();

    // "http://127.0.0.1:<port>/", the API base URL for the clients.
    QUrl baseUrl() const;
    // The port of the listener that stands for another origin.
    int otherPort() const { return _otherPort; }

    // A bearer token of `account` with `scopes` ("favorites:sync",
    // "collections:sync", "events:sync").
    void addToken(const QString &token, const QString &account, const QStringList &scopes);
    // Also accepts the access tokens (RS256 JWTs) that the identity provider
    // at `issuer` issues for `audience`: the account is their subject, the
    // scopes their "scope".
    void trustIdentityProvider(const QString &issuer, const QString &audience);
    // A fault (JSON text) for the next request(s) matching "method" and the
    // "path" prefix (see the server's description of the keys).
    void addFault(const QByteArray &fault);
    // Appends `count` changes made elsewhere to the change log of `account`'s
    // `area` ("favorites", "collections" or "grillEvents").
    void addChanges(const QString &account, const QString &area, int count);
    // Every request since the start or the last reset, in arrival order.
    QList<LoggedSyncRequest> requests();
    // Forgets the log and the faults; `everything` also the tokens and data.
    void reset(bool everything = false);

private:
    QByteArray control(const QByteArray &method, const QString &path, const QByteArray &body = {});

    QProcess _process;
    std::unique_ptr<QNetworkAccessManager> _network;
    int _port = 0;
    int _otherPort = 0;
};
