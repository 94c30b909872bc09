/*
 * Registers lazily built objects under their concrete type and aliases the interface to them. The
 * lambdas fetch the database and clock only when they run, so those need to be registered by the
 * first lookup, not before these calls.
 */
#include "data/services/temperature_probes/temperature_probe_registration.h"

#include "core/clock.h"
#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_temperature_probe_history_repository.h"
#include "data/services/temperature_probes/default_temperature_probe_provider.h"

void registerTemperatureProbeHistory(Registry &registry)
{
    registry.lazy<SqliteTemperatureProbeHistoryRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteTemperatureProbeHistoryRepository>(r.get<PyrelloDatabase>(), r.get<Clock>());
    });
    registry.alias<TemperatureProbeHistoryRepository, SqliteTemperatureProbeHistoryRepository>();
}

void registerTemperatureProbeProvider(Registry &registry)
{
    // The last lambda returns the composite's dispose task; the composite disposes its children
    // itself, so they are not registered separately.
    registry.lazy<CompositeTemperatureProbeProvider>(
        BuildWhen::FirstLookup, [](Registry &r) { return createDefaultTemperatureProbeProvider(r.get<Clock>()); },
        [](CompositeTemperatureProbeProvider &provider) { return provider.dispose(); });
    registry.alias<TemperatureProbeProvider, CompositeTemperatureProbeProvider>();
}
