/*
 * Carries grill events to and from the account sync API. Pulled snapshots go through
 * decodeSnapshot(), where the reader checks the JSON and the GrillEvent constructor applies the
 * event's own rules; pending operations are checked by isConsistent() before a batch leaves. One
 * bad entry fails the whole page or batch. Failures raised through grillEventFamily() come out as
 * GrillEventSyncException subclasses.
 */
#include "data/services/sync/http/http_grill_event_sync_api.h"

#include "data/services/sync/http/sync_device_registration.h"
#include "data/services/http/sync_request_discipline.h"
#include "domain/models/grill_event_snapshot.h"

#include <QSet>

#include <limits>

namespace {

const SyncFamily &grillEventFamily()
{
    // Lives until the program ends, so the request code can keep a reference. Both body prefixes
    // are the same text: a body that timed out and one that broke off differ only in what follows
    // the prefix.
    static const SyncFamily family{
        .timedOutPrefix = QStringLiteral("Grill event sync timed out: "),
        .networkErrorPrefix = QStringLiteral("Grill event sync network error: "),
        .failedPrefix = QStringLiteral("Grill event sync failed: "),
        .bodyTimedOutPrefix = QStringLiteral("Grill event sync response failed: "),
        .bodyFailedPrefix = QStringLiteral("Grill event sync response failed: "),
        .tooLargeMessage = QStringLiteral("Grill event sync response is too large."),
        .httpFailedPrefix = QStringLiteral("Grill event sync failed with HTTP "),
        .blankTokenIsMissing = false,
        .raise = &throwGrillEventSyncError,
    };
    return family;
}

// An integer the reader accepted, for the event's int fields; a value beyond
// them stays out of range, so the event's own rules refuse it.
int clamped(qint64 value)
{
    // For 4294967300 a plain conversion would give a believable 4; clamping gives 2147483647,
    // which the event's rules can still recognize as too large.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<int> clamped(std::optional<qint64> value)
{
    // An absent value stays absent and does not turn into 0.
    return value ? std::optional<int>(clamped(*value)) : std::nullopt;
}

GrillEventGrill decodeGrill(const SyncJsonReader &read, const SyncJson &value)
{
    const SyncJson &entry = read.object(value, "grills entry");
    GrillEventGrill::ZoneTargets zoneTargets;
    for (const SyncJson &targetValue : read.list(entry, "zoneTargetTemperaturesCelsius")) {
        const SyncJson &target = read.object(targetValue, "zone target entry");
        const int zone = clamped(read.integerAtLeastOne(target, "zone"));
        // Tested first because insert() would replace the earlier entry: zone 1 at 200 and again
        // at 250 is an error, not a silent 250. Zones beyond the int range clamp to the same
        // number, so two of them count as repeated too.
        if (zoneTargets.contains(zone)) {
            read.family().protocolError(QStringLiteral("Grill zone targets must be unique."));
        }
        zoneTargets.insert(zone, clamped(read.integer(target, "targetTemperatureCelsius")));
    }
    // Read into locals one after the other, so the first bad field in this order is the one
    // reported; as constructor arguments their order would be unspecified.
    QString profileId = read.trimmedString(entry, "profileId");
    QString name = read.trimmedString(entry, "name");
    const int cookingZones = clamped(read.integerAtLeastOne(entry, "cookingZones"));
    const auto heatingMinutes = clamped(read.optionalInteger(entry, "heatingMinutes"));
    const auto targetTemperature = clamped(read.optionalInteger(entry, "targetTemperatureCelsius"));
    return GrillEventGrill(std::move(profileId), std::move(name), cookingZones, heatingMinutes, targetTemperature,
                           std::move(zoneTargets));
}

GrillEvent decodeSnapshotFields(const SyncJsonReader &read, const QString &eventId, const SyncJson &snapshot)
{
    GrillEvent::Fields fields;
    // The id comes from the surrounding change entry; the snapshot itself is not asked for one.
    fields.eventId = eventId;

    for (const SyncJson &value : read.list(snapshot, "preparationStations")) {
        const SyncJson &station = read.object(value, "preparationStations entry");
        const int lane = clamped(read.integerAtLeastOne(station, "lane"));
        // Lanes need to be unique but not consecutive at this point: 1 and 3 pass, 2 and 2 do not.
        if (fields.preparationStationNames.contains(lane)) {
            read.family().protocolError(QStringLiteral("Preparation station lanes must be unique."));
        }
        fields.preparationStationNames.insert(lane, read.trimmedString(station, "name"));
    }
    for (const SyncJson &value : read.list(snapshot, "grills")) {
        fields.grills.push_back(decodeGrill(read, value));
    }
    for (const SyncJson &value : read.list(snapshot, "recipeAssignments")) {
        const SyncJson &assignment = read.object(value, "recipeAssignments entry");
        const QString recipeId = read.uuid(assignment, "recipeId");
        if (fields.recipeGrillAssignments.contains(recipeId)) {
            read.family().protocolError(QStringLiteral("Recipe assignments must be unique."));
        }
        fields.recipeGrillAssignments.insert(recipeId, read.trimmedString(assignment, "grillProfileId"));
        // The zone is optional, so a recipe can have a grill and no zone. It then appears in
        // recipeGrillAssignments alone, and a lookup in the zone map has to expect a miss.
        if (const auto zone = read.optionalInteger(assignment, "grillZone")) {
            fields.recipeGrillZoneAssignments.insert(recipeId, clamped(*zone));
        }
    }
    for (const SyncJson &value : read.list(snapshot, "recipeIds")) {
        // These entries are bare strings, not fields of an object, so the type is tested by hand.
        // Without the test get() would throw the JSON library's type error. The order of the list
        // is kept.
        if (!value.is_string()) {
            read.family().protocolError(QStringLiteral("recipeIds entries must be UUID strings."));
        }
        QString recipeId = QString::fromStdString(value.get<std::string>());
        read.validateUuid(recipeId, QStringLiteral("recipeIds entry"));
        fields.recipeIds.append(std::move(recipeId));
    }
    fields.name = read.trimmedString(snapshot, "name");
    fields.servingAtUtc = read.instant(snapshot, "servingAt");
    fields.cookingCapacity = clamped(read.integerAtLeastOne(snapshot, "cookingCapacity"));
    fields.preparationCapacity = clamped(read.optionalInteger(snapshot, "preparationCapacity"));
    fields.createdAtUtc = read.instant(snapshot, "clientCreatedAt");
    fields.updatedAtUtc = read.instant(snapshot, "clientUpdatedAt");
    // The constructor can still refuse fields that were well-formed JSON; decodeSnapshot() turns
    // that refusal into a protocol error.
    return GrillEvent(std::move(fields));
}

// The event a pulled snapshot describes; every failure that is not already a
// grill event sync error becomes "Invalid grill event snapshot: " and its text.
GrillEvent decodeSnapshot(const SyncJsonReader &read, const QString &eventId, const SyncJson &snapshot)
{
    // The first matching handler wins, so they run from the specific to the general. Errors of the
    // sync family pass unchanged, which keeps the reader's own messages free of a second prefix.
    try {
        return decodeSnapshotFields(read, eventId, snapshot);
    } catch (const GrillEventSyncException &) {
        throw;
    } catch (const ArgumentError &error) {
        // For an argument called name with the message "is blank" the text ends in "Invalid
        // argument (name): is blank"; with an empty message it stops after the bracket. Both
        // values go into one arg() call, so a percent sign and digit inside the first is not taken
        // for a placeholder.
        const QString detail = error.message().isEmpty() ? QString() : QStringLiteral(": ") + error.message();
        read.family().protocolError(QStringLiteral("Invalid grill event snapshot: Invalid argument (%1)%2")
                                        .arg(error.name(), detail));
    } catch (const PyrelloError &error) {
        read.family().protocolError(QStringLiteral("Invalid grill event snapshot: ") + error.message());
    } catch (const std::exception &error) {
        read.family().protocolError(QStringLiteral("Invalid grill event snapshot: ") + QString::fromUtf8(error.what()));
    }
}

// The store's canonical snapshot, embedded as an object, with the instants
// to the millisecond: for whole seconds the bytes sent are the canonical text.
SyncJson encodeSnapshot(const GrillEvent &event)
{
    // Parsed back into JSON because the text itself would be sent as one quoted string instead of
    // an object.
    return SyncJson::parse(grillEventSnapshotJson(event, SnapshotInstants::Milliseconds).toStdString());
}

bool isConsistent(const PendingGrillEventOperation &operation)
{
    // Checks version and content together. An upsert needs an event and may expect version 0; a
    // delete must carry no event and expect at least 1, so a delete at version 0 is refused. A
    // negative version fails for both kinds.
    if (operation.expectedVersion < 0) {
        return false;
    }
    switch (operation.kind) {
    case GrillEventOperationKind::UpsertEvent:
        return operation.event.has_value();
    case GrillEventOperationKind::DeleteEvent:
        return !operation.event && operation.expectedVersion >= 1;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

} // namespace

HttpGrillEventSyncApi::HttpGrillEventSyncApi(QUrl apiBaseUrl, AuthGateway &gateway,
                                             std::unique_ptr<SyncHttpTransport> transport,
                                             std::chrono::milliseconds timeout, std::chrono::milliseconds deadline)
    : _http(std::make_unique<SyncRequestDiscipline>(grillEventFamily(), std::move(apiBaseUrl), gateway,
                                                    std::move(transport), timeout, deadline))
{
}

// Defined here, where SyncRequestDiscipline is a complete type; the unique_ptr could not delete it
// from the header's forward declaration.
HttpGrillEventSyncApi::~HttpGrillEventSyncApi() = default;

QCoro::Task<GrillEventChangePage> HttpGrillEventSyncApi::pull(std::optional<QString> cursor, QString deviceId)
{
    const SyncJsonReader &read = _http->reader();
    // Runs before the request is built, so a malformed id costs no round trip.
    read.validateUuid(deviceId, QStringLiteral("deviceId"));
    const QUrl url =
        _http->endpoint(QStringLiteral("/api/v1/sync/grill-events/changes"), syncPageQuery(deviceId, cursor));
    auto sending = _http->requestObject(QByteArrayLiteral("GET"), url);
    const SyncJson response = co_await std::move(sending);
    GrillEventChangePage page;
    for (const SyncJson &value : read.list(response, "changes")) {
        const SyncJson &entry = read.object(value, "changes entry");
        RemoteGrillEventChange change;
        change.eventId = read.uuid(entry, "eventId");
        change.deleted = read.boolean(entry, "deleted");
        const SyncJson &snapshot = SyncJsonReader::member(entry, "snapshot");
        // Exactly one of the two must hold: deleted with a null snapshot, or not deleted with a
        // snapshot. Deleted with a snapshot, or kept without one, is a contradiction.
        if (snapshot.is_null() != change.deleted) {
            read.family().protocolError(QStringLiteral("A grill event change has inconsistent deletion state."));
        }
        if (!snapshot.is_null()) {
            // A snapshot that cannot be decoded ends the pull before the page is returned, so the
            // caller gets neither the changes before it nor the next cursor.
            change.event = decodeSnapshot(read, change.eventId, read.object(snapshot, "snapshot"));
        }
        change.version = read.integerAtLeastOne(entry, "version");
        change.changedAt = read.instant(entry, "changedAt");
        page.changes.append(std::move(change));
    }
    page.nextCursor = read.string(response, "nextCursor");
    page.hasMore = read.boolean(response, "hasMore");
    co_return page;
}

QCoro::Task<QList<GrillEventPushResult>> HttpGrillEventSyncApi::push(QString batchId, QString deviceId,
                                                                    QList<PendingGrillEventOperation> operations)
{
    // Every check on the batch, its ids and its operations comes before the POST. One invalid
    // operation therefore stops the whole batch with nothing sent.
    SyncRequestDiscipline::checkBatchSize(operations.size());
    const SyncJsonReader &read = _http->reader();
    read.validateUuid(deviceId, QStringLiteral("deviceId"));
    read.validateUuid(batchId, QStringLiteral("batchId"));
    SyncJson sent = SyncJson::array();
    for (const PendingGrillEventOperation &operation : operations) {
        read.validateUuid(operation.operationId, QStringLiteral("operationId"));
        read.validateUuid(operation.eventId, QStringLiteral("eventId"));
        if (!isConsistent(operation)) {
            read.family().protocolError(QStringLiteral("A pending grill event operation is invalid."));
        }
        SyncJson item = SyncJson::object();
        item["operationId"] = operation.operationId.toStdString();
        item["kind"] = grillEventOperationKindName(operation.kind).toStdString();
        item["eventId"] = operation.eventId.toStdString();
        // The version the change builds on; when another version came first the server answers
        // 409, which surfaces as GrillEventSyncConflict.
        item["expectedVersion"] = operation.expectedVersion;
        // A delete leaves the snapshot key out altogether, while pulled deletions carry a null
        // there.
        if (operation.event) {
            item["snapshot"] = encodeSnapshot(*operation.event);
        }
        sent.push_back(std::move(item));
    }
    SyncJson request = SyncRequestDiscipline::pushBody(deviceId, batchId, std::move(sent));

    const QUrl url = _http->endpoint(QStringLiteral("/api/v1/sync/grill-events/push"));
    auto sending = _http->requestObject(QByteArrayLiteral("POST"), url, std::move(request));
    const SyncJson response = co_await std::move(sending);
    QList<GrillEventPushResult> results;
    for (const SyncJson &value : read.list(response, "results")) {
        const SyncJson &entry = read.object(value, "results entry");
        GrillEventPushResult result;
        result.operationId = read.uuid(entry, "operationId");
        // The name is mapped back to the enum; one outside the supported kinds fails the call with
        // this message.
        result.kind =
            _http->kind(entry, &grillEventOperationKindFromName, "kind must be a supported grill event operation.");
        result.eventId = read.uuid(entry, "eventId");
        result.serverVersion = read.integerAtLeastOne(entry, "version");
        result.deleted = read.boolean(entry, "deleted");
        results.append(std::move(result));
    }
    co_return results;
}

QCoro::Task<> HttpGrillEventSyncApi::registerDevice(QString deviceId, QString platform)
{
    // Returns the helper's task directly. It works on *_http by reference, so this object has to
    // outlive the task.
    return registerCheckedDevice(*_http, std::move(deviceId), std::move(platform));
}

void HttpGrillEventSyncApi::close()
{
    _http->close();
}
