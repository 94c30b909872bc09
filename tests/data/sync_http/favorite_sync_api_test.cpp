/*
 * Drives HttpFavoriteSyncApi against the fixture's test server and checks both sides of each
 * exchange: what the client returns or throws, and what the server logged. Tests usually register
 * a device first, because the server ties pushes and pulls to a device id, then run calls through
 * runTask, or through failureOf when an error is expected. Where an answer must be malformed, slow
 * or cut off, a fault is put on the server before the call it should affect. The access token
 * lives in the shared gateway, so changing it there changes how the same client object behaves on
 * its next call.
 */
#include "data/services/sync/http/http_favorite_sync_api.h"
#include "data/services/http/sync_request_discipline.h"

#include "sync_api_fixture.h"

#include <QUrlQuery>

namespace {

// Both clients use the server and gateway of the base class, which is constructed before these
// members, so their initializers may refer to it. They differ only in the timeout.
class FavoriteSyncApiTest : public SyncApiTest
{
protected:
    HttpFavoriteSyncApi api{server.baseUrl(), gateway, transport()};
    // For answers that are delayed or stall: its body limit shows up as "400 ms" in the expected
    // messages, so a head delay of 3000 ms lies well beyond it and the test need not sit through a
    // normal timeout.
    HttpFavoriteSyncApi quickApi{server.baseUrl(), gateway, transport(), shortTimeout};
};

TEST_F(FavoriteSyncApiTest, PushedFavoritesReachAnotherDeviceInTheRequestsTheApiDefines)
{
    const QString phone = newUuid();
    const QString laptop = newUuid();
    const QString batch = newUuid();
    const QString first = newUuid();
    const QString second = newUuid();
    runTask(api.registerDevice(phone, currentSyncPlatform()));
    runTask(api.registerDevice(laptop, currentSyncPlatform()));

    // One operation sets a favorite and the other clears one, so both values of the flag travel
    // through the push, its results and the change feed. Results are compared by position, so they
    // must come back in the order sent.
    const QList<FavoritePushResult> results = runTask(api.pushFavorites(
        batch, phone,
        {PendingFavoriteOperation{first, QStringLiteral("brisket"), true},
         PendingFavoriteOperation{second, QStringLiteral("ribs"), false}}));
    // The laptop pulls what the phone pushed, which proves that the changes went through the
    // server. The second pull starts from the first page's cursor and must find nothing, since
    // that page already held both changes.
    const FavoriteChangePage page = runTask(api.getFavoriteChanges(std::nullopt, laptop));
    const FavoriteChangePage after = runTask(api.getFavoriteChanges(page.nextCursor, laptop));

    EXPECT_EQ(results, (QList<FavoritePushResult>{{first, QStringLiteral("brisket"), true},
                                                  {second, QStringLiteral("ribs"), false}}));
    // An assertion rather than an expectation, because the lines below index both entries and
    // would read past the end of a shorter page.
    ASSERT_EQ(page.changes.size(), 2);
    EXPECT_EQ(page.changes[0].recipeId, u"brisket");
    EXPECT_TRUE(page.changes[0].isFavorite);
    EXPECT_EQ(page.changes[1].recipeId, u"ribs");
    EXPECT_FALSE(page.changes[1].isFavorite);
    // Only the order of the versions matters here. The feed lists the older change first, and no
    // fixed numbers are assumed.
    EXPECT_LT(page.changes[0].version, page.changes[1].version);
    EXPECT_EQ(page.changes[0].changedAt.timeSpec(), Qt::UTC);
    EXPECT_FALSE(page.hasMore);
    EXPECT_TRUE(after.changes.isEmpty());

    const QList<LoggedSyncRequest> log = apiRequests();
    // Entries 0 and 1 are the registrations of phone and laptop, 2 is the push, 3 the first pull
    // and 4 the pull with the cursor. The indexes below depend on that order.
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[0].method, u"PUT");
    EXPECT_EQ(log[0].path, QStringLiteral("/api/v1/sync/devices/") + phone);
    // A device without a name sends an explicit null instead of leaving the key out.
    EXPECT_EQ(log[0].body, QByteArray(R"({"platform":"linux","displayName":null})"));
    EXPECT_EQ(log[2].method, u"POST");
    EXPECT_EQ(log[2].path, u"/api/v1/sync/favorites/push");
    // The whole body is compared as bytes, so key order and the lack of blanks count too. Passing
    // the four ids to a single arg() call fills all the places in one pass.
    EXPECT_EQ(log[2].body, QStringLiteral(R"({"deviceId":"%1","batchId":"%2","operations":[)"
                                          R"({"operationId":"%3","recipeId":"brisket","favorite":true},)"
                                          R"({"operationId":"%4","recipeId":"ribs","favorite":false}]})")
                               .arg(phone, batch, first, second)
                               .toUtf8());
    EXPECT_EQ(log[2].headers.value("content-type"), u"application/json; charset=utf-8");
    EXPECT_EQ(log[3].method, u"GET");
    // With no cursor the parameter is left out altogether rather than sent empty, while the limit
    // of 200 goes with both pulls.
    EXPECT_EQ(log[3].query, QStringLiteral("deviceId=%1&limit=200").arg(laptop));
    // The server's cursors hold "+", "/" and "="; the next pull hands one back intact.
    EXPECT_EQ(log[4].query, QStringLiteral("deviceId=%1&limit=200&cursor=%2")
                                .arg(laptop, QString::fromLatin1(QUrl::toPercentEncoding(page.nextCursor))));
    for (const LoggedSyncRequest &request : log) {
        EXPECT_EQ(request.headers.value("authorization"), u"Bearer alice-token");
        EXPECT_EQ(request.headers.value("accept"), u"application/json");
        // A content type must be present exactly when the request is not a GET; the method is
        // printed on failure because the loop hides which entry failed.
        EXPECT_EQ(request.hasHeader("content-type"), request.method != u"GET") << request.method.toStdString();
    }
    // The client asks the gateway for a token that stays valid for at least this long. value(0)
    // yields a default instead of stopping the test if the gateway was not asked, so that case
    // shows up as a plain mismatch.
    EXPECT_EQ(gateway.askedValidities().value(0), std::chrono::seconds(60));
}

