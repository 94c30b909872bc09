/*
 * Runs whole sign-ins against a local identity provider and checks the loopback listener that
 * receives the browser's redirect. Each test builds a client and runs `authorize`; the fixture's
 * browser keeps the URL it was asked to open, and its `beforeFollowing` hook gets that URL while
 * the flow is still waiting. Most hooks take the redirect address and state out of it and send the
 * listener answers of their own, before the browser follows or in its place. The last test leaves
 * the listener aside and sends the resulting access tokens to the sync API.
 */
#include "oidc_fixture.h"

#include "support/sync_test_server.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The provider with pushed authorization requests off: the whole request
// travels in the browser's URL, where the tests can read it.
class PlainRequestTest : public OidcClientTest
{
protected:
    IdentityProviderTestServer plainProvider{IdentityProviderTestServer::Options{.pushedAuthorization = false}};
};

// What an answer needs to reach a waiting flow: the listener's address, with the port chosen for
// this flow, and the state that ties the answer to it.
struct Redirect
{
    QUrl uri;
    QString state;
};

// Both values are fully decoded, because the redirect address is itself percent-encoded inside the
// outer URL and could not be used as a URL otherwise.
Redirect redirectOf(const QUrl &authorizationUrl)
{
    const QUrlQuery query(authorizationUrl);
    return {QUrl(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)),
                 query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded)};
}

// Works on its own copy of the URL and replaces both path and query, so callers can reuse one
// redirect for several answers.
QUrl withQuery(QUrl url, const QString &query)
{
    url.setPath(QStringLiteral("/"));
    url.setQuery(query);
    return url;
}

// Also true when no connection comes about within three seconds, so an address that drops packets
// counts as refusing.
bool refusesConnection(const QHostAddress &address, quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(address, port);
    return !socket.waitForConnected(3000);
}

