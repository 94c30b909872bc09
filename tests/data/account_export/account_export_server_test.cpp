/*
 * Runs the HTTP client of the account export against a loopback server that can be told to
 * misbehave, and pins which answers it accepts and which failure it reports. A test adds a fault
 * to the server or changes the state of the fake gateway and starts a download; the outcome is the
 * body or a typed failure with a reason and a message. The step-up and the account check come
 * before the request, and the size cap comes before the status. Tests of the early steps therefore
 * also check that the server has logged no request.
 */
#include "data/services/account_export/http_account_export_server_api.h"
#include "data/services/http/network_module_sync_transport.h"
#include "support/utf8.h"

#include "support/fake_auth_gateway.h"
#include "support/qt_messages.h"
#include "support/sync_test_server.h"
#include "support/task_helpers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using Reason = AccountExportServerFailureReason;

constexpr qint64 cap = HttpAccountExportServerApi::maxBodyBytes;

// The loopback API with "alice" behind the export token the gateway hands out.
class AccountExportServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.addToken(s("alice-token"), s("alice"), {s("account:export")});
        server.addToken(s("profile-only"), s("alice"), {s("profile:read")});
        gateway.setSession(sessionOf(s("alice")));
        gateway.setAccessToken(s("alice-token"));
    }

    // Makes a new client for each call, so a client's own state does not carry over between
    // downloads. Large bodies are fetched with 30 s, slow connections with 500 ms.
    std::unique_ptr<HttpAccountExportServerApi> client(std::chrono::milliseconds timeout = 5s)
    {
        return std::make_unique<HttpAccountExportServerApi>(
            server.baseUrl(), gateway,
            std::make_shared<NetworkModuleSyncTransport>(QStringLiteral(PYRELLO_NETWORK_MODULE)), true, timeout);
    }

    QByteArray download(std::chrono::milliseconds timeout = 5s)
    {
        // The temporary client lives until the end of the full expression, so it outlasts runTask.
        // Splitting the line, with the task kept in a variable, would destroy the client before
        // the download has finished. The calls to failureOf with client() inside rely on the same
        // rule.
        return runTask(client(timeout)->download(sessionOf(s("alice")).accountScopeKey(), s("hu")));
    }

    SyncTestServer server;
    FakeAuthGateway gateway;
};

struct Failure
{
    Reason reason;
    QString message;
};

// Drives the task to its failure and keeps the two parts the tests compare. It fits failures of
// type AccountExportServerException; a refused step-up and a released client throw other types, so
// their tests use expectThrows directly.
Failure failureOf(QCoro::Task<QByteArray> task)
{
    const AccountExportServerException error = expectThrows<AccountExportServerException>(std::move(task));
    return {error.reason(), error.message()};
}

TEST_F(AccountExportServerTest, AProtectedDownloadReturnsTheExactBodyWithTheStepUpToken)
{
    const QByteArray body = download();

    const QJsonObject component = QJsonDocument::fromJson(body).object();
    EXPECT_EQ(component.value("formatId").toString(), s("pyrello-account-export-server-v1"));
    EXPECT_EQ(component.value("account").toString(), s("alice"));
    EXPECT_EQ(gateway.stepUpCount(), 1);
    const QList<LoggedSyncRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, s("GET"));
    EXPECT_EQ(requests[0].path, s("/api/v1/account/export/server-component"));
    EXPECT_EQ(requests[0].headers.value(s("authorization")), s("Bearer alice-token"));
    EXPECT_EQ(requests[0].headers.value(s("accept")), s("application/json"));
    EXPECT_TRUE(requests[0].body.isEmpty());
}

