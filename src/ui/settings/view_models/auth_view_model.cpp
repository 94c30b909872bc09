#include "ui/settings/view_models/auth_view_model.h"

#include "data/services/auth/auth_gateway.h"

#include <QPointer>

AuthViewModel::AuthViewModel(std::shared_ptr<AuthGateway> gateway, QObject *parent)
    : QObject(parent)
    , _gateway(std::move(gateway))
    , _status(_gateway->isConfigured() ? AuthStatus::initializing : AuthStatus::notConfigured)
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

void AuthViewModel::fail(std::exception_ptr error)
{
    _lastError = std::move(error);
    setStatus(AuthStatus::failed);
}

void AuthViewModel::handleSessionChanged(std::optional<AuthSession> session)
{
    if (_disposed) {
        return;
    }
    _session = std::move(session);
    if (_initialized) {
        setStatus(_session ? AuthStatus::signedIn : AuthStatus::signedOut);
    }
}

QCoro::Task<> AuthViewModel::initialize()
{
    if (!_gateway->isConfigured() || _disposed) {
        co_return;
    }
    const quint64 initialization = ++_initializations;
    _initialized = false;
    QObject::disconnect(_subscription);
    _subscription = connect(_gateway.get(), &AuthGateway::sessionChanged, this,
                            [this](const std::optional<AuthSession> &session) { handleSessionChanged(session); });

    const QPointer<AuthViewModel> self(this);
    const std::shared_ptr<AuthGateway> gateway = _gateway;
    std::exception_ptr failure;
    try {
        auto initializing = gateway->initialize();
        co_await std::move(initializing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || _disposed || initialization != _initializations) {
        co_return;
    }
    _initialized = true;
    if (failure) {
        fail(failure);
    } else {
        handleSessionChanged(gateway->currentSession());
    }
}

QCoro::Task<> AuthViewModel::retry()
{
    if (_status != AuthStatus::failed || _disposed) {
        co_return;
    }
    setStatus(AuthStatus::initializing);
    auto initializing = initialize();
    co_await std::move(initializing);
}

QCoro::Task<> AuthViewModel::signIn(QString uiLocale)
{
    if (!_gateway->isConfigured() || isBusy() || _disposed) {
        co_return;
    }
    setStatus(AuthStatus::working);
    const QPointer<AuthViewModel> self(this);
    const std::shared_ptr<AuthGateway> gateway = _gateway;
    try {
        auto signingIn = gateway->signIn(std::move(uiLocale));
        std::optional<AuthSession> session = co_await std::move(signingIn);
        if (self) {
            handleSessionChanged(std::move(session));
        }
    } catch (...) {
        if (self && !_disposed) {
            fail(std::current_exception());
        }
    }
}

QCoro::Task<> AuthViewModel::signOut()
{
    if (!_session || isBusy() || _disposed) {
        co_return;
    }
    try {
        auto ending = endSession(false);
        co_await std::move(ending);
    } catch (...) {
        // Already shown as status failed.
    }
}

QCoro::Task<> AuthViewModel::signOutForSecurityBoundary()
{
    if (!_session || isBusy() || _disposed) {
        throw SecurityBoundarySignOutIncomplete();
    }
    auto ending = endSession(true);
    co_await std::move(ending);
}

QCoro::Task<> AuthViewModel::endSession(bool verifySignedOut)
{
    setStatus(AuthStatus::working);
    const QPointer<AuthViewModel> self(this);
    const std::shared_ptr<AuthGateway> gateway = _gateway;
    try {
        auto signingOut = gateway->signOut();
        co_await std::move(signingOut);
        if (verifySignedOut && gateway->currentSession()) {
            throw SecurityBoundarySignOutIncomplete();
        }
        if (self) {
            handleSessionChanged(std::nullopt);
        }
    } catch (...) {
        if (self && !_disposed) {
            fail(std::current_exception());
        }
        throw;
    }
}
