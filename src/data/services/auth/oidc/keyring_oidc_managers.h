#pragma once

#include "core/clock.h"
#include "data/services/auth/oidc_auth_gateway.h"

#include <memory>

// The credential managers of a desktop run: each keeps its user in the system
// keyring under its namespace, and all share one transport (Qt's network
// stack, loaded on the first request), the system browser, the loopback
// listener of the network module and `clock`.
OidcCredentialManagerFactory keyringOidcManagers(std::shared_ptr<const Clock> clock);
