/*
 * Runs a Node script as a child process for a test and makes HTTP calls that block the caller. The
 * child's first output line is its announcement, and closing its input is the request to stop.
 */
#include "support/node_test_server.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <stdexcept>

namespace {

constexpr int startTimeoutMs = 20'000;
constexpr int callTimeoutMs = 10'000;

} // namespace

QJsonObject startNodeTestServer(QProcess &process, const QString &script, const QStringList &arguments,
                                const std::string &what, bool quiet)
{
    process.setProgram(QStringLiteral(PYRELLO_NODE_EXECUTABLE));
    process.setArguments(QStringList{script} + arguments);
    if (quiet) {
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    process.start();
    if (!process.waitForStarted(startTimeoutMs)) {
        throw std::runtime_error(what + " did not start: " + process.errorString().toStdString());
    }
    // Output may arrive in pieces, so this waits until a whole line is there. The timeout applies
    // to each wait, not to the total; a child that exits early also ends the wait. A line that is
    // not a JSON object yields an empty object.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(startTimeoutMs)) {
            throw std::runtime_error(what + " did not announce itself.");
        }
    }
    return QJsonDocument::fromJson(process.readLine()).object();
}

void stopNodeTestServer(QProcess &process)
{
    process.closeWriteChannel();
    if (!process.waitForFinished(3000)) {
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
}

TestHttpAnswer blockingHttpCall(QNetworkAccessManager &network, const QNetworkRequest &request,
                                const QByteArray &method, const QByteArray &body)
{
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QTimer::singleShot(callTimeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that finished already would not emit finished again, and the loop would run until
    // the timeout.
    if (!reply->isFinished()) {
        loop.exec();
    }
    // Without a response the status attribute is empty and toInt gives 0, which is how a caller
    // recognises a failed or timed-out call.
    TestHttpAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return answer;
}
