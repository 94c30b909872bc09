#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

class AccountScopeCoordinator;
class AuthViewModel;

// Raised once when the application shuts down; whatever the start-up still
// waits for gives up then, instead of staying suspended for good once the
// sign-in it waits on is disposed.
class StartUpStop : public QObject
{
    Q_OBJECT
public:
    bool isStopped() const { return _stopped; }
    void stop()
    {
        if (!_stopped) {
            _stopped = true;
            Q_EMIT woken();
        }
    }

Q_SIGNALS:
    // The shut-down, or a change of the sign-in a wait relays here.
    void woken();

private:
    bool _stopped = false;
};

// Throws a StateError once `stop` has stopped (or is gone): what the start-up
// still has to do is dropped at the shut-down.
void requireStartRunning(const QPointer<StartUpStop> &stop);

// Completes once the account scope of this start is in place: the sign-in's
// initialization has restored any stored session (or failed), and the scoped
// stores have switched to that session's scope. Without an account
// configuration that is at once. Gives up waiting for the sign-in once `auth`
// is gone; fails with a StateError once `stop` has stopped (or is gone), so
// nothing is reconciled against a scope that never settled.
QCoro::Task<> startScopeSettled(QPointer<AuthViewModel> auth, std::shared_ptr<AccountScopeCoordinator> scope,
                                QPointer<StartUpStop> stop);
