#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

// The checks of one ID token beyond its signature.
struct IdTokenExpectations
{
    QString issuer; // exactly the configured issuer text
    QString clientId;
    std::optional<QString> nonce;     // the nonce sent, for a token of an authorization-code flow
    std::optional<int> maxAgeSeconds; // the max_age sent
    std::chrono::seconds clockTolerance{60};
    QDateTime now;
};

// The protected header of a compact JWS, checked before anything is verified:
// only RS256, PS256 and ES256 are accepted (none, HS256 and every other
// algorithm are refused). Throws OidcError(invalid_id_token).
struct IdTokenHeader
{
    QString alg;
    QString kid; // may be empty
};
IdTokenHeader readIdTokenHeader(const QString &idToken);

// The key of `keys` (a JWKS "keys" array) that the header names: its kid, a
// key type that fits the algorithm, meant for signatures. None without one.
std::optional<QJsonObject> findIdTokenKey(const QJsonArray &keys, const IdTokenHeader &header);

// Verifies the signature with `jwk` (libcjose) and returns the claims.
// Throws OidcError(invalid_id_token).
QJsonObject verifyIdTokenSignature(const QString &idToken, const IdTokenHeader &header, const QJsonObject &jwk);

// iss, aud/azp, exp/iat within the tolerance, nonce, auth_time with max_age.
// A missing sub is not checked here. Throws OidcError(invalid_id_token).
void checkIdTokenClaims(const QJsonObject &claims, const IdTokenExpectations &expected);
