/*
 * Decides whether an ID token may be believed, in steps the caller runs in order: read the header,
 * pick the matching key, verify the signature through a function loaded from a module, then check
 * the claims. A failed check throws an OidcError with the invalid ID token code, while a missing
 * key is returned as none so that the caller can fetch the keys again. The functions keep no
 * state; time and expectations come in as arguments.
 */
#include "data/services/auth/oidc/id_token_verification.h"

#include "core/module_function.h"
#include "data/services/auth/oidc/oidc_error.h"

#include <QJsonDocument>

#include <cmath>

namespace {

// Being [[noreturn]], it lets callers dereference an optional right after testing it, with no else
// branch.
[[noreturn]] void refuse(const QString &why)
{
    throw OidcError(QString::fromUtf16(OidcError::invalidIdToken),
                    QStringLiteral("The ID token was refused: %1").arg(why));
}

std::optional<QJsonObject> decodeJsonPart(const QByteArray &part)
{
    // AbortOnBase64DecodingErrors makes a stray character fail the whole part; by default Qt would
    // skip it and decode the rest.
    const auto decoded = QByteArray::fromBase64Encoding(
        part, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

bool isAcceptedAlgorithm(const QString &alg)
{
    return alg == u"RS256" || alg == u"PS256" || alg == u"ES256";
}

// The last second of the year 9999: no NumericDate a provider sends lies
// further from 1970, and the checks add tolerances to it without overflow.
constexpr double maxNumericDateSeconds = 253'402'300'799.0;

// A NumericDate claim as whole seconds; none when missing, not a number, or
// further from 1970 than the year 9999 either way.
std::optional<qint64> secondsClaim(const QJsonObject &claims, const QString &name)
{
    const QJsonValue value = claims.value(name);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double seconds = value.toDouble();
    // Negated so that a NaN, for which the comparison is false, is refused too. The bound also
    // keeps the cast below in range; a fraction is cut off, so 1000.9 becomes 1000.
    if (!(std::abs(seconds) <= maxNumericDateSeconds)) {
        return std::nullopt;
    }
    return static_cast<qint64>(seconds);
}

} // namespace

IdTokenHeader readIdTokenHeader(const QString &idToken)
{
    // A signed compact token is header, payload and signature, hence three parts; an encrypted one
    // has five.
    const QList<QByteArray> parts = idToken.toLatin1().split('.');
    if (parts.size() != 3) {
        refuse(QStringLiteral("it is not a signed compact token."));
    }
    const std::optional<QJsonObject> header = decodeJsonPart(parts[0]);
    if (!header) {
        refuse(QStringLiteral("its header cannot be read."));
    }
    const QString alg = header->value(QStringLiteral("alg")).toString();
    if (!isAcceptedAlgorithm(alg)) {
        refuse(QStringLiteral("it is signed with an algorithm that is not accepted."));
    }
    // A crit header lists extensions that a verifier must understand or else reject the token, and
    // none are implemented here.
    if (header->contains(QStringLiteral("crit"))) {
        refuse(QStringLiteral("its header names critical extensions."));
    }
    return IdTokenHeader{alg, header->value(QStringLiteral("kid")).toString()};
}

std::optional<QJsonObject> findIdTokenKey(const QJsonArray &keys, const IdTokenHeader &header)
{
    // Relies on readIdTokenHeader() having refused everything but RS256, PS256 and ES256.
    const bool rsa = header.alg != u"ES256";
    for (const QJsonValue &value : keys) {
        const QJsonObject key = value.toObject();
        // A missing kid reads as empty on both sides, so a token without one matches only a key
        // without one.
        if (key.value(QStringLiteral("kid")).toString() != header.kid) {
            continue;
        }
        const QString use = key.value(QStringLiteral("use")).toString();
        const QString alg = key.value(QStringLiteral("alg")).toString();
        const QString kty = key.value(QStringLiteral("kty")).toString();
        const bool fits =
            rsa ? kty == u"RSA" : (kty == u"EC" && key.value(QStringLiteral("crv")).toString() == u"P-256");
        // use and alg are optional in a key and checked only when present. An RSA key marked "enc"
        // is passed over, as is one marked PS256 when the token says RS256. The first fit wins.
        if (fits && (use.isEmpty() || use == u"sig") && (alg.isEmpty() || alg == header.alg)) {
            return key;
        }
    }
    return std::nullopt;
}

QJsonObject verifyIdTokenSignature(const QString &idToken, const IdTokenHeader &header, const QJsonObject &jwk,
                                   CheckIdTokenSignature check)
{
    // verified starts out false, so a check that returns without setting it leads to a refusal.
    IdTokenSignatureCheck result;
    check(idToken.toLatin1(), jwk, header.alg, result);
    if (!result.verified) {
        refuse(result.refusal);
    }
    return result.claims;
}

IdTokenSignatureVerifier signaturesModuleVerifier(QString modulePath)
{
    return [modulePath = std::move(modulePath)](const QString &idToken, const IdTokenHeader &header,
                                                const QJsonObject &jwk) {
        CheckIdTokenSignature check = nullptr;
        // Looked up when a token is checked, so a module that cannot be loaded shows at sign-in
        // and not at start-up.
        try {
            check = moduleFunction<CheckIdTokenSignature>(modulePath, checkIdTokenSignatureSymbol);
        } catch (const StateError &error) {
            throw OidcError(QString::fromUtf16(OidcError::invalidIdToken),
                            QStringLiteral("The ID token could not be checked: %1").arg(error.message()));
        }
        return verifyIdTokenSignature(idToken, header, jwk, check);
    };
}

QString signaturesModuleBesideApp()
{
    return moduleBesideApp(QStringLiteral("pyrello_signatures.so"));
}

void checkIdTokenClaims(const QJsonObject &claims, const IdTokenExpectations &expected)
{
    if (claims.value(QStringLiteral("iss")).toString() != expected.issuer) {
        refuse(QStringLiteral("it was issued by another issuer."));
    }
    const QJsonValue aud = claims.value(QStringLiteral("aud"));
    QStringList audiences;
    if (aud.isString()) {
        audiences.append(aud.toString());
    } else {
        // A missing aud gives an empty list, which the next test refuses.
        for (const QJsonValue &entry : aud.toArray()) {
            audiences.append(entry.toString());
        }
    }
    if (!audiences.contains(expected.clientId)) {
        refuse(QStringLiteral("it was issued for another client."));
    }
    const QJsonValue azp = claims.value(QStringLiteral("azp"));
    // With two audiences and no azp, azp reads as empty and the token is refused; with one
    // audience, azp is tested only if present.
    if ((audiences.size() > 1 || !azp.isUndefined()) && azp.toString() != expected.clientId) {
        refuse(QStringLiteral("it was issued for another client."));
    }
    const qint64 now = expected.now.toSecsSinceEpoch();
    const qint64 tolerance = expected.clockTolerance.count();
    const std::optional<qint64> exp = secondsClaim(claims, QStringLiteral("exp"));
    const std::optional<qint64> iat = secondsClaim(claims, QStringLiteral("iat"));
    if (!exp || !iat) {
        refuse(QStringLiteral("it has no expiry or issue time."));
    }
    // With exp 1000 and a tolerance of 60, the token passes up to second 1060 and is refused from
    // 1061.
    if (now > *exp + tolerance) {
        refuse(QStringLiteral("it has expired."));
    }
    if (*iat > now + tolerance) {
        refuse(QStringLiteral("it was issued in the future."));
    }
    // The nonce ties the token to one sign-in request. A renewal sends none, so none is expected
    // there.
    if (expected.nonce && claims.value(QStringLiteral("nonce")).toString() != *expected.nonce) {
        refuse(QStringLiteral("its nonce is not the one sent."));
    }
    if (expected.maxAgeSeconds) {
        const std::optional<qint64> authTime = secondsClaim(claims, QStringLiteral("auth_time"));
        if (!authTime) {
            refuse(QStringLiteral("it does not say when the user signed in."));
        }
        // With max_age 0, auth_time 1000 and a tolerance of 60, the sign-in counts as fresh
        // through second 1060.
        if (now > *authTime + *expected.maxAgeSeconds + tolerance) {
            refuse(QStringLiteral("the sign-in it vouches for is too old."));
        }
    }
}
