#pragma once

class AuthConfiguration;
class Registry;

// Registers DeviceManagementService, built on first lookup and closed with the
// registry: with a complete account configuration the local service over the
// scope's device identity and a device client of its own (network module,
// the configuration's API); otherwise the disabled twin.
void registerDeviceManagement(Registry &registry, const AuthConfiguration &configuration);
