/*
 * Drives a real HttpProfileApi over loopback HTTP and compares what comes back with the profile,
 * the exception or the logged request that is expected. The server fixture supplies the account's
 * token, a client factory and a fault queue; a test queues a fault, makes one call, and reads the
 * outcome through runTask or profileFailureOf. Tests that expect a profile from an untouched
 * account rely on the server starting it at version 1 with locale "en". The decoding test at the
 * end needs no server, since it passes bytes straight to the static decodeProfile.
 */
#include "profile_server_fixture.h"

#include <QTcpServer>

namespace {

using HttpProfileApiTest = ProfileServerTest;

TEST_F(HttpProfileApiTest, ReadsAndReplacesTheProfileWithTheVersionItWasBasedOn)
{
    // A path inside the base URL is replaced by the resource's absolute path.
    QUrl base = server.baseUrl();
    base.setPath(QStringLiteral("/somewhere/deeper/"));
    const auto api = client(HttpProfileApi::defaultTimeout, base);

    // The three calls form a chain: each update passes the version the call before it returned, so
    // the order matters. The versions run 1, 2, 3, and the two PUT bodies carry expectedVersion 1
    // and 2.
    const UserProfile initial = runTask(api->getProfile());
    const UserProfile updated = runTask(api->updateProfile(QStringLiteral("Ada Lovelace"), initial.version,
                                                           QStringLiteral("hu-HU"), MeasurementSystem::Imperial));
    // An empty optional clears the name. It travels as an explicit "displayName":null, not as a
    // missing member, as the third logged body shows.
    const UserProfile cleared = runTask(api->updateProfile(std::nullopt, updated.version, QStringLiteral("en"),
                                                           MeasurementSystem::Metric));

    EXPECT_EQ(initial.displayName, std::nullopt);
    EXPECT_EQ(initial.version, 1);
    EXPECT_EQ(updated.displayName, QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(updated.locale, QStringLiteral("hu-HU"));
    EXPECT_EQ(updated.measurementSystem, MeasurementSystem::Imperial);
    EXPECT_EQ(updated.version, 2);
    EXPECT_EQ(updated.updatedAt.timeSpec(), Qt::UTC);
    EXPECT_EQ(cleared.displayName, std::nullopt);
    EXPECT_EQ(cleared.version, 3);
    const QList<LoggedSyncRequest> requests = server.requests();
    // Stops the test here if the count is off, because the lines below index up to requests[2].
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].method + u' ' + requests[0].path, QStringLiteral("GET /api/v1/profile"));
    EXPECT_FALSE(requests[0].hasHeader(QStringLiteral("content-type")));
    const LoggedSyncRequest &put = requests[1];
    EXPECT_EQ(put.method + u' ' + put.path, QStringLiteral("PUT /api/v1/profile"));
    EXPECT_EQ(put.headers.value(QStringLiteral("accept")), QStringLiteral("application/json"));
    EXPECT_EQ(put.headers.value(QStringLiteral("authorization")), QStringLiteral("Bearer alice-token"));
    EXPECT_EQ(put.headers.value(QStringLiteral("content-type")), QStringLiteral("application/json; charset=utf-8"));
    // Compared byte for byte, so the member order and the absence of spaces are part of what is
    // checked, not just the values.
    EXPECT_EQ(put.body, QByteArray(R"({"displayName":"Ada Lovelace","locale":"hu-HU","measurementSystem":"imperial","expectedVersion":1})"));
    EXPECT_EQ(requests[2].body, QByteArray(R"({"displayName":null,"locale":"en","measurementSystem":"metric","expectedVersion":2})"));
    EXPECT_EQ(gateway.askedValidities().first(), std::chrono::seconds(60));
}

