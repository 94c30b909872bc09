/*
 * Turns the users held by three credential managers into sessions and access tokens. sessionOf
 * maps ID token claims to an AuthSession for sign-in, change signals and step-ups alike, and a
 * user without a usable subject yields none. Ordinary work goes to the regular manager; export and
 * erasure authorization run forcedStepUp on managers of their own, though export first tries to
 * reuse a recent sign-in, whose time signIn records and signOut and clearLocalCredentials erase.
 * Coroutines copy what they need from members into locals before suspending, because the gateway
 * may be gone when they resume.
 */
#include "data/services/auth/oidc_auth_gateway.h"

#include "core/settle.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/monotonic_clock.h"
#include "domain/models/text_trim.h"

#include <QJsonValue>

#include <exception>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A claim that is a text with at least one non-blank character, trimmed.
std::optional<QString> textClaim(const QJsonObject &claims, QLatin1StringView name)
{
    const QJsonValue value = claims.value(name);
    // A claim of another JSON type, such as a number, counts as absent and is not converted to
    // text.
    if (!value.isString()) {
        return std::nullopt;
    }
    const QString trimmed = trimEcmaScriptWhitespace(value.toString());
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// Gives none for no user and for a subject that is missing, not a string or blank: the account
// scope key is made of the subject, so a session cannot do without one.
std::optional<AuthSession> sessionOf(const std::optional<OidcUser> &user, const QString &issuerText)
{
    if (!user) {
        return std::nullopt;
    }
    const QJsonValue subject = user->idTokenClaims.value(QLatin1StringView("sub"));
    if (!subject.isString() || trimEcmaScriptWhitespace(subject.toString()).isEmpty()) {
        return std::nullopt;
    }
    AuthSession session;
    // The issuer is the text handed in by the gateway, not the iss claim, so each session names it
    // exactly as configured.
    session.issuer = issuerText;
    session.subject = subject.toString(); // untrimmed: the account scope key is made of it
    session.displayName = textClaim(user->idTokenClaims, QLatin1StringView("name"));
    // A blank name falls through as well: with name "  " and preferred_username "ada " the display
    // name becomes "ada".
    if (!session.displayName) {
        session.displayName = textClaim(user->idTokenClaims, QLatin1StringView("preferred_username"));
    }
    session.email = textClaim(user->idTokenClaims, QLatin1StringView("email"));
    return session;
}

// Awaits every task (all already running) and then re-throws the first failure.
QCoro::Task<> awaitAll(std::vector<QCoro::Task<>> tasks)
{
    // Each task is awaited even after one has failed, so none is still running when the caller
    // resumes. First means first in the vector, not in time: if the second task fails before the
    // first one does, the first one's exception is still the one re-thrown.
    std::exception_ptr firstFailure;
    for (QCoro::Task<> &task : tasks) {
        try {
            co_await std::move(task);
        } catch (...) {
            if (!firstFailure) {
                firstFailure = std::current_exception();
            }
        }
    }
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
}

// Carries token and session out of forcedStepUp by value, because the manager has forgotten its
// user by the time the caller sees them.
struct StepUpResult
{
    QString accessToken;
    AuthSession session;
};

// A forced re-authentication on a step-up manager: the browser asks for the
// password again whatever session the provider holds. The manager's user is
// forgotten afterwards, whether the step-up succeeded or failed.
template<typename Failure>
QCoro::Task<StepUpResult> forcedStepUp(std::shared_ptr<OidcCredentialManager> manager, QStringList scopes,
                                       QString uiLocale, QString issuerText)
{
    // Outcome and failure are parked here because co_await is not allowed inside a catch handler,
    // and forgetUser has to be awaited on both paths.
    std::optional<StepUpResult> result;
    std::exception_ptr failure;
    try {
        OidcAuthorizationOptions options;
        options.uiLocales = QStringList{uiLocale};
        options.scopes = scopes;
        options.prompt = QStringList{QStringLiteral("login")};
        options.maxAgeSeconds = 0;
        std::optional<OidcUser> user = co_await manager->authorize(std::move(options));
        if (!user) {
            user = manager->currentUser();
        }
        if (!user) {
            throw Failure(authorization_failure::kReturnedNoUser);
        }
        std::optional<AuthSession> session = sessionOf(user, issuerText);
        if (!session) {
            throw Failure(authorization_failure::kNoSubject);
        }
        // A provider may send no access token, so a user with a valid subject can still fail here.
        // Trimming is for the test alone; the token is passed on as received.
        if (user->accessToken.trimmed().isEmpty()) {
            throw Failure(authorization_failure::kNoAccessToken);
        }
        result = StepUpResult{user->accessToken, std::move(*session)};
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The step-up's own failure is what the caller hears of, even when
        // forgetting fails as well.
        try {
            co_await manager->forgetUser();
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
    // On success a failure to forget is not swallowed: it reaches the caller in place of the
    // result.
    co_await manager->forgetUser();
    co_return std::move(*result);
}

} // namespace

OidcAuthGateway::OidcAuthGateway(QString issuerText, Managers managers, std::shared_ptr<MonotonicClock> clock,
                                 QObject *parent)
    : AuthGateway(parent)
    , _issuerText(std::move(issuerText))
    , _managers(std::move(managers))
    , _clock(clock ? std::move(clock) : std::make_shared<SteadyMonotonicClock>())
{
    // Only the regular manager is connected, so users that come and go on the step-up managers do
    // not show up as session changes. Passing `this` as context ends the connection with the
    // gateway, which matters because a suspended coroutine can keep the manager alive longer.
    connect(_managers.regular.get(), &OidcCredentialManager::userChanged, this,
            [this](const std::optional<OidcUser> &user) { Q_EMIT sessionChanged(toSession(user)); });
}

OidcAuthGateway::~OidcAuthGateway() = default;

std::shared_ptr<OidcAuthGateway> OidcAuthGateway::fromConfiguration(const AuthConfiguration &configuration,
                                                                    const OidcCredentialManagerFactory &makeManager,
                                                                    std::shared_ptr<MonotonicClock> clock)
{
    // Validation comes first, so a malformed configuration is reported as such before a missing
    // issuer is.
    configuration.validate();
    if (!configuration.issuer()) {
        throw AuthenticationNotConfigured();
    }
    // The three managers get identical settings except for the store namespace, which keeps a
    // step-up from replacing the regular user. The lambda captures by reference and must not
    // outlive this call.
    auto make = [&](const QString &storeNamespace) {
        OidcManagerSettings settings;
        settings.issuer = *configuration.issuer();
        settings.issuerText = configuration.issuerText();
        settings.clientId = configuration.clientId();
        settings.redirectUri = AuthConfiguration::redirectUri();
        settings.defaultScopes = AuthConfiguration::defaultScopes();
        settings.storeNamespace = storeNamespace;
        return makeManager(settings);
    };
    Managers managers;
    managers.regular = make(kRegularNamespace);
    managers.exportManager = make(kExportNamespace);
    managers.erasure = make(kErasureNamespace);
    return std::make_shared<OidcAuthGateway>(configuration.issuerText(), std::move(managers), std::move(clock));
}

std::optional<AuthSession> OidcAuthGateway::toSession(const std::optional<OidcUser> &user) const
{
    return sessionOf(user, _issuerText);
}

QCoro::Task<> OidcAuthGateway::initialize()
{
    // The local copy shares ownership of the managers, so they stay alive until all three tasks
    // have ended, even if the gateway is destroyed meanwhile.
    const Managers managers = _managers;
    std::vector<QCoro::Task<>> running;
    running.push_back(managers.regular->initialize());
    running.push_back(managers.exportManager->initialize());
    running.push_back(managers.erasure->initialize());
    co_await awaitAll(std::move(running));
}

QCoro::Task<std::optional<AuthSession>> OidcAuthGateway::signIn(QString uiLocale)
{
    const std::shared_ptr<OidcCredentialManager> regular = _managers.regular;
    const std::shared_ptr<MonotonicClock> clock = _clock;
    const QString issuerText = _issuerText;
    OidcAuthorizationOptions options;
    options.uiLocales = QStringList{uiLocale};
    auto authorized = co_await settle(this, regular->authorize(std::move(options)));
    // Uses sessionOf with the local issuer text instead of toSession, which would read a member
    // through `this` before gone() has been checked.
    std::optional<AuthSession> session = sessionOf(authorized.take(), issuerText);
    if (authorized.gone()) {
        co_return session; // signed in all the same; nobody is left to note when
    }
    // A flow that ended without a session leaves an earlier sign-in time as it was. The clock is
    // read after the flow, so the age counts from its completion and not from the opening of the
    // browser.
    if (session) {
        _lastInteractiveSignIn = clock->elapsed();
    }
    co_return session;
}

QCoro::Task<> OidcAuthGateway::signOut()
{
    // Cleared before the logout is awaited, so even if that throws, the export step-up no longer
    // finds a recent sign-in.
    _lastInteractiveSignIn.reset();
    const std::shared_ptr<OidcCredentialManager> regular = _managers.regular;
    co_await regular->logout();
}

std::optional<AuthSession> OidcAuthGateway::currentSession() const
{
    return toSession(_managers.regular->currentUser());
}

QCoro::Task<std::optional<QString>> OidcAuthGateway::getAccessToken(std::chrono::seconds minimumValidity)
{
    const std::shared_ptr<OidcCredentialManager> regular = _managers.regular;
    co_return co_await regular->accessToken(minimumValidity);
}

QCoro::Task<> OidcAuthGateway::clearLocalCredentials()
{
    // Also cleared before the first suspension. The three forgets then run side by side, and a
    // failure of one does not stop the others.
    _lastInteractiveSignIn.reset();
    const Managers managers = _managers;
    std::vector<QCoro::Task<>> running;
    running.push_back(managers.exportManager->forgetUser());
    running.push_back(managers.erasure->forgetUser());
    running.push_back(managers.regular->forgetUser());
    co_await awaitAll(std::move(running));
}

QCoro::Task<> OidcAuthGateway::dispose()
{
    // Unlike initialize, this goes one manager at a time, the regular one last.
    const Managers managers = _managers;
    co_await managers.exportManager->dispose();
    co_await managers.erasure->dispose();
    co_await managers.regular->dispose();
}

QCoro::Task<AccountExportAuthorization> OidcAuthGateway::authorizeAccountExport(QString uiLocale)
{
    const Managers managers = _managers;
    const QString issuerText = _issuerText;
    // A sign-in of the last few minutes is fresh enough: its token serves
    // without sending the user to the browser again.
    if (_lastInteractiveSignIn && _clock->elapsed() - *_lastInteractiveSignIn < kRecentSignIn) {
        // Reached when the age is strictly below kRecentSignIn: after 479 s the sign-in still
        // counts, at 480 s it does not.
        std::optional<QString> token;
        try {
            token = co_await managers.regular->accessToken(30s);
        } catch (...) {
            // No token to reuse: the forced re-authentication below decides.
        }
        // Read after the token request, because a renewal can change the current user and the
        // session should belong to the token returned with it.
        const std::optional<AuthSession> session = sessionOf(managers.regular->currentUser(), issuerText);
        if (session && token && !token->trimmed().isEmpty()) {
            co_return AccountExportAuthorization{*token, *session};
        }
    }
    const QStringList scopes = AuthConfiguration::defaultScopes();
    // The template argument picks the exception type for a step-up that yields no usable user;
    // errors thrown by the manager pass through unchanged.
    StepUpResult result =
        co_await forcedStepUp<AccountExportAuthorizationFailed>(managers.exportManager, scopes, uiLocale, issuerText);
    co_return AccountExportAuthorization{std::move(result.accessToken), std::move(result.session)};
}

QCoro::Task<AccountErasureAuthorization> OidcAuthGateway::authorizeAccountErasure(QString uiLocale)
{
    // There is no shortcut for a recent sign-in here: erasure asks for a new authentication on
    // each call, with scopes of its own.
    const std::shared_ptr<OidcCredentialManager> erasure = _managers.erasure;
    const QString issuerText = _issuerText;
    const QStringList scopes = AuthConfiguration::erasureScopes();
    StepUpResult result =
        co_await forcedStepUp<AccountErasureAuthorizationFailed>(erasure, scopes, uiLocale, issuerText);
    co_return AccountErasureAuthorization{std::move(result.accessToken), std::move(result.session)};
}