TEST_F(FavoriteSyncApiTest, CursorArrivesByteForByteAfterDecoding)
{
    // Each special character here means something in a query. Left unescaped, the "&" would end
    // the parameter early and the server would see only "a+b/c=d".
    const QString cursor = QStringLiteral("a+b/c=d&e f");
    // The canned page spares the server from having to understand a made-up cursor. Its own
    // nextCursor is "n" because the client refuses an answer without one.
    server.addFault(R"({"method":"GET","path":"/api/v1/sync/favorites/changes",
                        "respond":{"status":200,"json":{"changes":[],"nextCursor":"n","hasMore":false}}})");

    runTask(api.getFavoriteChanges(cursor, newUuid()));

    const QList<LoggedSyncRequest> log = apiRequests();
    ASSERT_EQ(log.size(), 1);
    const QString raw = log[0].query;
    // Only the end is compared, as a random device id comes before it. The blank must become %20
    // and the plus %2B, so that no decoder can mix the two up.
    EXPECT_TRUE(raw.endsWith(u"&limit=200&cursor=a%2Bb%2Fc%3Dd%26e%20f")) << raw.toStdString();
    // Decoded as a form (where "+" would become a blank) and as a URL query alike.
    EXPECT_EQ(QUrlQuery(raw).queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded), cursor);
    EXPECT_EQ(QUrl::fromPercentEncoding(raw.section(QStringLiteral("cursor="), 1).toLatin1()), cursor);
}

