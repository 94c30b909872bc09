#pragma once

#include "core/registry.h"
#include "data/services/auth/oidc_auth_gateway.h"

class AuthConfiguration;

// The AuthGateway: the OpenID Connect gateway over three credential managers
// made by `makeManager` when the configuration is complete, else the disabled
// gateway. Building the real one validates the configuration first, so a bad
// URL fails here with its FormatError. Also published as the narrow
// AccountExportAuthorizationGateway, AccountErasureAuthorizationGateway and
// AccountErasureCredentialGateway. The registry's disposal disposes it.
void registerAuth(Registry &registry, const AuthConfiguration &configuration,
                  const OidcCredentialManagerFactory &makeManager);
