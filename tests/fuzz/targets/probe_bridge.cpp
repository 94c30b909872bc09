#include "fuzz_support.h"
#include "fuzz_target.h"

#include "data/services/temperature_probes/combustion_ble_bridge.h"

#include <QVariantList>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <limits>

namespace {

// The input's JSON as channel values: null, bool, int where it fits and
// qint64 otherwise, quint64 past qint64, double, text, lists and maps, nested
// at most as deep as the JSON reader allows.
QVariant channelValue(const nlohmann::json &json)
{
    switch (json.type()) {
    case nlohmann::json::value_t::boolean:
        return json.get<bool>();
    case nlohmann::json::value_t::number_integer: {
        const auto number = json.get<qint64>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            return int(number);
        }
        return number;
    }
    case nlohmann::json::value_t::number_unsigned: {
        const auto number = json.get<quint64>();
        if (number <= quint64(std::numeric_limits<qint64>::max())) {
            return qint64(number);
        }
        return number;
    }
    case nlohmann::json::value_t::number_float:
        return json.get<double>();
    case nlohmann::json::value_t::string:
        return QString::fromStdString(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        QVariantList list;
        for (const auto &element : json) {
            list.append(channelValue(element));
        }
        return list;
    }
    case nlohmann::json::value_t::object: {
        QVariantMap map;
        for (const auto &[key, value] : json.items()) {
            map.insert(QString::fromStdString(key), channelValue(value));
        }
        return map;
    }
    default:
        return {};
    }
}

} // namespace

// A snapshot map from the native probe adapter, with its probe and
// diagnostics maps, as the event channel delivers it.
PYRELLO_FUZZ_HARNESS(probe_bridge)
{
    const auto json = nlohmann::json::parse(input.begin(), input.end(), nullptr, false);
    if (json.is_discarded()) {
        return;
    }
    try {
        parseCombustionBleSnapshot(channelValue(json));
    } catch (const PyrelloError &) {
    }
}
