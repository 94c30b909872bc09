/*
 * Checks the JSON text that stands for an event: its exact form, reading it back, and the texts
 * that are refused. Equal content must give equal text, so recipe ids are sorted and times are cut
 * to whole seconds. The event id and the reminder are not in the text; a reader supplies the id
 * and gets the reminder switched off. Many checks therefore write, read and write again, and
 * compare the two texts.
 */
#include "core/errors.h"
#include "domain/models/grill_event_snapshot.h"

#include <gtest/gtest.h>

namespace {

// Takes ISO text with or without milliseconds. Malformed text would give an invalid QDateTime, not
// an error.
QDateTime utc(const char *iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC(); }

// By default the recipes are out of order and both timestamps carry 800 milliseconds, so sorting
// and cutting show up in the written text.
GrillEvent gardenParty(QStringList recipeIds = {QStringLiteral("b"), QStringLiteral("a")}, bool reminder = false)
{
    return GrillEvent(GrillEvent::Fields{
        .eventId = QStringLiteral("event-1"),
        .name = QStringLiteral("Garden party"),
        .servingAtUtc = utc("2026-05-01T18:30:00Z"),
        .cookingCapacity = 2,
        .recipeIds = std::move(recipeIds),
        .reminderEnabled = reminder,
        .createdAtUtc = utc("2026-04-20T10:00:07.800Z"),
        .updatedAtUtc = utc("2026-04-20T10:00:07.800Z"),
    });
}

// Every optional part present, names that need escaping, recipe ids given unsorted.
GrillEvent fullEvent()
{
    // Lanes and zones are listed with 2 before 1 to test their order as well. The second grill has
    // no heating time or temperatures, and r2 alone has a zone, so the text shows how absent
    // values are left out.
    return GrillEvent(GrillEvent::Fields{
        .eventId = QStringLiteral("event-2"),
        .name = QStringLiteral("Tábor \"nyár\"\\\t\x01"),
        .servingAtUtc = utc("2026-07-04T17:00:00.900Z"),
        .cookingCapacity = 3,
        .preparationCapacity = 2,
        .preparationStationNames = {{2, QStringLiteral("Pult")}, {1, QStringLiteral("Asztal")}},
        .recipeIds = {QStringLiteral("r3"), QStringLiteral("r1"), QStringLiteral("r2")},
        .grills = {GrillEventGrill(QStringLiteral("kettle"), QStringLiteral("Kettle"), 2, 25, 230,
                                   {{2, 180}, {1, 260}}),
                   GrillEventGrill(QStringLiteral("gas"), QStringLiteral("Gas"), 1)},
        .recipeGrillAssignments = {{QStringLiteral("r3"), QStringLiteral("gas")},
                                   {QStringLiteral("r1"), QStringLiteral("kettle")},
                                   {QStringLiteral("r2"), QStringLiteral("kettle")}},
        .recipeGrillZoneAssignments = {{QStringLiteral("r2"), 2}},
        .createdAtUtc = utc("2026-06-01T08:00:00Z"),
        .updatedAtUtc = utc("2026-06-02T09:15:30Z"),
    });
}

} // namespace