TEST_F(HttpProfileApiTest, WithoutAUsableTokenNothingIsSent)
{
    // One client serves both rounds while the gateway's token changes under it, so the token has
    // to be looked up per call and not kept from construction.
    const auto api = client();
    // No token at all, then one made up of a space and a tab; both count as being signed out.
    for (const std::optional<QString> &token : {std::optional<QString>(), std::optional<QString>(QStringLiteral(" \t"))}) {
        gateway.setAccessToken(token);

        const ProfileFailure failure = profileFailureOf(api->getProfile());

        EXPECT_EQ(failure.type, typeid(ProfileUnauthenticated));
        EXPECT_EQ(failure.message, QStringLiteral("Sign-in is required."));
        // The client supplies this 401 itself: the empty request log below shows that no server
        // answered.
        EXPECT_EQ(failure.status, 401);
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// Each row: a fault on the next profile request and the failure it ends in,
// with the kind its callers switch on.
TEST_F(HttpProfileApiTest, MapsEveryStatusAndBrokenAnswerToItsError)
{
    struct Case
    {
        const char *fault;
        // The exception's exact type; typeid(void) marks a row whose call must succeed.
        std::type_index type;
        std::optional<SyncErrorKind> kind;
        QString message;
        std::optional<int> status;
        // Set for the truncated JSON row, whose message ends in a byte offset that the row leaves
        // open.
        bool messageIsPrefix = false;
    };
    const QString tooLarge = QStringLiteral("Profile response is too large.");
    // A `detail` text becomes the message after trimming, so " Token expired. " gives "Token
    // expired.". A blank detail, a body without one, or a body that is not JSON falls back to
    // "Profile request failed with HTTP <status>.". Of the server errors here 503 is Unavailable
    // while 500 is Protocol, and a 302 is reported as a failure instead of being followed. In the
    // last row the size limit wins over the status: an oversized 500 reports the size and carries
    // no status.
    const Case cases[] = {
        {R"({"respond":{"status":401,"json":{"detail":" Token expired. "}}})", typeid(ProfileUnauthenticated),
         SyncErrorKind::Unauthenticated, QStringLiteral("Token expired."), 401},
         {R"({"respond":{"status":403,"json":{"detail":"No profile scope."}}})", typeid(ProfileForbidden),
          SyncErrorKind::Forbidden, QStringLiteral("No profile scope."), 403},
          {R"({"respond":{"status":409,"json":{"detail":"Stale."}}})", typeid(ProfileConflict), SyncErrorKind::Conflict,
           QStringLiteral("Stale."), 409},
           {R"({"respond":{"status":503,"json":{"title":"Busy","message":"later"}}})", typeid(ProfileUnavailable),
            SyncErrorKind::Unavailable, QStringLiteral("Profile request failed with HTTP 503."), 503},
            {R"({"respond":{"status":404,"json":{"detail":"Not here."}}})", typeid(ProfileProtocolException),
             SyncErrorKind::Protocol, QStringLiteral("Not here."), 404},
             {R"({"respond":{"status":402,"body":"not json"}})", typeid(ProfileProtocolException),
              SyncErrorKind::Protocol, QStringLiteral("Profile request failed with HTTP 402."), 402},
              {R"({"respond":{"status":500,"json":{"detail":"   "}}})", typeid(ProfileProtocolException),
               SyncErrorKind::Protocol, QStringLiteral("Profile request failed with HTTP 500."), 500},
               {R"({"respond":{"status":302,"headers":{"location":"http://example.invalid/"},"body":""}})",
                typeid(ProfileProtocolException), SyncErrorKind::Protocol,
                QStringLiteral("Profile request failed with HTTP 302."), 302},
                {R"({"respond":{"status":200,"body":"{\"displayName\":"}})", typeid(ProfileProtocolException),
                 SyncErrorKind::Protocol,
                 QStringLiteral("Invalid profile JSON: the response body is malformed at byte "), std::nullopt, true},
                 {R"({"respond":{"status":200,"body":"[]"}})", typeid(ProfileProtocolException),
                  SyncErrorKind::Protocol, QStringLiteral("Profile response must be a JSON object."), std::nullopt},
                  // Exactly 64 KiB is read; one byte more is cut off.
                  {R"({"padTo":65536})", typeid(void), std::nullopt, QString(), std::nullopt},
                  {R"({"padTo":65537})", typeid(ProfileProtocolException), SyncErrorKind::Protocol, tooLarge,
                   std::nullopt},
                  {R"({"respond":{"status":500,"body":"x"},"padTo":65537})", typeid(ProfileProtocolException),
                   SyncErrorKind::Protocol, tooLarge, std::nullopt},
                };
    const auto api = client();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        QByteArray fault = c.fault;
        // Index 1 is just behind the opening brace, so {"padTo":65537} becomes
        // {"path":"/api/v1/profile","padTo":65537}. The inserted text ends in a comma, so a row's
        // object needs at least one member of its own.
        fault.insert(1, R"("path":"/api/v1/profile",)");
        server.addFault(fault);

        // The row still has to make its call, which uses up the queued fault; a fault left over
        // would hit the next row. Nothing in this test updates the profile, so its version stays
        // 1.
        if (c.type == typeid(void)) {
            EXPECT_EQ(runTask(api->getProfile()).version, 1);
            continue;
        }
        const ProfileFailure failure = profileFailureOf(api->getProfile());

        // A call that wrongly succeeds also ends up here, with type void from profileFailureOf,
        // and fails this comparison.
        EXPECT_EQ(failure.type, c.type);
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_TRUE(c.messageIsPrefix ? failure.message.startsWith(c.message) : failure.message == c.message)
            << failure.message.toStdString();
        EXPECT_EQ(failure.status, c.status);
    }
}

