#include "support/identity_provider_test_server.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <stdexcept>

namespace {

constexpr int startTimeoutMs = 20'000;
constexpr int callTimeoutMs = 10'000;

} // namespace

IdentityProviderTestServer::IdentityProviderTestServer(Options options)
    : _network(std::make_unique<QNetworkAccessManager>())
{
    QStringList arguments{QStringLiteral(PYRELLO_IDENTITY_PROVIDER_SCRIPT), QStringLiteral("--lifetime-seconds"),
                          QString::number(options.lifetimeSeconds)};
    if (!options.pushedAuthorization) {
        arguments.append(QStringLiteral("--no-par"));
    }
    _process.setProgram(QStringLiteral(PYRELLO_NODE_EXECUTABLE));
    _process.setArguments(arguments);
    // Its warnings (an in-memory store, the Node version) are not the test's business.
    _process.setStandardErrorFile(QProcess::nullDevice());
    _process.start();
    if (!_process.waitForStarted(startTimeoutMs)) {
        throw std::runtime_error("The identity provider did not start: " + _process.errorString().toStdString());
    }
    while (!_process.canReadLine()) {
        if (!_process.waitForReadyRead(startTimeoutMs)) {
            throw std::runtime_error("The identity provider reported no port (were its packages installed with "
                                     "npm ci --prefix tests/support/identity_provider?).");
        }
    }
    _issuer = QJsonDocument::fromJson(_process.readLine()).object().value(QStringLiteral("issuer")).toString();
    if (_issuer.isEmpty()) {
        throw std::runtime_error("The identity provider reported no issuer.");
    }
}

IdentityProviderTestServer::~IdentityProviderTestServer()
{
    // The provider ends when its standard input closes; terminate if it lingers.
    _process.closeWriteChannel();
    if (!_process.waitForFinished(3000)) {
        _process.terminate();
        if (!_process.waitForFinished(3000)) {
            _process.kill();
            _process.waitForFinished(3000);
        }
    }
}

QByteArray IdentityProviderTestServer::call(const QByteArray &method, const QString &path, const QByteArray &body,
                                            const QByteArray &type)
{
    QNetworkRequest request(QUrl(_issuer + path));
    request.setRawHeader("content-type", type);
    QNetworkReply *reply = _network->sendCustomRequest(request, method, body);
    QEventLoop loop;
    QTimer::singleShot(callTimeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        loop.exec();
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    if (status < 200 || status > 299) {
        throw std::runtime_error("The identity provider refused a test call to " + path.toStdString());
    }
    return answer;
}

QJsonArray IdentityProviderTestServer::authorizationRequests()
{
    return QJsonDocument::fromJson(call("GET", QStringLiteral("/__test/authorization-requests"), {}, "application/json"))
        .object()
        .value(QStringLiteral("requests"))
        .toArray();
}

void IdentityProviderTestServer::changeNextIdToken(const QString &kind)
{
    call("POST", QStringLiteral("/__test/id-token-fault"),
         QJsonDocument(QJsonObject{{QStringLiteral("kind"), kind}}).toJson(QJsonDocument::Compact), "application/json");
}

void IdentityProviderTestServer::revoke(const QString &clientId, const QString &refreshToken)
{
    const QByteArray form = "token=" + QUrl::toPercentEncoding(refreshToken)
                            + "&token_type_hint=refresh_token&client_id=" + QUrl::toPercentEncoding(clientId);
    call("POST", QStringLiteral("/token/revocation"), form, "application/x-www-form-urlencoded");
}
