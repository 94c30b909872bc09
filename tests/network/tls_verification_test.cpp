// The TLS checks of the network module's requests, against HTTPS servers of
// the test on 127.0.0.1 with self-signed certificates kept under
// fixtures/tls (one made for 127.0.0.1, one for 127.0.0.2).
#include "core/errors.h"
#include "data/services/http/network_module_sync_transport.h"
#include "ui/core/ui/remote_picture_fetcher.h"

#include "support/task_helpers.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Gives an empty array when the file cannot be opened. A certificate made from that is null, which
// isListening() reports, so a missing fixture stops the test before any request.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(PYRELLO_TEST_FIXTURES "/tls/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers every request that completes its handshake with "ok", and counts them.
class TlsTestServer
{
public:
    explicit TlsTestServer(const QString &address)
        : certificate(fixture(QStringLiteral("certificate-") + address + QStringLiteral(".pem")))
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        const QByteArray key = fixture(QStringLiteral("key-") + address + QStringLiteral(".pem"));
        configuration.setPrivateKey(QSslKey(key, QSsl::Ec));
        _server.setSslConfiguration(configuration);
        QObject::connect(&_server, &QTcpServer::pendingConnectionAvailable, &_server, [this] {
            // One signal may stand for several waiting connections, so the queue is drained until
            // it gives null.
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Peeking leaves the bytes buffered, so a request head that arrives in pieces
                    // is tested as a whole each time. The blank line ends the head, and a GET has
                    // no body to wait for.
                    if (!socket->peek(socket->bytesAvailable()).contains("\r\n\r\n")) {
                        return;
                    }
                    socket->readAll();
                    ++requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n"
                                  "Connection: close\r\n\r\nok");
                    // Closes after the pending reply has been written, as the "Connection: close"
                    // header announces.
                    socket->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system choose a free port, so both servers can run side by side; url()
        // reads the chosen one back.
        _server.listen(QHostAddress::LocalHost, 0);
    }

    QUrl url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/picture.png").arg(_server.serverPort())); }
    bool isListening() const { return _server.isListening() && !certificate.isNull(); }

    const QSslCertificate certificate;
    // Counts request heads that arrived in full; a connection refused during its handshake adds
    // nothing.
    int requests = 0;

private:
    // Declared last and so destroyed first, while the counter its handlers write to still exists.
    QSslServer _server;
};

// Every HTTPS request the app makes checks the server's certificate: one no
// trusted authority signed, or one made for another address, ends the
// request at the handshake, before the request is sent; the same server,
// once trusted, answers, so the refusals come from the checks alone.
TEST(NetworkModuleTls, TheSyncTransportAndThePictureFetcherRefuseCertificatesTheyCannotVerify)
{
    TlsTestServer forThisAddress(QStringLiteral("127.0.0.1"));
    TlsTestServer forAnotherAddress(QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(forThisAddress.isListening());
    ASSERT_TRUE(forAnotherAddress.isListening());
    // The default configuration is shared by the whole process, so it is kept here and put back at
    // the end for the tests that follow.
    const QSslConfiguration system = QSslConfiguration::defaultConfiguration();
    const struct
    {
        const char *what;
        TlsTestServer *server;
        bool trusted;
    } cases[] = {
        {"signed by no trusted authority", &forThisAddress, false},
        {"trusted and made for 127.0.0.1", &forThisAddress, true},
        {"trusted but made for 127.0.0.2", &forAnotherAddress, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QSslConfiguration configuration = system;
        if (c.trusted) {
            // Both certificates are trusted together, so in the last case the address is the one
            // thing left to refuse.
            configuration.addCaCertificates({forThisAddress.certificate, forAnotherAddress.certificate});
        }
        // Each case starts from the system configuration, so trust does not carry over, and sets
        // it before its own transport and fetcher exist.
        QSslConfiguration::setDefaultConfiguration(configuration);
        const bool answers = c.trusted && c.server == &forThisAddress;
        const int requestsBefore = c.server->requests;

        NetworkModuleSyncTransport transport(QStringLiteral(PYRELLO_NETWORK_MODULE));
        SyncHttpRequest request;
        request.method = QByteArrayLiteral("GET");
        request.url = c.server->url();
        request.headTimeout = 10s;
        request.bodyTimeout = 10s;
        request.maxBodyBytes = 1024;
        const SyncHttpResponse response = runTask(transport.send(request));
        NetworkModuleFetcher fetcher(QStringLiteral(PYRELLO_NETWORK_MODULE));

        if (answers) {
            EXPECT_EQ(response.outcome, SyncHttpOutcome::Completed) << response.errorText.toStdString();
            EXPECT_EQ(response.body, QByteArray("ok"));
            EXPECT_EQ(runTask(fetcher.fetch(c.server->url())), QByteArray("ok"));
            // One request came from the transport and one from the fetcher, so a count of 0
            // becomes 2.
            EXPECT_EQ(c.server->requests, requestsBefore + 2);
        } else {
            // The transport reports the failure in its response, while the fetcher throws; an
            // unchanged count shows that neither sent its request.
            EXPECT_EQ(response.outcome, SyncHttpOutcome::NetworkError);
            EXPECT_TRUE(response.body.isEmpty());
            expectThrows<StateError>(fetcher.fetch(c.server->url()));
            EXPECT_EQ(c.server->requests, requestsBefore);
        }
    }
    QSslConfiguration::setDefaultConfiguration(system);
}

} // namespace
