/*
 * Drives the sign-in state as a small state machine. Each operation checks the current status,
 * sets a busy one, awaits the gateway through settle and then ends in handleSessionChanged or
 * fail. The gateway's session signal goes through the same handleSessionChanged, so an announced
 * session and a returned one lead to the same status. The status also serves as the lock between
 * operations: nothing is queued, and a call made at the wrong moment is dropped or, for the
 * security boundary, refused with an exception.
 */
#include "ui/settings/view_models/auth_view_model.h"

#include "core/settle.h"
#include "data/services/auth/auth_gateway.h"

namespace {

// Signs out through `gateway`; with `verifySignedOut`, a session left behind
// fails the sign-out.
QCoro::Task<> signOutThrough(std::shared_ptr<AuthGateway> gateway, bool verifySignedOut)
{
    co_await gateway->signOut();
    if (verifySignedOut && gateway->currentSession()) {
        throw SecurityBoundarySignOutIncomplete();
    }
}

} // namespace

AuthViewModel::AuthViewModel(std::shared_ptr<AuthGateway> gateway, QObject *parent)
    : QObject(parent)
    , _gateway(std::move(gateway))
    , _status(_gateway->isConfigured() ? AuthStatus::Initializing : AuthStatus::NotConfigured)
{
}

AuthViewModel::~AuthViewModel()
{
    QObject::disconnect(_subscription);
}

void AuthViewModel::dispose()
{
    _disposed = true;
    QObject::disconnect(_subscription);
}

void AuthViewModel::setStatus(AuthStatus status)
{
    _status = status;
    if (!_disposed) {
        Q_EMIT changed();
    }
}

void AuthViewModel::fail(Failure failure)
{
    _failure = std::move(failure);
    setStatus(AuthStatus::Failed);
}

void AuthViewModel::handleSessionChanged(std::optional<AuthSession> session)
{
    if (_disposed) {
        return;
    }
    _session = std::move(session);
    if (_initialized) {
        setStatus(_session ? AuthStatus::SignedIn : AuthStatus::SignedOut);
    }
}

QCoro::Task<> AuthViewModel::initialize()
{
    if (!_gateway->isConfigured() || _disposed) {
        co_return;
    }
    // Numbers this run so that overlapping runs can be told apart. If a second call raises the
    // counter from 1 to 2 while the first still waits, the first resumes holding 1 and leaves
    // without touching the state.
    const quint64 initialization = ++_initializations;
    _initialized = false;
    // A retry comes through here again; without the disconnect each announcement would be handled
    // twice.
    QObject::disconnect(_subscription);
    _subscription = connect(_gateway.get(), &AuthGateway::sessionChanged, this,
                            [this](const std::optional<AuthSession> &session) { handleSessionChanged(session); });

    const std::shared_ptr<AuthGateway> gateway = _gateway;
    auto initializing = co_await settle(this, gateway->initialize());
    if (initializing.gone() || _disposed || initialization != _initializations) {
        co_return;
    }
    // Has to precede handleSessionChanged, which otherwise stores the session but leaves the
    // status at Initializing.
    _initialized = true;
    if (initializing.failed()) {
        fail(initializing.failure());
    } else {
        handleSessionChanged(gateway->currentSession());
    }
}

QCoro::Task<> AuthViewModel::retry()
{
    if (_status != AuthStatus::Failed || _disposed) {
        co_return;
    }
    // initialize() does not set this status itself. Setting it here makes isBusy() true, so a
    // sign-in is refused during the retry.
    setStatus(AuthStatus::Initializing);
    co_await initialize();
}

QCoro::Task<> AuthViewModel::signIn(QString uiLocale)
{
    if (!_gateway->isConfigured() || isBusy() || _disposed) {
        co_return;
    }
    setStatus(AuthStatus::Working);
    const std::shared_ptr<AuthGateway> gateway = _gateway;
    auto signingIn = co_await settle(this, gateway->signIn(std::move(uiLocale)));
    if (signingIn.gone()) {
        co_return;
    }
    if (signingIn.failed()) {
        if (!_disposed) {
            fail(signingIn.failure());
        }
        co_return;
    }
    handleSessionChanged(signingIn.take());
}

QCoro::Task<> AuthViewModel::signOut()
{
    if (!_session || isBusy() || _disposed) {
        co_return;
    }
    try {
        co_await endSession(false);
    } catch (...) {
        // Already shown as status failed.
    }
}

QCoro::Task<> AuthViewModel::signOutForSecurityBoundary()
{
    if (!_session || isBusy() || _disposed) {
        throw SecurityBoundarySignOutIncomplete();
    }
    co_await endSession(true);
}

QCoro::Task<> AuthViewModel::endSession(bool verifySignedOut)
{
    setStatus(AuthStatus::Working);
    auto signingOut = co_await settle(this, signOutThrough(_gateway, verifySignedOut));
    if (signingOut.gone()) {
        // The view model no longer exists here, so only the local result may be used.
        signingOut.rethrowFailure(); // the caller still hears how the sign-out ended
        co_return;
    }
    if (signingOut.failed()) {
        if (!_disposed) {
            fail(signingOut.failure());
        }
        signingOut.rethrowFailure();
    }
    handleSessionChanged(std::nullopt);
}
