/*
 * Acts out a credential manager whose user, results and errors the test chooses. Each asynchronous
 * operation writes its journal entry first, then waits at the gate, and only then throws a set
 * error or acts, so the journal shows the order of calls rather than of completions.
 */
#include "support/fake_oidc_credential_manager.h"

// Without a shared journal the manager makes its own, so note can dereference the pointer
// unchecked.
FakeOidcCredentialManager::FakeOidcCredentialManager(QString name, std::shared_ptr<QStringList> journal)
    : _name(std::move(name))
    , _journal(journal ? std::move(journal) : std::make_shared<QStringList>())
{
}

void FakeOidcCredentialManager::note(const char *operation)
{
    _journal->append(_name + QLatin1Char(' ') + QLatin1StringView(operation));
}

QCoro::Task<> FakeOidcCredentialManager::initialize()
{
    note("initialize");
    co_await gate.passed();
    if (_initializeError) {
        std::rethrow_exception(_initializeError);
    }
}

QCoro::Task<std::optional<OidcUser>> FakeOidcCredentialManager::authorize(OidcAuthorizationOptions options)
{
    note("authorize");
    _authorizations.append(options);
    co_await gate.passed();
    // A set error wins over a set result and leaves the user alone; it stays set, so later calls
    // throw too.
    if (_authorizeError) {
        std::rethrow_exception(_authorizeError);
    }
    if (_authorizeResult) {
        setUser(_authorizeResult);
    }
    std::optional<OidcUser> result = _authorizeResult;
    co_return result;
}

QCoro::Task<std::optional<QString>> FakeOidcCredentialManager::accessToken(std::chrono::seconds minimumValidity)
{
    note("accessToken");
    _askedValidities.append(minimumValidity);
    co_await gate.passed();
    if (_accessTokenError) {
        std::rethrow_exception(_accessTokenError);
    }
    std::optional<QString> token;
    // The user is read after the wait, so one set meanwhile counts; the asked validity does not
    // affect the answer.
    if (_user) {
        token = _user->accessToken;
    }
    co_return token;
}

QCoro::Task<> FakeOidcCredentialManager::logout()
{
    note("logout");
    co_await gate.passed();
    setUser(std::nullopt);
}

QCoro::Task<> FakeOidcCredentialManager::forgetUser()
{
    note("forgetUser");
    co_await gate.passed();
    setUser(std::nullopt);
}

QCoro::Task<> FakeOidcCredentialManager::dispose()
{
    note("dispose");
    co_await gate.passed();
}

void FakeOidcCredentialManager::setUser(std::optional<OidcUser> user)
{
    _user = std::move(user);
    Q_EMIT userChanged(_user);
}

OidcUser oidcUserWith(const QJsonObject &claims, const QString &accessToken)
{
    OidcUser user;
    user.accessToken = accessToken;
    // The same text for every user: the claims are given directly, not parsed from it.
    user.idToken = QStringLiteral("header.payload.signature");
    user.idTokenClaims = claims;
    return user;
}
