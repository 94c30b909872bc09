/*
 * Joins several probe providers into one: the last snapshot of each child is kept in _latest,
 * merged by channel key and published on _merged. Changes come in two ways, through the
 * subscriptions made by initializeChildren and through refresh, which rereads the children after a
 * forwarded command. Discovery state is not merged but read straight from the Bluetooth
 * controller. After dispose, publishMerged does nothing, so a late snapshot is not published on
 * the closed stream.
 */
#include "data/services/temperature_probes/composite_temperature_probe_provider.h"

#include "core/errors.h"

CompositeTemperatureProbeProvider::CompositeTemperatureProbeProvider(
    std::vector<std::shared_ptr<TemperatureProbeProvider>> providers,
    std::shared_ptr<ManualTemperatureProbeController> manual,
    std::shared_ptr<TemperatureProbeDiscoveryController> bluetooth)
    : _providers(std::move(providers))
    , _manual(std::move(manual))
    , _bluetooth(std::move(bluetooth))
{
    // The checks read the members, since the parameters have been moved from by now.
    if (_providers.empty()) {
        throw ArgumentError(QStringLiteral("providers"), QStringLiteral("must not be empty"));
    }
    if (!_manual || !_bluetooth) {
        // With both controllers null the error names manual, as a null _manual decides the choice.
        throw ArgumentError(_manual ? QStringLiteral("bluetooth") : QStringLiteral("manual"),
                            QStringLiteral("must not be null"));
    }
}

QCoro::Task<> CompositeTemperatureProbeProvider::initialize()
{
    if (_disposed) {
        throw temperatureProbeProviderDisposedError();
    }
    if (!_initialization.isValid()) {
        // The task is stored before it is awaited, so overlapping calls share one pass over the
        // children and subscribe once.
        _initialization = SharedTask<>(initializeChildren());
    }
    co_await _initialization.get();
}

QCoro::Task<> CompositeTemperatureProbeProvider::initializeChildren()
{
    for (const auto &child : _providers) {
        try {
            co_await child->initialize();
            // dispose may have run while the child was initializing; going on would add a
            // subscription that dispose no longer cancels.
            if (_disposed) {
                co_return;
            }
            record(child.get(), child->currentSnapshot());
            const TemperatureProbeProvider *key = child.get();
            _subscriptions.push_back(child->watchSnapshots().listen(
                nullptr, [this, key](const TemperatureProbeSnapshot &snapshot) {
                    record(key, snapshot);
                    publishMerged();
                },
                [this](std::exception_ptr error) { _merged.addError(error); }));
        } catch (...) {
            _merged.addError(std::current_exception());
        }
    }
    // Runs even if every child failed, so listeners still get a merged snapshot once
    // initialization ends.
    publishMerged();
}

QCoro::Task<> CompositeTemperatureProbeProvider::dispose()
{
    if (_disposed) {
        co_return;
    }
    // Set before the first co_await, so a second dispose returns at once and initializeChildren
    // stops after the child it is waiting for.
    _disposed = true;
    for (auto &subscription : _subscriptions) {
        subscription.cancel();
    }
    _subscriptions.clear();
    for (auto child = _providers.rbegin(); child != _providers.rend(); ++child) {
        co_await (*child)->dispose();
    }
    _merged.close();
}

void CompositeTemperatureProbeProvider::record(const TemperatureProbeProvider *child, TemperatureProbeSnapshot snapshot)
{
    _latest.insert(child, std::move(snapshot));
}

void CompositeTemperatureProbeProvider::refresh()
{
    // Reads the children directly, so the merged snapshot holds a command's effect when the
    // caller's await ends, without depending on when the child's own event arrives.
    for (const auto &child : _providers) {
        record(child.get(), child->currentSnapshot());
    }
    publishMerged();
}

void CompositeTemperatureProbeProvider::publishMerged()
{
    if (_disposed) {
        return;
    }
    // If one child has channels a and b and the next has b and c, the result is a, b, c with b
    // taken from the second. The map holds pointers, so _latest must stay unchanged until the
    // channels are copied out below.
    InsertionOrderedMap<QString, const TemperatureProbeChannelSnapshot *> byKey;
    for (const auto &[child, snapshot] : _latest) {
        for (const auto &channel : snapshot.channels()) {
            byKey.insert(channel.key(), &channel);
        }
    }
    std::vector<TemperatureProbeChannelSnapshot> channels;
    channels.reserve(std::size_t(byKey.size()));
    for (const auto &[key, channel] : byKey) {
        channels.push_back(*channel);
    }
    _merged.publish(TemperatureProbeSnapshot(std::move(channels)));
}

TemperatureProbeDiscoverySnapshot CompositeTemperatureProbeProvider::currentDiscoverySnapshot() const
{
    return _bluetooth->currentDiscoverySnapshot();
}

Stream<TemperatureProbeDiscoverySnapshot> CompositeTemperatureProbeProvider::watchDiscoverySnapshots() const
{
    return _bluetooth->watchDiscoverySnapshots();
}

QCoro::Task<> CompositeTemperatureProbeProvider::requestPermissionAndStartDiscovery()
{
    return _bluetooth->requestPermissionAndStartDiscovery();
}

QCoro::Task<> CompositeTemperatureProbeProvider::stopDiscovery()
{
    return _bluetooth->stopDiscovery();
}

QCoro::Task<> CompositeTemperatureProbeProvider::openSystemSettings()
{
    return _bluetooth->openSystemSettings();
}

QCoro::Task<> CompositeTemperatureProbeProvider::assignDeviceToCook(QString deviceId, QString recipeId,
                                                                    QString sessionId)
{
    // If the controller fails, the exception leaves here and refresh is skipped, so nothing new is
    // merged.
    co_await _bluetooth->assignDeviceToCook(std::move(deviceId), std::move(recipeId), std::move(sessionId));
    refresh();
}

QCoro::Task<> CompositeTemperatureProbeProvider::unassignDevice(QString deviceId)
{
    co_await _bluetooth->unassignDevice(std::move(deviceId));
    refresh();
}

QCoro::Task<> CompositeTemperatureProbeProvider::clearCookAssignments(QString sessionId)
{
    co_await _bluetooth->clearCookAssignments(std::move(sessionId));
    refresh();
}

QCoro::Task<> CompositeTemperatureProbeProvider::recordFoodCoreTemperature(QString sessionId, QString recipeId,
                                                                           double celsius, QDateTime measuredAtUtc)
{
    co_await _manual->recordFoodCoreTemperature(std::move(sessionId), std::move(recipeId), celsius,
                                                std::move(measuredAtUtc));
    refresh();
}

QCoro::Task<> CompositeTemperatureProbeProvider::clearSession(QString sessionId)
{
    co_await _manual->clearSession(std::move(sessionId));
    refresh();
}
