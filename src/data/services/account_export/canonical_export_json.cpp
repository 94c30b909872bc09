#include "data/services/account_export/canonical_export_json.h"

#include "data/services/account_export/device_account_export_exception.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

// An integer beyond the 64-bit range, kept as the text it was written with:
// JSON sets no limit on a number's size, and as a double it would be rounded.
struct IntegerText
{
    std::string digits;
};

// Marks an IntegerText inside canonical JSON: a binary value, which no JSON
// text parses into, holding the digits.
constexpr std::uint8_t integerTextSubtype = 0x49;

// Reads JSON text straight into canonical values, keeping the digits of an
// integer that no 64-bit type holds. A syntax error becomes the export's own,
// led by `label`; any other error of the parser passes through as it is.
class CanonicalValueReader
{
public:
    explicit CanonicalValueReader(const QString &label)
        : _label(label)
    {
    }

    bool null() { return put(QVariant::fromValue(nullptr)); }
    bool boolean(bool value) { return put(QVariant(value)); }
    bool number_integer(std::int64_t value) { return put(QVariant(qint64(value))); }
    bool number_unsigned(std::uint64_t value) { return put(QVariant(quint64(value))); }
    bool number_float(double value, const std::string &text)
    {
        if (text.find_first_of(".eE") == std::string::npos) {
            return put(QVariant::fromValue(IntegerText{text}));
        }
        return put(QVariant(value));
    }
    bool string(std::string &text) { return put(QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())))); }
    bool binary(nlohmann::json::binary_t &)
    {
        throw DeviceAccountExportException(QStringLiteral("Unsupported export value type: binary."));
    }
    bool start_object(std::size_t)
    {
        _open.push_back({true, {}, {}, {}});
        return true;
    }
    bool key(std::string &name)
    {
        _open.back().key = QString::fromUtf8(name.data(), qsizetype(name.size()));
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t)
    {
        _open.push_back({false, {}, {}, {}});
        return true;
    }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error)
    {
        if (const auto *syntax = dynamic_cast<const nlohmann::detail::parse_error *>(&error)) {
            throw DeviceAccountExportException(_label + QStringLiteral(" contains invalid JSON: ")
                                               + QString::fromUtf8(syntax->what()));
        }
        if (const auto *range = dynamic_cast<const nlohmann::detail::out_of_range *>(&error)) {
            throw *range;
        }
        throw std::runtime_error(error.what());
    }

    QVariant take() { return std::move(_result); }

private:
    struct Open
    {
        bool isObject;
        QVariantMap object;
        QVariantList array;
        QString key;
    };

    bool put(QVariant value)
    {
        if (_open.empty()) {
            _result = std::move(value);
        } else if (_open.back().isObject) {
            _open.back().object.insert(_open.back().key, std::move(value)); // a repeated key: the last one counts
        } else {
            _open.back().array.push_back(std::move(value));
        }
        return true;
    }

    bool close()
    {
        Open done = std::move(_open.back());
        _open.pop_back();
        return put(done.isObject ? QVariant(std::move(done.object)) : QVariant(std::move(done.array)));
    }

    QString _label;
    std::vector<Open> _open;
    QVariant _result;
};

bool holdsIntegerText(const nlohmann::ordered_json &json)
{
    if (json.is_binary()) {
        return true;
    }
    if (json.is_structured()) {
        return std::any_of(json.begin(), json.end(), holdsIntegerText);
    }
    return false;
}

// Compact text as dump() writes it, with the kept digits in place of their markers.
void appendCompact(const nlohmann::ordered_json &json, std::string &out)
{
    if (json.is_binary()) {
        const auto &digits = json.get_binary();
        out.append(digits.begin(), digits.end());
    } else if (json.is_object()) {
        out.push_back('{');
        bool first = true;
        for (const auto &[name, element] : json.items()) {
            if (!std::exchange(first, false)) {
                out.push_back(',');
            }
            out += nlohmann::ordered_json(name).dump();
            out.push_back(':');
            appendCompact(element, out);
        }
        out.push_back('}');
    } else if (json.is_array()) {
        out.push_back('[');
        bool first = true;
        for (const auto &element : json) {
            if (!std::exchange(first, false)) {
                out.push_back(',');
            }
            appendCompact(element, out);
        }
        out.push_back(']');
    } else {
        out += json.dump();
    }
}

std::string compactText(const nlohmann::ordered_json &json)
{
    if (!holdsIntegerText(json)) {
        return json.dump();
    }
    std::string out;
    appendCompact(json, out);
    return out;
}

} // namespace

nlohmann::ordered_json canonicalExportValue(const QVariant &value, CanonicalValues kind)
{
    if (value.metaType() == QMetaType::fromType<IntegerText>()) {
        const std::string &digits = value.value<IntegerText>().digits;
        return nlohmann::ordered_json::binary({digits.begin(), digits.end()}, integerTextSubtype);
    }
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
    const std::string text = compactText(canonicalExportValue(value, kind));
    QByteArray bytes;
    bytes.reserve(qsizetype(text.size()) + 1);
    bytes.append(text.data(), qsizetype(text.size()));
    bytes.append('\n');
    return bytes;
}

QString canonicalJsonText(const QVariant &value)
{
    const std::string text = compactText(canonicalExportValue(value));
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QVariant decodeCanonicalExportJson(const QString &text, const QString &label)
{
    CanonicalValueReader reader(label);
    nlohmann::json::sax_parse(utf8(text), &reader);
    return reader.take();
}

QString exportInstantText(const QDateTime &instant)
{
    // QDateTime keeps milliseconds, so the six-digit form never arises.
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}
