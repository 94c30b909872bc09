/*
 * Runs the provider as a child process and steers it over HTTP. The constructor starts the script
 * and keeps the issuer address it reports; the later requests are built on that address and go
 * through call(), which turns a refused request into an exception.
 */
#include "support/identity_provider_test_server.h"

#include "support/node_test_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <stdexcept>

IdentityProviderTestServer::IdentityProviderTestServer(Options options)
    : _network(std::make_unique<QNetworkAccessManager>())
{
    QStringList arguments{QStringLiteral("--lifetime-seconds"), QString::number(options.lifetimeSeconds)};
    // The script is only told when pushed authorization is off; without the flag it stays on.
    if (!options.pushedAuthorization) {
        arguments.append(QStringLiteral("--no-par"));
    }
    // Quiet: its warnings (an in-memory store, the Node version) are not the tests' business.
    _issuer = startNodeTestServer(_process, QStringLiteral(PYRELLO_IDENTITY_PROVIDER_SCRIPT), arguments,
                                                           "The identity provider (installed with npm ci --prefix "
                                                           "tests/support/identity_provider?)",
                                                           true)
                                                .value(QStringLiteral("issuer")).toString();
    // Every request URL starts with the issuer, so an empty one would make all control calls
    // useless.
    if (_issuer.isEmpty()) {
        throw std::runtime_error("The identity provider reported no issuer.");
    }
}

IdentityProviderTestServer::~IdentityProviderTestServer()
{
    stopNodeTestServer(_process);
}

QByteArray IdentityProviderTestServer::call(const QByteArray &method, const QString &path, const QByteArray &body,
                                            const QByteArray &type)
{
    // The path is appended as it stands and must begin with a slash, because the issuer ends with
    // the port.
    QNetworkRequest request(QUrl(_issuer + path));
    request.setRawHeader("content-type", type);
    const TestHttpAnswer answer = blockingHttpCall(*_network, request, method, body);
    // Only 200 to 299 passes, so 404 throws and no caller has to look at a status.
    if (answer.status < 200 || answer.status > 299) {
        throw std::runtime_error("The identity provider refused a test call to " + path.toStdString());
    }
    return answer.body;
}
QJsonArray IdentityProviderTestServer::authorizationRequests()
{
    // A body that is not a JSON object with a `requests` array gives an empty array, not an error.
    return QJsonDocument::fromJson(
        call("GET", QStringLiteral("/__test/authorization-requests"), {}, "application/json"))
            .object()
            .value(QStringLiteral("requests")).toArray();
}

void IdentityProviderTestServer::changeNextIdToken(const QString &kind)
{
    call("POST",
         QStringLiteral("/__test/id-token-fault"),
                        QJsonDocument(QJsonObject{{QStringLiteral("kind"), kind}}).toJson(QJsonDocument::Compact),
                                      "application/json");
}

void IdentityProviderTestServer::revoke(const QString &clientId, const QString &refreshToken)
{
    // Both values are percent-encoded because a raw & or + would change how the form is read.
    const QByteArray form = "token=" + QUrl::toPercentEncoding(refreshToken)
                            + "&token_type_hint=refresh_token&client_id=" + QUrl::toPercentEncoding(clientId);
    call("POST", QStringLiteral("/token/revocation"), form, "application/x-www-form-urlencoded");
}
