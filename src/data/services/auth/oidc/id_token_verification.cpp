#include "data/services/auth/oidc/id_token_verification.h"

#include "data/services/auth/oidc/oidc_error.h"

#include <QJsonDocument>

#include <cjose/jwk.h>
#include <cjose/jws.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void refuse(const QString &why)
{
    throw OidcError(QString::fromUtf16(OidcError::invalidIdToken),
                    QStringLiteral("The ID token was refused: %1").arg(why));
}

std::optional<QJsonObject> decodeJsonPart(const QByteArray &part)
{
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

// Unpadded base64url of a length some bytes encode to. The signature library
// asserts (and so ends the program) on text that stops inside a byte, such as
// a "=" in the middle: nothing else reaches it.
bool isStrictBase64Url(QByteArrayView text)
{
    const bool alphabetOnly = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
    return alphabetOnly && text.size() % 4 != 1;
}

bool isAcceptedAlgorithm(const QString &alg)
{
    return alg == u"RS256" || alg == u"PS256" || alg == u"ES256";
}

struct JwsRelease
{
    void operator()(cjose_jws_t *jws) const { cjose_jws_release(jws); }
};
struct JwkRelease
{
    void operator()(cjose_jwk_t *jwk) const { cjose_jwk_release(jwk); }
};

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
    if (!(std::abs(seconds) <= maxNumericDateSeconds)) {
        return std::nullopt;
    }
    return static_cast<qint64>(seconds);
}

} // namespace

IdTokenHeader readIdTokenHeader(const QString &idToken)
{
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
    if (header->contains(QStringLiteral("crit"))) {
        refuse(QStringLiteral("its header names critical extensions."));
    }
    return IdTokenHeader{alg, header->value(QStringLiteral("kid")).toString()};
}

std::optional<QJsonObject> findIdTokenKey(const QJsonArray &keys, const IdTokenHeader &header)
{
    const bool rsa = header.alg != u"ES256";
    for (const QJsonValue &value : keys) {
        const QJsonObject key = value.toObject();
        if (key.value(QStringLiteral("kid")).toString() != header.kid) {
            continue;
        }
        const QString use = key.value(QStringLiteral("use")).toString();
        const QString alg = key.value(QStringLiteral("alg")).toString();
        const QString kty = key.value(QStringLiteral("kty")).toString();
        const bool fits =
            rsa ? kty == u"RSA" : (kty == u"EC" && key.value(QStringLiteral("crv")).toString() == u"P-256");
        if (fits && (use.isEmpty() || use == u"sig") && (alg.isEmpty() || alg == header.alg)) {
            return key;
        }
    }
    return std::nullopt;
}

QJsonObject verifyIdTokenSignature(const QString &idToken, const IdTokenHeader &header, const QJsonObject &jwk)
{
    // Only the public part of the key goes to the library.
    QJsonObject publicKey;
    for (const char *name : {"kty", "kid", "n", "e", "crv", "x", "y"}) {
        if (jwk.contains(QLatin1String(name))) {
            publicKey.insert(QLatin1String(name), jwk.value(QLatin1String(name)));
        }
    }
    for (const char *name : {"n", "e", "x", "y"}) {
        const QJsonValue value = publicKey.value(QLatin1String(name));
        if (!value.isUndefined() && !(value.isString() && isStrictBase64Url(value.toString().toLatin1()))) {
            refuse(QStringLiteral("the provider's key cannot be read."));
        }
    }
    const QByteArray keyJson = QJsonDocument(publicKey).toJson(QJsonDocument::Compact);
    const QByteArray compact = idToken.toLatin1();
    const QList<QByteArray> parts = compact.split('.');
    if (parts.size() != 3 || !std::all_of(parts.begin(), parts.end(), isStrictBase64Url)) {
        refuse(QStringLiteral("it cannot be read."));
    }
    cjose_err error{};
    std::unique_ptr<cjose_jwk_t, JwkRelease> key(cjose_jwk_import(keyJson.constData(), keyJson.size(), &error));
    if (!key) {
        refuse(QStringLiteral("the provider's key cannot be read."));
    }
    std::unique_ptr<cjose_jws_t, JwsRelease> jws(cjose_jws_import(compact.constData(), compact.size(), &error));
    if (!jws) {
        refuse(QStringLiteral("it cannot be read."));
    }
    // The library verifies with the algorithm of the header, checked above.
    const char *alg = cjose_header_get(cjose_jws_get_protected(jws.get()), CJOSE_HDR_ALG, &error);
    if (!alg || QLatin1String(alg) != header.alg) {
        refuse(QStringLiteral("it is signed with an algorithm that is not accepted."));
    }
    if (!cjose_jws_verify(jws.get(), key.get(), &error)) {
        refuse(QStringLiteral("its signature does not verify."));
    }
    uint8_t *plaintext = nullptr;
    size_t length = 0;
    if (!cjose_jws_get_plaintext(jws.get(), &plaintext, &length, &error)) {
        refuse(QStringLiteral("its claims cannot be read."));
    }
    QJsonParseError parseError;
    const QJsonDocument claims =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(plaintext), qsizetype(length)), &parseError);
    if (parseError.error != QJsonParseError::NoError || !claims.isObject()) {
        refuse(QStringLiteral("its claims are not a JSON object."));
    }
    return claims.object();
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
        for (const QJsonValue &entry : aud.toArray()) {
            audiences.append(entry.toString());
        }
    }
    if (!audiences.contains(expected.clientId)) {
        refuse(QStringLiteral("it was issued for another client."));
    }
    const QJsonValue azp = claims.value(QStringLiteral("azp"));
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
    if (now > *exp + tolerance) {
        refuse(QStringLiteral("it has expired."));
    }
    if (*iat > now + tolerance) {
        refuse(QStringLiteral("it was issued in the future."));
    }
    if (expected.nonce && claims.value(QStringLiteral("nonce")).toString() != *expected.nonce) {
        refuse(QStringLiteral("its nonce is not the one sent."));
    }
    if (expected.maxAgeSeconds) {
        const std::optional<qint64> authTime = secondsClaim(claims, QStringLiteral("auth_time"));
        if (!authTime) {
            refuse(QStringLiteral("it does not say when the user signed in."));
        }
        if (now > *authTime + *expected.maxAgeSeconds + tolerance) {
            refuse(QStringLiteral("the sign-in it vouches for is too old."));
        }
    }
}