TEST_F(FavoriteSyncApiTest, MissingOrBlankTokenSendsNothing)
{
    // No token at all and a token of nothing but white space must end the same way, as if nobody
    // were signed in.
    for (const std::optional<QString> &token : {std::optional<QString>(), std::optional<QString>(QStringLiteral(" \t "))}) {
        gateway.setAccessToken(token);

        const SyncFailure failure = failureOf(api.getFavoriteChanges(std::nullopt, newUuid()));

        EXPECT_EQ(failure.type, typeid(FavoriteSyncUnauthenticated));
        EXPECT_EQ(failure.message, u"Sign-in is required.");
        // The client supplies this 401 itself: the empty request log after the loop shows that no
        // server was asked.
        EXPECT_EQ(failure.status, 401);
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

const QString favoritesChangesPath = QStringLiteral("/api/v1/sync/favorites/changes");

// A one-change page, as JSON text, with `changedAt` and `version` as written.
QByteArray pageWith(const char *changedAt, const char *version)
{
    // The page is a JSON text inside a JSON string, hence the escaped quotes. Version and
    // changedAt go in as raw text, so 1.0 or 1e0 reach the client exactly as written, and a caller
    // who wants a string value must bring its escaped quotes along.
    return QStringLiteral(R"({"method":"GET","path":"%1","respond":{"status":200,"body":)"
                          R"("{\"changes\":[{\"recipeId\":\"r\",\"favorite\":true,\"version\":%2,\"changedAt\":%3}],)"
                          R"(\"nextCursor\":\"n\",\"hasMore\":false}"}})")
        .arg(favoritesChangesPath, QString::fromLatin1(version), QString::fromLatin1(changedAt))
        .toUtf8();
}

TEST_F(FavoriteSyncApiTest, FailuresMapToTheirErrorsStatusesAndMessages)
{
    // A registered device is needed here because rows such as padTo or closeAfterBytes bring no
    // answer of their own, unlike the rows with a "respond" part.
    const QString device = newUuid();
    runTask(api.registerDevice(device, currentSyncPlatform()));
    // Covers 404 and 503 as well as connections that time out or break off. Other statuses without
    // an error type of their own, such as 429, 500 and 502, become protocol errors.
    const std::type_index unavailable = typeid(FavoriteSyncUnavailable);
    const std::type_index protocol = typeid(FavoriteSyncProtocolException);
    // Each row gives the fault, the error type, the message and the status; a final true means the
    // message is only a prefix. The 500 row with three texts shows the choice: a blank detail is
    // passed over, title wins over message, and "  Busy  " is trimmed to "Busy". With no usable
    // text the message names the status. Failures in reading an otherwise good answer carry no
    // status. The size row is one byte over the limit that BodyOfExactlyTheCapIsRead tests from
    // below.
    expectFaultFailures(server, favoritesChangesPath, {
        {R"({"path":"%1","respond":{"status":404,"json":{"detail":"No such feed."}}})", unavailable,
         "No such feed.", 404},
        {R"({"path":"%1","respond":{"status":503,"json":{}}})", unavailable,
         "Favorite sync failed with HTTP 503.", 503},
        {R"({"path":"%1","respond":{"status":429,"json":{"message":"Slow down."}}})", protocol, "Slow down.",
         429},
        {R"({"path":"%1","respond":{"status":502,"body":""}})", protocol, "Favorite sync failed with HTTP 502.",
         502},
        {R"({"path":"%1","respond":{"status":401,"json":{"title":"Expired"}}})",
         typeid(FavoriteSyncUnauthenticated), "Expired", 401},
        {R"({"path":"%1","respond":{"status":403,"json":{}}})", typeid(FavoriteSyncForbidden),
         "Favorite sync failed with HTTP 403.", 403},
        {R"({"path":"%1","respond":{"status":409,"json":{}}})", typeid(FavoriteSyncConflict),
         "Favorite sync failed with HTTP 409.", 409},
        {R"({"path":"%1","respond":{"status":410,"json":{}}})", typeid(FavoriteSyncDeviceRevoked),
         "Favorite sync failed with HTTP 410.", 410},
        {R"({"path":"%1","respond":{"status":500,"json":{"detail":"  ","title":"  Busy  ","message":"no"}}})", protocol,
         "Busy", 500},
        {R"({"path":"%1","respond":{"status":500,"body":"<html>oops</html>"}})", protocol,
         "Favorite sync failed with HTTP 500.", 500},
        {R"({"path":"%1","padTo":1048577})", protocol, "Sync response is too large.", std::nullopt},
        {R"({"path":"%1","redirectTo":"other","status":302})", protocol,
         "Favorite sync failed with HTTP 302.", 302},
        {R"({"path":"%1","headDelayMs":3000})", unavailable,
         "Favorite sync timed out: ", std::nullopt, true},
        {R"({"path":"%1","stallAfterBytes":5})", unavailable,
         "Favorite sync response timed out: response body exceeded 400 ms", std::nullopt},
        {R"({"path":"%1","closeAfterBytes":5})", unavailable,
         "Favorite sync response failed: ", std::nullopt, true},
        {R"({"path":"%1","respond":{"status":200,"body":"{\"changes\":"}})", protocol,
         "Invalid JSON response: ", std::nullopt, true},
        {R"({"path":"%1","respond":{"status":200,"body":"[]"}})", protocol,
         "response body must be a JSON object.", std::nullopt},
        {R"({"path":"%1","respond":{"status":200,"json":{"changes":[],"hasMore":false}}})", protocol,
         "nextCursor must be a non-empty string.", std::nullopt},
    },
                        [&] { return quickApi.getFavoriteChanges(std::nullopt, device); });
    // The redirect's target never heard from the client, so no token went there.
    for (const LoggedSyncRequest &request : server.requests()) {
        // A request that followed the 302 would be logged under another listener's name, so the
        // redirect has to surface as an error instead.
        EXPECT_EQ(request.listener, u"main");
    }
}

