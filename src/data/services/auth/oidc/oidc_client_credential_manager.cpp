/*
 * Runs the OpenID Connect authorization-code flow with PKCE for one user and keeps that user in a
 * credential store. initialize() restores the stored user, authorize() signs in through the
 * browser and a loopback listener, accessToken() hands out the held token or joins a shared
 * renewal, and logout() forgets the user locally before it turns to the provider. Sign-in and
 * renewal both pass their answer through tokenResult() for checking and then keep() for storing.
 * The manager can be gone, disposed or hold another user after an await, so the code tests for
 * these before it goes on.
 */
#include "data/services/auth/oidc/oidc_client_credential_manager.h"

#include "core/settle.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/oidc/oidc_error.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

using namespace std::chrono_literals;

// The transport's limit for the body of one answer: 1 MiB, or 1,048,576 bytes.
constexpr qint64 maxResponseBytes = 1024 * 1024;
// Within this after a renewal, a token that stays valid for less than the
// caller asked (a provider with short lifetimes) is handed out again rather
// than renewed on every call, as long as it keeps minimumUsefulValidity.
constexpr std::chrono::milliseconds refreshPause = 5s;
// A token with less than this left is never handed out from the store: it
// would expire on its way. A renewal's own token is handed out while it is
// valid at all, since the provider makes none fresher.
constexpr std::chrono::milliseconds minimumUsefulValidity = 10s;
// Written into each blob and compared on reading. Raising it makes initialize() remove the blobs
// stored before, so their users must sign in again.
constexpr int blobVersion = 1;