TEST(GrillEventSnapshot, WritesTheCanonicalTextByteForByte)
{
    // An absent preparation capacity has no key at all, while empty lists are written as []. The
    // stamp 10:00:07.800 becomes 10:00:07.000.
    EXPECT_EQ(grillEventSnapshotJson(gardenParty()),
              QStringLiteral(R"({"name":"Garden party","servingAt":"2026-05-01T18:30:00.000Z","cookingCapacity":2,)"
                             R"("preparationStations":[],"recipeIds":["a","b"],"grills":[],"recipeAssignments":[],)"
                             R"("clientCreatedAt":"2026-04-20T10:00:07.000Z","clientUpdatedAt":"2026-04-20T10:00:07.000Z"})"));
    EXPECT_EQ(grillEventSnapshotJson(fullEvent()),
              QString::fromUtf8(
                  R"({"name":"Tábor \"nyár\"\\\t\u0001","servingAt":"2026-07-04T17:00:00.000Z","cookingCapacity":3,)"
                  R"("preparationCapacity":2,"preparationStations":[{"lane":1,"name":"Asztal"},{"lane":2,"name":"Pult"}],)"
                  R"("recipeIds":["r1","r2","r3"],"grills":[{"profileId":"kettle","name":"Kettle","cookingZones":2,)"
                  R"("heatingMinutes":25,"targetTemperatureCelsius":230,"zoneTargetTemperaturesCelsius":)"
                  R"([{"zone":1,"targetTemperatureCelsius":260},{"zone":2,"targetTemperatureCelsius":180}]},)"
                  R"({"profileId":"gas","name":"Gas","cookingZones":1,"zoneTargetTemperaturesCelsius":[]}],)"
                  R"("recipeAssignments":[{"recipeId":"r1","grillProfileId":"kettle"},)"
                  R"({"recipeId":"r2","grillProfileId":"kettle","grillZone":2},{"recipeId":"r3","grillProfileId":"gas"}],)"
                  R"("clientCreatedAt":"2026-06-01T08:00:00.000Z","clientUpdatedAt":"2026-06-02T09:15:30.000Z"})"));
}

TEST(GrillEventSnapshot, IgnoresRecipeOrderAndTheReminder)
{
    // Recipe order and reminder differ together, and the two texts must still be identical.
    EXPECT_EQ(grillEventSnapshotJson(gardenParty({QStringLiteral("a"), QStringLiteral("b")}, true)),
              grillEventSnapshotJson(gardenParty({QStringLiteral("b"), QStringLiteral("a")}, false)));
}

TEST(GrillEventSnapshot, ReadsBackTheSameEventWithTheReminderOff)
{
    // The first event has its reminder on, so finding it off after reading shows that the snapshot
    // does not carry it.
    for (const GrillEvent &event : {gardenParty({QStringLiteral("b"), QStringLiteral("a")}, true), fullEvent()}) {
        const QString json = grillEventSnapshotJson(event);
        const GrillEvent read = grillEventFromSnapshot(QStringLiteral("other-id"), json);
        EXPECT_EQ(read.eventId(), QStringLiteral("other-id"));
        EXPECT_FALSE(read.reminderEnabled());
        EXPECT_EQ(grillEventSnapshotJson(read), json);
    }
}

TEST(GrillEventSnapshot, WritesInstantsAsWholeSecondsWithSignedYearsOutsideFourDigits)
{
    // 59.999 seconds become 59, not the next minute: fractions are cut, never rounded up.
    EXPECT_EQ(persistentDateTime(utc("2026-05-01T18:30:59.999Z")), QStringLiteral("2026-05-01T18:30:59.000Z"));
    EXPECT_EQ(persistentDateTime(QDateTime(QDate(12345, 1, 2), QTime(3, 4, 5), Qt::UTC)),
              QStringLiteral("+012345-01-02T03:04:05.000Z"));
}

