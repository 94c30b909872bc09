#include "app/start_scope.h"

#include "core/errors.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "ui/settings/view_models/auth_view_model.h"

#include <QCoro/QCoroSignal>

namespace {

void requireRunning(const QPointer<StartUpStop> &stop)
{
    if (!stop || stop->isStopped()) {
        throw StateError(QStringLiteral("The application is shutting down."));
    }
}

} // namespace

QCoro::Task<> startScopeSettled(QPointer<AuthViewModel> auth, std::shared_ptr<AccountScopeCoordinator> scope,
                                QPointer<StartUpStop> stop)
{
    requireRunning(stop);
    while (auth && auth->status() == AuthStatus::initializing) {
        // Woken by the sign-in's next change or by the shut-down: the wait
        // is on `stop`, which outlives the sign-in.
        const QMetaObject::Connection relay =
            QObject::connect(auth.data(), &AuthViewModel::changed, stop.data(), &StartUpStop::woken);
        co_await qCoro(stop.data(), &StartUpStop::woken);
        QObject::disconnect(relay);
        requireRunning(stop);
    }
    auto settled = scope->settled();
    co_await std::move(settled);
    requireRunning(stop);
}