// The status of the answer that arrives on `socket`; 0 when it is closed without one.
int answerStatus(QTcpSocket &socket)
{
    QByteArray answer;
    // Polled repeatedly, and `readAll` drains the socket, so the bytes gather in `answer` across
    // calls. Reading comes before the state check so that an answer sent just before the close is
    // still seen.
    const auto arrived = [&] {
        answer += socket.readAll();
        return answer.contains("\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
    };
    if (!QTest::qWaitFor(arrived, 5000)) {
        return 0;
    }
    // For example "HTTP/1.1 404 Not Found" splits into fields of which the second gives 404;
    // anything that is not such a line gives 0.
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    return statusLine.size() >= 2 && statusLine[0].startsWith("HTTP/1.") ? statusLine[1].toInt() : 0;
}

TEST_F(PlainRequestTest, APlainAuthorizationRequestCarriesPkceStateAndNonce)
{
    OidcClient signIn = client(QStringLiteral("pyrello-es256"), plainProvider);

    const std::optional<OidcUser> user = runTask(signIn.manager->authorize(options({QStringLiteral("en")})));

    ASSERT_TRUE(user);
    EXPECT_EQ(user->idTokenClaims.value("name").toString(), QStringLiteral("Ada Lovelace"));
    const QUrlQuery opened(signIn.browser->opened.value(0));
    EXPECT_EQ(opened.queryItemValue("response_type"), QStringLiteral("code"));
    EXPECT_EQ(opened.queryItemValue("client_id"), QStringLiteral("pyrello-es256"));
    EXPECT_EQ(opened.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
    // A SHA-256 hash is 32 bytes, or 256 bits; at 6 bits a character, unpadded base64url needs 43
    // characters.
    EXPECT_EQ(opened.queryItemValue("code_challenge").size(), 43);
    EXPECT_GE(opened.queryItemValue("state").size(), 43);
    EXPECT_GE(opened.queryItemValue("nonce").size(), 43);
    // The verifier proves at the token exchange that the same client began the flow, so it must
    // not show in the browser's URL.
    EXPECT_FALSE(opened.hasQueryItem("code_verifier"));
    const Redirect redirect = redirectOf(signIn.browser->opened.value(0));
    EXPECT_EQ(redirect.uri.host(), QStringLiteral("127.0.0.1"));
    EXPECT_GT(redirect.uri.port(), 0);
    EXPECT_FALSE(plainProvider.authorizationRequests().last().toObject().value("pushed").toBool());
}

// Only 127.0.0.1 is listened on, and only the one GET with the flow's state
// completes it: a forged answer, another path or another method is refused
// without ending the flow.
TEST_F(PlainRequestTest, TheLoopbackListenerAnswersOnlyTheExpectedRedirect)
{
    OidcClient signIn = client(QStringLiteral("pyrello-rs256"), plainProvider);
    signIn.browser->beforeFollowing = [](const QUrl &url) {
        const Redirect redirect = redirectOf(url);
        const quint16 port = quint16(redirect.uri.port());
        // A listener bound to all interfaces would accept on these too, so they tell it apart from
        // one bound to the single loopback address.
        QList<QHostAddress> others{QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress::LocalHostIPv6};
        for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
            // Loopback addresses are skipped because the list includes the one that does listen;
            // link-local ones need an interface scope to be reached.
            if (!address.isLoopback() && !address.isLinkLocal()) {
                others.append(address);
            }
        }
        for (const QHostAddress &address : others) {
            EXPECT_TRUE(refusesConnection(address, port)) << address.toString().toStdString();
        }
        EXPECT_EQ(httpGet(withQuery(redirect.uri, QStringLiteral("code=forged&state=another-state"))).status, 400);
        EXPECT_EQ(httpGet(withQuery(redirect.uri, QStringLiteral("code=forged"))).status, 400);
        // Carries the right state, so only the path can be the reason for the refusal; the POST
        // below does the same for the method.
        QUrl otherPath = withQuery(redirect.uri, QStringLiteral("code=forged&state=") + redirect.state);
        otherPath.setPath(QStringLiteral("/favicon.ico"));
        EXPECT_EQ(httpGet(otherPath).status, 404);
        QNetworkAccessManager network;
        const QNetworkRequest posted(withQuery(redirect.uri, QStringLiteral("code=forged&state=") + redirect.state));
        EXPECT_EQ(blockingHttpCall(network, posted, "POST").status, 405);
    };

    const std::optional<OidcUser> user = runTask(signIn.manager->authorize(options()));

    // The real answer still completed the flow with the provider's code.
    ASSERT_TRUE(user);
    EXPECT_EQ(signIn.browser->landingStatus, 200);
    // The listener is gone with the flow.
    EXPECT_TRUE(refusesConnection(QHostAddress::LocalHost, quint16(signIn.browser->landingUrl.port())));
}

// What other local peers can hold is bounded: a request head past 16 KiB is
// answered 431, and past 16 open connections a new one is dropped while the
// held ones are still served. The real answer then completes the flow.
TEST_F(PlainRequestTest, TheLoopbackListenerBoundsWhatOtherPeersCanHold)
{
    OidcClient signIn = client(QStringLiteral("pyrello-rs256"), plainProvider);
    signIn.browser->beforeFollowing = [](const QUrl &url) {
        const quint16 port = quint16(redirectOf(url).uri.port());
        QTcpSocket overlong;
        overlong.connectToHost(QHostAddress::LocalHost, port);
        // One byte over the limit: 16 * 1024 + 1 = 16385. The bytes wait in the socket's buffer
        // until `answerStatus` turns the event loop.
        overlong.write(QByteArray(16 * 1024 + 1, 'a')); // no end of the head in sight
        EXPECT_EQ(answerStatus(overlong), 431);

        constexpr int held = 16;
        // Local to the hook, so all these connections close when it returns and do not stand in
        // the way of the real answer.
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        for (int i = 0; i < held + 4; ++i) {
            flood.push_back(std::make_unique<QTcpSocket>());
            flood.back()->connectToHost(QHostAddress::LocalHost, port);
            // Connecting one at a time keeps the order of arrival equal to the index, which the
            // checks below rely on: 0 to 15 are held, 16 to 19 dropped. A failed assertion here
            // leaves only the lambda, not the test.
            ASSERT_TRUE(flood.back()->waitForConnected(3000));
        }
        const auto dropped = [&] {
            return std::all_of(flood.begin() + held, flood.end(),
                               [](const auto &socket) { return socket->state() == QAbstractSocket::UnconnectedState; });
        };
        EXPECT_TRUE(QTest::qWaitFor(dropped, 5000));
        for (int i = 0; i < held; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(flood[i]->state(), QAbstractSocket::ConnectedState);
            flood[i]->write("GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            EXPECT_EQ(answerStatus(*flood[i]), 404);
        }
    };

    const std::optional<OidcUser> user = runTask(signIn.manager->authorize(options()));

    ASSERT_TRUE(user);
    EXPECT_EQ(signIn.browser->landingStatus, 200);
}

TEST_F(PlainRequestTest, ADeniedSignInGivesNoUserAndAnyOtherErrorFails)
{
    struct Case
    {
        const char *error;
        bool throws;
    };
    for (const Case c : {Case{"access_denied", false}, Case{"temporarily_unavailable", true}}) {
        SCOPED_TRACE(c.error);
        OidcClient signIn = client(QStringLiteral("pyrello-rs256"), plainProvider);
        // The browser stays put, so the error sent by the hook is the only answer the flow gets.
        signIn.browser->follow = false;
        const QString issuer = plainProvider.issuer();
        signIn.browser->beforeFollowing = [&](const QUrl &url) {
            const Redirect redirect = redirectOf(url);
            QUrlQuery answer;
            answer.addQueryItem(QStringLiteral("error"), QString::fromLatin1(c.error));
            answer.addQueryItem(QStringLiteral("state"), redirect.state);
            // Encoded by hand, as QUrlQuery would leave characters such as ":" and "/" in the
            // issuer as they are.
            answer.addQueryItem(QStringLiteral("iss"), QString::fromLatin1(QUrl::toPercentEncoding(issuer)));
            EXPECT_EQ(httpGet(withQuery(redirect.uri, answer.query(QUrl::FullyEncoded))).status, 200);
        };

        if (c.throws) {
            EXPECT_EQ(expectThrows<OidcError>(signIn.manager->authorize(options())).code(),
                      QString::fromLatin1(c.error));
        } else {
            EXPECT_FALSE(runTask(signIn.manager->authorize(options())));
        }
        EXPECT_FALSE(signIn.manager->currentUser());
    }
}

TEST_F(PlainRequestTest, AFlowThatNeverComesBackOrIsDisposedEndsWithoutAUser)
{
    // The 300 ms limit ends this flow, as no answer is ever sent.
    OidcClient abandoned = client(QStringLiteral("pyrello-rs256"), plainProvider, nullptr, nullptr, 300ms);
    abandoned.browser->follow = false;
    EXPECT_FALSE(runTask(abandoned.manager->authorize(options())));
    EXPECT_TRUE(
        refusesConnection(QHostAddress::LocalHost, quint16(redirectOf(abandoned.browser->opened.value(0)).uri.port())));

    OidcClient disposed = client(QStringLiteral("pyrello-rs256"), plainProvider);
    disposed.browser->follow = false;
    disposed.browser->beforeFollowing = [&](const QUrl &) {
        // The zero timer puts the disposal off until the event loop turns again, so it does not
        // run inside the browser's own call. With the manager as context, the timer is dropped if
        // the manager goes first.
        QTimer::singleShot(0, disposed.manager.get(), [&] { detach(disposed.manager->dispose()); });
    };
    EXPECT_FALSE(runTask(disposed.manager->authorize(options())));
}

// The sync API accepts the provider's access tokens and holds them to their scopes.
TEST_F(OidcClientTest, TheSyncApiAcceptsTheProvidersAccessTokensWithinTheirScopes)
{
    SyncTestServer api;
    api.trustIdentityProvider(provider->issuer(), QStringLiteral("pyrello-api"));
    const auto statusWith = [&](const QStringList &scopes) {
        OidcClient signIn = client(QStringLiteral("pyrello-rs256"));
        const std::optional<OidcUser> user = runTask(signIn.manager->authorize(options({}, scopes)));
        EXPECT_TRUE(user);
        SyncHttpRequest request;
        request.method = "GET";
        request.url = api.baseUrl().resolved(QUrl(QStringLiteral("/api/v1/sync/devices")));
        // Without a user the token is left empty, so a failed sign-in shows as a wrong status
        // instead of reading an empty optional.
        request.headers.append({"authorization", "Bearer " + (user ? user->accessToken.toLatin1() : QByteArray())});
        request.headTimeout = 10s;
        request.bodyTimeout = 10s;
        request.maxBodyBytes = 65536;
        return runTask(_transport->send(request)).status;
    };

    EXPECT_EQ(statusWith({QStringLiteral("openid"), QStringLiteral("favorites:sync")}), 200);
    // 403 rather than 401: the token itself is accepted, but it lacks the scope this endpoint asks
    // for.
    EXPECT_EQ(statusWith({QStringLiteral("openid"), QStringLiteral("profile:read")}), 403);
}

} // namespace
