/*
 * Gives the providers one shared error for use after disposal.
 */
#include "data/services/temperature_probes/temperature_probe_provider.h"

StateError temperatureProbeProviderDisposedError()
{
    return StateError(QStringLiteral("Temperature probe provider is disposed."));
}
