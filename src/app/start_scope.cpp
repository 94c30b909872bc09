#include "app/start_scope.h"

#include "data/services/account_scope/account_scope_coordinator.h"
#include "ui/settings/view_models/auth_view_model.h"

#include <QCoro/QCoroSignal>

#include <chrono>

QCoro::Task<> startScopeSettled(QPointer<AuthViewModel> auth, std::shared_ptr<AccountScopeCoordinator> scope)
{
    // Each wait is bounded, so a sign-in gone quiet (disposed at shut-down)
    // never holds the caller for good.
    while (auth && auth->status() == AuthStatus::initializing) {
        co_await qCoro(auth.data(), &AuthViewModel::changed, std::chrono::seconds(5));
    }
    auto settled = scope->settled();
    co_await std::move(settled);
}
