/*
 * Writes a grill event as compact JSON and reads such a text back into an event. The writer builds
 * the text by hand, with members in a fixed order and recipes, stations and zone targets sorted,
 * so the order in which those were entered does not alter the text. The reader parses with
 * nlohmann::json, checks that fields are present and of the right type, and leaves ranges and
 * cross-field rules to the model constructors. The event id and the reminder setting are not part
 * of the text.
 */
#include "domain/models/grill_event_snapshot.h"

#include "core/errors.h"
#include "core/iso_instant.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace {

// JSON's standard escapes; other control characters as \u00xx, lower-case;
// everything else, non-ASCII letters included, as it is.
void appendString(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            if (c.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
}

// Writes one object's members in the order they are added.
class ObjectWriter
{
public:
    // The braces follow the object's lifetime, so a nested writer must be destroyed before its
    // parent adds another member, and the outermost one before the text is used.
    explicit ObjectWriter(QString &out) : _out(out) { _out += QLatin1Char('{'); }
    ~ObjectWriter() { _out += QLatin1Char('}'); }

    // Returns the buffer right after the colon, and the caller must append exactly one value
    // before the next key. The name is written unescaped, so it has to be a plain literal.
    QString &key(const char *name)
    {
        if (!_first) {
            _out += QLatin1Char(',');
        }
        _first = false;
        _out += QLatin1Char('"') + QLatin1String(name) + QLatin1String("\":");
        return _out;
    }
    void text(const char *name, const QString &value) { appendString(key(name), value); }
    void integer(const char *name, qint64 value) { key(name) += QString::number(value); }

private:
    // Held by reference, so the buffer must outlive the writer.
    QString &_out;
    bool _first = true;
};

// "[" item "," item … "]", each item written by `write`.
template<typename Range, typename F>
void appendArray(QString &out, const Range &items, F write)
{
    // Commas are placed here, so the callback must write one value and no separator. An empty
    // range gives "[]".
    out += QLatin1Char('[');
    bool first = true;
    for (const auto &item : items) {
        if (!first) {
            out += QLatin1Char(',');
        }
        first = false;
        write(item);
    }
    out += QLatin1Char(']');
}

// Sorts a copy of the entries, leaving the map alone: lanes entered as 2, 1 are written as 1, 2.
template<typename K, typename V>
std::vector<std::pair<K, V>> sortedByKey(const InsertionOrderedMap<K, V> &map)
{
    std::vector<std::pair<K, V>> entries = map.entries();
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return entries;
}

using Json = nlohmann::ordered_json;

[[noreturn]] void failField(const char *name)
{
    throw FormatError(QStringLiteral("Grill event snapshot field \"%1\" is missing or has the wrong type.")
                          .arg(QLatin1String(name)));
}

// The reference points into the parsed document and is valid only while that document lives.
const Json &member(const Json &object, const char *name)
{
    const auto found = object.find(name);
    if (found == object.end()) {
        failField(name);
    }
    return *found;
}

QString textOf(const Json &object, const char *name)
{
    const Json &value = member(object, name);
    if (!value.is_string()) {
        failField(name);
    }
    return QString::fromStdString(value.get<std::string>());
}

// Requires a JSON integer, so 2.0 fails. Clamping keeps large numbers from wrapping: 4294967297
// cast to int would typically become 1 and pass as a zone count, while the clamped 2147483647
// fails the model's range check.
int integerValue(const Json &value, const char *name)
{
    if (!value.is_number_integer()) {
        failField(name);
    }
    return int(std::clamp<qint64>(value.get<qint64>(), -(qint64(1) << 31), (qint64(1) << 31) - 1));
}

int integerOf(const Json &object, const char *name) { return integerValue(member(object, name), name); }

// A key that may be left out; present, it must hold an integer.
std::optional<int> optionalIntegerOf(const Json &object, const char *name)
{
    // Only a missing key means no value. A key holding null goes on to integerValue and fails.
    const auto found = object.find(name);
    if (found == object.end()) {
        return std::nullopt;
    }
    return integerValue(*found, name);
}

const Json &arrayOf(const Json &object, const char *name)
{
    const Json &value = member(object, name);
    if (!value.is_array()) {
        failField(name);
    }
    return value;
}

// Array elements have no name of their own, so the error carries the name of the array's field.
const Json &objectIn(const Json &value, const char *name)
{
    if (!value.is_object()) {
        failField(name);
    }
    return value;
}

// The instant texts the snapshot writes: a four-digit ISO year, or a signed
// one of six digits or more; then the month, day and time of day in UTC.
const QRegularExpression &snapshotInstantPattern()
{
    // Built once, on first use. Anchoring makes the pattern cover the whole text, so a matching
    // start with something after it goes to the general parser instead.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(([+-]\d{6,9}|\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d{3})Z)")));
    return pattern;
}

// QDate has no year 0: its year -1 is the ISO year 0.
int isoYear(const QDate &date)
{
    return date.year() < 0 ? date.year() + 1 : date.year();
}

QDateTime snapshotInstant(const QString &text)
{
    const QRegularExpressionMatch match = snapshotInstantPattern().match(text);
    if (!match.hasMatch()) {
        // Any other ISO 8601 instant a snapshot may hold.
        return parseIsoInstantToMilliseconds(text);
    }
    const int year = match.captured(1).toInt();
    // Reverses isoYear: ISO year 0 becomes QDate year -1, and ISO year -1 becomes -2.
    const QDate date(year <= 0 ? year - 1 : year, match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                     match.captured(7).toInt());
    // The pattern checks digits only, so a 30 February matches it and is caught here. The invalid
    // result makes instantOf report the field.
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

QDateTime instantOf(const Json &object, const char *name)
{
    const QDateTime instant = snapshotInstant(textOf(object, name));
    if (!instant.isValid()) {
        failField(name);
    }
    // Changes nothing for texts that matched the pattern, which are in UTC already.
    return instant.toUTC();
}

// Takes date and time as they stand and adds "Z", so the caller must pass a UTC value.
QString instantText(const QDateTime &utc)
{
    const QDate date = utc.date();
    const QTime time = utc.time();
    const int year = isoYear(date);
    // Year 45 is written as 0045, year 12024 as +012024 and year -5 as -000005, forms the reading
    // pattern accepts.
    const QString yearText = year >= 0 && year <= 9999
                                 ? QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'))
                                 : (year < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                                       + QStringLiteral("%1").arg(qAbs(year), 6, 10, QLatin1Char('0'));
    // Each arg() fills the lowest marker left, so the calls must keep the order of the markers.
    return yearText
           + QStringLiteral("-%1-%2T%3:%4:%5.%6Z")
                 .arg(date.month(), 2, 10, QLatin1Char('0'))
                 .arg(date.day(), 2, 10, QLatin1Char('0'))
                 .arg(time.hour(), 2, 10, QLatin1Char('0'))
                 .arg(time.minute(), 2, 10, QLatin1Char('0'))
                 .arg(time.second(), 2, 10, QLatin1Char('0'))
                 .arg(time.msec(), 3, 10, QLatin1Char('0'));
}

} // namespace

// Keeps whole seconds, so the text ends in ".000Z". An instant of -1500 ms becomes -1 s, which is
// 23:59:59 on 31 December 1969.
QString persistentDateTime(const QDateTime &instant)
{
    // Integer division drops the fraction toward zero, also before 1970.
    return instantText(QDateTime::fromSecsSinceEpoch(instant.toMSecsSinceEpoch() / 1000, Qt::UTC));
}

QString preciseDateTime(const QDateTime &instant)
{
    // QDateTime holds milliseconds, so the six-digit fraction never arises.
    return instantText(instant.toUTC());
}

QString grillEventSnapshotJson(const GrillEvent &event, SnapshotInstants instants)
{
    // Chosen once for the three instants, so one snapshot does not mix precisions.
    const auto instantAt = instants == SnapshotInstants::Milliseconds ? preciseDateTime : persistentDateTime;
    // Sorts a copy. The event's own recipe order is not recorded, so an event read back lists its
    // recipes in sorted order.
    QStringList recipeIds = event.recipeIds();
    std::sort(recipeIds.begin(), recipeIds.end()); // code-unit order

    QString out;
    out.reserve(512);
    {
        // The enclosing block ends the root writer, and with it adds the closing brace, before the
        // text is returned.
        ObjectWriter root(out);
        root.text("name", event.name());
        root.text("servingAt", instantAt(event.servingAtUtc()));
        root.integer("cookingCapacity", event.cookingCapacity());
        // Without a capacity the key is left out, not written as null, which the reader would
        // refuse.
        if (event.preparationCapacity()) {
            root.integer("preparationCapacity", *event.preparationCapacity());
        }
        appendArray(root.key("preparationStations"), sortedByKey(event.preparationStationNames()),
                    [&out](const std::pair<int, QString> &station) {
                        ObjectWriter item(out);
                        item.integer("lane", station.first);
                        item.text("name", station.second);
                    });
        appendArray(root.key("recipeIds"), recipeIds, [&out](const QString &id) { appendString(out, id); });
        // Grills are not sorted, because the cooking lanes run through them in list order.
        appendArray(root.key("grills"), event.grills(), [&out](const GrillEventGrill &grill) {
            ObjectWriter item(out);
            item.text("profileId", grill.profileId());
            item.text("name", grill.name());
            item.integer("cookingZones", grill.cookingZones());
            if (grill.heatingMinutes()) {
                item.integer("heatingMinutes", *grill.heatingMinutes());
            }
            if (grill.targetTemperatureCelsius()) {
                item.integer("targetTemperatureCelsius", *grill.targetTemperatureCelsius());
            }
            appendArray(item.key("zoneTargetTemperaturesCelsius"), sortedByKey(grill.zoneTargetTemperaturesCelsius()),
                        [&out](const std::pair<int, int> &target) {
                            ObjectWriter zone(out);
                            zone.integer("zone", target.first);
                            zone.integer("targetTemperatureCelsius", target.second);
                        });
        });
        // Walking the sorted ids gives the assignments the same order as "recipeIds". Keeping only
        // assigned ids makes the dereferenced lookup below valid.
        QStringList assigned;
        for (const QString &id : recipeIds) {
            if (event.recipeGrillAssignments().contains(id)) {
                assigned.append(id);
            }
        }
        appendArray(root.key("recipeAssignments"), assigned, [&out, &event](const QString &id) {
            ObjectWriter item(out);
            item.text("recipeId", id);
            item.text("grillProfileId", *event.recipeGrillAssignments().find(id));
            if (const int *zone = event.recipeGrillZoneAssignments().find(id)) {
                item.integer("grillZone", *zone);
            }
        });
        root.text("clientCreatedAt", instantAt(event.createdAtUtc()));
        root.text("clientUpdatedAt", instantAt(event.updatedAtUtc()));
    }
    return out;
}

GrillEvent grillEventFromSnapshot(const QString &eventId, const QString &json)
{
    // With exceptions turned off, malformed text yields a discarded value. That is not an object
    // either, so both cases end in the same FormatError.
    const Json root = Json::parse(json.toStdString(), nullptr, false);
    if (!root.is_object()) {
        throw FormatError(QStringLiteral("Grill event snapshot must be an object."));
    }

    GrillEvent::Fields fields;
    fields.eventId = eventId;
    // The array must be present even when it is empty, as the writer puts it.
    for (const Json &value : arrayOf(root, "preparationStations")) {
        const Json &station = objectIn(value, "preparationStations");
        fields.preparationStationNames.insert(integerOf(station, "lane"), textOf(station, "name"));
    }
    for (const Json &value : arrayOf(root, "grills")) {
        const Json &grill = objectIn(value, "grills");
        GrillEventGrill::ZoneTargets targets;
        for (const Json &targetValue : arrayOf(grill, "zoneTargetTemperaturesCelsius")) {
            const Json &target = objectIn(targetValue, "zoneTargetTemperaturesCelsius");
            targets.insert(integerOf(target, "zone"), integerOf(target, "targetTemperatureCelsius"));
        }
        // The grill is validated as it is built, so a value of the right type but out of range,
        // such as 5 zones, throws ArgumentError and not FormatError.
        fields.grills.emplace_back(textOf(grill, "profileId"), textOf(grill, "name"),
                                   integerOf(grill, "cookingZones"), optionalIntegerOf(grill, "heatingMinutes"),
                                   optionalIntegerOf(grill, "targetTemperatureCelsius"), std::move(targets));
    }
    for (const Json &value : arrayOf(root, "recipeAssignments")) {
        const Json &assignment = objectIn(value, "recipeAssignments");
        const QString recipeId = textOf(assignment, "recipeId");
        fields.recipeGrillAssignments.insert(recipeId, textOf(assignment, "grillProfileId"));
        const auto zone = assignment.find("grillZone");
        // Looser than the other optional numbers: a zone that is not an integer is skipped, and
        // the recipe keeps its grill without a zone.
        if (zone != assignment.end() && zone->is_number_integer()) {
            fields.recipeGrillZoneAssignments.insert(recipeId, integerValue(*zone, "grillZone"));
        }
    }
    fields.name = textOf(root, "name");
    fields.servingAtUtc = instantOf(root, "servingAt");
    fields.cookingCapacity = integerOf(root, "cookingCapacity");
    fields.preparationCapacity = optionalIntegerOf(root, "preparationCapacity");
    for (const Json &value : arrayOf(root, "recipeIds")) {
        if (!value.is_string()) {
            failField("recipeIds");
        }
        fields.recipeIds.append(QString::fromStdString(value.get<std::string>()));
    }
    fields.createdAtUtc = instantOf(root, "clientCreatedAt");
    fields.updatedAtUtc = instantOf(root, "clientUpdatedAt");
    // The snapshot has no reminder setting, so a caller who wants it on has to set it afterwards,
    // for example through copyWith.
    fields.reminderEnabled = false;
    // The rules that span several fields, such as zones adding up to the capacity, are checked
    // here, once everything has been read.
    return GrillEvent(std::move(fields));
}
