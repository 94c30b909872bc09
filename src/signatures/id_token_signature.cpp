#include "signatures/signatures_module.h"

#include <QJsonDocument>

#include <cjose/jwk.h>
#include <cjose/jws.h>

#include <algorithm>
#include <memory>

// libcjose (with libjansson and OpenSSL's libcrypto under it) lives only in
// this module, which the app loads on the first ID token it checks.

namespace {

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

struct JwsRelease
{
    void operator()(cjose_jws_t *jws) const { cjose_jws_release(jws); }
};
struct JwkRelease
{
    void operator()(cjose_jwk_t *jwk) const { cjose_jwk_release(jwk); }
};

IdTokenSignatureCheck refused(const QString &why)
{
    return IdTokenSignatureCheck{false, {}, why};
}

IdTokenSignatureCheck check(const QByteArray &compact, const QJsonObject &jwk, const QString &expectedAlg)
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
            return refused(QStringLiteral("the provider's key cannot be read."));
        }
    }
    const QByteArray keyJson = QJsonDocument(publicKey).toJson(QJsonDocument::Compact);
    const QList<QByteArray> parts = compact.split('.');
    if (parts.size() != 3 || !std::all_of(parts.begin(), parts.end(), isStrictBase64Url)) {
        return refused(QStringLiteral("it cannot be read."));
    }
    cjose_err error{};
    std::unique_ptr<cjose_jwk_t, JwkRelease> key(cjose_jwk_import(keyJson.constData(), keyJson.size(), &error));
    if (!key) {
        return refused(QStringLiteral("the provider's key cannot be read."));
    }
    std::unique_ptr<cjose_jws_t, JwsRelease> jws(cjose_jws_import(compact.constData(), compact.size(), &error));
    if (!jws) {
        return refused(QStringLiteral("it cannot be read."));
    }
    // The library verifies with the algorithm of the header, checked by the caller.
    const char *alg = cjose_header_get(cjose_jws_get_protected(jws.get()), CJOSE_HDR_ALG, &error);
    if (!alg || QLatin1String(alg) != expectedAlg) {
        return refused(QStringLiteral("it is signed with an algorithm that is not accepted."));
    }
    if (!cjose_jws_verify(jws.get(), key.get(), &error)) {
        return refused(QStringLiteral("its signature does not verify."));
    }
    uint8_t *plaintext = nullptr;
    size_t length = 0;
    if (!cjose_jws_get_plaintext(jws.get(), &plaintext, &length, &error)) {
        return refused(QStringLiteral("its claims cannot be read."));
    }
    QJsonParseError parseError;
    const QJsonDocument claims =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(plaintext), qsizetype(length)), &parseError);
    if (parseError.error != QJsonParseError::NoError || !claims.isObject()) {
        return refused(QStringLiteral("its claims are not a JSON object."));
    }
    return IdTokenSignatureCheck{true, claims.object(), {}};
}

} // namespace

extern "C" Q_DECL_EXPORT void pyrelloCheckIdTokenSignature(const QByteArray &compactToken, const QJsonObject &jwk,
                                                           const QString &alg, IdTokenSignatureCheck &result)
{
    result = check(compactToken, jwk, alg);
}
