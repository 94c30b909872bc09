#pragma once

#include "domain/models/grill_event.h"

#include <QDateTime>
#include <QString>

// The canonical snapshot of a grill event: compact JSON with the event's
// content in a fixed key order, without its id and its reminder flag (the id
// travels beside it; the reminder belongs to this device). Two events with
// equal content give equal texts whatever the order of their recipe ids, so
// the event store compares snapshots to tell whether an event changed, and
// keeps them in its sync queue and conflicts; the sync API sends the same keys.
//
//   {"name":"Garden party","servingAt":"2026-05-01T18:30:00.000Z","cookingCapacity":2,
//    "preparationStations":[],"recipeIds":["a","b"],"grills":[],"recipeAssignments":[],
//    "clientCreatedAt":"2026-04-20T10:00:07.000Z","clientUpdatedAt":"2026-04-20T10:00:07.000Z"}
//
// With Milliseconds, the instants keep their milliseconds instead (what the
// sync API pushes); for instants of whole seconds both texts are the same.
enum class SnapshotInstants { WholeSeconds, Milliseconds };
QString grillEventSnapshotJson(const GrillEvent &event, SnapshotInstants instants = SnapshotInstants::WholeSeconds);

// An instant as the snapshot writes it: UTC, cut to the whole second below
// (toward zero), "2026-05-01T18:30:00.000Z". Years are counted as ISO 8601
// does (0000 is 1 BC, -000001 the year before); those outside 0000 to 9999
// take a sign and at least six digits.
QString persistentDateTime(const QDateTime &instant);

// The same with the instant's milliseconds: "2026-04-20T10:00:07.800Z".
QString preciseDateTime(const QDateTime &instant);

// The event a snapshot describes, with `eventId` and the reminder off.
// FormatError "Grill event snapshot must be an object." for any other top
// level, and a FormatError naming the key for a missing key or a value of the
// wrong type; the event's own rules raise their ArgumentError.
GrillEvent grillEventFromSnapshot(const QString &eventId, const QString &json);
