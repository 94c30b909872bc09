#pragma once

#include "data/services/bundled_content/bundled_content_exception.h"
#include "data/services/bundled_content/bundled_content_json.h"
#include "domain/models/localized_text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

// The strict readers shared by the manifest parser and the catalog mapper. Each
// reads one member of a JSON object and throws a BundledContentException whose
// message starts with the member's path. An absent member and a JSON null fail
// like a value of the wrong type.
namespace bundled_content {

using Json = JsonValue;

// The path of a JSON value, as a chain of stack frames: "catalog.chapters[3].id",
// "catalog.warningDefinitions[key]". It is only written out when a read fails, so
// a successful read costs no string work. A child must not outlive its parent.
class JsonPath
{
public:
    explicit JsonPath(std::string_view root)
        : _name(root)
    {
    }

    JsonPath member(std::string_view key) const { return JsonPath(this, Kind::Member, key, 0); }
    JsonPath element(qsizetype index) const { return JsonPath(this, Kind::Element, {}, index); }
    JsonPath bracketedKey(std::string_view key) const { return JsonPath(this, Kind::BracketedKey, key, 0); }

    QString toString() const;

private:
    enum class Kind { Root, Member, Element, BracketedKey };

    JsonPath(const JsonPath *parent, Kind kind, std::string_view name, qsizetype index)
        : _parent(parent)
        , _kind(kind)
        , _name(name)
        , _index(index)
    {
    }

    void appendTo(QString &out) const;

    const JsonPath *_parent = nullptr;
    Kind _kind = Kind::Root;
    std::string_view _name;
    qsizetype _index = 0;
};

[[noreturn]] void fail(const JsonPath &path, std::string_view suffix);
[[noreturn]] void fail(const QString &message);

QString toQString(std::string_view text);

// The checks on a value already in hand (an array element).
Json requireObject(Json value, const JsonPath &path);
QString requireString(Json value, const JsonPath &path);

// Member readers: `object` is a JSON object, `key` the member, `prefix` its path.
Json readMap(Json object, std::string_view key, const JsonPath &prefix);
Json readList(Json object, std::string_view key, const JsonPath &prefix);
QString readString(Json object, std::string_view key, const JsonPath &prefix);
qint64 readInt(Json object, std::string_view key, const JsonPath &prefix);
qint64 readPositiveInt(Json object, std::string_view key, const JsonPath &prefix);
qint64 readNonNegativeInt(Json object, std::string_view key, const JsonPath &prefix);
QStringList readStringList(Json object, std::string_view key, const JsonPath &prefix);
LocalizedText readLocalizedText(Json object, std::string_view key, const JsonPath &prefix);
LocalizedText readRequiredGuidanceText(Json object, std::string_view key, const JsonPath &prefix);
std::optional<LocalizedText> readNullableGuidanceText(Json object, std::string_view key,
                                                      const JsonPath &prefix);
std::optional<QString> readNullableString(Json object, std::string_view key, const JsonPath &prefix);

// Decodes an asset: strict UTF-8 (a malformed sequence is an error), then JSON
// whose root must be an object. Fails with "Invalid JSON in <asset>: …" or
// "Bundled JSON root must be a JSON object.".
JsonDocument decodeJsonObject(const QByteArray &bytes, const QString &assetName);

// Whether `object` has the member `key` with a value other than a JSON null.
bool hasMember(Json object, std::string_view key);

} // namespace bundled_content