// Each fault of the 200 answer, and the forms that still pass.
TEST_F(AccountExportServerTest, ASuccessfulAnswerNeedsItsSecurityHeadersAndAMatchingDigest)
{
    const QString invalidHeaders = s("Account export response security headers are invalid.");
    const QString wrongDigest = s("Account export response digest does not match its content.");
    struct Case
    {
        const char *name;
        const char *fault; // the export fault's members
        const char *failure; // none: the download passes
    };
    // The passing cases come first: letter case, extra directives and parameters are tolerated.
    // Directives count as whole words, so "private ,  NO-STORE , max-age=0" passes and "no-stored"
    // does not. A digest of the wrong shape is a header failure, while a well-formed one that does
    // not fit the body is a digest failure.
    const Case cases[] = {
        {"upper-case digest", R"("exportUpperCaseDigest":true)", nullptr},
        {"no-store in capitals among other directives",
         R"("exportHeaders":{"cache-control":"private ,  NO-STORE , max-age=0"})", nullptr},
        {"content type with parameters", R"("exportHeaders":{"content-type":"Application/JSON; charset=utf-8"})",
         nullptr},
        {"no digest", R"("exportHeaders":{"x-content-sha256":null})", "headers"},
        {"digest of the wrong form", R"("exportDigest":"abc123")", "headers"},
        {"digest with 65 digits", R"("exportDigest":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")",
         "headers"},
        {"cache-control without no-store", R"("exportHeaders":{"cache-control":"no-cache, private"})", "headers"},
        {"no-store only as a part of a word", R"("exportHeaders":{"cache-control":"no-stored"})", "headers"},
        {"no cache-control", R"("exportHeaders":{"cache-control":null})", "headers"},
        {"no x-content-type-options", R"("exportHeaders":{"x-content-type-options":null})", "headers"},
        {"another x-content-type-options", R"("exportHeaders":{"x-content-type-options":"nosniff, x"})", "headers"},
        {"text content type", R"("exportHeaders":{"content-type":"text/plain"})", "headers"},
        {"no content type", R"("exportHeaders":{"content-type":null})", "headers"},
        {"another body's digest",
         R"("exportDigest":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")", "digest"},
        {"a body altered after the digest", R"("replace":[["alice","alicf"]])", "digest"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The members of the case are closed into one JSON object, for example
        // {"method":"GET","path":"/api/v1/account/export/","exportDigest":"abc123"}. The path is
        // the beginning of the requested one, which ends in server-component.
        server.addFault(QByteArray(R"({"method":"GET","path":"/api/v1/account/export/",)") + c.fault + "}");
        if (!c.failure) {
            EXPECT_FALSE(download().isEmpty());
            continue;
        }
        const Failure failure = failureOf(client()->download(sessionOf(s("alice")).accountScopeKey(), s("hu")));
        EXPECT_EQ(failure.reason, Reason::Protocol);
        // Wrapping the pointer in a QByteArray compares the text; comparing two char pointers
        // would compare addresses.
        EXPECT_EQ(failure.message, QByteArray(c.failure) == "headers" ? invalidHeaders : wrongDigest);
    }
}