TEST_F(FavoriteSyncApiTest, FailuresBeforeAnyAnswer)
{
    // Nothing listens on port 1 (a privileged port no test binds).
    HttpFavoriteSyncApi unreachable(QUrl(QStringLiteral("http://127.0.0.1:1/")), gateway, transport());
    // A refused connection counts as unavailable, like a 503, but has no status because no HTTP
    // answer came.
    const SyncFailure refused = failureOf(unreachable.getFavoriteChanges(std::nullopt, newUuid()));
    EXPECT_EQ(refused.type, typeid(FavoriteSyncUnavailable));
    EXPECT_TRUE(refused.message.startsWith(u"Favorite sync network error: ")) << refused.message.toStdString();
    EXPECT_EQ(refused.status, std::nullopt);

    // A sending failure of another kind is not translated by the favorites client.
    HttpFavoriteSyncApi moduleless(server.baseUrl(), gateway,
                                   std::make_unique<NetworkModuleSyncTransport>(QStringLiteral("/nonexistent/module.so")));
    // The client is built outside expectThrows, so the missing module must surface only when a
    // request is made, and as the transport's own StateError.
    const StateError missing = expectThrows<StateError>(moduleless.listDevices());
    EXPECT_TRUE(missing.message().startsWith(u"The network module could not be loaded")) << missing.message().toStdString();

    // A closed client sends nothing more.
    api.close();
    // Closing comes last because this client cannot be used afterwards.
    EXPECT_EQ(expectThrows<StateError>(api.listDevices()).message(), u"The HTTP client is closed.");
    // Holds for the whole test: the first client aimed at another port, and the other two failed
    // before sending.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FavoriteSyncApiTest, ReadsChangeFieldsStrictly)
{
    struct Case
    {
        const char *changedAt;
        const char *version;
        QString message; // empty: accepted
    };
    // Lower-case "t" and "z" and fractions of a second are accepted, but a blank in place of "T"
    // or a day such as 30 February is not. 1.0 and 1e0 equal 1 as numbers and are still refused,
    // so the check must look at how the number was written.
    const Case cases[] = {
        {R"(\"2026-05-01T10:00:00+02:00\")", "1", {}},
        {R"(\"2026-05-01t10:00:00.250z\")", "7", {}},
        {R"(\"2026-05-01 10:00:00Z\")", "1", QStringLiteral("changedAt must be RFC3339.")},
        {R"(\"2026-02-30T10:00:00Z\")", "1", QStringLiteral("changedAt must be RFC3339.")},
        {R"(\"\")", "1", QStringLiteral("changedAt must be a non-empty string.")},
        {R"(\"2026-05-01T10:00:00Z\")", "1.0", QStringLiteral("version must be a positive integer.")},
        {R"(\"2026-05-01T10:00:00Z\")", "1e0", QStringLiteral("version must be a positive integer.")},
        {R"(\"2026-05-01T10:00:00Z\")", "0", QStringLiteral("version must be a positive integer.")},
        {R"(\"2026-05-01T10:00:00Z\")", R"(\"1\")", QStringLiteral("version must be a positive integer.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.changedAt) + " " + c.version);
        // The fault must be placed before the call. As it supplies the full answer, the random
        // device ids below need no registration.
        server.addFault(pageWith(c.changedAt, c.version));

        if (c.message.isEmpty()) {
            const FavoriteChangePage page = runTask(api.getFavoriteChanges(std::nullopt, newUuid()));
            ASSERT_EQ(page.changes.size(), 1);
            EXPECT_EQ(page.changes[0].changedAt.timeSpec(), Qt::UTC);
        } else {
            const SyncFailure failure = failureOf(api.getFavoriteChanges(std::nullopt, newUuid()));
            EXPECT_EQ(failure.type, typeid(FavoriteSyncProtocolException));
            EXPECT_EQ(failure.message, c.message);
            // The server did answer 200, but an error found while reading the body reports no
            // status.
            EXPECT_EQ(failure.status, std::nullopt);
        }
    }
    // 10:00 at an offset of +02:00 is 08:00 UTC, so the instant has to be converted and not merely
    // relabelled as UTC.
    server.addFault(pageWith(R"(\"2026-05-01T10:00:00+02:00\")", "1"));
    const FavoriteChangePage page = runTask(api.getFavoriteChanges(std::nullopt, newUuid()));
    EXPECT_EQ(page.changes.value(0).changedAt, QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC));
}

TEST_F(FavoriteSyncApiTest, BodyOfExactlyTheCapIsRead)
{
    const QString device = newUuid();
    runTask(api.registerDevice(device, currentSyncPlatform()));
    // 1048576 bytes is 1024 times 1024, the largest body the client reads; the failure table shows
    // that one byte more is refused.
    server.addFault(QStringLiteral(R"({"path":"%1","padTo":1048576})").arg(favoritesChangesPath).toUtf8());

    const FavoriteChangePage page = runTask(api.getFavoriteChanges(std::nullopt, device));

    EXPECT_TRUE(page.changes.isEmpty());
}

TEST_F(FavoriteSyncApiTest, DeviceEndpointsKeepTheirRules)
{
    const QString phone = newUuid();
    const QString laptop = newUuid();
    runTask(api.registerDevice(phone, currentSyncPlatform()));
    // Registered second, so it must head the list below, and with a different platform, so that a
    // mixed-up entry would show.
    runTask(api.registerDevice(laptop, QStringLiteral("macos")));

    // Newest update first.
    const QList<SyncDevice> devices = runTask(api.listDevices());
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].deviceId, laptop);
    EXPECT_EQ(devices[0].platform, u"macos");
    EXPECT_EQ(devices[0].displayName, std::nullopt);
    EXPECT_EQ(devices[1].deviceId, phone);

    // Another account cannot take the id; a revoked id answers 410 everywhere.
    server.addToken(QStringLiteral("bob-token"), QStringLiteral("bob"), allScopes());
    // The same client object now acts as bob, since it takes the token from the gateway for its
    // calls.
    gateway.setAccessToken(QStringLiteral("bob-token"));
    EXPECT_EQ(failureOf(api.registerDevice(phone, currentSyncPlatform())).type, typeid(FavoriteSyncConflict));
    // Revoking another account's device is reported as unavailable, the type a 404 gets, while
    // trying to register its id is a conflict.
    EXPECT_EQ(failureOf(api.revokeDevice(phone)).type, typeid(FavoriteSyncUnavailable));
    gateway.setAccessToken(QStringLiteral("alice-token"));
    runTask(api.revokeDevice(phone));
    // Revoking twice is an error rather than a silent success: the id stays known as revoked, and
    // registering it again does not revive it.
    const SyncFailure again = failureOf(api.revokeDevice(phone));
    EXPECT_EQ(again.type, typeid(FavoriteSyncDeviceRevoked));
    EXPECT_EQ(again.status, 410);
    EXPECT_EQ(failureOf(api.getFavoriteChanges(std::nullopt, phone)).type, typeid(FavoriteSyncDeviceRevoked));
    EXPECT_EQ(failureOf(api.registerDevice(phone, currentSyncPlatform())).type, typeid(FavoriteSyncDeviceRevoked));
    // Only the laptop is left, as revoked devices drop out of the list.
    EXPECT_EQ(runTask(api.listDevices()).size(), 1);
}

