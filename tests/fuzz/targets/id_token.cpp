#include "fuzz_support.h"
#include "fuzz_target.h"

#include "data/services/auth/oidc/oidc_error.h"
#include "signatures/signatures_module.h"

#include <QJsonDocument>

// An ID token with the provider's key set (JWKS), as the token endpoint and
// the key endpoint send them: the token on the first line, the key set after
// it. Odd selectors give the claims of a verified token instead, as JSON.
PYRELLO_FUZZ_HARNESS(id_token)
{
    const FuzzCase fuzzCase = splitCase(input, 2);
    try {
        if (fuzzCase.selector == 0) {
            const qsizetype lineEnd = fuzzCase.rest.indexOf('\n');
            const QString token = QString::fromUtf8(lineEnd < 0 ? fuzzCase.rest : fuzzCase.rest.left(lineEnd));
            const QByteArray keySet = lineEnd < 0 ? QByteArray() : fuzzCase.rest.mid(lineEnd + 1);
            const QJsonArray keys = QJsonDocument::fromJson(keySet).object().value(QStringLiteral("keys")).toArray();
            const IdTokenHeader header = readIdTokenHeader(token);
            const std::optional<QJsonObject> key = findIdTokenKey(keys, header);
            if (key) {
                verifyIdTokenSignature(token, header, *key, pyrelloCheckIdTokenSignature);
            }
        } else {
            IdTokenExpectations expected;
            expected.issuer = QStringLiteral("https://id.example.test");
            expected.clientId = QStringLiteral("pyrello-desktop");
            expected.nonce = QStringLiteral("n-0S6_WzA2Mj");
            expected.maxAgeSeconds = 300;
            expected.now = QDateTime::fromSecsSinceEpoch(1'767'225'600, Qt::UTC);
            checkIdTokenClaims(QJsonDocument::fromJson(fuzzCase.rest).object(), expected);
        }
    } catch (const PyrelloError &) {
    }
}
