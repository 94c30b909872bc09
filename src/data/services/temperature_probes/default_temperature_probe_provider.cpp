/*
 * Builds the composite by passing the manual and Bluetooth providers twice each, once as children
 * whose channels are merged and once as the controllers that take commands, so a command changes
 * the very child the composite reads.
 */
#include "data/services/temperature_probes/default_temperature_probe_provider.h"

#include "data/services/temperature_probes/combustion_temperature_probe_provider.h"
#include "data/services/temperature_probes/manual_temperature_probe_provider.h"

std::shared_ptr<CompositeTemperatureProbeProvider> createDefaultTemperatureProbeProvider(
    std::shared_ptr<const Clock> clock)
{
    auto manual = std::make_shared<ManualTemperatureProbeProvider>(std::move(clock));
    auto bluetooth =
        std::make_shared<CombustionTemperatureProbeProvider>(MethodChannelCombustionBleBridge::forThisPlatform());
    return std::make_shared<CompositeTemperatureProbeProvider>(
        std::vector<std::shared_ptr<TemperatureProbeProvider>>{manual, bluetooth}, manual, bluetooth);
}