// Every instant the snapshot writes reads back as the same whole second and
// is written the same way again. Years count as ISO 8601 does: 0000 is the
// year before 0001 (1 BC), -000001 the one before that.
TEST(GrillEventSnapshot, EveryInstantItWritesReadsBackToItself)
{
    // QDate has no year 0 and its year -1 is 1 BC. The expected text is therefore one year higher
    // for negative years: -1 is written 0000, -2 is -000001 and -10000 is -009999.
    const auto at = [](int year, int month, int day, QTime time = QTime(12, 0)) {
        return QDateTime(QDate(year, month, day), time, Qt::UTC);
    };
    // Years 0000 to 9999 take four digits and no sign. Outside that range there is a sign and at
    // least six digits: 10000 gives +010000, while 1234567 keeps its seven.
    const struct
    {
        QDateTime instant;
        const char *text;
    } cases[] = {
        {at(2026, 5, 1, QTime(18, 30, 59, 999)), "2026-05-01T18:30:59.000Z"},
        {QDateTime::fromMSecsSinceEpoch(-500, Qt::UTC), "1970-01-01T00:00:00.000Z"}, // toward zero
        {QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC), "1969-12-31T23:59:59.000Z"},
        {at(1, 1, 1, QTime(0, 0)), "0001-01-01T00:00:00.000Z"},
        {at(-1, 12, 31, QTime(23, 59, 59)), "0000-12-31T23:59:59.000Z"},
        {at(-1, 2, 29), "0000-02-29T12:00:00.000Z"},
        {at(-2, 6, 15), "-000001-06-15T12:00:00.000Z"},
        {at(-10000, 1, 1), "-009999-01-01T12:00:00.000Z"},
        {at(9999, 12, 31, QTime(23, 59, 59)), "9999-12-31T23:59:59.000Z"},
        {at(10000, 1, 1, QTime(0, 0)), "+010000-01-01T00:00:00.000Z"},
        {at(12345, 1, 2, QTime(3, 4, 5)), "+012345-01-02T03:04:05.000Z"},
        {at(1234567, 3, 4), "+1234567-03-04T12:00:00.000Z"},
        {at(-1234567, 3, 4), "-1234566-03-04T12:00:00.000Z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // QDate has gaps, such as year 0, so a mistyped case stops here and not in a confusing
        // text comparison.
        ASSERT_TRUE(c.instant.isValid());
        // Integer division drops the fraction toward zero, as the expected texts do: -500 ms gives
        // second 0 and -1500 ms gives second -1, which is 23:59:59 on the day before.
        const QDateTime whole = QDateTime::fromSecsSinceEpoch(c.instant.toMSecsSinceEpoch() / 1000, Qt::UTC);
        GrillEvent::Fields fields = gardenParty().fields();
        // The same instant goes into all three time fields, so each is tested on the way out and
        // back.
        fields.servingAtUtc = c.instant;
        fields.createdAtUtc = c.instant;
        fields.updatedAtUtc = c.instant;
        const QString json = grillEventSnapshotJson(GrillEvent(std::move(fields)));

        EXPECT_EQ(persistentDateTime(c.instant), QString::fromLatin1(c.text));
        const GrillEvent read = grillEventFromSnapshot(QStringLiteral("e"), json);
        EXPECT_EQ(read.servingAtUtc(), whole);
        EXPECT_EQ(read.createdAtUtc(), whole);
        EXPECT_EQ(read.updatedAtUtc(), whole);
        EXPECT_EQ(grillEventSnapshotJson(read), json);
    }
}

TEST(GrillEventSnapshot, RefusesTextsThatAreNotASnapshot)
{
    try {
        // Valid JSON, but an array at the top level, which has its own message.
        grillEventFromSnapshot(QStringLiteral("e"), QStringLiteral("[]"));
        FAIL() << "no error";
    } catch (const FormatError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Grill event snapshot must be an object."));
    }
    const QString valid = grillEventSnapshotJson(gardenParty());
    QString fractionalCapacity = valid;
    // 2.0 equals 2 as a number and is still refused. Had the pattern not matched, the text would
    // stay valid and the check below would fail.
    fractionalCapacity.replace(QStringLiteral("\"cookingCapacity\":2"), QStringLiteral("\"cookingCapacity\":2.0"));
    QString noName = valid;
    // The trailing comma goes too, so the text remains well-formed JSON and the missing name is
    // what gets refused.
    noName.replace(QStringLiteral("\"name\":\"Garden party\","), QString());
    for (const QString &json : {fractionalCapacity, noName}) {
        EXPECT_THROW(grillEventFromSnapshot(QStringLiteral("e"), json), FormatError) << json.toStdString();
    }
}
