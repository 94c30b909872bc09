#pragma once

class Registry;

// Registers SqliteTemperatureProbeHistoryRepository (over the registered
// PyrelloDatabase and Clock) as TemperatureProbeHistoryRepository,
// built on first lookup. For the composition root.
void registerTemperatureProbeHistory(Registry &registry);

// Registers the default probe provider (a composite over the manual provider
// and the Bluetooth provider, the latter unsupported on this platform) as
// CompositeTemperatureProbeProvider and TemperatureProbeProvider, on the
// registered Clock, built on first lookup and disposed with the registry. For
// the application root.
void registerTemperatureProbeProvider(Registry &registry);
