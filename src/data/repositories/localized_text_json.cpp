#include "data/repositories/localized_text_json.h"

#include "core/errors.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

QString localizedTextToJson(const LocalizedText &text)
{
    Json object = Json::object();
    for (const auto &[tag, value] : text.values()) {
        object[tag.toStdString()] = value.toStdString();
    }
    return QString::fromStdString(object.dump());
}

LocalizedText localizedTextFromJson(const QString &json, const QString &fallbackLanguageCode,
                                    const QString &invalidMessage)
{
    Json decoded;
    try {
        decoded = Json::parse(json.toStdString());
    } catch (const Json::parse_error &error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
    if (!decoded.is_object() || decoded.empty()) {
        throw FormatError(invalidMessage);
    }
    std::vector<LocalizedText::Entry> values;
    values.reserve(decoded.size());
    for (const auto &[tag, value] : decoded.items()) {
        if (!value.is_string() || value.get_ref<const std::string &>().empty()) {
            throw FormatError(invalidMessage);
        }
        values.emplace_back(QString::fromStdString(tag), QString::fromStdString(value.get<std::string>()));
    }
    return LocalizedText(std::move(values), fallbackLanguageCode);
}