QString code(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// 32 bytes from the system's cryptographic source, base64url without padding.
QString randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // 32 bytes are exactly eight quint32 values; a length that is not a multiple of 4 would leave
    // a tail unset. The resulting text has 43 characters, the shortest PKCE allows for a verifier.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString pkceChallenge(const QString &verifier)
{
    // The hash is taken over the verifier's text, not over the 32 bytes it encodes, because the
    // provider recomputes it from the text sent with the code exchange.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

using Parameters = QList<std::pair<QString, QString>>;

// application/x-www-form-urlencoded, every reserved character encoded.
QByteArray formEncoded(const Parameters &parameters)
{
    QByteArray encoded;
    for (const auto &[name, value] : parameters) {
        if (!encoded.isEmpty()) {
            encoded += '&';
        }
        // A space becomes %20 and an & inside a value becomes %26, so a value cannot start a new
        // parameter.
        encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return encoded;
}

QUrl withQuery(QUrl url, const Parameters &parameters)
{
    // An endpoint may carry a query of its own, which is kept: a=1 becomes a=1&client_id=... and
    // so on.
    QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    const QByteArray added = formEncoded(parameters);
    query = query.isEmpty() ? added : query + '&' + added;
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

// An endpoint of the discovery document: an absolute https URL (http only on
// a loopback host, as for the issuer itself), or empty. Codes, verifiers,
// tokens and keys never travel in the clear, whatever the document names.
QUrl endpoint(const QJsonObject &document, const QString &name, bool required)
{
    const QUrl url(document.value(name).toString(), QUrl::StrictMode);
    const bool usable = AuthConfiguration::isAcceptableUrl(url);
    // An optional endpoint may be missing, which gives an empty URL for callers to test. One that
    // is present but unusable fails the discovery, just as a required one does.
    if (!usable && (required || document.contains(name))) {
        throw OidcError(code(OidcError::discoveryFailed),
                        QStringLiteral("The identity provider's discovery document has no usable %1.").arg(name));
    }
    return usable ? url : QUrl();
}

// An OAuth error code as the provider sent it, when it looks like one.
QString errorCode(const QString &text)
{
    // The text ends up in messages and in the error's code, so only a short plain word is kept.
    // "access_denied" passes, while a text with spaces or more than 64 characters becomes the
    // invalid-response code.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
    return pattern.match(text).hasMatch() ? text : code(OidcError::invalidResponse);
}

QByteArray userBlob(const OidcUser &user, const QString &refreshToken)
{
    QJsonObject blob{{QStringLiteral("version"), blobVersion},
                      {QStringLiteral("accessToken"), user.accessToken},
                       {QStringLiteral("refreshToken"), refreshToken},
                        {QStringLiteral("idToken"), user.idToken},
                         {QStringLiteral("claims"), user.idTokenClaims},
                          {QStringLiteral("scopes"), QJsonArray::fromStringList(user.scopes)}};
    // Left out when the provider gave no lifetime, so that the date reads back as invalid and
    // validFor() again takes it as no known expiry.
    if (user.accessTokenExpiresAt.isValid()) {
        blob.insert(QStringLiteral("accessTokenExpiresAt"), double(user.accessTokenExpiresAt.toSecsSinceEpoch()));
    }
    return QJsonDocument(blob).toJson(QJsonDocument::Compact);
}

// None when the blob is not one of ours.
std::optional<std::pair<OidcUser, QString>> userFromBlob(const QByteArray &bytes)
{
    // Bytes that are not a JSON object give an empty one, whose version reads as 0 and fails the
    // test below.
    const QJsonObject blob = QJsonDocument::fromJson(bytes).object();
    if (blob.value(QStringLiteral("version")).toInt() != blobVersion
                   || !blob.value(QStringLiteral("idToken")).isString()
                                  || !blob.value(QStringLiteral("claims")).isObject()) {
        return std::nullopt;
    }
    OidcUser user;
    user.accessToken = blob.value(QStringLiteral("accessToken")).toString();
    const QJsonValue expiresAt = blob.value(QStringLiteral("accessTokenExpiresAt"));
    if (expiresAt.isDouble()) {
        user.accessTokenExpiresAt = fromUnixSeconds(qint64(expiresAt.toDouble()));
    }
    user.idToken = blob.value(QStringLiteral("idToken")).toString();
    user.idTokenClaims = blob.value(QStringLiteral("claims")).toObject();
    for (const QJsonValue &scope : blob.value(QStringLiteral("scopes")).toArray()) {
        user.scopes.append(scope.toString());
    }
    return std::pair{user, blob.value(QStringLiteral("refreshToken")).toString()};
}

} // namespace

OidcClientCredentialManager::OidcClientCredentialManager(OidcClientSettings settings,
                                                         OidcClientDependencies dependencies, QObject *parent)
    : OidcCredentialManager(parent)
    , _settings(std::move(settings))
    , _dependencies(std::move(dependencies))
{
    // Fills in the default verifier, so verifiedClaims() can call it without testing for an empty
    // function.
    if (!_dependencies.verifySignature) {
        _dependencies.verifySignature = signaturesModuleVerifier(signaturesModuleBesideApp());
    }
}

OidcClientCredentialManager::~OidcClientCredentialManager()
{
    // Closing a listener ends its wait with none, so a suspended wait does not last until its
    // timeout.
    if (_flowListener) {
        _flowListener->close();
    }
    if (_logoutListener) {
        _logoutListener->close();
    }
}

bool OidcClientCredentialManager::validFor(std::chrono::milliseconds minimum) const
{
    // _user must be set; the callers test it first. A minimum of 0 asks whether the token is still
    // valid at all.
    if (!_user->accessTokenExpiresAt.isValid()) {
        return true; // the provider gave no lifetime
    }
    return _dependencies.clock->nowUtc().msecsTo(_user->accessTokenExpiresAt) >= minimum.count();
}

bool OidcClientCredentialManager::renewedMomentsAgo() const
{
    if (!_renewedAt) {
        return false;
    }
    const qint64 since = _renewedAt->msecsTo(_dependencies.clock->nowUtc());
    // A clock set back gives a negative difference, which does not count as recent; otherwise an
    // old renewal would pass as fresh until the clock caught up. 4,999 ms counts, 5,000 ms does
    // not.
    return since >= 0 && since < refreshPause.count();
}

// Loads the stored user into memory. A blob that cannot be understood is removed and leaves nobody
// signed in, while a failed keyring read is thrown to the caller.
QCoro::Task<> OidcClientCredentialManager::initialize()
{
    const std::shared_ptr<CredentialStore> store = _dependencies.store;
    auto read = co_await settle(this, store->read());
    if (read.gone()) {
        co_return;
    }
    const std::optional<QByteArray> stored = read.take();
    if (_disposed) {
        co_return;
    }
    std::optional<std::pair<OidcUser, QString>> restored;
    if (stored) {
        restored = userFromBlob(*stored);
        if (!restored) {
            const auto removed = co_await settle(this, store->remove()); // not ours to read: gone
            if (removed.gone()) {
                co_return;
            }
            removed.rethrowFailure();
        }
    }
    std::optional<OidcUser> user = restored ? std::optional(restored->first) : std::nullopt;
    _refreshToken = restored ? restored->second : QString();
    // Signals only a difference, so a start with an empty store stays silent.
    if (user != _user) {
        _user = std::move(user);
        Q_EMIT userChanged(_user);
    }
    // Only an expired token is renewed here. One with time left waits until accessToken() is asked
    // for more than it has.
    if (_user && !validFor(0s)) {
        // Revalidated in the background; the restored user stays current meanwhile.
        detach(revalidate(), [](std::exception_ptr) {});
    }
}

QCoro::Task<> OidcClientCredentialManager::revalidate()
{
    const QString idToken = _user ? _user->idToken : QString();
    // Joins a renewal already under way, which accessToken() may have started. A provider that
    // rotates refresh tokens can refuse the second use of the same one.
    if (!_refresh.isValid() || _refresh.isDone()) {
        _refresh = SharedTask<>(refresh());
    }
    const auto refreshed = co_await settle(this, _refresh.get());
    if (refreshed.gone()) {
        co_return;
    }
    bool refused = false;
    try {
        refreshed.rethrowFailure();
    } catch (const OidcError &error) {
        // Refused by the provider: the stored user is over. Anything else (the
        // network) keeps it for the next attempt.
        refused = error.code() == u"invalid_grant";
    }
    // The refusal concerns the user seen at the start. If another sign-in took its place during
    // the wait, the ID token differs and the new user stays.
    if (refused && _user && _user->idToken == idToken) {
        co_await forgetUser();
    }
}

// Fetches the discovery document and caches it only after its checks have passed, so a failed
// attempt is made again on the next call.
QCoro::Task<OidcClientCredentialManager::Discovery> OidcClientCredentialManager::discovery()
{
    if (_discovery) {
        // A named copy: g++ 12 moves out of `co_return *_discovery`.
        Discovery cached = *_discovery;
        co_return cached;
    }
    QString base = _settings.issuer;
    // Avoids a double slash in the path. Only this local copy is trimmed; the issuer comparison
    // below uses the configured text as it stands.
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    const QUrl url(base + QStringLiteral("/.well-known/openid-configuration"));
    auto requested =
        co_await settle(this, requestJson(QByteArray("GET"), url, std::nullopt, QStringLiteral("discovery")));
    if (requested.gone()) {
        co_return Discovery{}; // every caller ends as well
    }
    QJsonObject document;
    try {
        document = requested.take();
    } catch (const OidcError &error) {
        // A network error or a bad answer is reported under the discovery code, and the message
        // keeps the detail.
        throw OidcError(code(OidcError::discoveryFailed), error.message());
    }
    // Compared as exact text, so that the endpoints and keys of another provider are not taken for
    // this one's. A difference of one trailing slash is refused.
    if (document.value(QStringLiteral("issuer")).toString() != _settings.issuer) {
        throw OidcError(code(OidcError::discoveryFailed),
                        QStringLiteral("The identity provider's discovery document names another issuer."));
    }
    Discovery found;
    found.authorizationEndpoint = endpoint(document, QStringLiteral("authorization_endpoint"), true);
    found.tokenEndpoint = endpoint(document, QStringLiteral("token_endpoint"), true);
    found.jwksUri = endpoint(document, QStringLiteral("jwks_uri"), true);
    // The two optional endpoints. Without this one the parameters travel in the browser URL;
    // without the next, logout() ends after the local sign-out.
    found.pushedAuthorizationEndpoint =
        endpoint(document, QStringLiteral("pushed_authorization_request_endpoint"), false);
    found.endSessionEndpoint = endpoint(document, QStringLiteral("end_session_endpoint"), false);
    found.issuerInAuthorizationResponse =
        document.value(QStringLiteral("authorization_response_iss_parameter_supported")).toBool();
    _discovery = found;
    co_return found;
}

// Sends one request and returns its JSON object; `what` only names the request in error texts. A
// request that did not complete is a network error, an error status with an "error" field carries
// the provider's own code, and other bad answers count as an invalid response.
QCoro::Task<QJsonObject> OidcClientCredentialManager::requestJson(QByteArray method, QUrl url,
                                                                  std::optional<QByteArray> form, QString what)
{
    SyncHttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers.append(std::pair<QByteArray, QByteArray>("accept", "application/json"));
    if (form) {
        request.headers.append(std::pair<QByteArray, QByteArray>("content-type", "application/x-www-form-urlencoded"));
    }
    request.body = std::move(form);
    request.headTimeout = _settings.requestTimeout;
    request.bodyTimeout = _settings.requestTimeout;
    request.deadline = _settings.requestDeadline;
    request.maxBodyBytes = maxResponseBytes;
    // The transport outlives this call even if the manager goes.
    const std::shared_ptr<SyncHttpTransport> transport = _dependencies.transport;
    const SyncHttpResponse response = co_await transport->send(std::move(request));
    if (response.outcome != SyncHttpOutcome::Completed) {
        throw OidcError(
            code(OidcError::networkError),
            QStringLiteral("The identity provider could not be reached (%1): %2").arg(what, response.errorText));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    // Parsed before the status is looked at, since refusals carry JSON too. A body that is not an
    // object gives an empty one here and is reported as such only for a 2xx status.
    const QJsonObject object = document.object();
    if (response.status < 200 || response.status > 299) {
        const QString error = object.value(QStringLiteral("error")).toString();
        if (!error.isEmpty()) {
            const QString errorText = errorCode(error);
            // This is how "invalid_grant" reaches revalidate(), which forgets the user on exactly
            // that code.
            throw OidcError(errorText,
                            QStringLiteral("The identity provider refused the %1 (%2).").arg(what, errorText));
        }
        throw OidcError(
            code(OidcError::invalidResponse),
            QStringLiteral("The identity provider answered the %1 with HTTP %2.").arg(what).arg(response.status));
    }
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        throw OidcError(code(OidcError::invalidResponse),
                        QStringLiteral("The identity provider's answer to the %1 is not a JSON object.").arg(what));
    }
    co_return object;
}

QCoro::Task<QJsonObject> OidcClientCredentialManager::verifiedClaims(QString idToken, IdTokenExpectations expected)
{
    const IdTokenHeader header = readIdTokenHeader(idToken);
    // The keys held are tried first, so a renewal needs no key request while the provider goes on
    // signing with the same key.
    std::optional<QJsonObject> key = findIdTokenKey(_keys, header);
    if (!key) {
        // Unknown to the keys held: the provider may have rotated them; fetch them once more.
        const auto ended = [] {
            return OidcError(code(OidcError::invalidIdToken), QStringLiteral("The sign-in was ended."));
        };
        auto discovered = co_await settle(this, discovery());
        if (discovered.gone()) {
            // Thrown because an empty claims object would look like a verified one to the caller.
            throw ended();
        }
        const Discovery found = discovered.take();
        const QString what = QStringLiteral("key request");
        auto fetched = co_await settle(this, requestJson(QByteArray("GET"), found.jwksUri, std::nullopt, what));
        if (fetched.gone()) {
            throw ended();
        }
        const QJsonObject jwks = fetched.take();
        // Replaces the whole set, so keys the provider has withdrawn no longer match. A key still
        // unknown after this is refused without another fetch.
        _keys = jwks.value(QStringLiteral("keys")).toArray();
        key = findIdTokenKey(_keys, header);
        if (!key) {
            throw OidcError(code(OidcError::invalidIdToken),
                            QStringLiteral("The ID token was refused: no key of the provider matches it."));
        }
    }
    // Signature first: the claims checked next are those the verifier returned, not ones read from
    // an unverified token.
    const QJsonObject claims = _dependencies.verifySignature(idToken, header, *key);
    checkIdTokenClaims(claims, expected);
    co_return claims;
}

// Turns a token answer into a user without touching the one held, so a refused answer changes
// nothing for the current session. `previous` is null for a sign-in; for a renewal it fills in
// what the provider left out.
QCoro::Task<OidcClientCredentialManager::TokenResult>
OidcClientCredentialManager::tokenResult(QJsonObject response, std::optional<QString> nonce,
                                         std::optional<int> maxAgeSeconds, QStringList requestedScopes,
                                         const OidcUser *previous)
{
    TokenResult result;
    OidcUser &user = result.user;
    const QJsonValue accessToken = response.value(QStringLiteral("access_token"));
    // The type matters only when there is an access token. "bearer" passes as well as "Bearer",
    // and a missing type is refused.
    if (accessToken.isString()
        && response.value(QStringLiteral("token_type")).toString().compare(u"Bearer", Qt::CaseInsensitive) != 0) {
        throw OidcError(code(OidcError::invalidResponse),
                        QStringLiteral("The identity provider issued a token that is not a bearer token."));
    }
    user.accessToken = accessToken.toString();
    // Without expires_in the expiry stays invalid, meaning no known lifetime. An answer arriving
    // at 12:00:00.900 with 300 gives 12:05:00, so the rounding ends the token early and not late.
    const QJsonValue expiresIn = response.value(QStringLiteral("expires_in"));
    if (expiresIn.isDouble()) {
        // Whole seconds, as the store keeps it.
        user.accessTokenExpiresAt =
            fromUnixSeconds(_dependencies.clock->nowUtc().toSecsSinceEpoch() + qint64(expiresIn.toDouble()));
    }
    // A provider may leave scope out when it granted what was asked, so the earlier or requested
    // scopes stand in for it.
    const QString scope = response.value(QStringLiteral("scope")).toString();
    user.scopes =
        scope.isEmpty() ? (previous ? previous->scopes : requestedScopes) : scope.split(u' ', Qt::SkipEmptyParts);
    result.refreshToken = response.value(QStringLiteral("refresh_token")).toString();
    // A provider that does not rotate refresh tokens sends none with a renewal. Without this line
    // the session could not be renewed a second time.
    if (result.refreshToken.isEmpty() && previous) {
        result.refreshToken = _refreshToken;
    }

    const QString idToken = response.value(QStringLiteral("id_token")).toString();
    // A renewal may come without an ID token, and the user then keeps the verified one; a sign-in
    // without it says nothing about who signed in.
    if (idToken.isEmpty()) {
        if (!previous) {
            throw OidcError(code(OidcError::invalidIdToken), QStringLiteral("The identity provider sent no ID token."));
        }
        user.idToken = previous->idToken;
        user.idTokenClaims = previous->idTokenClaims;
        co_return result;
    }
    IdTokenExpectations expected{_settings.issuer, _settings.clientId,       nonce,
                                 maxAgeSeconds,    _settings.clockTolerance, _dependencies.clock->nowUtc()};
    user.idToken = idToken;
    user.idTokenClaims = co_await verifiedClaims(idToken, expected);
    // sub is the provider's stable identifier of a user. Without this test a renewal could change
    // who is signed in without any sign-in.
    if (previous
        && user.idTokenClaims.value(QStringLiteral("sub")) != previous->idTokenClaims.value(QStringLiteral("sub"))) {
        throw OidcError(code(OidcError::invalidIdToken),
                        QStringLiteral("The ID token was refused: the renewed token names another user."));
    }
    co_return result;
}

QCoro::Task<> OidcClientCredentialManager::keep(TokenResult result)
{
    const std::shared_ptr<CredentialStore> store = _dependencies.store;
    // The store comes first and memory second. If the keyring refuses, the exception leaves the
    // old user in place and no signal goes out, so memory does not take on a user that a restart
    // would lose.
    const auto written = co_await settle(this, store->write(userBlob(result.user, result.refreshToken)));
    if (written.gone()) {
        co_return;
    }
    written.rethrowFailure();
    _refreshToken = result.refreshToken;
    _user = result.user;
    Q_EMIT userChanged(_user);
}

// Runs one browser sign-in, from discovery and listener through redirect and code exchange to the
// stored user. It gives none when the user refuses, the wait times out, a newer flow takes over or
// the manager is disposed; other failures throw.
QCoro::Task<std::optional<OidcUser>> OidcClientCredentialManager::authorize(OidcAuthorizationOptions options)
{
    if (_disposed) {
        co_return std::nullopt;
    }
    auto discovered = co_await settle(this, discovery());
    if (discovered.gone()) {
        co_return std::nullopt;
    }
    const Discovery found = discovered.take();
    if (_disposed) {
        co_return std::nullopt;
    }
    QUrl redirect = _settings.redirectUri;
    // The listener matches on the path, and a browser asks for "/" when the URL has none.
    const QString path = redirect.path().isEmpty() ? QStringLiteral("/") : redirect.path();
    const QString state = randomToken();
    std::unique_ptr<LoopbackRedirectListener> listener = _dependencies.listeners ? _dependencies.listeners() : nullptr;
    // Listening starts before the authorization URL is built, because the port becomes part of the
    // redirect URI. A null listener and a failed bind both give 0.
    const quint16 port = listener ? listener->listen(path, state, LoopbackRedirectListener::Page::SignedIn) : 0;
    // Tested before the earlier flow is closed, so failing to open a port does not end a sign-in
    // already in progress.
    if (port == 0) {
        throw OidcError(code(OidcError::listenerFailed),
                        QStringLiteral("No loopback port could be opened for the sign-in answer."));
    }
    // One flow at a time: a new one ends the one before (it returns no user).
    if (_flowListener) {
        _flowListener->close();
    }
    _flowListener = listener.get();

    redirect.setPort(port);
    // The code exchange sends this same text again, since the provider compares it with the one in
    // the authorization request.
    const QString redirectText = redirect.toString(QUrl::FullyEncoded);
    // Separate random values with separate jobs: the listener checks the state, the nonce comes
    // back inside the ID token, and the verifier is sent only with the code exchange, so a code
    // alone cannot be redeemed.
    const QString nonce = randomToken();
    const QString verifier = randomToken();
    const QStringList scopes = options.scopes.value_or(_settings.defaultScopes);

    Parameters parameters{{QStringLiteral("response_type"), QStringLiteral("code")},
                           {QStringLiteral("client_id"), _settings.clientId},
                            {QStringLiteral("redirect_uri"), redirectText},
                             {QStringLiteral("scope"), scopes.join(u' ')},
                              {QStringLiteral("state"), state},
                               {QStringLiteral("nonce"), nonce},
                                {QStringLiteral("code_challenge"), pkceChallenge(verifier)},
                                 {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}};
    if (!options.uiLocales.isEmpty()) {
        parameters.append({QStringLiteral("ui_locales"), options.uiLocales.join(u' ')});
    }
    if (!options.prompt.isEmpty()) {
        parameters.append({QStringLiteral("prompt"), options.prompt.join(u' ')});
    }
    // Also handed to tokenResult() below, which compares it with auth_time, so a provider that
    // ignored max_age is noticed.
    if (options.maxAgeSeconds) {
        parameters.append({QStringLiteral("max_age"), QString::number(*options.maxAgeSeconds)});
    }

    // Clears the pointer only while it is this flow's own. After a replacement it marks the newer
    // flow, which would take a cleared pointer as a sign that it had been replaced itself.
    const auto endFlow = [this, &listener] {
        if (_flowListener == listener.get()) {
            _flowListener = nullptr;
        }
    };
    std::optional<QUrlQuery> answer;
    try {
        QUrl authorizationUrl;
        // With a pushed request the parameters go straight to the provider, and the browser URL
        // carries only the client ID and the reference returned.
        if (!found.pushedAuthorizationEndpoint.isEmpty()) {
            const QByteArray form = formEncoded(parameters);
            const QString what = QStringLiteral("pushed authorization request");
            auto pushed =
                co_await settle(this, requestJson(QByteArray("POST"), found.pushedAuthorizationEndpoint, form, what));
            if (pushed.gone()) {
                co_return std::nullopt;
            }
            const QString requestUri = pushed.take().value(QStringLiteral("request_uri")).toString();
            if (requestUri.isEmpty()) {
                throw OidcError(
                    code(OidcError::invalidResponse),
                    QStringLiteral("The identity provider's pushed authorization answer has no request URI."));
            }
            const Parameters byReference{{QStringLiteral("client_id"), _settings.clientId},
                                          {QStringLiteral("request_uri"), requestUri}};
            authorizationUrl = withQuery(found.authorizationEndpoint, byReference);
        } else {
            authorizationUrl = withQuery(found.authorizationEndpoint, parameters);
        }
        if (_disposed || _flowListener != listener.get()) {
            co_return std::nullopt;
        }
        _dependencies.browser->open(authorizationUrl);
        auto redirected = co_await settle(this, listener->waitForRedirect(_settings.abandonedFlowTimeout));
        if (redirected.gone()) {
            co_return std::nullopt;
        }
        answer = redirected.take();
    } catch (...) {
        endFlow();
        throw;
    }
    endFlow();
    if (!answer || _disposed) {
        co_return std::nullopt; // abandoned, replaced or disposed
    }

    // Checked before the error and the code are read, as a guard against mixing up providers. When
    // discovery announces iss, a missing one reads as empty and is refused; otherwise it is tested
    // only if present.
    const QString issuer = answer->queryItemValue(QStringLiteral("iss"), QUrl::FullyDecoded);
    if ((found.issuerInAuthorizationResponse || answer->hasQueryItem(QStringLiteral("iss")))
         && issuer != _settings.issuer) {
        throw OidcError(code(OidcError::invalidResponse),
                        QStringLiteral("The sign-in answer did not come from the configured issuer."));
    }
    if (answer->hasQueryItem(QStringLiteral("error"))) {
        const QString error = errorCode(answer->queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded));
        // The user's own refusal is a normal outcome and gives none, like an abandoned flow.
        if (error == u"access_denied") {
            co_return std::nullopt;
        }
        throw OidcError(error, QStringLiteral("The identity provider refused the sign-in (%1).").arg(error));
    }
    const QString authorizationCode = answer->queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (authorizationCode.isEmpty()) {
        throw OidcError(code(OidcError::invalidResponse), QStringLiteral("The sign-in answer has no code."));
    }

    // No client secret is sent; the verifier shows that the exchange comes from whoever started
    // the flow.
    const Parameters exchange{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                               {QStringLiteral("code"), authorizationCode},
                                {QStringLiteral("redirect_uri"), redirectText},
                                 {QStringLiteral("client_id"), _settings.clientId},
                                  {QStringLiteral("code_verifier"), verifier}};
    const QByteArray exchangeForm = formEncoded(exchange);
    const QString exchangeWhat = QStringLiteral("code exchange");
    auto exchanged =
        co_await settle(this, requestJson(QByteArray("POST"), found.tokenEndpoint, exchangeForm, exchangeWhat));
    if (exchanged.gone()) {
        co_return std::nullopt;
    }
    const QJsonObject response = exchanged.take();
    if (_disposed) {
        co_return std::nullopt;
    }
    const std::optional<QString> expectedNonce = nonce;
    // The null pointer marks a sign-in: nothing is carried over from a user held before.
    auto verified = co_await settle(this, tokenResult(response, expectedNonce, options.maxAgeSeconds, scopes, nullptr));
    if (verified.gone()) {
        co_return std::nullopt;
    }
    TokenResult result = verified.take();
    // Tested once more before storing, so a manager disposed during the token check writes no new
    // credentials.
    if (_disposed) {
        co_return std::nullopt;
    }
    co_await keep(result);
    co_return result.user;
}

// Renews the tokens of the held user. Callers run it through _refresh, so that they share one
// renewal. It also returns normally when the renewal was dropped, which is why accessToken() looks
// at _user again afterwards.
QCoro::Task<> OidcClientCredentialManager::refresh()
{
    if (!_user || _refreshToken.isEmpty()) {
        throw OidcError(code(OidcError::interactionRequired), QStringLiteral("Signing in again is required."));
    }
    // Copies from the start of the renewal: a sign-out or new sign-in can change the members
    // during the awaits, and the ID token serves to notice it.
    const OidcUser previous = *_user;
    const QString refreshToken = _refreshToken;
    auto discovered = co_await settle(this, discovery());
    if (discovered.gone()) {
        co_return;
    }
    const Discovery found = discovered.take();
    const Parameters renewal{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                              {QStringLiteral("refresh_token"), refreshToken},
                               {QStringLiteral("client_id"), _settings.clientId}};
    const QByteArray form = formEncoded(renewal);
    const QString what = QStringLiteral("token renewal");
    auto renewed = co_await settle(this, requestJson(QByteArray("POST"), found.tokenEndpoint, form, what));
    if (renewed.gone()) {
        co_return;
    }
    const QJsonObject response = renewed.take();
    if (!_user || _user->idToken != previous.idToken) {
        co_return; // signed out or replaced meanwhile: the renewal is dropped
    }
    auto verified =
        co_await settle(this, tokenResult(response, std::nullopt, std::nullopt, previous.scopes, &previous));
    if (verified.gone()) {
        co_return;
    }
    TokenResult result = verified.take();
    // Tested again because checking the token may have meant fetching keys over the network.
    if (!_user || _user->idToken != previous.idToken) {
        co_return;
    }
    // Taken before the keyring write, so a slow write does not lengthen the pause. It reaches
    // _renewedAt only after the write succeeded, so a failed one does not count as a renewal.
    const QDateTime renewedAt = _dependencies.clock->nowUtc();
    const auto kept = co_await settle(this, keep(result));
    if (kept.gone()) {
        co_return;
    }
    kept.rethrowFailure();
    _renewedAt = renewedAt;
}

QCoro::Task<std::optional<QString>> OidcClientCredentialManager::accessToken(std::chrono::seconds minimumValidity)
{
    if (!_user) {
        co_return std::nullopt;
    }
    const bool running = _refresh.isValid() && !_refresh.isDone();
    // Take tokens that live 60 s and a caller asking for 300 s. 2 s after a renewal the first test
    // fails, but the token has 58 s left, more than the 10 s needed, and is handed out. After 6 s
    // the pause is over and the call renews.
    const bool heldWillDo =
        validFor(minimumValidity) || (renewedMomentsAgo() && validFor(minimumUsefulValidity));
    if (!running && heldWillDo) {
        // Valid long enough, or renewed moments ago and still good for a
        // while: a provider whose tokens live less than the minimum asked is
        // not asked again on every call.
        co_return _user->accessToken.isEmpty() ? std::nullopt : std::optional(_user->accessToken);
    }
    if (!running) {
        if (_refreshToken.isEmpty()) {
            throw OidcError(code(OidcError::interactionRequired),
                            QStringLiteral("Signing in again is required: the access token cannot be renewed."));
        }
        _refresh = SharedTask<>(refresh());
    }
    // A copy, so this caller goes on waiting for the renewal it found even if _refresh is
    // reassigned meanwhile.
    const SharedTask<> refreshing = _refresh;
    const auto refreshed = co_await settle(this, refreshing.get());
    if (refreshed.gone()) {
        co_return std::nullopt;
    }
    refreshed.rethrowFailure();
    // The user may have been forgotten or replaced during the wait; the token handed out belongs
    // to the one held now.
    if (!_user || _user->accessToken.isEmpty()) {
        co_return std::nullopt;
    }
    if (!validFor(0ms)) {
        // Expired by the time it arrived (the clock moved past its lifetime,
        // which the store counts from the whole second below its arrival).
        throw OidcError(code(OidcError::interactionRequired),
                        QStringLiteral("Signing in again is required: the renewed access token has already expired."));
    }
    const QString token = _user->accessToken; // a copy: g++ 12 moves out of a member in co_return
    co_return token;
}

// Forgets the user here first, so the local sign-out holds even when the provider cannot be
// reached, and only then sends the browser to the provider's logout page.
QCoro::Task<> OidcClientCredentialManager::logout()
{
    // A copy, because forgetUser() clears the member and the logout request still needs the ID
    // token as its hint.
    const std::optional<OidcUser> user = _user;
    const auto forgotten = co_await settle(this, forgetUser());
    if (forgotten.gone()) {
        co_return;
    }
    forgotten.rethrowFailure();
    if (!user || _disposed) {
        co_return;
    }
    auto discovered = co_await settle(this, discovery());
    if (discovered.gone()) {
        co_return;
    }
    std::optional<Discovery> found;
    try {
        found = discovered.take();
    } catch (const OidcError &) {
        co_return; // signed out here; the provider's session stays
    }
    if (_disposed || found->endSessionEndpoint.isEmpty()) {
        co_return;
    }
    // The provider sends the browser back to a listener of our own, which
    // says the tab can be closed; nobody waits for it.
    QUrl postLogout = _settings.redirectUri;
    const QString path = postLogout.path().isEmpty() ? QStringLiteral("/") : postLogout.path();
    const QString state = randomToken();
    // Shared, because the detached wait keeps the listener alive after this method returns, while
    // the member allows it to be closed early.
    std::shared_ptr<LoopbackRedirectListener> listener(_dependencies.listeners ? _dependencies.listeners() : nullptr);
    const quint16 port = listener ? listener->listen(path, state, LoopbackRedirectListener::Page::SignedOut) : 0;
    // Without a port the logout still goes ahead, with the configured redirect URI as it stands.
    if (port != 0) {
        postLogout.setPort(port);
        if (_logoutListener) {
            _logoutListener->close();
        }
        _logoutListener = listener;
        detach(awaitSignedOutPage(listener, _settings.abandonedFlowTimeout), [](std::exception_ptr) {});
    }
    const Parameters parameters{{QStringLiteral("id_token_hint"), user->idToken},
                                 {QStringLiteral("post_logout_redirect_uri"), postLogout.toString(QUrl::FullyEncoded)},
                                  {QStringLiteral("client_id"), _settings.clientId}, {QStringLiteral("state"), state}};
    _dependencies.browser->open(withQuery(found->endSessionEndpoint, parameters));
}

QCoro::Task<> OidcClientCredentialManager::awaitSignedOutPage(std::shared_ptr<LoopbackRedirectListener> listener,
                                                              std::chrono::milliseconds timeout)
{
    // Uses its parameters and no member; the shared pointer keeps the listener alive for the whole
    // wait.
    co_await listener->waitForRedirect(timeout);
}

QCoro::Task<> OidcClientCredentialManager::forgetUser()
{
    const bool had = _user.has_value();
    // Memory is cleared before the signal and the store, so listeners already see nobody and
    // accessToken() gives none while the keyring is still at work.
    _user.reset();
    _refreshToken.clear();
    // Held locally, so nothing after the signal reads a member, whatever the listeners do.
    const std::shared_ptr<CredentialStore> store = _dependencies.store;
    if (had) {
        Q_EMIT userChanged(_user);
    }
    // Runs even when no user was held, so a leftover entry goes too.
    co_await store->remove();
}

QCoro::Task<> OidcClientCredentialManager::dispose()
{
    // Set before the listeners are closed, so a sign-in woken by close() finds it and ends without
    // a user. The held user and the stored credentials stay, ready for the next start.
    _disposed = true;
    if (_flowListener) {
        _flowListener->close();
    }
    if (_logoutListener) {
        _logoutListener->close();
    }
    co_return;
}
