#include "app/start_scope.h"

#include "core/async.h"
#include "core/errors.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "ui/settings/view_models/auth_view_model.h"

#include <QCoro/QCoroSignal>

namespace {

// Completes at `stop`'s next wake-up, or once `stop` is gone. The wait
// resumes through an object of its own: a resumption posted to `stop` itself
// would be dropped with it, and the wait would stay suspended for good.
QCoro::Task<> nextWakeOf(QPointer<StartUpStop> stop)
{
    if (!stop) {
        co_return;
    }
    pyrello::detail::Completion woken;
    const auto wake = [&woken] {
        if (!woken.isDone()) {
            woken.complete();
        }
    };
    QObject::connect(stop.data(), &StartUpStop::woken, &woken, wake);
    QObject::connect(stop.data(), &QObject::destroyed, &woken, wake);
    co_await qCoro(&woken, &pyrello::detail::Completion::finished);
}

} // namespace

void requireStartRunning(const QPointer<StartUpStop> &stop)
{
    if (!stop || stop->isStopped()) {
        throw StateError(QStringLiteral("The application is shutting down."));
    }
}

QCoro::Task<> startScopeSettled(QPointer<AuthViewModel> auth, std::shared_ptr<AccountScopeCoordinator> scope,
                                QPointer<StartUpStop> stop)
{
    requireStartRunning(stop);
    while (auth && auth->status() == AuthStatus::Initializing) {
        // Woken by the sign-in's next change or by the shut-down: the wait
        // is on `stop`, which outlives the sign-in.
        const QMetaObject::Connection relay =
            QObject::connect(auth.data(), &AuthViewModel::changed, stop.data(), &StartUpStop::woken);
        co_await nextWakeOf(stop);
        QObject::disconnect(relay);
        requireStartRunning(stop);
    }
    co_await scope->settled();
    requireStartRunning(stop);
}