// The status decides the reason; a problem's trimmed detail is the message.
TEST_F(AccountExportServerTest, AFailedStatusGivesItsReasonAndTheProblemDetail)
{
    struct Case
    {
        const char *fault;
        Reason reason;
        const char *message;
    };
    // The detail is used if the body is a JSON object whose detail is a text that is not blank
    // after trimming. HTML, an empty body, blank text, the number 42 and an array fall back to the
    // sentence with the status. Of the 5xx codes here 502, 503 and 504 mean Unavailable and 500
    // means Protocol; 204 fails too, although it is a 2xx code.
    const Case cases[] = {
        {R"("respond":{"status":503,"json":{"detail":"  Maintenance window.\n"}})", Reason::Unavailable,
         "Maintenance window."},
        {R"("respond":{"status":502,"body":"<html>bad gateway</html>"})", Reason::Unavailable,
         "Account export request failed with HTTP 502."},
        {R"("respond":{"status":504,"json":{"detail":"   "}})", Reason::Unavailable,
         "Account export request failed with HTTP 504."},
        {R"("respond":{"status":404,"body":""})", Reason::Protocol, "Account export request failed with HTTP 404."},
        {R"("respond":{"status":429,"json":{"detail":"Slow down."}})", Reason::RateLimited, "Slow down."},
        {R"("respond":{"status":401,"json":{"detail":42}})", Reason::Unauthenticated,
         "Account export request failed with HTTP 401."},
        {R"("respond":{"status":403,"json":["detail"]})", Reason::Forbidden,
         "Account export request failed with HTTP 403."},
        {R"("respond":{"status":500,"json":{"detail":"Oops."}})", Reason::Protocol, "Oops."},
        {R"("respond":{"status":204,"body":""})", Reason::Protocol, "Account export request failed with HTTP 204."},
        {R"("redirectTo":"other")", Reason::Protocol, "Account export request failed with HTTP 302."},
        {R"("redirectTo":"other","status":307)", Reason::Protocol, "Account export request failed with HTTP 307."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        server.reset();
        server.addFault(QByteArray(R"({"method":"GET","path":"/api/v1/account/export/",)") + c.fault + "}");

        const Failure failure = failureOf(client()->download(sessionOf(s("alice")).accountScopeKey(), s("hu")));

        EXPECT_EQ(failure.reason, c.reason);
        EXPECT_EQ(failure.message, s(c.message));
        // A redirect is never followed.
        for (const LoggedSyncRequest &request : server.requests()) {
            // The redirect faults point at the listener named "other", so a client that followed
            // one would show up here under that name.
            EXPECT_EQ(request.listener, s("main"));
        }
    }
}

TEST_F(AccountExportServerTest, TheServersOwnRefusalsMapToTheirReasons)
{
    // No fault is added, so the server judges the tokens itself: one it does not know gives
    // Unauthenticated, and one that alice holds with profile:read but not account:export gives
    // Forbidden. The session stays alice's, so the account check lets both requests out.
    gateway.setAccessToken(s("unknown-token"));
    EXPECT_EQ(failureOf(client()->download(sessionOf(s("alice")).accountScopeKey(), s("en"))).reason,
              Reason::Unauthenticated);
    gateway.setAccessToken(s("profile-only"));
    EXPECT_EQ(failureOf(client()->download(sessionOf(s("alice")).accountScopeKey(), s("en"))).reason,
              Reason::Forbidden);
}

// The cap counts the whole body before the status is looked at.
TEST_F(AccountExportServerTest, TheBodyIsCappedAtThirtyTwoMebibytesOnAnyStatus)
{
    const QtMessageLog messages;
    // Exactly the cap still passes; the loop below asks for one byte more.
    server.addFault(QByteArray(R"({"method":"GET","path":"/api/v1/account/export/","exportPadTo":)")
                    + QByteArray::number(cap) + "}");
    EXPECT_EQ(download(30s).size(), cap);

    for (const QByteArray &status : {QByteArray("200"), QByteArray("404"), QByteArray("503")}) {
        SCOPED_TRACE(status.toStdString());
        // A 200 pads the export itself, the other statuses pad a short problem document. Without
        // the excess the 503 would be Unavailable with the message "x"; Protocol and the size
        // message show that the cap is applied first.
        const QByteArray fault =
            status == "200"
                ? QByteArray(R"({"method":"GET","path":"/api/v1/account/export/","exportPadTo":)")
                      + QByteArray::number(cap + 1) + "}"
                : QByteArray(R"({"method":"GET","path":"/api/v1/account/export/","respond":{"status":)") + status
                      + R"(,"json":{"detail":"x"}},"padTo":)" + QByteArray::number(cap + 1) + "}";
        server.addFault(fault);
        const Failure failure =
            failureOf(client(30s)->download(sessionOf(s("alice")).accountScopeKey(), s("en")));
        EXPECT_EQ(failure.reason, Reason::Protocol);
        EXPECT_EQ(failure.message, s("Account export response is too large."));
    }
    // A reply stopped at the cap is not reported failed a second time by what
    // the network thread had sent on meanwhile (an error status, its end).
    const QStringList reportedTwice = messages.containing(s("must only be called once"));
    EXPECT_TRUE(reportedTwice.isEmpty()) << reportedTwice.join(u'\n').toStdString();
}

TEST_F(AccountExportServerTest, ASlowOrBrokenConnectionIsUnavailable)
{
    struct Case
    {
        const char *fault;
        const char *prefix;
    };
    // The client waits 500 ms. A head delayed by 3000 ms runs out while waiting for the response
    // to begin, a stall after 10 bytes runs out while reading it, and a close after 10 bytes
    // breaks it off without a timeout. The messages tell the three apart though the reason is the
    // same.
    const Case cases[] = {
        {R"("headDelayMs":3000)", "Account export request timed out: "},
        {R"("stallAfterBytes":10)", "Account export response timed out: "},
        {R"("closeAfterBytes":10)", "Account export response failed: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        server.addFault(QByteArray(R"({"method":"GET","path":"/api/v1/account/export/",)") + c.fault + "}");
        const Failure failure =
            failureOf(client(500ms)->download(sessionOf(s("alice")).accountScopeKey(), s("en")));
        EXPECT_EQ(failure.reason, Reason::Unavailable);
        EXPECT_TRUE(failure.message.startsWith(s(c.prefix))) << failure.message.toStdString();
    }

    // Nothing listens on the other side.
    auto unreachable = std::make_unique<HttpAccountExportServerApi>(
        QUrl(s("http://127.0.0.1:1/")), gateway,
        std::make_shared<NetworkModuleSyncTransport>(QStringLiteral(PYRELLO_NETWORK_MODULE)));
    const Failure refused = failureOf(unreachable->download(sessionOf(s("alice")).accountScopeKey(), s("en")));
    EXPECT_EQ(refused.reason, Reason::Unavailable);
    EXPECT_TRUE(refused.message.startsWith(s("Account export network request failed: ")));
}

TEST_F(AccountExportServerTest, AnotherAccountsAuthorizationSendsNothing)
{
    // The session changes to bob while the gateway still gives out alice's valid token. The server
    // would accept that token, so the client has to notice the change itself, before sending.
    gateway.setSession(sessionOf(s("bob")));

    const Failure failure = failureOf(client()->download(sessionOf(s("alice")).accountScopeKey(), s("en")));

    EXPECT_EQ(failure.reason, Reason::AccountChanged);
    EXPECT_EQ(failure.message, s("The signed-in account changed during export authorization."));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AccountExportServerTest, ARefusedStepUpPassesThroughAndSendsNothing)
{
    gateway.setStepUpFailure(s("cancelled"));

    // The step-up's exception reaches the caller as it is and is not turned into an
    // AccountExportServerException, so failureOf would not match it.
    expectThrows<AccountExportAuthorizationFailed>(
        client()->download(sessionOf(s("alice")).accountScopeKey(), s("en")));

    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AccountExportServerTest, TheDisabledAndTheReleasedClientsSendNothing)
{
    DisabledAccountExportServerApi disabled;
    const Failure off = failureOf(disabled.download(s("scope"), s("en")));
    EXPECT_EQ(off.reason, Reason::Unavailable);
    EXPECT_EQ(off.message, s("Account export is not configured."));

    auto released = client();
    // This calls the client's own release through the pointer. Written as released.release() it
    // would be the unique_ptr's, which gives up the object and would leave the next line a null
    // pointer.
    released->release();
    expectThrows<StateError>(released->download(sessionOf(s("alice")).accountScopeKey(), s("en")));
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
