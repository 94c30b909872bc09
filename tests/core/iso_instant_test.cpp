/*
 * Sends the same instants through three readers, a helper, an RFC 3339 parser and a stored event
 * snapshot, and compares each result as UTC text with milliseconds. They must all cut a fraction
 * and not round it, so that one instant reads the same whichever way it comes in. Texts that are
 * no instant go to the helper alone.
 */
#include "core/iso_instant.h"
#include "data/services/http/sync_json_reader.h"
#include "domain/models/grill_event.h"
#include "domain/models/grill_event_snapshot.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A snapshot whose serving time is `instant`, written as given.
QDateTime servingTimeOfSnapshot(const QString &instant)
{
    // The adjacent pieces form one literal with %1 as its only placeholder, so nothing but the
    // serving time differs between snapshots.
    const QString json = QStringLiteral(R"({"name":"Garden party","servingAt":"%1","cookingCapacity":2,)"
                                        R"("preparationStations":[],"recipeIds":["a","b"],"grills":[],)"
                                        R"("recipeAssignments":[],"clientCreatedAt":"2026-04-20T10:00:07.000Z",)"
                                        R"("clientUpdatedAt":"2026-04-20T10:00:07.000Z"})")
                                            .arg(instant);
    return grillEventFromSnapshot(QStringLiteral("event-1"), json).servingAtUtc();
}

} // namespace

// Every reader of instants keeps the first three digits of a fraction and
// drops the rest: an instant never moves into the next second, day or year.
TEST(IsoInstantTest, EveryReaderCutsAFractionToTheMillisecondTowardZero)
{
    // Rounding would carry 23:59:59.9999 on the last of December into the next year. In the fourth
    // case .0005 is half a millisecond and is cut to .000, then the -01:00 offset moves midnight
    // to 01:00 UTC.
    const struct
    {
        const char *text;
        const char *utc; // the instant read, to the millisecond
    } cases[] = {
        {"2026-05-01T10:20:08.999999Z", "2026-05-01T10:20:08.999Z"},
        {"2026-12-31T23:59:59.9999Z", "2026-12-31T23:59:59.999Z"},
        {"2026-05-01T10:20:08.1239+02:00", "2026-05-01T08:20:08.123Z"},
        {"2026-05-01T00:00:00.0005-01:00", "2026-05-01T01:00:00.000Z"},
        {"2026-05-01T10:20:08.123Z", "2026-05-01T10:20:08.123Z"},
        {"2026-05-01T10:20:08.5Z", "2026-05-01T10:20:08.500Z"},
        {"2026-05-01T10:20:08Z", "2026-05-01T10:20:08.000Z"},
    };
    const struct
    {
        const char *name;
        std::function<QDateTime(const QString &)> read;
    } readers[] = {
        {"the helper", [](const QString &text) { return parseIsoInstantToMilliseconds(text).toUTC(); }},
        {"the sync and profile clients",
         [](const QString &text) { return parseRfc3339Instant(text).value_or(QDateTime()); }},
        {"the stored snapshot", servingTimeOfSnapshot},
    };
    for (const auto &reader : readers) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(reader.name) + " reading " + c.text);

            const QDateTime read = reader.read(QString::fromLatin1(c.text));

            // Text is compared because equal QDateTimes may differ in time zone: the final Z also
            // proves the result is in UTC. An invalid result gives an empty string, which matches
            // no case.
            EXPECT_EQ(read.toString(Qt::ISODateWithMs), QString::fromLatin1(c.utc));
        }
    }
}

TEST(IsoInstantTest, TextsThatAreNoInstantStayInvalid)
{
    // In order: no text, a day that February lacks, a decimal point without digits, and a plain
    // word.
    for (const char *text : {"", "2026-02-30T10:00:00Z", "2026-05-01T10:20:08.Z", "tomorrow"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseIsoInstantToMilliseconds(QString::fromLatin1(text)).isValid());
    }
}
