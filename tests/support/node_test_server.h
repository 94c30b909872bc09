#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

class QNetworkAccessManager;

// Starts one of the tests' Node servers (`script` with `arguments`) and
// returns its announcement, the JSON object of its first stdout line. Its
// standard error is forwarded, or dropped when `quiet`. Throws
// std::runtime_error naming `what` when it does not start.
QJsonObject startNodeTestServer(QProcess &process, const QString &script, const QStringList &arguments,
                                const std::string &what, bool quiet = false);

// Ends the server: it stops when its standard input closes; terminated, then
// killed, if it lingers.
void stopNodeTestServer(QProcess &process);

struct TestHttpAnswer
{
    int status = 0;
    QByteArray body;
};

// One request, waited for on a local event loop (10 s at most).
TestHttpAnswer blockingHttpCall(QNetworkAccessManager &network, const QNetworkRequest &request,
                                const QByteArray &method, const QByteArray &body = {});
