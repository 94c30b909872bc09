/*
 * Converts texts to and from their stored JSON: both ways for LocalizedText, reading only for
 * plain lists. Both readers parse first, then check the outer shape, then each element while
 * copying, so one bad element rejects the whole value instead of being dropped.
 */
#include "data/repositories/localized_text_json.h"

#include "core/errors.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

Json parse(const QString &json)
{
    try {
        return Json::parse(json.toStdString());
    } catch (const Json::parse_error &error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
}

} // namespace

QString localizedTextToJson(const LocalizedText &text)
{
    // The ordered JSON type keeps insertion order; the library's default object would sort the
    // tags.
    Json object = Json::object();
    for (const auto &[tag, value] : text.values()) {
        object[tag.toStdString()] = value.toStdString();
    }
    return QString::fromStdString(object.dump());
}

LocalizedText localizedTextFromJson(const QString &json, const QString &fallbackLanguageCode,
                                    const QString &invalidMessage)
{
    const Json decoded = parse(json);
    // The object test matters because items() also walks arrays: `["a"]` would otherwise yield the
    // tag "0".
    if (!decoded.is_object() || decoded.empty()) {
        throw FormatError(invalidMessage);
    }
    std::vector<LocalizedText::Entry> values;
    values.reserve(decoded.size());
    for (const auto &[tag, value] : decoded.items()) {
        // The type test must come first, as get_ref throws the library's own type error on a
        // non-string. A single blank passes.
        if (!value.is_string() || value.get_ref<const std::string &>().empty()) {
            throw FormatError(invalidMessage);
        }
        values.emplace_back(QString::fromStdString(tag), QString::fromStdString(value.get<std::string>()));
    }
    return LocalizedText(std::move(values), fallbackLanguageCode);
}

QStringList textListFromJson(const QString &json, const QString &invalidMessage)
{
    const Json decoded = parse(json);
    if (!decoded.is_array() || decoded.empty()) {
        throw FormatError(invalidMessage);
    }
    QStringList texts;
    for (const Json &text : decoded) {
        // `["a", ""]` fails here on its second element, and the text already collected is
        // discarded.
        if (!text.is_string() || text.get_ref<const std::string &>().empty()) {
            throw FormatError(invalidMessage);
        }
        texts.append(QString::fromStdString(text.get<std::string>()));
    }
    return texts;
}
