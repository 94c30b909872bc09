#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <functional>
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

// What the signatures module makes of one token: its claims when the
// signature verifies, why it was refused otherwise.
struct IdTokenSignatureCheck
{
    bool verified = false;
    QJsonObject claims;
    QString refusal; // the end of "The ID token was refused: ...", such as "its signature does not verify."
};

// The signatures module's entry point (an extern "C" function of this name):
// checks the signature of the compact token with the public part of `jwk`
// (libcjose), by the algorithm `alg` that readIdTokenHeader() accepted.
using CheckIdTokenSignature = void (*)(const QByteArray &compactToken, const QJsonObject &jwk, const QString &alg,
                                       IdTokenSignatureCheck &check);
inline constexpr char checkIdTokenSignatureSymbol[] = "pyrelloCheckIdTokenSignature";

// Verifies the signature with `jwk` through `check` and returns the claims.
// Throws OidcError(invalid_id_token).
QJsonObject verifyIdTokenSignature(const QString &idToken, const IdTokenHeader &header, const QJsonObject &jwk,
                                   CheckIdTokenSignature check);

// verifyIdTokenSignature() as the sign-in calls it.
using IdTokenSignatureVerifier =
    std::function<QJsonObject(const QString &idToken, const IdTokenHeader &header, const QJsonObject &jwk)>;

// The signatures module at `modulePath` (pyrello_signatures.so, beside the
// executable in the app), loaded on the first token it checks, so no start
// pays for the signature and crypto libraries. A module that cannot be loaded
// refuses the token with OidcError(invalid_id_token).
IdTokenSignatureVerifier signaturesModuleVerifier(QString modulePath);
QString signaturesModuleBesideApp();

// iss, aud/azp, exp/iat within the tolerance, nonce, auth_time with max_age.
// A missing sub is not checked here. Throws OidcError(invalid_id_token).
void checkIdTokenClaims(const QJsonObject &claims, const IdTokenExpectations &expected);
