/*
 * Picks one gateway by whether the configuration is complete and publishes that single object in
 * the registry, under its own type and three narrower ones.
 */
#include "data/services/auth/auth_registration.h"

#include "data/services/auth/auth_configuration.h"

void registerAuth(Registry &registry, const AuthConfiguration &configuration,
                  const OidcCredentialManagerFactory &makeManager)
{
    std::shared_ptr<AuthGateway> gateway;
    if (configuration.isConfigured()) {
        gateway = OidcAuthGateway::fromConfiguration(configuration, makeManager);
    } else {
        gateway = std::make_shared<DisabledAuthGateway>();
    }
    // The dispose callback is given here alone; the aliases pass none.
    registry.value<AuthGateway>(std::move(gateway), [](AuthGateway &built) { return built.dispose(); });
    registry.alias<AccountExportAuthorizationGateway, AuthGateway>();
    registry.alias<AccountErasureAuthorizationGateway, AuthGateway>();
    registry.alias<AccountErasureCredentialGateway, AuthGateway>();
}
