#include "support/sync_test_server.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <stdexcept>

namespace {

constexpr int startTimeoutMs = 10'000;
constexpr int controlTimeoutMs = 10'000;

} // namespace

SyncTestServer::SyncTestServer(int lifetimeSeconds)
    : _network(std::make_unique<QNetworkAccessManager>())
{
    _process.setProgram(QStringLiteral(PYRELLO_NODE_EXECUTABLE));
    _process.setArguments({QStringLiteral(PYRELLO_SYNC_SERVER_SCRIPT), QStringLiteral("--lifetime-seconds"),
                           QString::number(lifetimeSeconds)});
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start();
    if (!_process.waitForStarted(startTimeoutMs)) {
        throw std::runtime_error("The sync test server did not start: " + _process.errorString().toStdString());
    }
    while (!_process.canReadLine()) {
        if (!_process.waitForReadyRead(startTimeoutMs)) {
            throw std::runtime_error("The sync test server reported no port.");
        }
    }
    const QJsonObject ports = QJsonDocument::fromJson(_process.readLine()).object();
    _port = ports.value(QStringLiteral("port")).toInt();
    _otherPort = ports.value(QStringLiteral("otherPort")).toInt();
    if (_port <= 0 || _otherPort <= 0) {
        throw std::runtime_error("The sync test server reported no port.");
    }
}

SyncTestServer::~SyncTestServer()
{
    // The server ends when its standard input closes; terminate if it lingers.
    _process.closeWriteChannel();
    if (!_process.waitForFinished(3000)) {
        _process.terminate();
        if (!_process.waitForFinished(3000)) {
            _process.kill();
            _process.waitForFinished(3000);
        }
    }
}

QUrl SyncTestServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(_port));
}

QByteArray SyncTestServer::control(const QByteArray &method, const QString &path, const QByteArray &body)
{
    QNetworkRequest request(baseUrl().resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = _network->sendCustomRequest(request, method, body);
    QEventLoop loop;
    QTimer::singleShot(controlTimeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        loop.exec();
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    if (status < 200 || status > 299) {
        throw std::runtime_error("The sync test server refused a control call: " + answer.toStdString());
    }
    return answer;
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
    control("POST", QStringLiteral("/__control/faults"), fault);
}

QList<LoggedSyncRequest> SyncTestServer::requests()
{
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
        for (auto it = headers.begin(); it != headers.end(); ++it) {
            request.headers.insert(it.key(), it.value().toString());
        }
        request.body = entry.value("body").toString().toUtf8();
        logged.append(request);
    }
    return logged;
}

void SyncTestServer::reset(bool everything)
{
    control("POST", QStringLiteral("/__control/reset"), everything ? QByteArray("{\"all\":true}") : QByteArray());
}
