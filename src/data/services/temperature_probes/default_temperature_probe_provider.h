#pragma once

#include "core/clock.h"
#include "data/services/temperature_probes/composite_temperature_probe_provider.h"

#include <memory>

// The provider the application publishes as its TemperatureProbeProvider: a
// composite over [manual, Bluetooth], the Bluetooth child on this platform's
// bridge (which reports itself unsupported here).
std::shared_ptr<CompositeTemperatureProbeProvider> createDefaultTemperatureProbeProvider(
    std::shared_ptr<const Clock> clock);
