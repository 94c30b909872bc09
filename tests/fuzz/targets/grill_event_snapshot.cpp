#include "fuzz_support.h"
#include "fuzz_target.h"

#include "core/errors.h"
#include "domain/models/grill_event_snapshot.h"

// A stored or pulled grill event snapshot. What is read back must write out
// to a canonical text that reads back to the same text: the store compares
// these texts to tell whether an event changed.
PYRELLO_FUZZ_HARNESS(grill_event_snapshot)
{
    const QString eventId = QStringLiteral("3d4e5f6a-7b8c-4d9e-8f0a-1b2c3d4e5f6a");
    std::optional<GrillEvent> event;
    try {
        event = grillEventFromSnapshot(eventId, QString::fromUtf8(input));
    } catch (const PyrelloError &) {
        return;
    }
    const QString canonical = grillEventSnapshotJson(*event);
    const QString again = grillEventSnapshotJson(grillEventFromSnapshot(eventId, canonical));
    if (again != canonical) {
        fuzzFailure("a snapshot's canonical text does not read back to itself");
    }
}
