/*
 * Builds credential managers from their settings. The transport and the browser launcher are made
 * once and shared by the managers the returned factory creates, while each manager gets a keyring
 * store of its own, named after its namespace.
 */
#include "data/services/auth/oidc/keyring_oidc_managers.h"

#include "data/services/auth/keychain_credential_store.h"
#include "data/services/auth/oidc/browser_launcher.h"
#include "data/services/auth/oidc/oidc_client_credential_manager.h"
#include "data/services/http/network_module_sync_transport.h"

OidcCredentialManagerFactory keyringOidcManagers(std::shared_ptr<const Clock> clock)
{
    const auto transport = std::make_shared<NetworkModuleSyncTransport>();
    const auto browser = std::make_shared<DesktopBrowserLauncher>();
    // The lambda holds shared pointers, so these objects live as long as the factory or a manager
    // made by it.
    return [transport, browser, clock = std::move(clock)](const OidcManagerSettings &settings) {
        OidcClientSettings client;
        client.issuer = settings.issuerText;
        client.clientId = settings.clientId;
        client.redirectUri = settings.redirectUri;
        client.defaultScopes = settings.defaultScopes;
        // Initialised by position: the order must follow the fields of OidcClientDependencies.
        OidcClientDependencies dependencies{
            std::make_shared<KeychainCredentialStore>(settings.storeNamespace),
            transport,
            browser,
            networkModuleLoopbackListeners(NetworkModuleSyncTransport::defaultModulePath()),
            clock,
            signaturesModuleVerifier(signaturesModuleBesideApp())};
        return std::make_shared<OidcClientCredentialManager>(std::move(client), std::move(dependencies));
    };
}
