#pragma once

class Registry;

// Registers SqliteTemperatureProbeHistoryRepository (over the registered
// PyrelloDatabase, on the system clock) as TemperatureProbeHistoryRepository,
// built on first lookup. For the composition root.
void registerTemperatureProbeHistory(Registry &registry);

// Registers the default probe provider (a composite over the manual provider
// and the Bluetooth provider, the latter unsupported on this platform) as
// CompositeTemperatureProbeProvider and TemperatureProbeProvider, built on first
// lookup and disposed with the registry. For the application root.
void registerTemperatureProbeProvider(Registry &registry);
