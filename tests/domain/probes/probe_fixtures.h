/*
 * Shared builders and checks for the probe tests. A test fills in a ChannelInput, changing just
 * the fields it cares about, and turns it into a channel snapshot with a matching latest reading.
 * The times come from one fixed UTC day, which keeps results independent of the clock and the time
 * zone. The header also holds the common check for argument errors and the conversion of case
 * labels into test names.
 */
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

// The hour must be 0 to 23, as QTime is invalid beyond that; reach the next day by adding seconds
// to the result.
inline QDateTime at(int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2025, 6, 14), QTime(hour, minute, second, ms), Qt::UTC);
}

struct ChannelInput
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

// Reading and snapshot take provider, device, channel and kind from the same input, so the two
// cannot disagree about which channel they describe.
inline TemperatureProbeChannelSnapshot channel(const ChannelInput &input)
{
    TemperatureProbeReading reading({
        .providerId = input.providerId,
        .deviceId = input.deviceId,
        .channelId = input.channelId,
        .sessionId = input.sessionId,
        .recipeId = QStringLiteral("recipe-1"),
        .kind = input.kind,
        .celsius = input.celsius,
        .measuredAtUtc = input.measuredAt,
        .receivedAtUtc = input.receivedAt.isNull() ? input.measuredAt : input.receivedAt,
    });
    return TemperatureProbeChannelSnapshot({
        .providerId = input.providerId,
        .providerName = QStringLiteral("Provider"),
        .transport = input.transport,
        .deviceId = input.deviceId,
        .deviceName = QStringLiteral("Device"),
        .channelId = input.channelId,
        .channelName = QStringLiteral("Channel"),
        .kind = input.kind,
        .connectionState = input.connection,
        .latestReading = std::move(reading),
    });
}

// Kind and session keep their defaults, so the result is a food-core channel of session-1, and a
// history buffer for that session accepts it.
inline ChannelInput manualSpec(double celsius, QDateTime measuredAt)
{
    ChannelInput input;
    input.transport = TemperatureProbeTransport::Manual;
    input.connection = TemperatureProbeConnectionState::NotApplicable;
    input.providerId = QStringLiteral("pyrello-manual");
    input.deviceId = QStringLiteral("manual-observation");
    input.channelId = QStringLiteral("food-core");
    input.celsius = celsius;
    input.measuredAt = std::move(measuredAt);
    return input;
}

// What a failed construction or call threw.
struct ExpectedError
{
    bool range = false;
    const char *name = "";
    const char *message = "";
};

// Name, message and type must all match. An exception outside the ArgumentError family is not
// caught here and fails the calling test.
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
        // GoogleTest allows only letters, digits and underscores in these names, so "66.9 against
        // 70" becomes 66_9_against_70. Labels that differ only in punctuation would end up equal,
        // and names must be unique within a suite. The cast is needed because isalnum is undefined
        // for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

} // namespace probe_fixtures
