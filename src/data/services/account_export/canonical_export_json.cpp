#include "data/services/account_export/canonical_export_json.h"

#include "data/services/account_export/device_account_export_exception.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

[[noreturn]] void refuse(const QVariant &value, CanonicalValues kind)
{
    const QString type = QString::fromLatin1(value.metaType().isValid() ? value.metaType().name() : "invalid");
    if (kind == CanonicalValues::Manifest) {
        throw DeviceAccountExportException(QStringLiteral("Unsupported archive manifest value: ") + type
                                                          + QLatin1Char('.'));
    }
    throw DeviceAccountExportException(QStringLiteral("Unsupported export value type: ") + type + QLatin1Char('.'));
}

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

template<typename Map>
nlohmann::ordered_json canonicalObject(const Map &map, CanonicalValues kind)
{
    QStringList keys = map.keys();
    // QString's order is the order of UTF-16 code units.
    std::sort(keys.begin(), keys.end());
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const QString &key : keys) {
        object[utf8(key)] = canonicalExportValue(map.value(key), kind);
    }
    return object;
}

QVariant fromJson(const nlohmann::json &json)
{
    switch (json.type()) {
    case nlohmann::json::value_t::null:
        return QVariant::fromValue(nullptr);
    case nlohmann::json::value_t::boolean:
        return QVariant(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return QVariant(qint64(json.get<std::int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
        return QVariant(quint64(json.get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float:
        return QVariant(json.get<double>());
    case nlohmann::json::value_t::string: {
        const std::string &text = json.get_ref<const std::string &>();
        return QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    case nlohmann::json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(json.size()));
        for (const auto &element : json) {
            list.push_back(fromJson(element));
        }
        return list;
    }
    case nlohmann::json::value_t::object: {
        QVariantMap map;
        for (const auto &[key, element] : json.items()) {
            map.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), fromJson(element));
        }
        return map;
    }
    default:
        throw DeviceAccountExportException(QStringLiteral("Unsupported export value type: binary."));
    }
}

} // namespace

nlohmann::ordered_json canonicalExportValue(const QVariant &value, CanonicalValues kind)
{
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double: {
        const double real = value.toDouble();
        if (!std::isfinite(real)) {
            refuse(value, kind);
        }
        return real;
    }
    case QMetaType::QString:
        return utf8(value.toString());
    case QMetaType::QDateTime:
        if (kind == CanonicalValues::Manifest) {
            refuse(value, kind);
        }
        return utf8(exportInstantText(value.toDateTime()));
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const QVariant &element : value.toList()) {
            array.push_back(canonicalExportValue(element, kind));
        }
        return array;
    }
    case QMetaType::QVariantMap:
        return canonicalObject(value.toMap(), kind);
    case QMetaType::QVariantHash:
        return canonicalObject(value.toHash(), kind);
    default:
        refuse(value, kind);
    }
}

QByteArray encodeCanonicalJson(const QVariant &value, CanonicalValues kind)
{
    const std::string text = canonicalExportValue(value, kind).dump();
    QByteArray bytes;
    bytes.reserve(qsizetype(text.size()) + 1);
    bytes.append(text.data(), qsizetype(text.size()));
    bytes.append('\n');
    return bytes;
}

QString canonicalJsonText(const QVariant &value)
{
    const std::string text = canonicalExportValue(value).dump();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QVariant decodeCanonicalExportJson(const QString &text, const QString &label)
{
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(utf8(text));
    } catch (const nlohmann::json::parse_error &error) {
        throw DeviceAccountExportException(
            label + QStringLiteral(" contains invalid JSON: ") + QString::fromUtf8(error.what()));
    }
    return fromJson(parsed);
}

QString exportInstantText(const QDateTime &instant)
{
    // QDateTime keeps milliseconds, so the six-digit form never arises.
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}
