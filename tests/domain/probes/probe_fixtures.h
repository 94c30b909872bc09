#pragma once

#include "core/errors.h"
#include "domain/models/temperature_probe.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

namespace probe_fixtures {

inline QDateTime at(int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2025, 6, 14), QTime(hour, minute, second, ms), Qt::UTC);
}

struct ChannelSpec
{
    TemperatureProbeTransport transport = TemperatureProbeTransport::Bluetooth;
    TemperatureProbeConnectionState connection = TemperatureProbeConnectionState::Connected;
    TemperatureProbeReadingKind kind = TemperatureProbeReadingKind::FoodCore;
    double celsius = 50.0;
    QDateTime measuredAt = at(12, 0);
    QDateTime receivedAt; // measuredAt when null
    QString sessionId = QStringLiteral("session-1");
    QString providerId = QStringLiteral("combustion-ble");
    QString deviceId = QStringLiteral("serial-1");
    QString channelId = QStringLiteral("virtual-core");
};

inline TemperatureProbeChannelSnapshot channel(const ChannelSpec &spec)
{
    TemperatureProbeReading reading({
        .providerId = spec.providerId,
        .deviceId = spec.deviceId,
        .channelId = spec.channelId,
        .sessionId = spec.sessionId,
        .recipeId = QStringLiteral("recipe-1"),
        .kind = spec.kind,
        .celsius = spec.celsius,
        .measuredAtUtc = spec.measuredAt,
        .receivedAtUtc = spec.receivedAt.isNull() ? spec.measuredAt : spec.receivedAt,
    });
    return TemperatureProbeChannelSnapshot({
        .providerId = spec.providerId,
        .providerName = QStringLiteral("Provider"),
        .transport = spec.transport,
        .deviceId = spec.deviceId,
        .deviceName = QStringLiteral("Device"),
        .channelId = spec.channelId,
        .channelName = QStringLiteral("Channel"),
        .kind = spec.kind,
        .connectionState = spec.connection,
        .latestReading = std::move(reading),
    });
}

inline ChannelSpec manualSpec(double celsius, QDateTime measuredAt)
{
    ChannelSpec spec;
    spec.transport = TemperatureProbeTransport::Manual;
    spec.connection = TemperatureProbeConnectionState::NotApplicable;
    spec.providerId = QStringLiteral("pyrello-manual");
    spec.deviceId = QStringLiteral("manual-observation");
    spec.channelId = QStringLiteral("food-core");
    spec.celsius = celsius;
    spec.measuredAt = std::move(measuredAt);
    return spec;
}

// What a failed construction or call threw.
struct ExpectedError
{
    bool range = false;
    const char *name = "";
    const char *message = "";
};

inline void expectArgumentError(const std::function<void()> &action, const ExpectedError &expected)
{
    try {
        action();
        ADD_FAILURE() << "no error; expected: " << expected.message;
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.name(), QString::fromLatin1(expected.name));
        EXPECT_EQ(error.message(), QString::fromLatin1(expected.message));
        EXPECT_EQ(dynamic_cast<const RangeError *>(&error) != nullptr, expected.range) << expected.message;
    }
}

// A gtest parameter name made of a case label.
template<typename Info>
std::string labelName(const Info &info)
{
    std::string name = info.param.label;
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

} // namespace probe_fixtures
