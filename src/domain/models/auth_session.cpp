/*
 * Hashes issuer and subject together, so equal subjects from different issuers get separate
 * scopes.
 */
#include "domain/models/auth_session.h"

#include "core/keyed_hash.h"

QString AuthSession::accountScopeKey() const
{
    return keyedSha256(issuer, subject);
}
