#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include <memory>

class AccountScopeCoordinator;
class AuthViewModel;

// Completes once the account scope of this start is in place: the sign-in's
// initialization has restored any stored session (or failed), and the scoped
// stores have switched to that session's scope. Without an account
// configuration that is at once. Never fails; gives up waiting for the
// sign-in once `auth` is gone.
QCoro::Task<> startScopeSettled(QPointer<AuthViewModel> auth, std::shared_ptr<AccountScopeCoordinator> scope);
