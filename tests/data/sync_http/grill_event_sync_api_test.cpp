/*
 * Checks HttpGrillEventSyncApi against the fixture's test server: what it sends, how strictly it
 * reads changes and which errors it raises. gardenParty builds the events used throughout, and
 * snapshotWith turns their JSON text into broken variants, so the values in gardenParty and the
 * texts being replaced must stay in step. Versions tie a push to the server's state: a new event
 * is pushed against version 0, and a later operation must name the version the server last gave.
 * Tests of answers place a fault on the server before pulling, while tests of bad arguments check
 * that the request log stays empty.
 */
#include "data/services/sync/http/http_grill_event_sync_api.h"
#include "data/services/http/sync_request_discipline.h"
#include "domain/models/grill_event_snapshot.h"

#include "sync_api_fixture.h"

#include <nlohmann/json.hpp>

namespace {

const QString grillEventsChangesPath = QStringLiteral("/api/v1/sync/grill-events/changes");
const QString brisket = QStringLiteral("6f1c4a52-1c2b-4c8e-9a51-0b1f5f8d2a10");
// Sorts before the brisket id, since "0" comes before "6"; gardenParty and the JSON texts below
// rely on that order.
const QString corn = QStringLiteral("0a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d");

GrillEvent gardenParty(const QString &eventId, bool withExtras)
{
    // The extras are optional so that tests can cover both a full snapshot and one with absent
    // keys and empty lists. Changing the name, the lanes, the zones or the 15 heating minutes also
    // means changing the replacements in ReadsSnapshotsStrictly.
    GrillEvent::Fields fields;
    fields.eventId = eventId;
    fields.name = QStringLiteral("Garden party");
    fields.servingAtUtc = QDateTime(QDate(2026, 6, 20), QTime(18, 30), Qt::UTC);
    fields.cookingCapacity = 2;
    // In text order, as the canonical snapshot lists them (and so they come back).
    fields.recipeIds = {corn, brisket};
    // The instants here are whole seconds. The canonical text drops milliseconds while a push
    // keeps them, so only whole seconds let a test find the canonical text unchanged in the pushed
    // body.
    fields.createdAtUtc = QDateTime(QDate(2026, 6, 1), QTime(9, 0, 7), Qt::UTC);
    fields.updatedAtUtc = QDateTime(QDate(2026, 6, 2), QTime(10, 15), Qt::UTC);
    if (withExtras) {
        fields.preparationCapacity = 2;
        // Lane 2 goes in before lane 1 on purpose: the pushed JSON must list lane 1 first,
        // whatever the order of insertion.
        fields.preparationStationNames.insert(2, QStringLiteral("Sides"));
        fields.preparationStationNames.insert(1, QStringLiteral("Meat"));
        fields.grills.push_back(GrillEventGrill(QStringLiteral("kettle"), QStringLiteral("Kettle"), 2, 15, 180,
                                                {{2, 120}, {1, 230}}));
        fields.recipeGrillAssignments.insert(corn, QStringLiteral("kettle"));
        fields.recipeGrillAssignments.insert(brisket, QStringLiteral("kettle"));
        // Only the brisket gets a zone, so the corn's assignment shows that a missing zone leaves
        // its key out of the JSON.
        fields.recipeGrillZoneAssignments.insert(brisket, 2);
    }
    return GrillEvent(std::move(fields));
}

// The second client has the short timeout and serves the fault table at the end, where answers are
// delayed or stall.
class GrillEventSyncApiTest : public SyncApiTest
{
protected:
    HttpGrillEventSyncApi api{server.baseUrl(), gateway, transport()};
    HttpGrillEventSyncApi quickApi{server.baseUrl(), gateway, transport(), shortTimeout};
};

TEST_F(GrillEventSyncApiTest, PushedEventsComeBackEqualOnAnotherDevice)
{
    const QString phone = newUuid();
    const QString laptop = newUuid();
    const QString full = newUuid();
    const QString plain = newUuid();
    const GrillEvent fullEvent = gardenParty(full, true);
    const GrillEvent plainEvent = gardenParty(plain, false);
    runTask(api.registerDevice(phone, currentSyncPlatform()));
    runTask(api.registerDevice(laptop, currentSyncPlatform()));
    // The 0 is the expected version and says that the server should not know this event yet. The
    // first successful push makes it version 1.
    const PendingGrillEventOperation upsertFull{newUuid(), GrillEventOperationKind::UpsertEvent, full, 0, fullEvent};
    const PendingGrillEventOperation upsertPlain{newUuid(), GrillEventOperationKind::UpsertEvent, plain, 0, plainEvent};

    const QList<GrillEventPushResult> pushed = runTask(api.push(newUuid(), phone, {upsertFull, upsertPlain}));
    // The delete must name version 1, which the upsert before it produced, and carries no event.
    // The deletion itself counts as a new version, hence the 2 in its result.
    const PendingGrillEventOperation deletePlain{newUuid(), GrillEventOperationKind::DeleteEvent, plain, 1, {}};
    const QString deleteBatch = newUuid();
    const QList<GrillEventPushResult> deleted = runTask(api.push(deleteBatch, phone, {deletePlain}));
    // Pulled as the laptop, so the events have been through JSON in both directions before they
    // are compared.
    const GrillEventChangePage page = runTask(api.pull(std::nullopt, laptop));

    EXPECT_EQ(pushed, (QList<GrillEventPushResult>{
                          {upsertFull.operationId, GrillEventOperationKind::UpsertEvent, full, 1, false},
                          {upsertPlain.operationId, GrillEventOperationKind::UpsertEvent, plain, 1, false}}));
    EXPECT_EQ(deleted, (QList<GrillEventPushResult>{
                           {deletePlain.operationId, GrillEventOperationKind::DeleteEvent, plain, 2, true}}));
    // Three changes for two events: the deletion is an entry of its own and does not replace the
    // earlier upsert of the same event, which still arrives with its content.
    ASSERT_EQ(page.changes.size(), 3);
    EXPECT_EQ(page.changes[0].event, fullEvent);
    // Stops the test before the next line dereferences an event that did not arrive.
    ASSERT_TRUE(page.changes[0].event.has_value());
    EXPECT_EQ(grillEventSnapshotJson(*page.changes[0].event), grillEventSnapshotJson(fullEvent));
    EXPECT_EQ(page.changes[0].version, 1);
    EXPECT_EQ(page.changes[1].event, plainEvent);
    EXPECT_TRUE(page.changes[2].deleted);
    EXPECT_EQ(page.changes[2].event, std::nullopt);
    EXPECT_EQ(page.changes[2].version, 2);

    // The operations in the Part's key order, each snapshot the store's
    // canonical bytes; absent keys are left out, empty lists sent as [].
    const QList<LoggedSyncRequest> log = apiRequests();
    // Two registrations, two pushes and one pull. Entry 2 is the push of both upserts and entry 3
    // the delete.
    ASSERT_EQ(log.size(), 5);
    const QByteArray expected =
        QStringLiteral(R"({"operationId":"%1","kind":"upsertEvent","eventId":"%2","expectedVersion":0,"snapshot":%3})")
            .arg(upsertFull.operationId, full, grillEventSnapshotJson(fullEvent))
            .toUtf8();
    EXPECT_TRUE(log[2].body.contains(expected)) << log[2].body.toStdString();
    // The stations appear in lane order although they were inserted the other way round.
    EXPECT_TRUE(log[2].body.contains(R"("preparationCapacity":2,"preparationStations":[{"lane":1,"name":"Meat"},)"));
    EXPECT_TRUE(log[2].body.contains(
        R"("recipeAssignments":[{"recipeId":"0a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d","grillProfileId":"kettle"},)"));
    const QByteArray plainSnapshot = grillEventSnapshotJson(plainEvent).toUtf8();
    // An unset capacity has no key at all, whereas the list of stations is still there and empty.
    EXPECT_FALSE(plainSnapshot.contains("preparationCapacity"));
    EXPECT_TRUE(plainSnapshot.contains(R"("preparationStations":[],)"));
    EXPECT_TRUE(log[2].body.contains(plainSnapshot));
    // Compared as a whole, which also proves that a delete sends no snapshot key, not even a null
    // one.
    EXPECT_EQ(log[3].body, QStringLiteral(R"({"deviceId":"%1","batchId":"%2","operations":[)"
                                          R"({"operationId":"%3","kind":"deleteEvent","eventId":"%4","expectedVersion":1}]})")
                               .arg(phone, deleteBatch, deletePlain.operationId, plain)
                               .toUtf8());
}

// The pushed snapshot carries each instant to the millisecond (the store's
// canonical text cuts them to whole seconds), and another device reads the
// same instants back.
TEST_F(GrillEventSyncApiTest, PushedInstantsKeepTheirMilliseconds)
{
    const QString phone = newUuid();
    const QString laptop = newUuid();
    const QString eventId = newUuid();
    runTask(api.registerDevice(phone, currentSyncPlatform()));
    runTask(api.registerDevice(laptop, currentSyncPlatform()));
    // Starts from the fields of a plain event and changes only the instants, so nothing but the
    // milliseconds sets this test apart from the one above.
    GrillEvent::Fields fields = gardenParty(eventId, false).fields();
    fields.servingAtUtc = QDateTime(QDate(2026, 6, 20), QTime(18, 30, 0, 450), Qt::UTC);
    fields.createdAtUtc = QDateTime(QDate(2026, 4, 20), QTime(10, 0, 7, 800), Qt::UTC);
    // 5 milliseconds must be written as ".005"; without the leading zeros it would read back as
    // half a second.
    fields.updatedAtUtc = QDateTime(QDate(2026, 4, 20), QTime(10, 0, 8, 5), Qt::UTC);
    const GrillEvent event(std::move(fields));

    runTask(api.push(newUuid(), phone, {{newUuid(), GrillEventOperationKind::UpsertEvent, eventId, 0, event}}));
    const GrillEventChangePage page = runTask(api.pull(std::nullopt, laptop));

    // Entry 2 is the push, after the two registrations. value() gives an empty entry if the log is
    // shorter, so the checks below fail instead of reading past the end.
    const QByteArray body = apiRequests().value(2).body;
    for (const char *instant : {R"("servingAt":"2026-06-20T18:30:00.450Z")",
                                R"("clientCreatedAt":"2026-04-20T10:00:07.800Z")",
                                R"("clientUpdatedAt":"2026-04-20T10:00:08.005Z")"}) {
        EXPECT_TRUE(body.contains(instant)) << instant << " in " << body.toStdString();
    }
    ASSERT_EQ(page.changes.size(), 1);
    // Equality with the event as built shows that no milliseconds were lost on the way back
    // either.
    EXPECT_EQ(page.changes[0].event, event);
}

TEST_F(GrillEventSyncApiTest, VersionMismatchRefusesTheWholeBatch)
{
    const QString device = newUuid();
    const QString known = newUuid();
    runTask(api.registerDevice(device, currentSyncPlatform()));
    // Brings the known event to version 1, so that a second upsert expecting 0 is out of date.
    runTask(api.push(newUuid(), device,
                     {PendingGrillEventOperation{newUuid(), GrillEventOperationKind::UpsertEvent, known, 0,
                                                 gardenParty(known, false)}}));
    const QString fresh = newUuid();
    // The acceptable operation stands first. If the server applied operations one by one until one
    // failed, the fresh event would already be stored when the conflict came up.
    const QList<PendingGrillEventOperation> batch{
        {newUuid(), GrillEventOperationKind::UpsertEvent, fresh, 0, gardenParty(fresh, false)},
        {newUuid(), GrillEventOperationKind::UpsertEvent, known, 0, gardenParty(known, true)}};

    const SyncFailure failure = failureOf(api.push(newUuid(), device, batch));

    EXPECT_EQ(failure.type, typeid(GrillEventSyncConflict));
    EXPECT_EQ(failure.status, 409);
    // Only the change from the first push is there, so nothing of the refused batch was kept, not
    // even its valid part.
    EXPECT_EQ(runTask(api.pull(std::nullopt, device)).changes.size(), 1);
}

TEST_F(GrillEventSyncApiTest, InvalidOperationsSendNothing)
{
    const QString id = newUuid();
    const GrillEvent event = gardenParty(id, false);
    struct Case
    {
        PendingGrillEventOperation operation;
        QString message;
    };
    // The first four break the rules that tie kind, version and event together: a delete needs a
    // version above 0 and no event, an upsert needs an event and a version that is not negative.
    // They share one message; the last two are ids that are not UUIDs and name the field.
    const Case cases[] = {
        {{newUuid(), GrillEventOperationKind::DeleteEvent, id, 0, {}},
         QStringLiteral("A pending grill event operation is invalid.")},
        {{newUuid(), GrillEventOperationKind::DeleteEvent, id, 2, event},
         QStringLiteral("A pending grill event operation is invalid.")},
        {{newUuid(), GrillEventOperationKind::UpsertEvent, id, 0, {}},
         QStringLiteral("A pending grill event operation is invalid.")},
        {{newUuid(), GrillEventOperationKind::UpsertEvent, id, -1, event},
         QStringLiteral("A pending grill event operation is invalid.")},
        {{QStringLiteral("op-1"), GrillEventOperationKind::UpsertEvent, id, 0, event},
         QStringLiteral("operationId must be a UUID.")},
        {{newUuid(), GrillEventOperationKind::UpsertEvent, QStringLiteral("event-1"), 0, event},
         QStringLiteral("eventId must be a UUID.")},
    };
    for (const Case &c : cases) {
        const QList<PendingGrillEventOperation> operations{c.operation};
        // An unregistered device will do, because the call has to fail before the server is
        // involved.
        const SyncFailure failure = failureOf(api.push(newUuid(), newUuid(), operations));
        EXPECT_EQ(failure.type, typeid(GrillEventSyncProtocolException));
        EXPECT_EQ(failure.message, c.message);
    }
    // This operation is invalid in itself, yet the error names batchId, so the batch id is checked
    // before the operations.
    const QList<PendingGrillEventOperation> one{cases[0].operation};
    EXPECT_EQ(failureOf(api.push(QStringLiteral("b"), newUuid(), one)).message, u"batchId must be a UUID.");
    EXPECT_EQ(failureOf(api.pull(std::nullopt, QStringLiteral("d"))).message, u"deviceId must be a UUID.");
    EXPECT_EQ(failureOf(api.registerDevice(QStringLiteral("d"), QStringLiteral("linux"))).message,
              u"deviceId must be a UUID.");
    // Covers the loop and the three single calls together: all of them were refused on the
    // client's side.
    EXPECT_TRUE(server.requests().isEmpty());
}

// A valid snapshot's JSON text with the replacements applied.
QString snapshotWith(const QList<std::pair<QString, QString>> &replacements)
{
    // Built afresh on each call with a random event id, always with the extras, as most
    // replacements aim at stations, zones and assignments.
    QString text = grillEventSnapshotJson(gardenParty(newUuid(), true));
    for (const auto &[from, to] : replacements) {
        // Without this check a text that no longer occurs would leave the snapshot valid, and the
        // case would fail later with a misleading "accepted". Replacements run in order over the
        // whole text, so a later one sees the result of those before it.
        EXPECT_TRUE(text.contains(from)) << from.toStdString();
        text.replace(from, to);
    }
    return text;
}

TEST_F(GrillEventSyncApiTest, ReadsSnapshotsStrictly)
{
    const QString valid = snapshotWith({});
    // The change holds everything but the eventId, which the loop adds, so a case can leave out or
    // contradict any other member.
    struct Case
    {
        const char *name;
        QString change; // members of the change after "eventId"
        QString message;
        bool messageIsPrefix = false;
    };
    // Wraps a snapshot in a change that is otherwise valid, so that the snapshot is the only thing
    // left to object to.
    const auto changeWith = [](const QString &snapshot) {
        return QStringLiteral(R"("deleted":false,"snapshot":%1,"version":1,"changedAt":"2026-06-01T00:00:00Z")")
            .arg(snapshot);
    };
    // Turning lane 2 into lane 1 gives two stations in one lane, and the zones are doubled in the
    // same way. Numbers must be written as integers, so 1.0 is refused with another message than
    // 0, which has the right form but the wrong range. A deleted change may omit the snapshot key,
    // as the version cases do, but must not have a snapshot.
    const Case cases[] = {
        {"deleted with a snapshot",
         QStringLiteral(R"("deleted":true,"snapshot":%1,"version":1,"changedAt":"2026-06-01T00:00:00Z")").arg(valid),
         QStringLiteral("A grill event change has inconsistent deletion state.")},
        {"not deleted without a snapshot", QStringLiteral(R"("deleted":false,"version":1,"changedAt":"2026-06-01T00:00:00Z")"),
         QStringLiteral("A grill event change has inconsistent deletion state.")},
        {"snapshot as text", changeWith(QStringLiteral(R"("{}")")), QStringLiteral("snapshot must be a JSON object.")},
        {"untrimmed name", changeWith(snapshotWith({{R"("name":"Garden party")", R"("name":"Garden party ")"}})),
         QStringLiteral("name must be trimmed.")},
        {"repeated lane", changeWith(snapshotWith({{R"({"lane":2,)", R"({"lane":1,)"}})),
         QStringLiteral("Preparation station lanes must be unique.")},
        {"lane 0", changeWith(snapshotWith({{R"({"lane":1,)", R"({"lane":0,)"}})), QStringLiteral("lane must be positive.")},
        {"lane 1.0", changeWith(snapshotWith({{R"({"lane":1,)", R"({"lane":1.0,)"}})),
         QStringLiteral("lane must be an integer.")},
        {"repeated zone", changeWith(snapshotWith({{R"({"zone":2,)", R"({"zone":1,)"}})),
         QStringLiteral("Grill zone targets must be unique.")},
        {"numeric recipe id", changeWith(snapshotWith({{QStringLiteral(R"("recipeIds":["%1")").arg(corn),
                                                        QStringLiteral(R"("recipeIds":[5)")}})),
         QStringLiteral("recipeIds entries must be UUID strings.")},
        {"recipe id that is not a UUID",
         changeWith(snapshotWith({{QStringLiteral(R"("recipeIds":["%1")").arg(corn), QStringLiteral(R"("recipeIds":["corn")")}})),
         QStringLiteral("recipeIds entry must be a UUID.")},
        {"heating minutes as text", changeWith(snapshotWith({{R"("heatingMinutes":15)", R"("heatingMinutes":"15")"}})),
         QStringLiteral("heatingMinutes must be an integer or null.")},
        {"a single recipe",
         changeWith(snapshotWith({{QStringLiteral(R"("recipeIds":["%1","%2"])").arg(corn, brisket),
                                   QStringLiteral(R"("recipeIds":["%1"])").arg(corn)},
                                  {R"("recipeAssignments":[{"recipeId":"0a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d","grillProfileId":"kettle"},)",
                                   R"("recipeAssignments":[)"},
                                  {R"(,"grillZone":2)", ""}})),
         QStringLiteral("Invalid grill event snapshot: "), true},
        {"version 0", QStringLiteral(R"("deleted":true,"version":0,"changedAt":"2026-06-01T00:00:00Z")"),
         QStringLiteral("version must be positive.")},
        {"version 1.0", QStringLiteral(R"("deleted":true,"version":1.0,"changedAt":"2026-06-01T00:00:00Z")"),
         QStringLiteral("version must be an integer.")},
        {"changedAt with an offset but no seconds",
         QStringLiteral(R"("deleted":true,"version":1,"changedAt":"2026-06-01T10:00+02:00")"),
         QStringLiteral("changedAt must be RFC3339.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString page = QStringLiteral(R"({"changes":[{"eventId":"%1",%2}],"nextCursor":"n","hasMore":false})")
                                 .arg(newUuid(), c.change);
        // The JSON library escapes the page when it becomes the body string, so the cases above
        // can be written with plain quotes. The page stays text throughout, which keeps a number
        // such as 1.0 as written.
        nlohmann::json fault{{"path", grillEventsChangesPath.toStdString()},
                             {"respond", {{"status", 200}, {"body", page.toStdString()}}}};
        server.addFault(QByteArray::fromStdString(fault.dump()));

        // Caught by hand because the check below needs the exception object for its toString().
        // Reaching ADD_FAILURE means the bad page was read without complaint.
        try {
            runTask(api.pull(std::nullopt, newUuid()));
            ADD_FAILURE() << "accepted";
        } catch (const GrillEventSyncProtocolException &error) {
            EXPECT_TRUE(c.messageIsPrefix ? error.message().startsWith(c.message) : error.message() == c.message)
                << error.message().toStdString();
            // The text form is the type's name, a colon and the message.
            EXPECT_EQ(error.toString(), QStringLiteral("GrillEventSyncProtocolException: ") + error.message());
        }
    }
}

TEST_F(GrillEventSyncApiTest, TransportFailuresUseTheGrillEventTexts)
{
    const QString device = newUuid();
    runTask(api.registerDevice(device, currentSyncPlatform()));
    // A body of exactly 1048576 bytes is still read; the table below has the case one byte larger,
    // which is refused.
    server.addFault(QStringLiteral(R"({"path":"%1","padTo":1048576})").arg(grillEventsChangesPath).toUtf8());
    EXPECT_TRUE(runTask(api.pull(std::nullopt, device)).changes.isEmpty());
    // Rows are laid out as fault, type, message, status and, where the message is only a prefix,
    // true. Statuses map to types as for favorites, but the texts are this client's own: a stalled
    // body is reported as "response failed", where the favorites client says "response timed out".
    // The texts of the server are trimmed, so " Gone away " becomes "Gone away".
    expectFaultFailures(server, grillEventsChangesPath, {
        {R"({"path":"%1","respond":{"status":404,"json":{"detail":" Gone away "}}})", typeid(GrillEventSyncUnavailable),
         "Gone away", 404},
        {R"({"path":"%1","respond":{"status":503,"json":{"message":"Maintenance"}}})",
         typeid(GrillEventSyncUnavailable), "Maintenance", 503},
        {R"({"path":"%1","respond":{"status":429,"json":{}}})", typeid(GrillEventSyncProtocolException),
         "Grill event sync failed with HTTP 429.", 429},
        {R"({"path":"%1","respond":{"status":502,"body":"bad gateway"}})", typeid(GrillEventSyncProtocolException),
         "Grill event sync failed with HTTP 502.", 502},
        {R"({"path":"%1","padTo":1048577})", typeid(GrillEventSyncProtocolException),
         "Grill event sync response is too large.", std::nullopt},
        {R"({"path":"%1","stallAfterBytes":3})", typeid(GrillEventSyncUnavailable),
         "Grill event sync response failed: response body exceeded 400 ms", std::nullopt},
        {R"({"path":"%1","closeAfterBytes":2})", typeid(GrillEventSyncUnavailable), "Grill event sync response failed: ",
         std::nullopt, true},
        {R"({"path":"%1","headDelayMs":3000})", typeid(GrillEventSyncUnavailable), "Grill event sync timed out: ",
         std::nullopt, true},
        {R"({"path":"%1","redirectTo":"other","status":302})", typeid(GrillEventSyncProtocolException),
         "Grill event sync failed with HTTP 302.", 302},
    },
                        [&] { return quickApi.pull(std::nullopt, device); });
    // Done after the table, whose calls need a token to get as far as the server.
    gateway.setAccessToken(std::nullopt);
    // The log still holds the registration and the requests of the table, so it has to be emptied
    // before the pull for the last check to mean anything.
    server.reset();
    EXPECT_EQ(failureOf(api.pull(std::nullopt, device)).type, typeid(GrillEventSyncUnauthenticated));
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