TEST_F(FavoriteSyncApiTest, RefusesMalformedDeviceAnswers)
{
    const QString device = newUuid();
    // The quotes are escaped because the entry is placed inside the string body of the fault
    // below.
    const QString entry = QStringLiteral(R"({\"deviceId\":\"%1\",\"displayName\":null,\"platform\":\"linux\",)"
                                         R"(\"createdAt\":\"2026-01-01T00:00:00Z\",\"updatedAt\":\"2026-01-02T00:00:00Z\"})")
                              .arg(device);
    // replace() changes the string it is called on, so each variant starts from a copy of the
    // entry.
    const QString upper = QString(entry).replace(device, device.toUpper());
    const QString unnamed = QString(entry).replace(QStringLiteral(R"(\"displayName\":null,)"), QString());
    const QString numbered = QString(entry).replace(QStringLiteral(R"(\"displayName\":null)"),
                                                     QStringLiteral(R"(\"displayName\":5)"));
    // Well formed as text, yet the client refuses the nil UUID as a device id.
    const QString nil = QString(entry).replace(device, QStringLiteral("00000000-0000-0000-0000-000000000000"));
    struct Case
    {
        QString devices;
        QString message; // empty: accepted
    };
    // Ids are compared as exact text: the same id twice is a duplicate, but its upper-case form
    // counts as a second device. A displayName may be null but must be present.
    const Case cases[] = {
        {entry + u',' + entry, QStringLiteral("Device list contains a duplicate deviceId.")},
        {entry + u',' + upper, {}},
        {unnamed, QStringLiteral("displayName is required.")},
        {numbered, QStringLiteral("displayName must be a string or null.")},
        {nil, QStringLiteral("deviceId must be a UUID.")},
        {QStringLiteral("5"), QStringLiteral("devices entry must be a JSON object.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.devices.toStdString());
        server.addFault(QStringLiteral(R"({"method":"GET","path":"/api/v1/sync/devices",)"
                                       R"("respond":{"status":200,"body":"{\"devices\":[%1]}"}})")
                            .arg(c.devices)
                            .toUtf8());
        if (c.message.isEmpty()) {
            // The one accepted case lists two entries.
            EXPECT_EQ(runTask(api.listDevices()).size(), 2);
        } else {
            const SyncFailure failure = failureOf(api.listDevices());
            EXPECT_EQ(failure.type, typeid(FavoriteSyncProtocolException));
            EXPECT_EQ(failure.message, c.message);
        }
    }

    // Makes the server answer the registration with the id in upper case. The comparison is by
    // exact text, so even this difference counts as another device.
    server.addFault(R"({"method":"PUT","path":"/api/v1/sync/devices/","upperCaseDeviceId":true})");
    EXPECT_EQ(failureOf(api.registerDevice(device, currentSyncPlatform())).message,
              u"Device registration returned a different deviceId.");
}

TEST_F(FavoriteSyncApiTest, RefusesBeforeSendingWhatTheCallerGotWrong)
{
    const SyncFailure nilDevice = failureOf(api.revokeDevice(QStringLiteral("00000000-0000-0000-0000-000000000000")));
    EXPECT_EQ(nilDevice.type, typeid(FavoriteSyncProtocolException));
    EXPECT_EQ(nilDevice.message, u"deviceId must be a UUID.");

    // A wrong number of operations is a RangeError naming the argument, not a sync failure, so it
    // needs expectThrows instead of failureOf.
    const RangeError empty = expectThrows<RangeError>(api.pushFavorites(newUuid(), newUuid(), {}));
    EXPECT_EQ(empty.name(), u"operations.length");
    // One more than a hundred copies of a single operation. They share an operation id, but the
    // error must still be about the length.
    QList<PendingFavoriteOperation> tooMany(101, PendingFavoriteOperation{newUuid(), QStringLiteral("r"), true});
    EXPECT_EQ(expectThrows<RangeError>(api.pushFavorites(newUuid(), newUuid(), tooMany)).name(), u"operations.length");

    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FavoriteSyncApiTest, PushIsIdempotentByOperationId)
{
    const QString device = newUuid();
    runTask(api.registerDevice(device, currentSyncPlatform()));
    const PendingFavoriteOperation operation{newUuid(), QStringLiteral("brisket"), true};

    // Both pushes send the same operation under different batch ids, so only the operation id can
    // tell the server that the second is a repeat.
    runTask(api.pushFavorites(newUuid(), device, {operation}));
    runTask(api.pushFavorites(newUuid(), device, {operation}));

    EXPECT_EQ(runTask(api.getFavoriteChanges(std::nullopt, device)).changes.size(), 1);
}

} // namespace
