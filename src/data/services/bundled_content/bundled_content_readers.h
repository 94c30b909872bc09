#pragma once

#include "data/services/bundled_content/bundled_content_exception.h"
#include "domain/models/localized_text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

// The strict readers shared by the manifest parser and the catalog mapper. Each
// reads one member of a JSON object and throws a BundledContentException whose
// message starts with the member's path. An absent member and a JSON null fail
// like a value of the wrong type.
namespace bundled_content {

using Json = nlohmann::ordered_json;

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

QString toQString(const std::string &text);

// A JSON integer that fits in 64 signed bits: a number written without fraction
// or exponent.
bool isInteger(const Json &value);

// The checks on a value already in hand (an array element).
const Json &requireObject(const Json &value, const JsonPath &path);
QString requireString(const Json &value, const JsonPath &path);

// Member readers: `object` is a JSON object, `key` the member, `prefix` its path.
const Json &readMap(const Json &object, std::string_view key, const JsonPath &prefix);
const Json &readList(const Json &object, std::string_view key, const JsonPath &prefix);
QString readString(const Json &object, std::string_view key, const JsonPath &prefix);
qint64 readInt(const Json &object, std::string_view key, const JsonPath &prefix);
qint64 readPositiveInt(const Json &object, std::string_view key, const JsonPath &prefix);
qint64 readNonNegativeInt(const Json &object, std::string_view key, const JsonPath &prefix);
QStringList readStringList(const Json &object, std::string_view key, const JsonPath &prefix);
LocalizedText readLocalizedText(const Json &object, std::string_view key, const JsonPath &prefix);
LocalizedText readRequiredGuidanceText(const Json &object, std::string_view key, const JsonPath &prefix);
std::optional<LocalizedText> readNullableGuidanceText(const Json &object, std::string_view key,
                                                      const JsonPath &prefix);
std::optional<QString> readNullableString(const Json &object, std::string_view key, const JsonPath &prefix);

// Decodes an asset: strict UTF-8 (a malformed sequence is an error), then JSON
// whose root must be an object. Fails with "Invalid JSON in <asset>: …" or
// "Bundled JSON root must be a JSON object.".
Json decodeJsonObject(const QByteArray &bytes, const QString &assetName);

// The member `key` of `object`, or null when it is absent or a JSON null.
const Json *findMember(const Json &object, std::string_view key);

} // namespace bundled_content
