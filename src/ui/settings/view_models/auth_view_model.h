#pragma once

#include "core/errors.h"
#include "core/failure.h"
#include "domain/models/auth_session.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AuthGateway;

enum class AuthStatus { NotConfigured, Initializing, SignedOut, SignedIn, Working, Failed };

// The sign-out that closes a security boundary did not leave this device
// signed out, or could not start because another sign-in step was running.
class SecurityBoundarySignOutIncomplete : public PyrelloError
{
public:
    SecurityBoundarySignOutIncomplete()
        : PyrelloError(QStringLiteral("SecurityBoundarySignOutIncomplete"))
    {
    }
    FailureKind failureKind() const override { return FailureKind::State; }
};

// The application-wide state of sign-in over the AuthGateway: the status, the
// current session, and sign-in, sign-out and retry. Failures of the gateway
// end as status failed (the failure is kept); only the security-boundary
// sign-out also reports its failure to the caller. Session announcements that
// arrive before the gateway's initialisation has finished are only stored.
class AuthViewModel : public QObject
{
    Q_OBJECT
public:
    explicit AuthViewModel(std::shared_ptr<AuthGateway> gateway, QObject *parent = nullptr);
    ~AuthViewModel() override;

    AuthStatus status() const { return _status; }
    const std::optional<AuthSession> &session() const { return _session; }
    // Whether the gateway's initialisation has ended, successfully or not.
    bool isInitialized() const { return _initialized; }
    // The failure behind the last failed status (none before any).
    std::optional<Failure> failure() const { return _failure; }

    // Follows the gateway's session and initialises the gateway. Does nothing
    // for a gateway without configuration. Never throws.
    QCoro::Task<> initialize();
    // Initialises again, only from status failed. Never throws.
    QCoro::Task<> retry();
    // Interactive sign-in with the interface language `uiLocale` ("hu", "en");
    // ignored while initialising or working. A flow without a user ends
    // signed out. Never throws.
    QCoro::Task<> signIn(QString uiLocale);
    // Ignored without a session or while initialising or working. Never throws.
    QCoro::Task<> signOut();
    // Signs out after this installation lost its access. Completes only when
    // no session remains; otherwise fails with SecurityBoundarySignOutIncomplete
    // (at once, changing nothing, when there is no session or another step
    // runs) or with the gateway's own error, after setting status failed.
    QCoro::Task<> signOutForSecurityBoundary();

    // Stops following the gateway; nothing changes or notifies afterwards.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void handleSessionChanged(std::optional<AuthSession> session);
    // Signs out through the gateway: status working, then signed out, or
    // failed with the failure re-thrown. `verifySignedOut` also fails when
    // the gateway still holds a session afterwards.
    QCoro::Task<> endSession(bool verifySignedOut);
    bool isBusy() const { return _status == AuthStatus::Initializing || _status == AuthStatus::Working; }
    void setStatus(AuthStatus status);
    void fail(Failure failure);

    std::shared_ptr<AuthGateway> _gateway;
    QMetaObject::Connection _subscription;
    AuthStatus _status;
    std::optional<AuthSession> _session;
    bool _initialized = false;
    bool _disposed = false;
    std::optional<Failure> _failure;
    // Only the newest initialisation may end one.
    quint64 _initializations = 0;
};
