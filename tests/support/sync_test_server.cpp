/*
 * Runs a Node test server as a child process and steers it over HTTP. The constructor starts the
 * process and keeps the two ports it reports; the destructor stops it. The methods that set up or
 * read the server's state go through control(), which blocks for the answer and throws
 * std::runtime_error for a status outside 200 to 299. What they post is held by the server, not by
 * this object.
 */
#include "support/sync_test_server.h"

#include "support/node_test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <stdexcept>

SyncTestServer::SyncTestServer(int lifetimeSeconds)
    : _network(std::make_unique<QNetworkAccessManager>())
{
    const QJsonObject ports =
        startNodeTestServer(_process, QStringLiteral(PYRELLO_SYNC_SERVER_SCRIPT),
                            {QStringLiteral("--lifetime-seconds"), QString::number(lifetimeSeconds)},
                            "The sync test server");
    // toInt() gives 0 for a value that is missing or not a number, so the check below also catches
    // an incomplete report.
    _port = ports.value(QStringLiteral("port")).toInt();
    _otherPort = ports.value(QStringLiteral("otherPort")).toInt();
    if (_port <= 0 || _otherPort <= 0) {
        // A throw from the constructor skips ~SyncTestServer(), which leaves the process to
        // QProcess's own destructor, and that kills it.
        throw std::runtime_error("The sync test server reported no port.");
    }
}

SyncTestServer::~SyncTestServer()
{
    stopNodeTestServer(_process);
}

QUrl SyncTestServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(_port));
}

QByteArray SyncTestServer::control(const QByteArray &method, const QString &path, const QByteArray &body)
{
    // The control paths start with a slash, so resolved() replaces the whole path of the base and
    // keeps its scheme, host and port.
    QNetworkRequest request(baseUrl().resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const TestHttpAnswer answer = blockingHttpCall(*_network, request, method, body);
    if (answer.status < 200 || answer.status > 299) {
        throw std::runtime_error("The sync test server refused a control call: " + answer.body.toStdString());
    }
    return answer.body;
}

void SyncTestServer::addToken(const QString &token, const QString &account, const QStringList &scopes)
{
    const QJsonObject entry{{QStringLiteral("token"), token},
                            {QStringLiteral("account"), account},
                            {QStringLiteral("scopes"), QJsonArray::fromStringList(scopes)}};
    control("POST", QStringLiteral("/__control/tokens"), QJsonDocument(entry).toJson(QJsonDocument::Compact));
}

void SyncTestServer::trustIdentityProvider(const QString &issuer, const QString &audience)
{
    const QJsonObject entry{{QStringLiteral("issuer"), issuer}, {QStringLiteral("audience"), audience}};
    control("POST", QStringLiteral("/__control/identity-provider"), QJsonDocument(entry).toJson(QJsonDocument::Compact));
}

void SyncTestServer::addFault(const QByteArray &fault)
{
    // The text goes out unparsed; if the server refuses it, control() throws.
    control("POST", QStringLiteral("/__control/faults"), fault);
}

void SyncTestServer::addChanges(const QString &account, const QString &area, int count)
{
    const QJsonObject payload{{QStringLiteral("account"), account}, {QStringLiteral("area"), area},
                              {QStringLiteral("count"), count}};
    control("POST", QStringLiteral("/__control/changes"), QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

QList<LoggedSyncRequest> SyncTestServer::requests()
{
    // An answer that is not the expected JSON falls through as an empty array and so gives an
    // empty list, not an error.
    const QJsonArray entries =
        QJsonDocument::fromJson(control("GET", QStringLiteral("/__control/requests"))).object().value("requests").toArray();
    QList<LoggedSyncRequest> logged;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        LoggedSyncRequest request;
        request.listener = entry.value("listener").toString();
        request.method = entry.value("method").toString();
        request.path = entry.value("path").toString();
        request.query = entry.value("query").toString();
        const QJsonObject headers = entry.value("headers").toObject();
        // A header whose value is not a JSON string is stored with an empty value, so hasHeader()
        // still finds it.
        for (auto it = headers.begin(); it != headers.end(); ++it) {
            request.headers.insert(it.key(), it.value().toString());
        }
        // The log carries the body as JSON text, which becomes bytes again as UTF-8.
        request.body = entry.value("body").toString().toUtf8();
        logged.append(request);
    }
    return logged;
}

void SyncTestServer::reset(bool everything)
{
    control("POST", QStringLiteral("/__control/reset"), everything ? QByteArray("{\"all\":true}") : QByteArray());
}