TEST_F(HttpProfileApiTest, BoundsTheHeadEachWaitForABodyChunkAndTheWholeExchange)
{
    const auto api = client(shortTimeout);
    // A byte every 100 ms: never idle for the time-out, and past this in all.
    const auto dripped = client(shortTimeout, std::nullopt, std::chrono::milliseconds(1500));
    struct Case
    {
        const char *fault;
        QString messagePrefix; // empty: the call succeeds
        // Not owned: api and dripped above hold the clients and outlive the table.
        HttpProfileApi *target;
    };
    // The message tells the phases apart: a head delayed by 3000 ms against a 1000 ms time-out
    // fails as "request", while trouble during the body fails as "response".
    const Case cases[] = {
        {R"({"headDelayMs":3000})", QStringLiteral("Profile request timed out: "), api.get()},
        {R"({"stallAfterBytes":10})", QStringLiteral("Profile response timed out: "), api.get()},
        {R"({"closeAfterBytes":10})", QStringLiteral("Profile response failed: "), api.get()},
        // Slower in total than the time-out, but never idle that long.
        {R"({"dripBytes":12,"dripIntervalMs":150})", QString(), api.get()},
        // Never idle that long either, but far past the deadline in all.
        {R"({"dripBytes":1,"dripIntervalMs":100})", QStringLiteral("Profile response timed out: "), dripped.get()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        QByteArray fault = c.fault;
        fault.insert(1, R"("path":"/api/v1/profile",)");
        server.addFault(fault);

        if (c.messagePrefix.isEmpty()) {
            EXPECT_EQ(runTask(c.target->getProfile()).locale, QStringLiteral("en"));
            continue;
        }
        const ProfileFailure failure = profileFailureOf(c.target->getProfile());

        EXPECT_EQ(failure.type, typeid(ProfileUnavailable));
        EXPECT_TRUE(failure.message.startsWith(c.messagePrefix)) << failure.message.toStdString();
        // No status is reported even where the exchange broke off in the middle of the body.
        EXPECT_EQ(failure.status, std::nullopt);
    }
}

TEST_F(HttpProfileApiTest, AnUnreachableServerOrAClosedClientIsUnavailable)
{
    QTcpServer vacant;
    // Without a port argument the system picks a free one, which the URL below then names.
    ASSERT_TRUE(vacant.listen(QHostAddress::LocalHost));
    const QUrl unreachable(QStringLiteral("http://127.0.0.1:%1/").arg(vacant.serverPort()));
    // The port must be given up before the call. While it is still listening, the system would
    // complete the connection and the client would wait for an answer instead of being refused.
    vacant.close();
    const auto api = client(shortTimeout, unreachable);
    const auto closed = client();
    closed->close();

    for (ProfileApi *target : {static_cast<ProfileApi *>(api.get()), static_cast<ProfileApi *>(closed.get())}) {
        const ProfileFailure failure = profileFailureOf(target->getProfile());

        EXPECT_EQ(failure.type, typeid(ProfileUnavailable));
        EXPECT_TRUE(failure.message.startsWith(QStringLiteral("Profile network request failed: ")))
            << failure.message.toStdString();
    }
}

// The checks of a profile object, in their order: each row breaks one field
// of a valid object (and a later one, to show which check comes first).
TEST(ProfileDecodingTest, ChecksEachFieldInOrderWithItsMessage)
{
    // One U+1F525 is a single code point but two UTF-16 units and four UTF-8 bytes, so this name
    // has 100 code points, 200 units and 400 bytes. It is accepted, and the same name plus "a" is
    // refused, which pins the limit to 100 code points.
    const QString hundred = QString::fromUcs4(U"\U0001F525").repeated(100);
    struct Case
    {
        QByteArray body;
        QString message; // empty: valid
    };
    const auto object = [](const QByteArray &members) {
        return QByteArray("{") + members + QByteArray("}");
    };
    // Everything but displayName, so that a row can put its own name, or none, in front.
    const QByteArray valid = R"("locale":"hu","measurementSystem":"metric","version":4,"updatedAt":"2027-01-02T03:04:05+01:00")";
    // Values are taken strictly: " Ada" is refused, not trimmed, "Metric" fails on its capital
    // letter, and a version of 1.0 or "2" does not pass as an integer.
    const Case cases[] = {
        {object(R"("displayName":null,)" + valid), QString()},
        {object(R"("displayName":")" + hundred.toUtf8() + R"(",)" + valid), QString()},
        {object(valid), QStringLiteral("displayName is required.")},
        {object(R"("displayName":")" + hundred.toUtf8() + "a\"," + valid), QStringLiteral("displayName is invalid.")},
        {object(R"("displayName":" Ada","locale":"")"), QStringLiteral("displayName is invalid.")},
        {object(R"("displayName":"","locale":"")"), QStringLiteral("displayName is invalid.")},
        {object(R"("displayName":7,"locale":"")"), QStringLiteral("displayName is invalid.")},
        {object(R"("displayName":null,"measurementSystem":"feet")"), QStringLiteral("locale must be a non-empty string.")},
        {object(R"("displayName":null,"locale":"hu","version":0)"),
         QStringLiteral("measurementSystem must be a non-empty string.")},
        {object(R"("displayName":null,"locale":"hu","measurementSystem":"Metric","version":0)"),
         QStringLiteral("measurementSystem is invalid.")},
        {object(R"("displayName":null,"locale":"hu","measurementSystem":"metric","version":1.0)"),
         QStringLiteral("version must be positive.")},
        {object(R"("displayName":null,"locale":"hu","measurementSystem":"metric","version":"2")"),
         QStringLiteral("version must be positive.")},
        {object(R"("displayName":null,"locale":"hu","measurementSystem":"metric","version":2,"updatedAt":"")"),
         QStringLiteral("updatedAt must be a non-empty string.")},
        {object(R"("displayName":null,"locale":"hu","measurementSystem":"metric","version":2,"updatedAt":"yesterday")"),
         QStringLiteral("updatedAt must be RFC3339.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        if (c.message.isEmpty()) {
            const UserProfile profile = HttpProfileApi::decodeProfile(c.body);
            EXPECT_EQ(profile.version, 4);
            // 03:04:05 at +01:00 is 02:04:05 in UTC.
            EXPECT_EQ(profile.updatedAt, QDateTime(QDate(2027, 1, 2), QTime(2, 4, 5), Qt::UTC));
            // Checked separately because QDateTime's equality compares instants, and would also
            // hold for a value kept at +01:00.
            EXPECT_EQ(profile.updatedAt.timeSpec(), Qt::UTC);
            continue;
        }
        try {
            HttpProfileApi::decodeProfile(c.body);
            // Reached when nothing was thrown. An exception of another type passes the handler
            // below and is reported by GoogleTest as a failure.
            ADD_FAILURE() << "decoded";
        } catch (const ProfileProtocolException &error) {
            EXPECT_EQ(error.message(), c.message);
            EXPECT_EQ(error.statusCode(), std::nullopt);
        }
    }
}

} // namespace
